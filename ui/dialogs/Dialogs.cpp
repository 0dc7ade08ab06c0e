/*
 * Builds the program's modal dialogs on one shared frame and awaits their answers as coroutines.
 * makeDialog() gives each dialog its look and a layout to fill, textButton() and addActions()
 * build its button row, and openAndWait() opens it without blocking and resumes with its result.
 * confirmDialog(), askForReason() and successDialog() each add their content, await openAndWait(),
 * and then schedule the dialog for deletion only if a QPointer shows it still exists.
 */
#include "dialogs/Dialogs.h"
#include "dialogs/DialogFrame.h"

#include "format/Fmt.h"
#include "theme/Icons.h"
#include "theme/ZeluTheme.h"

#include <qcoro/qcorosignal.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kReasonMax = 300;
// Used by the danger buttons and by the error border of the reason field.
const QString kDanger = QColor::fromRgba(0xFFD93F3F).name();

// Carries the answer of a dialog that may be destroyed with its screen before it answers:
// awaiting the dialog's own signal would then never resume.
class DialogOutcome : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void decided(int result);
};

}  // namespace

QCoro::Task<int> openAndWait(QDialog* dialog, QWidget* focus) {
  // The outcome object belongs to the coroutine, not to the dialog, so it still exists to emit
  // when the dialog is destroyed.
  auto outcome = std::make_unique<DialogOutcome>();
  DialogOutcome* o = outcome.get();
  QObject::connect(dialog, &QDialog::finished, o, &DialogOutcome::decided);
  // A dialog deleted with its parent before it answers counts as Rejected; whichever signal comes
  // first resumes the wait.
  QObject::connect(dialog, &QObject::destroyed, o, [o] { Q_EMIT o->decided(QDialog::Rejected); });
  // The dialog is sized to its content before opening; open() shows it window-modal and returns at
  // once.
  dialog->adjustSize();
  dialog->open();
  focus->setFocus();
  const int result = co_await qCoro(o, &DialogOutcome::decided);
  co_return result;
}

QDialog* makeDialog(QWidget* context, const QString& title, QVBoxLayout*& layout) {
  auto* dialog = new QDialog(context);
  dialog->setWindowTitle(title);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setLayoutDirection(Qt::RightToLeft);
  dialog->setFixedWidth(440);
  dialog->setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(ZeluTheme::current().surface.name()));
  layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->setSpacing(12);
  auto* heading = new QLabel(title, dialog);
  heading->setProperty("role", "title");
  heading->setWordWrap(true);
  layout->addWidget(heading);
  return dialog;
}

QPushButton* textButton(const QString& label, const char* name, bool danger, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setProperty("variant", "text");
  b->setCursor(Qt::PointingHandCursor);
  if (danger) b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(kDanger));
  return b;
}

// The actions sit at the end of the line (the left, right to left): "رجوع" then the confirm.
void addActions(QVBoxLayout* layout, QPushButton* cancel, QPushButton* confirm) {
  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  row->addStretch(1);
  row->addWidget(cancel);
  row->addWidget(confirm);
  layout->addSpacing(4);
  layout->addLayout(row);
}



QCoro::Task<bool> confirmDialog(QWidget* context, QString title, QString message, QString confirmLabel, bool danger) {
  QVBoxLayout* layout = nullptr;
  // The dialog is a child of context, so destroying context deletes it; the QPointer then reads
  // null and deleteLater is skipped.
  QPointer<QDialog> dialog = makeDialog(context, title, layout);
  auto* text = new QLabel(message, dialog);
  text->setObjectName(QStringLiteral("message"));
  text->setProperty("role", "muted");
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* cancel = textButton(QStringLiteral("رجوع"), "cancel", false, dialog);
  auto* confirm = textButton(confirmLabel, "confirm", danger, dialog);
  addActions(layout, cancel, confirm);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
  // Enter presses the focused button: start on the safe one when the action cannot be undone.
  QWidget* focus = danger ? cancel : confirm;
  const int result = co_await openAndWait(dialog, focus);
  if (dialog) dialog->deleteLater();
  // A destroyed dialog answers Rejected, so the result is false.
  co_return result == QDialog::Accepted;
}

