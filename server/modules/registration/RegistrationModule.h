#pragma once

#include "http/Router.h"

class FileStore;
class RateLimiter;

// A new facility with its owner's account (POST /provider-registrations, public, limited per
// client address by `limiter`), and the completion of an incomplete facility by its owner.
void registerRegistrationRoutes(http::Router& router, const FileStore& store, RateLimiter& limiter);
