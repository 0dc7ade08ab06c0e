/*
 * Builds a stacked label, line edit, error line and helper line; error and helper start hidden and
 * appear only through setError and setHelper, and any edit hides the error again. Their object
 * names derive from the given one, e.g. "email" gives "emailError" and "emailHelper".
 */
#include "widgets/FormField.h"

#include "theme/Icons.h"
#include "theme/ZeluTheme.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

FormField::FormField(const QString& objectName, const QString& label, Kind kind, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  label_ = new QLabel(label, this);
  layout->addWidget(label_);
  input_ = new QLineEdit(this);
  input_->setObjectName(objectName);
  input_->setAccessibleName(label);
  // LeftToRight and Password fields both keep left-to-right entry whatever the surrounding layout
  // direction.
  if (kind != Kind::Text) input_->setLayoutDirection(Qt::LeftToRight);
  if (kind == Kind::Password) {
    input_->setEchoMode(QLineEdit::Password);
    const QColor c = ZeluTheme::current().muted;
    QAction* eye = input_->addAction(Icons::icon(QStringLiteral("visibility"), c), QLineEdit::TrailingPosition);
    eye->setToolTip(QStringLiteral("إظهار كلمة المرور"));
    // The icon and tooltip are chosen from the state before the toggle, so a hidden password
    // becomes visible and gets the visibility_off icon and the hide tooltip.
    connect(eye, &QAction::triggered, this, [this, eye, c] {
      const bool hidden = input_->echoMode() == QLineEdit::Password;
      input_->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
      eye->setIcon(Icons::icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), c));
      eye->setToolTip(hidden ? QStringLiteral("إخفاء كلمة المرور") : QStringLiteral("إظهار كلمة المرور"));
    });
  }
  layout->addWidget(input_);
  error_ = new QLabel(this);
  error_->setObjectName(objectName + QStringLiteral("Error"));
  error_->setProperty("role", "error");
  error_->setWordWrap(true);
  error_->hide();
  layout->addWidget(error_);
  helper_ = new QLabel(this);
  helper_->setObjectName(objectName + QStringLiteral("Helper"));
  helper_->setProperty("role", "muted");
  helper_->setWordWrap(true);
  helper_->hide();
  layout->addWidget(helper_);
  // Typing again clears the complaint about what was typed before.
  connect(input_, &QLineEdit::textEdited, error_, &QWidget::hide);
}

QString FormField::text() const { return input_->text(); }
void FormField::setText(const QString& text) { input_->setText(text); }

bool FormField::setError(const std::optional<QString>& message) {
  // An empty optional clears and hides the line; a present but empty string still shows it and
  // returns true.
  error_->setText(message.value_or(QString()));
  error_->setVisible(message.has_value());
  return message.has_value();
}

// A hidden error counts as none, even when its label still holds earlier text.
QString FormField::error() const { return error_->isVisible() ? error_->text() : QString(); }

void FormField::setHelper(const QString& text) {
  helper_->setText(text);
  helper_->setVisible(!text.isEmpty());
}
