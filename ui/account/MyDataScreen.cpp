/*
 * A screen for editing the user's name and mobile number, with the email shown read-only. The
 * constructor fills the fields from the AppUser. Typing a mobile number that differs from the
 * stored one shows a helper note. The save button runs save(), which checks the name and builds a
 * PATCH body with body(). It sends the body to "/me" and awaits onSaved. If the screen still
 * exists after that, it shows a notice and calls close.
 */
#include "account/MyDataScreen.h"

#include "api/ApiClient.h"
#include "theme/Icons.h"
#include "theme/ZeluTheme.h"
#include "validators/Validators.h"
#include "widgets/BusyButton.h"
#include "widgets/CentredColumn.h"
#include "widgets/FormField.h"
#include "widgets/Notices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

MyDataScreen::MyDataScreen(std::shared_ptr<ApiClient> api, AppUser user, std::function<QCoro::Task<>()> onSaved,
                           std::function<void()> close, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), user_(std::move(user)), onSaved_(std::move(onSaved)), close_(std::move(close)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = new CentredColumn(600, this);
  layout->addWidget(page);
  QVBoxLayout* col = page->column();
  QWidget* body = page->body();

  name_ = new FormField(QStringLiteral("name"), QStringLiteral("الاسم"), FormField::Kind::Text, body);
  name_->input()->setMaxLength(100);
  name_->setText(user_.name.value_or(QString()));
  col->addWidget(name_);
  mobile_ = new FormField(QStringLiteral("mobile"), QStringLiteral("رقم الموبايل"), FormField::Kind::LeftToRight, body);
  // Digits in either script, a plus and spaces: nothing else can be typed.
  mobile_->input()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9٠-٩+ ]*")), mobile_->input()));
  mobile_->setText(user_.phone.value_or(QString()));
  col->addWidget(mobile_);
  connect(mobile_->input(), &QLineEdit::textChanged, this, [this](const QString& text) {
    mobile_->setHelper(mobileChanged(text, user_.phone) ? QStringLiteral("لو غيّرت الرقم هتحتاج توثقه تاني بواتساب.")
                                                         : QString());
  });
  // Enter in the name field moves focus to the mobile field.
  connect(name_->input(), &QLineEdit::returnPressed, mobile_->input(), qOverload<>(&QWidget::setFocus));

  auto* mail = new QHBoxLayout();
  auto* icon = new QLabel(body);
  icon->setPixmap(Icons::pixmap(QStringLiteral("mail"), 20, ZeluTheme::current().muted));
  mail->addWidget(icon);
  auto* email = new QLabel(user_.email, body);
  email->setObjectName(QStringLiteral("email"));
  email->setLayoutDirection(Qt::LeftToRight);
  mail->addWidget(email);
  mail->addStretch(1);
  col->addLayout(mail);
  auto* note = new QLabel(QStringLiteral("البريد هو اسم الدخول، ما بيتغيرش من هنا."), body);
  note->setProperty("role", "muted");
  note->setWordWrap(true);
  col->addWidget(note);

  // this-> is needed because plain save inside the lambda would name the local button being
  // declared.
  auto* save = new BusyButton(QStringLiteral("حفظ"), [this] { return this->save(); }, body);
  save->setObjectName(QStringLiteral("save"));
  col->addSpacing(8);
  col->addWidget(save);
}

bool MyDataScreen::mobileChanged(const QString& mobile, const std::optional<QString>& currentPhone) {
  // Trims, converts to ASCII digits, then compares with the stored phone; a missing phone counts
  // as empty. So stored "01012345678" and typed " ٠١٠١٢٣٤٥٦٧٨ " count as unchanged.
  return asciiDigits(mobile.trimmed()) != currentPhone.value_or(QString());
}

QJsonObject MyDataScreen::body(const QString& name, const QString& mobile, const std::optional<QString>& currentPhone) {
  // The trimmed name is always sent; the phone is sent only when it changed, and a cleared field
  // sends JSON null.
  QJsonObject b{{QStringLiteral("name"), name.trimmed()}};
  const QString phone = asciiDigits(mobile.trimmed());
  if (mobileChanged(mobile, currentPhone)) b.insert(QStringLiteral("phone"), phone.isEmpty() ? QJsonValue() : QJsonValue(phone));
  return b;
}

QCoro::Task<> MyDataScreen::save() {
  // A blank name stops here with a notice and no request.
  if (name_->text().trimmed().isEmpty()) {
    showInfo(this, QStringLiteral("اكتب اسمك."));
    co_return;
  }
  // QPointer tells whether the screen was destroyed while a request was pending.
  QPointer<MyDataScreen> self(this);
  const QJsonObject patch = body(name_->text(), mobile_->text(), user_.phone);
  // The client and the callback are copied to locals so they stay valid even if the screen is
  // destroyed during the awaits.
  std::shared_ptr<ApiClient> api = api_;
  std::function<QCoro::Task<>()> saved = onSaved_;
  // If the request throws, nothing after this line runs and the exception leaves save().
  co_await api->patch(QStringLiteral("/me"), patch);
  if (saved) co_await saved();
  // Once the screen is gone, no notice is shown and close is not called.
  if (!self) co_return;
  showInfo(this, QStringLiteral("تم حفظ بياناتك."));
  if (close_) close_();
}
