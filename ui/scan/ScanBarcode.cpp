/*
 * Builds the barcode dialog on the shared dialog frame, waits for it without blocking, and turns
 * the field's text into the answer. The confirm handler writes into a shared optional that
 * outlives the lambda and is read after the await. The dialog is held by a QPointer because it can
 * be destroyed while it is awaited.
 */
#include "scan/ScanBarcode.h"

#include "dialogs/DialogFrame.h"

#include "theme/Icons.h"
#include "theme/ZeluTheme.h"
#include "validators/Validators.h"
#include "widgets/FormField.h"


#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>


QCoro::Task<std::optional<QString>> scanBarcode(QWidget* context) {
  const QString title = QStringLiteral("امسح الباركود");
  QVBoxLayout* layout = nullptr;
  QPointer<QDialog> dialog = makeDialog(context, title, layout);
  dialog->setObjectName(QStringLiteral("scanBarcode"));

  auto* field = new FormField(QStringLiteral("code"), QStringLiteral("امسح بالقارئ أو اكتب الكود"),
                              FormField::Kind::LeftToRight, dialog);
  QLineEdit* input = field->input();
  input->addAction(Icons::icon(QStringLiteral("qr_code_scanner"), ZeluTheme::current().muted),
                   QLineEdit::LeadingPosition);
  layout->addWidget(field);

  auto* cancel = textButton(QStringLiteral("رجوع"), "cancel", false, dialog);
  auto* confirm = textButton(QStringLiteral("تم"), "confirm", false, dialog);
  // Enter in the field (what a reader sends after the code) presses the default button.
  confirm->setDefault(true);
  addActions(layout, cancel, confirm);

  // Shared so that the click handler and the coroutine see the same slot; it stays empty unless
  // confirm sees a non-empty code.
  auto answer = std::make_shared<std::optional<QString>>();
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, [d = dialog.data(), input, answer] {
    // Example: " ١٢٣ " trims to "١٢٣" and becomes "123".
    const QString code = asciiDigits(input->text().trimmed());
    if (!code.isEmpty()) *answer = code;
    d->accept();
  });

  const int result = co_await openAndWait(dialog, input);
  // Guarded because the dialog may already be gone if its screen closed during the wait.
  if (dialog) dialog->deleteLater();
  if (result != QDialog::Accepted) co_return std::nullopt;
  // An accepted dialog with an empty field still answers an empty optional, the same as
  // cancelling.
  co_return std::optional<QString>(*answer);
}