QCoro::Task<std::optional<QString>> askForReason(QWidget* context, QString title, QString hint, QString confirmLabel,
                                                 bool requiredReason) {
  QVBoxLayout* layout = nullptr;
  QPointer<QDialog> dialog = makeDialog(context, title, layout);
  auto* field = new QPlainTextEdit(dialog);
  field->setObjectName(QStringLiteral("reason"));
  field->setPlaceholderText(hint);
  field->setTabChangesFocus(true);
  field->setFixedHeight(112);
  auto* error = new QLabel(dialog);
  error->setObjectName(QStringLiteral("reasonError"));
  error->setProperty("role", "error");
  error->hide();
  // Starts at 0 of 300, with both numbers formatted by Fmt::n.
  auto* counter = new QLabel(QStringLiteral("%1/%2").arg(Fmt::n(0), Fmt::n(kReasonMax)), dialog);
  counter->setObjectName(QStringLiteral("reasonCounter"));
  counter->setProperty("role", "muted");
  auto* under = new QHBoxLayout();
  under->addWidget(error, 1);
  under->addWidget(counter, 0, Qt::AlignTop);
  layout->addWidget(field);
  layout->addLayout(under);
  auto* cancel = textButton(QStringLiteral("رجوع"), "cancel", false, dialog);
  // Here the confirm button is always styled as a danger action.
  auto* confirm = textButton(confirmLabel, "confirm", true, dialog);
  addActions(layout, cancel, confirm);

  auto setError = [field, error](const QString& message) {
    error->setText(message);
    error->setVisible(!message.isEmpty());
    field->setStyleSheet(message.isEmpty() ? QString()
                                           : QStringLiteral("QPlainTextEdit { border: 1.5px solid %1; }").arg(kDanger));
  };
  QObject::connect(field, &QPlainTextEdit::textChanged, dialog, [field, counter, setError] {
    // Text past the limit is cut at position 300: pasting 320 characters removes the last 20. The
    // removal emits textChanged again, which then updates the counter to 300/300.
    if (field->toPlainText().size() > kReasonMax) {
      QTextCursor c(field->document());
      c.setPosition(kReasonMax);
      c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
      c.removeSelectedText();
      return;  // removing re-emits textChanged
    }
    counter->setText(QStringLiteral("%1/%2").arg(Fmt::n(field->toPlainText().size()), Fmt::n(kReasonMax)));
    // Any edit clears an error that is being shown.
    setError(QString());
  });
  // The confirm handler and this coroutine share this pointer, so the text survives until it is
  // returned.
  auto answer = std::make_shared<std::optional<QString>>();
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog = dialog.data(), field, setError, answer,
                                                            requiredReason] {
    const QString text = field->toPlainText();
    // When a reason is required, fewer than three non-space characters keep the dialog open with
    // an error. Otherwise any text, even empty, is accepted and returned untrimmed.
    if (requiredReason && text.trimmed().size() < 3) {
      setError(QStringLiteral("اكتب السبب (٣ حروف على الأقل)."));
      return;
    }
    *answer = text;
    dialog->accept();
  });
  const int result = co_await openAndWait(dialog, field);
  if (dialog) dialog->deleteLater();
  // Cancelling, closing or destroying the dialog gives nullopt.
  if (result != QDialog::Accepted) co_return std::nullopt;
  co_return std::optional<QString>(*answer);
}

#include "Dialogs.moc"

QCoro::Task<> successDialog(QWidget* context, QString title, QString text) {
  QVBoxLayout* layout = nullptr;
  QPointer<QDialog> dialog = makeDialog(context, title, layout);
  auto* icon = new QLabel(dialog);
  icon->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), 56, QColor::fromRgba(0xFF1FA35B)));
  icon->setAlignment(Qt::AlignCenter);
  // Inserted at position 0, so the icon sits above the heading that makeDialog() added.
  layout->insertWidget(0, icon);
  auto* body = new QLabel(text, dialog);
  body->setObjectName(QStringLiteral("message"));
  body->setWordWrap(true);
  layout->addWidget(body);
  auto* ok = new QPushButton(QStringLiteral("تمام"), dialog);
  ok->setObjectName(QStringLiteral("confirm"));
  layout->addSpacing(4);
  layout->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  // The result is ignored; the call only waits until the dialog closes.
  co_await openAndWait(dialog, ok);
  if (dialog) dialog->deleteLater();
}
