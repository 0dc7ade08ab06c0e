#pragma once

#include "http/Router.h"

// Booking counter sales (POST /provider/{id}/sales): stock drawn from the batches that expire
// first, and a re-sent sale (same client_ref) answered with its first booking.
void registerSaleRoutes(http::Router& router);
