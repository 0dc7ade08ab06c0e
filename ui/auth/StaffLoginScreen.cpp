/*
 * Builds a staff sign-in page from a Params bundle: a logo, a title and subtitle, an optional
 * notice card, e-mail and password fields, and links that call back out. The screen itself only
 * validates the input. The signIn, forgotPassword and registerFacility callbacks decide what
 * happens next, so the caller's Params decide what signing in and the links do.
 */
#include "auth/StaffLoginScreen.h"

#include "theme/ZeluTheme.h"
#include "validators/Validators.h"
#include "widgets/BusyButton.h"
#include "widgets/CentredColumn.h"
#include "widgets/FormField.h"
#include "widgets/ZeluLogo.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

StaffLoginScreen::StaffLoginScreen(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = new CentredColumn(420, this, true);
  layout->addWidget(page);
  QVBoxLayout* col = page->column();
  QWidget* body = page->body();

  col->addWidget(new ZeluLogo(params_.logoKind, 88, body), 0, Qt::AlignHCenter);
  auto* title = new QLabel(params_.title, body);
  title->setAlignment(Qt::AlignCenter);
  // Navy on the light theme; the dark theme's title colour keeps it readable there.
  title->setStyleSheet(QStringLiteral("color: %1; font-size: 24px; font-weight: 700;")
                           .arg(ZeluTheme::current().appBarText.name()));
  col->addWidget(title);
  auto* subtitle = new QLabel(params_.subtitle, body);
  subtitle->setProperty("role", "muted");
  subtitle->setAlignment(Qt::AlignCenter);
  subtitle->setWordWrap(true);
  col->addWidget(subtitle);
  // The notice card appears only when a message was passed.
  if (params_.message) {
    auto* card = new QFrame(body);
    card->setObjectName(QStringLiteral("messageCard"));
    card->setStyleSheet(QStringLiteral("QFrame#messageCard { background: rgba(242, 169, 0, 31); border-radius: 12px; }"));
    auto* v = new QVBoxLayout(card);
    auto* text = new QLabel(*params_.message, card);
    text->setObjectName(QStringLiteral("sessionMessage"));
    text->setWordWrap(true);
    v->addWidget(text);
    col->addWidget(card);
  }
  email_ = new FormField(QStringLiteral("email"), QStringLiteral("البريد الإلكتروني"), FormField::Kind::LeftToRight, body);
  password_ = new FormField(QStringLiteral("password"), QStringLiteral("كلمة المرور"), FormField::Kind::Password, body);
  col->addWidget(email_);
  col->addWidget(password_);

  auto* forgot = new QPushButton(QStringLiteral("نسيت كلمة المرور؟"), body);
  forgot->setObjectName(QStringLiteral("forgot"));
  forgot->setProperty("variant", "text");
  // Both link callbacks may be empty; a click then does nothing.
  connect(forgot, &QPushButton::clicked, this, [this] {
    if (params_.forgotPassword) params_.forgotPassword();
  });
  col->addWidget(forgot, 0, Qt::AlignLeading);

  auto* submit = new BusyButton(QStringLiteral("تسجيل الدخول"), [this]() { return this->submit(); }, body, params_.accent);
  submit->setObjectName(QStringLiteral("submit"));
  col->addWidget(submit);
  auto* reg = new QPushButton(params_.registerLabel, body);
  reg->setObjectName(QStringLiteral("register"));
  reg->setProperty("variant", "outlined");
  connect(reg, &QPushButton::clicked, this, [this] {
    if (params_.registerFacility) params_.registerFacility();
  });
  col->addWidget(reg);

  // Enter in the e-mail field moves to the password. Enter there clicks the submit button, so it
  // goes through the BusyButton exactly as a mouse click would.
  connect(email_->input(), &QLineEdit::returnPressed, password_->input(), qOverload<>(&QWidget::setFocus));
  connect(password_->input(), &QLineEdit::returnPressed, submit, &QPushButton::click);
}

bool StaffLoginScreen::validate() {
  // Both setError calls run before the results are combined, so both fields show their messages
  // together.
  const bool badEmail = email_->setError(emailField(email_->text()));
  const bool badPassword =
      password_->setError(password_->text().isEmpty() ? std::optional<QString>(QStringLiteral("اكتب كلمة المرور"))
                                                      : std::nullopt);
  return !badEmail && !badPassword;
}

QCoro::Task<> StaffLoginScreen::submit() {
  if (!validate()) co_return;
  // The values are passed on as typed, without trimming.
  const QString email = email_->text();
  const QString password = password_->text();
  // The failure reaches the button, which shows it; success moves the router on.
  co_await params_.signIn(email, password);
}
