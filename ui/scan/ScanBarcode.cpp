#include "scan/ScanBarcode.h"

#include "theme/Icons.h"
#include "theme/ZeluTheme.h"
#include "validators/Validators.h"
#include "widgets/FormField.h"

#include <qcoro/qcorosignal.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Carries the answer even when the dialog is destroyed with its screen before it answers:
// awaiting the dialog's own signal would then never resume.
class ScanOutcome : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void decided(int result);
};

}  // namespace

QCoro::Task<std::optional<QString>> scanBarcode(QWidget* context) {
  const QString title = QStringLiteral("امسح الباركود");
  QPointer<QDialog> dialog = new QDialog(context);
  dialog->setObjectName(QStringLiteral("scanBarcode"));
  dialog->setWindowTitle(title);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setLayoutDirection(Qt::RightToLeft);
  dialog->setFixedWidth(440);
  dialog->setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(ZeluTheme::current().surface.name()));
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->setSpacing(12);
  auto* heading = new QLabel(title, dialog);
  heading->setProperty("role", "title");
  layout->addWidget(heading);

  auto* field = new FormField(QStringLiteral("code"), QStringLiteral("امسح بالقارئ أو اكتب الكود"),
                              FormField::Kind::LeftToRight, dialog);
  QLineEdit* input = field->input();
  input->addAction(Icons::icon(QStringLiteral("qr_code_scanner"), ZeluTheme::current().muted),
                   QLineEdit::LeadingPosition);
  layout->addWidget(field);

  auto* cancel = new QPushButton(QStringLiteral("رجوع"), dialog);
  cancel->setObjectName(QStringLiteral("cancel"));
  cancel->setProperty("variant", "text");
  auto* confirm = new QPushButton(QStringLiteral("تم"), dialog);
  confirm->setObjectName(QStringLiteral("confirm"));
  confirm->setProperty("variant", "text");
  // Enter in the field (what a reader sends after the code) presses the default button.
  confirm->setDefault(true);
  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  row->addStretch(1);
  row->addWidget(cancel);
  row->addWidget(confirm);
  layout->addSpacing(4);
  layout->addLayout(row);

  auto answer = std::make_shared<std::optional<QString>>();
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, [d = dialog.data(), input, answer] {
    const QString code = asciiDigits(input->text().trimmed());
    if (!code.isEmpty()) *answer = code;
    d->accept();
  });

  auto outcome = std::make_unique<ScanOutcome>();
  ScanOutcome* o = outcome.get();
  QObject::connect(dialog, &QDialog::finished, o, &ScanOutcome::decided);
  QObject::connect(dialog, &QObject::destroyed, o, [o] { Q_EMIT o->decided(QDialog::Rejected); });
  dialog->adjustSize();
  dialog->open();
  input->setFocus();
  const int result = co_await qCoro(o, &ScanOutcome::decided);
  if (dialog) dialog->deleteLater();
  if (result != QDialog::Accepted) co_return std::nullopt;
  co_return std::optional<QString>(*answer);
}

#include "ScanBarcode.moc"
