#pragma once

#include "http/Router.h"

// Egypt's governorates with their cities, public and in their fixed order.
void registerRegionRoutes(http::Router& router);
