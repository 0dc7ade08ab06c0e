/*
 * Builds the plain sign-in screen. centredCard frames a fixed-width card between stretches, label
 * makes word-wrapped labels tagged with a style role, and PlainSignInView fills the card with the
 * form. Submitting checks both fields locally, then awaits the session notifier's login. While
 * login runs the button is disabled; any failure is shown in the message label.
 */
#include "app/StartViews.h"

#include "widgets/Notices.h"
#include "session/PharmacySession.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A centred card of at most `width` pixels on the page background.
QVBoxLayout* centredCard(QWidget* page, int width) {
  page->setObjectName(QStringLiteral("page"));
  // WA_StyledBackground lets a plain QWidget paint a style-sheet background, which it otherwise
  // skips.
  page->setAttribute(Qt::WA_StyledBackground, true);
  auto* outer = new QVBoxLayout(page);
  // Stretches on both sides, vertically here and horizontally in row, keep the card centred at any
  // window size while its width stays fixed.
  outer->addStretch(1);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* card = new QFrame(page);
  card->setProperty("card", true);
  card->setFixedWidth(width);
  row->addWidget(card);
  row->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->setSpacing(14);
  return layout;
}

QLabel* label(const QString& text, const char* role, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // A null role leaves the property unset, so the label gets no role styling.
  if (role) l->setProperty("role", role);
  l->setWordWrap(true);
  return l;
}

}  // namespace

PlainSignInView::PlainSignInView(state::Container& c, const StaffSession& s, QWidget* parent) : QWidget(parent) {
  auto* layout = centredCard(this, 420);
  layout->addWidget(label(QStringLiteral("زيلو فارما"), "title", this));
  layout->addWidget(label(QStringLiteral("استقبل طلبات المرضى وسعّرها ووصّلها"), "muted", this));

  auto* email = new QLineEdit(this);
  email->setObjectName(QStringLiteral("email"));
  email->setPlaceholderText(QStringLiteral("البريد الإلكتروني"));
  // The e-mail and password text run left to right even inside a right-to-left interface.
  email->setLayoutDirection(Qt::LeftToRight);
  auto* password = new QLineEdit(this);
  password->setObjectName(QStringLiteral("password"));
  password->setPlaceholderText(QStringLiteral("كلمة المرور"));
  password->setEchoMode(QLineEdit::Password);
  password->setLayoutDirection(Qt::LeftToRight);
  auto* message = label(s.message.value_or(QString()), "error", this);
  message->setObjectName(QStringLiteral("message"));
  // The message label starts visible only when the session carries a message.
  message->setVisible(s.message.has_value());
  auto* submit = new QPushButton(QStringLiteral("تسجيل الدخول"), this);
  submit->setObjectName(QStringLiteral("submit"));
  layout->addWidget(email);
  layout->addWidget(password);
  layout->addWidget(message);
  layout->addWidget(submit);

  // The container is captured by reference, so it must outlive the form. The widget pointers are
  // children of the form.
  auto run = [this, &c, email, password, message, submit]() -> QCoro::Task<> {
    const QString e = email->text().trimmed();
    const QString p = password->text();
    const QString missing = e.isEmpty() ? QStringLiteral("اكتب البريد الإلكتروني")
                            : p.isEmpty() ? QStringLiteral("اكتب كلمة المرور")
                                          : QString();
    // Empty fields never reach the server. The first missing field is named, e-mail before
    // password.
    if (!missing.isEmpty()) {
      message->setText(missing);
      message->show();
      co_return;
    }
    // message and submit are children of the form and die with it, so this one guard decides
    // whether any of them may be touched after resuming.
    QPointer<QWidget> self(this);
    submit->setEnabled(false);
    submit->setText(QStringLiteral("جارٍ الدخول…"));
    // The exception is kept until after the self check below, so a failure is shown only while the
    // form still exists.
    std::exception_ptr failure;
    try {
      co_await c.notifier(sessionProvider).login(e, p);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;  // signed in: this form is gone
    submit->setEnabled(true);
    submit->setText(QStringLiteral("تسجيل الدخول"));
    if (failure) {
      message->setText(errorMessage(failure));
      message->show();
    }
  };
  // Each click starts a new coroutine. The button is disabled while one runs, so a second click
  // cannot start another.
  connect(submit, &QPushButton::clicked, this, [run] { run(); });
  // Typing in either field hides a stale message.
  for (QLineEdit* field : {email, password}) connect(field, &QLineEdit::textEdited, message, &QWidget::hide);
  // Enter in the e-mail field moves to the password field.
  connect(email, &QLineEdit::returnPressed, password, qOverload<>(&QWidget::setFocus));
  // Enter in the password field submits through the button's click(), which does nothing while the
  // button is disabled.
  connect(password, &QLineEdit::returnPressed, submit, &QPushButton::click);
}

