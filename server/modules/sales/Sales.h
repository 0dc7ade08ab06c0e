#pragma once

#include "http/Router.h"

#include <QJsonObject>

// Booking counter sales (POST /provider/{id}/sales): stock drawn from the batches that expire
// first, and a re-sent sale (same client_ref) answered with its first booking.
void registerSaleRoutes(http::Router& router);

namespace sales {

struct Booking {
  QJsonObject sale;      // "id", "code", "total" and the other amounts, "client_ref", "created_at"
  bool created = false;  // false: the reference was booked before, and this is that booking
};

// Validates `body` and books it for `userId` in facility `fid`, in one transaction; the caller
// has checked the user's access. Refusals arrive as http::HttpError (422 naming the item).
Booking book(qint64 fid, qint64 userId, const QJsonObject& body);

}  // namespace sales
