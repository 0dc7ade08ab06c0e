#include "main/Main.h"

#include "api/TokenStorage.h"
#include "app/ZeluPharmacyApp.h"
#include "data/LocalStore.h"
#include "locations/EgyptLocations.h"
#include "providers/CoreProviders.h"
#include "session/PharmacySession.h"
#include "theme/ZeluTheme.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>

namespace {

// Arabic (Egypt), right to left, with Qt's own texts (dialog buttons, context menus) in Arabic.
void setUpLocale(QApplication& app) {
  const QLocale egypt(QLocale::Arabic, QLocale::Egypt);
  QLocale::setDefault(egypt);
  QApplication::setLayoutDirection(Qt::RightToLeft);
  auto* translator = new QTranslator(&app);
  if (translator->load(egypt, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  }
}

// Detached: nothing here may throw past the event loop.
QCoro::Task<> openStoreInBackground() {
  try {
    co_await openLocalStore();
  } catch (...) {
  }
}

}  // namespace

void runApp(QMainWindow* window) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // 1. UI bindings: locale, direction, theme and font.
  setUpLocale(*app);
  ZeluTheme::apply(*app, ZeluTheme::systemPrefersDark());
  QApplication::setApplicationDisplayName(ZeluPharmacyApp::kTitle);
  // 2. Date formats come with QLocale; nothing to load.
  // 3. The Egyptian locations catalogue refreshes in the background; the built-in one serves meanwhile.
  EgyptLocations::refresh();
  // 4. The local store starts opening now, without waiting; a failure stays in the shared result
  //    and reaches whichever operation needs the store. (The due backup joins here.)
  openStoreInBackground();
  // 5. The root scope, with this program's token key.
  auto* root = new ZeluPharmacyApp({tokenStorageProvider.overrideWith([](state::Ref) {
                                     return std::make_shared<TokenStorage>(QString::fromLatin1(kPharmacyTokenKey));
                                   })},
                                   window);
  window->setCentralWidget(root);
}
