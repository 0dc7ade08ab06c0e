/*
 * Lays out a failure placeholder centred between two stretches: a muted cloud icon, the
 * word-wrapped message and a flat text button that calls the retry callback.
 */
#include "widgets/ErrorRetry.h"

#include "theme/Icons.h"
#include "theme/ZeluTheme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ErrorRetry::ErrorRetry(const QString& message, std::function<void()> onRetry, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("errorRetry"));
  // Theme tokens are read once, at construction, for both icons.
  const ThemeTokens& t = ZeluTheme::current();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(12);
  layout->addStretch(1);
  auto* icon = new QLabel(this);
  icon->setPixmap(Icons::pixmap(QStringLiteral("cloud_off"), 48, t.muted));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  auto* text = new QLabel(message, this);
  text->setObjectName(QStringLiteral("errorMessage"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* retry = new QPushButton(Icons::icon(QStringLiteral("refresh"), t.primary), QStringLiteral("حاول مجددًا"), this);
  retry->setObjectName(QStringLiteral("retry"));
  retry->setProperty("variant", "text");
  retry->setCursor(Qt::PointingHandCursor);
  // The callback is moved into the click handler and checked on each click, so an empty function
  // leaves the button doing nothing.
  connect(retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
    if (onRetry) onRetry();
  });
  layout->addWidget(retry, 0, Qt::AlignHCenter);
  layout->addStretch(1);
}
