#pragma once

#include "http/Router.h"

// The facility's own profile.
void registerProviderRoutes(http::Router& router);
