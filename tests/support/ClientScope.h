#pragma once

#include "TestServer.h"
#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "providers/CoreProviders.h"
#include "session/PharmacySession.h"
#include "state/Container.h"

#include <vector>

// The program's root overrides against a test server: its token key, and the client pointed
// at the server's address instead of the build's.
inline std::vector<state::Override> againstServer(const TestServer& server) {
  const QString url = server.baseUrl() + QStringLiteral("/api");
  return {tokenStorageProvider.overrideWith([](state::Ref) {
            return std::make_shared<TokenStorage>(QString::fromLatin1(kPharmacyTokenKey));
          }),
          apiClientProvider.overrideWith([url](state::Ref ref) {
            return std::make_shared<ApiClient>(ref.watch(tokenStorageProvider), url);
          })};
}

#include "FakeSecureStorage.h"
#include "app/ZeluPharmacyApp.h"
#include "router/Router.h"

#include <QDialog>
#include <QTest>

// The whole program against a fresh test server, shown at 1366 × 820 and waiting on the
// sign-in screen.
struct RunningApp {
  FakeSecureStorage storage;
  TestServer server;
  ZeluPharmacyApp root{againstServer(server)};

  RunningApp() {
    root.resize(1366, 820);
    root.show();
    // The tests assert where the program stands; this only waits for it.
    (void)QTest::qWaitFor([this] { return router().path() == QStringLiteral("/login"); }, 10000);
  }
  Router& router() { return *root.container().read(routerProvider); }
  state::Container& container() { return root.container(); }
  // The dialog on screen, once one opens (nullptr after the wait).
  QDialog* waitForDialog() {
    QDialog* found = nullptr;
    (void)QTest::qWaitFor([&] {
      for (auto* d : root.findChildren<QDialog*>())
        if (d->isVisible()) found = d;
      return found != nullptr;
    }, 10000);
    return found;
  }
};
