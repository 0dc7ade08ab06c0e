/*
 * Turns a location that is not a shell tab into a newly built page widget. createRoutePage takes
 * the path from the location and tests it in a fixed order: splash, sign-in, facility choice,
 * blocked facility, then password reset, registration and profile completion. After those come the
 * placeholder pages, then numbered chat and order paths, and anything else gets a not-found page.
 * The callbacks handed to screens capture the container and router by reference and act on them
 * later, by pushing, popping or calling the session notifier.
 */
#include "router/Routes.h"

#include "auth/FacilityRegistrationScreen.h"
#include "auth/ForgotPasswordScreen.h"
#include "auth/StaffLoginScreen.h"
#include "providers/CoreProviders.h"
#include "router/Redirect.h"
#include "router/Router.h"
#include "screens/FacilityBlockedScreen.h"
#include "screens/SelectFacilityScreen.h"
#include "session/PharmacySession.h"
#include "widgets/EmptyState.h"
#include "widgets/PageFrame.h"
#include "widgets/ProgressRing.h"
#include "theme/ZeluTheme.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// A centred progress ring between two equal stretches, used while there is nothing else to show.
QWidget* splash(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("page"));
  page->setAttribute(Qt::WA_StyledBackground, true);
  auto* layout = new QVBoxLayout(page);
  layout->addStretch(1);
  layout->addWidget(new ProgressRing(40, 3.5, ZeluTheme::current().primary, page), 0, Qt::AlignCenter);
  layout->addStretch(1);
  return page;
}

// A location whose screen arrives with later work: its title, and nothing pretending to work.
PageFrame* coming(const QString& title, QWidget* parent) {
  auto* body = new EmptyState(QStringLiteral("construction"), QStringLiteral("هذه الشاشة قيد الإعداد، وتصل في تحديث قادم."),
                              nullptr);
  return new PageFrame(title, body, parent);
}

// A gate page has no way back: only the user's way out.
PageFrame* gate(PageFrame* page, state::Container& c) {
  // RouterView reads this property and does not give the frame back and home navigation.
  page->setProperty("gate", true);
  auto* out = new QPushButton(QStringLiteral("تسجيل الخروج"), page);
  out->setProperty("variant", "text");
  QObject::connect(out, &QPushButton::clicked, page, [&c] { c.notifier(sessionProvider).logout(); });
  page->addAction(out);
  return page;
}

}  // namespace

QWidget* createRoutePage(state::Container& c, Router& router, const QString& location, const QVariant& extra,
                         QWidget* parent) {
  const QString path = routes::pathOf(location);
  if (path == routes::kSplash) return splash(parent);
  if (path == routes::kLogin) {
    StaffLoginScreen::Params p;
    p.title = QStringLiteral("زيلو فارما");
    p.subtitle = QStringLiteral("استقبل طلبات المرضى وسعّرها ووصّلها");
    p.logoKind = QStringLiteral("pharmacy");
    p.accent = QColor::fromRgba(0xFF1FA35B);
    // Sign-in goes through the session notifier, and its result is returned to the login screen as
    // is.
    p.signIn = [&c](QString email, QString password) { return c.notifier(sessionProvider).login(email, password); };
    p.registerLabel = QStringLiteral("سجّل صيدليتك");
    // The session message is copied when the page is built; a later change does not reach this
    // screen.
    p.message = c.read(sessionProvider).message;
    p.forgotPassword = [&router] { router.push(routes::kForgotPassword); };
    p.registerFacility = [&router] { router.push(routes::kRegister); };
    return new StaffLoginScreen(std::move(p), parent);
  }
  if (path == routes::kSelect) return new SelectFacilityScreen(c, parent);
  if (path == routes::kBlocked) {
    const StaffSession& s = c.read(sessionProvider);
    // FacilityBlockedScreen dereferences the active membership, so without one the splash shows
    // instead.
    if (!s.active) return splash(parent);
    return new FacilityBlockedScreen(c, parent);
  }
  // Back to where the user came from, or to the sign-in screen.
  const auto back = [&router] {
    if (router.canPop()) router.pop();
    else router.go(routes::kLogin);
  };
  if (path == routes::kForgotPassword)
    return new PageFrame(QStringLiteral("نسيت كلمة المرور"),
                         new ForgotPasswordScreen(c.read(authRepositoryProvider), back), parent);
  if (path == routes::kRegister)
    return new PageFrame(QStringLiteral("تسجيل الصيدلية"),
                         new FacilityRegistrationScreen(c, FacilityType::pharmacy, nullptr, back), parent);
  if (path == routes::kCompleteProfile) {
    auto* screen = new FacilityRegistrationScreen(
        c, FacilityType::pharmacy, [&c]() { return c.notifier(sessionProvider).refresh(); }, nullptr);
    return gate(new PageFrame(QStringLiteral("أكمل بيانات الصيدلية"), screen, parent), c);
  }

  // Built once; each listed path gets a placeholder page titled from this table.
  static const QHash<QString, QString> titles{
      {QStringLiteral("/connect"), QStringLiteral("الربط بنظامك (API)")},
      {QStringLiteral("/staff"), QStringLiteral("الموظفون والصلاحيات")},
      {QStringLiteral("/attendance"), QStringLiteral("الحضور والانصراف والبصمة")},
      {QStringLiteral("/accounting"), QStringLiteral("الحسابات والمالية")},
      {QStringLiteral("/reports"), QStringLiteral("التقارير")},
      {QStringLiteral("/items"), QStringLiteral("قائمة الأدوية")},
  };
  if (titles.contains(path)) return coming(titles.value(path), parent);

  // The patterns are anchored, so /orders/42/quote fails the order pattern and reaches the quote
  // one, while /orders/x matches none and falls to the not-found page.
  static const QRegularExpression chat(QStringLiteral("^/chat/(\\d+)$"));
  static const QRegularExpression order(QStringLiteral("^/orders/(\\d+)$"));
  static const QRegularExpression quote(QStringLiteral("^/orders/(\\d+)/quote$"));
  if (chat.match(path).hasMatch())
    return coming(extra.typeId() == QMetaType::QString ? extra.toString() : QStringLiteral("محادثة"), parent);
  // Example: /orders/42 captures 42 and titles the placeholder with that number.
  if (const auto m = order.match(path); m.hasMatch()) return coming(QStringLiteral("طلب رقم %1").arg(m.captured(1)), parent);
  if (const auto m = quote.match(path); m.hasMatch()) return coming(QStringLiteral("تسعير الطلب %1").arg(m.captured(1)), parent);

  auto* body = new EmptyState(QStringLiteral("search_off"), QStringLiteral("هذه الصفحة غير موجودة."), nullptr);
  return new PageFrame(QStringLiteral("غير موجودة"), body, parent);
}
