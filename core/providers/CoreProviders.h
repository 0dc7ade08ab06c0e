#pragma once

#include "state/Container.h"

#include <memory>

class ApiClient;
class AuthRepository;
class DeviceRepository;
class PushService;
class RegistrationRepository;
class TokenStorage;

// The long-lived objects every screen reaches through the container.
extern state::Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider;
extern state::Provider<std::shared_ptr<ApiClient>> apiClientProvider;
extern state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;
extern state::Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider;
extern state::Provider<std::shared_ptr<PushService>> pushServiceProvider;
extern state::Provider<std::shared_ptr<RegistrationRepository>> registrationRepositoryProvider;

class ProviderRepository;
struct ProviderProfile;

// The facility's own record, per facility id, and its loaded profile per repository.
extern state::ProviderFamily<std::shared_ptr<ProviderRepository>, qint64> providerRepositoryProvider;
extern state::LoaderFamily<ProviderProfile, std::shared_ptr<ProviderRepository>> providerProfileProvider;
