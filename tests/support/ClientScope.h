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
