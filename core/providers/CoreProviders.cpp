/*
 * Defines the shared service providers as a dependency chain. Token storage feeds the API client,
 * every repository watches the API client, and the push service is built on the device repository.
 * Each factory reads its dependencies through ref.watch.
 */
#include "providers/CoreProviders.h"

#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "push/PushService.h"
#include "repositories/AuthRepository.h"
#include "repositories/DeviceRepository.h"
#include "repositories/ProviderRepository.h"
#include "repositories/RegistrationRepository.h"

using state::Ref;

state::Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider(
    QStringLiteral("tokenStorageProvider"), [](Ref) { return std::make_shared<TokenStorage>(); });

state::Provider<std::shared_ptr<ApiClient>> apiClientProvider(QStringLiteral("apiClientProvider"), [](Ref ref) {
  return std::make_shared<ApiClient>(ref.watch(tokenStorageProvider));
});

state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider(
    QStringLiteral("authRepositoryProvider"),
    [](Ref ref) { return std::make_shared<AuthRepository>(ref.watch(apiClientProvider)); });

state::Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider(
    QStringLiteral("deviceRepositoryProvider"),
    [](Ref ref) { return std::make_shared<DeviceRepository>(ref.watch(apiClientProvider)); });

state::Provider<std::shared_ptr<PushService>> pushServiceProvider(
    QStringLiteral("pushServiceProvider"),
    [](Ref ref) { return std::make_shared<PushService>(ref.watch(deviceRepositoryProvider)); });

state::Provider<std::shared_ptr<RegistrationRepository>> registrationRepositoryProvider(
    QStringLiteral("registrationRepositoryProvider"),
    [](Ref ref) { return std::make_shared<RegistrationRepository>(ref.watch(apiClientProvider)); });

// One repository per facility id, each bound to the shared API client.
state::ProviderFamily<std::shared_ptr<ProviderRepository>, qint64> providerRepositoryProvider(
    QStringLiteral("providerRepositoryProvider"),
    [](Ref ref, qint64 facilityId) {
      return std::make_shared<ProviderRepository>(ref.watch(apiClientProvider), facilityId);
    },
    false);

// Keyed by the repository pointer itself, so each repository instance gets its own profile load
// through its profile() call. This family passes true where the repository family passes false.
state::LoaderFamily<ProviderProfile, std::shared_ptr<ProviderRepository>> providerProfileProvider(
    QStringLiteral("providerProfileProvider"),
    [](Ref, std::shared_ptr<ProviderRepository> repository) { return repository->profile(); }, true);
