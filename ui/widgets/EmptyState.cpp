/*
 * Builds the empty-list placeholder: a vertical stack with stretches above and below, so the icon
 * and the word-wrapped text sit centred in whatever space the list leaves.
 */
#include "widgets/EmptyState.h"

#include "theme/Icons.h"
#include "theme/ZeluTheme.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyState::EmptyState(const QString& iconName, const QString& text, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("emptyState"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->setSpacing(12);
  layout->addStretch(1);
  auto* icon = new QLabel(this);
  // The icon is drawn at 56 px in the theme's outline colour, read once at construction.
  icon->setPixmap(Icons::pixmap(iconName, 56, ZeluTheme::current().outline));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  auto* label = new QLabel(text, this);
  label->setObjectName(QStringLiteral("emptyText"));
  label->setProperty("role", "muted");
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  layout->addWidget(label);
  layout->addStretch(1);
}
