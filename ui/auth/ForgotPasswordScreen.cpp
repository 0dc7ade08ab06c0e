/*
 * Runs password recovery on one screen in two steps. The e-mail form sends a code, and only after
 * that request succeeds does showStepTwo() reveal the code and new-password fields, lock the
 * e-mail, and swap the send button for the reset one. reset() then sends the code, the e-mail and
 * the new password together, and calls back_ on success. The e-mail field keeps its text through
 * both steps, and both requests read the address from it.
 */
#include "auth/ForgotPasswordScreen.h"

#include "repositories/AuthRepository.h"
#include "validators/Validators.h"
#include "widgets/BusyButton.h"
#include "widgets/CentredColumn.h"
#include "widgets/FormField.h"
#include "widgets/Notices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

ForgotPasswordScreen::ForgotPasswordScreen(std::shared_ptr<AuthRepository> auth, std::function<void()> back,
                                           QWidget* parent)
    : QWidget(parent), auth_(std::move(auth)), back_(std::move(back)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = new CentredColumn(420, this);
  layout->addWidget(page);
  QVBoxLayout* col = page->column();
  QWidget* body = page->body();

  intro_ = new QLabel(QStringLiteral("اكتب بريدك الإلكتروني وسنرسل لك كودًا لتغيير كلمة المرور."), body);
  intro_->setObjectName(QStringLiteral("intro"));
  intro_->setWordWrap(true);
  col->addWidget(intro_);
  email_ = new FormField(QStringLiteral("email"), QStringLiteral("البريد الإلكتروني"), FormField::Kind::LeftToRight, body);
  col->addWidget(email_);
  code_ = new FormField(QStringLiteral("code"), QStringLiteral("الكود"), FormField::Kind::LeftToRight, body);
  code_->input()->setMaxLength(6);
  code_->input()->setInputMethodHints(Qt::ImhDigitsOnly);
  col->addWidget(code_);
  password_ =
      new FormField(QStringLiteral("newPassword"), QStringLiteral("كلمة المرور الجديدة"), FormField::Kind::Password, body);
  col->addWidget(password_);

  auto* send = new BusyButton(QStringLiteral("أرسل الكود"), [this] { return this->send(); }, body);
  send->setObjectName(QStringLiteral("send"));
  sendButton_ = send;
  col->addWidget(send);
  auto* change = new BusyButton(QStringLiteral("تغيير كلمة المرور"), [this] { return this->reset(); }, body);
  change->setObjectName(QStringLiteral("reset"));
  resetButton_ = change;
  col->addWidget(change);
  resend_ = new QPushButton(QStringLiteral("أعد إرسال الكود"), body);
  resend_->setObjectName(QStringLiteral("resend"));
  resend_->setProperty("variant", "text");
  // The resend link clicks the send button itself, so it goes through the same validation and the
  // same busy state.
  connect(resend_, &QPushButton::clicked, send, &QPushButton::click);
  col->addWidget(resend_);

  // Everything except the e-mail step starts hidden.
  code_->hide();
  password_->hide();
  change->hide();
  resend_->hide();
  connect(email_->input(), &QLineEdit::returnPressed, send, &QPushButton::click);
  connect(password_->input(), &QLineEdit::returnPressed, change, &QPushButton::click);
}

void ForgotPasswordScreen::showStepTwo() {
  stepTwo_ = true;
  intro_->setText(QStringLiteral("اكتب الكود الذي وصل بريدك الإلكتروني وكلمة المرور الجديدة."));
  email_->input()->setEnabled(false);
  code_->show();
  password_->show();
  sendButton_->hide();
  resetButton_->show();
  resend_->show();
  code_->input()->setFocus();
}

QCoro::Task<> ForgotPasswordScreen::send() {
  // setError answers true when it shows an error, which stops the request here.
  if (email_->setError(emailField(email_->text()))) co_return;
  QPointer<ForgotPasswordScreen> self(this);
  const QString email = email_->text().trimmed();
  // auth_ is copied into a local so the repository outlives the wait even if the screen is
  // destroyed meanwhile.
  std::shared_ptr<AuthRepository> auth = auth_;
  co_await auth->forgotPassword(email);
  if (!self) co_return;
  // A resend from step two leaves the step unchanged. A failed request propagates out before this
  // point, so the step stays where it was.
  if (!stepTwo_) showStepTwo();
  // The same notice appears whether or not the address is registered.
  showInfo(this, QStringLiteral("إن كان البريد الإلكتروني مسجلًا فسيصلك كود خلال دقيقة."));
}

QCoro::Task<> ForgotPasswordScreen::reset() {
  const QString code = asciiDigits(code_->text()).trimmed();
  // The code must be exactly six characters after asciiDigits and trimming. Both fields are
  // checked before returning, so both messages can appear together.
  const bool badCode =
      code_->setError(code.size() == 6 ? std::nullopt : std::optional<QString>(QStringLiteral("الكود 6 أرقام")));
  const bool badPassword = password_->setError(
      password_->text().size() >= 8 ? std::nullopt
                                     : std::optional<QString>(QStringLiteral("كلمة المرور يجب ألا تقل عن 8 أحرف")));
  if (badCode || badPassword) co_return;
  QPointer<ForgotPasswordScreen> self(this);
  const QString email = email_->text().trimmed();
  const QString password = password_->text();
  std::shared_ptr<AuthRepository> auth = auth_;
  co_await auth->resetPassword(code, email, password);
  if (!self) co_return;
  showInfo(this, QStringLiteral("تم تغيير كلمة المرور، سجّل الدخول بكلمة المرور الجديدة."));
  // back_ may be empty; the screen then stays open.
  if (back_) back_();
}
