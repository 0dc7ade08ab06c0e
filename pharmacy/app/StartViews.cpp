#include "app/StartViews.h"

#include "api/ApiException.h"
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
  page->setAttribute(Qt::WA_StyledBackground, true);
  auto* outer = new QVBoxLayout(page);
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
  if (role) l->setProperty("role", role);
  l->setWordWrap(true);
  return l;
}

QString messageOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiException& a) {
    return a.message();
  } catch (...) {
    return QStringLiteral("حدثت مشكلة. حاول مرة أخرى.");
  }
}

}  // namespace

SplashView::SplashView(QWidget* parent) : QWidget(parent) {
  auto* layout = centredCard(this, 320);
  auto* title = label(QStringLiteral("زيلو فارما"), "title", this);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  auto* wait = label(QStringLiteral("جارٍ التحميل…"), "muted", this);
  wait->setAlignment(Qt::AlignCenter);
  layout->addWidget(wait);
}

PlainSignInView::PlainSignInView(state::Container& c, const StaffSession& s, QWidget* parent) : QWidget(parent) {
  auto* layout = centredCard(this, 420);
  layout->addWidget(label(QStringLiteral("زيلو فارما"), "title", this));
  layout->addWidget(label(QStringLiteral("استقبل طلبات المرضى وسعّرها ووصّلها"), "muted", this));

  auto* email = new QLineEdit(this);
  email->setObjectName(QStringLiteral("email"));
  email->setPlaceholderText(QStringLiteral("البريد الإلكتروني"));
  email->setLayoutDirection(Qt::LeftToRight);
  auto* password = new QLineEdit(this);
  password->setObjectName(QStringLiteral("password"));
  password->setPlaceholderText(QStringLiteral("كلمة المرور"));
  password->setEchoMode(QLineEdit::Password);
  password->setLayoutDirection(Qt::LeftToRight);
  auto* message = label(s.message.value_or(QString()), "error", this);
  message->setObjectName(QStringLiteral("message"));
  message->setVisible(s.message.has_value());
  auto* submit = new QPushButton(QStringLiteral("تسجيل الدخول"), this);
  submit->setObjectName(QStringLiteral("submit"));
  layout->addWidget(email);
  layout->addWidget(password);
  layout->addWidget(message);
  layout->addWidget(submit);

  auto run = [this, &c, email, password, message, submit]() -> QCoro::Task<> {
    const QString e = email->text().trimmed();
    const QString p = password->text();
    const QString missing = e.isEmpty() ? QStringLiteral("اكتب البريد الإلكتروني")
                            : p.isEmpty() ? QStringLiteral("اكتب كلمة المرور")
                                          : QString();
    if (!missing.isEmpty()) {
      message->setText(missing);
      message->show();
      co_return;
    }
    QPointer<QWidget> self(this);
    submit->setEnabled(false);
    submit->setText(QStringLiteral("جارٍ الدخول…"));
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
      message->setText(messageOf(failure));
      message->show();
    }
  };
  connect(submit, &QPushButton::clicked, this, [run] { run(); });
  for (QLineEdit* field : {email, password}) connect(field, &QLineEdit::textEdited, message, &QWidget::hide);
  connect(email, &QLineEdit::returnPressed, password, qOverload<>(&QWidget::setFocus));
  connect(password, &QLineEdit::returnPressed, submit, &QPushButton::click);
}

SignedInView::SignedInView(state::Container& c, QWidget* parent) : QWidget(parent), container_(c) {
  setObjectName(QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground, true);
  new QVBoxLayout(this);
  state::watch(this, c, sessionProvider, [this](const StaffSession& s) {
    if (s.status == SessionStatus::signedIn) rebuild(s);
  });
  rebuild(c.read(sessionProvider));
}

void SignedInView::rebuild(const StaffSession& s) {
  delete body_;
  body_ = new QWidget(this);
  layout()->addWidget(body_);
  auto* layout = centredCard(body_, 480);
  const QString name = s.user && s.user->name ? *s.user->name : (s.user ? s.user->email : QString());
  auto* hello = label(QStringLiteral("مرحبًا، %1").arg(name), "title", body_);
  hello->setObjectName(QStringLiteral("userName"));
  layout->addWidget(hello);

  auto* error = label(QString(), "error", body_);
  error->hide();
  auto report = [error](std::exception_ptr e) {
    error->setText(messageOf(e));
    error->show();
  };
  state::Container& c = container_;

  if (s.active) {
    auto* facility = label(QStringLiteral("%1 — %2").arg(s.active->providerName, s.active->roleLabel()), nullptr, body_);
    facility->setObjectName(QStringLiteral("activeFacility"));
    layout->addWidget(facility);
    if (s.memberships.size() > 1) {
      auto* change = new QPushButton(QStringLiteral("تبديل الصيدلية"), body_);
      change->setProperty("variant", "outlined");
      connect(change, &QPushButton::clicked, body_, [&c] { c.notifier(sessionProvider).switchFacility(); });
      layout->addWidget(change);
    }
  } else {
    layout->addWidget(label(QStringLiteral("اختر الصيدلية التي تعمل بها الآن"), "muted", body_));
    for (const Membership& m : s.memberships) {
      auto* row = new QHBoxLayout();
      if (m.invited) {
        row->addWidget(label(QStringLiteral("دعوة للانضمام إلى %1 (%2)").arg(m.providerName, m.roleLabel()), nullptr, body_), 1);
        for (const bool accept : {true, false}) {
          auto* b = new QPushButton(accept ? QStringLiteral("قبول") : QStringLiteral("رفض"), body_);
          b->setProperty("variant", accept ? "outlined" : "text");
          connect(b, &QPushButton::clicked, body_, [&c, m, accept, report, b]() {
            [](state::Container& c, Membership m, bool accept, decltype(report) report, QPointer<QPushButton> b) -> QCoro::Task<> {
              if (b) b->setEnabled(false);
              try {
                co_await c.notifier(sessionProvider).answerInvitation(m, accept);
              } catch (...) {
                if (b) {
                  b->setEnabled(true);
                  report(std::current_exception());
                }
              }
            }(c, m, accept, report, b);
          });
          row->addWidget(b);
        }
      } else {
        QString text = QStringLiteral("%1 — %2").arg(m.providerName, m.roleLabel());
        if (!m.memberActive) text += QStringLiteral(" (عضويتك موقوفة)");
        auto* b = new QPushButton(text, body_);
        b->setProperty("variant", "outlined");
        b->setEnabled(m.memberActive);
        connect(b, &QPushButton::clicked, body_, [&c, m] { c.notifier(sessionProvider).select(m); });
        row->addWidget(b, 1);
      }
      layout->addLayout(row);
    }
  }
  layout->addWidget(error);
  auto* out = new QPushButton(QStringLiteral("تسجيل الخروج"), body_);
  out->setObjectName(QStringLiteral("signOut"));
  out->setProperty("variant", "text");
  connect(out, &QPushButton::clicked, body_, [&c] { c.notifier(sessionProvider).logout(); });
  layout->addWidget(out);
}
