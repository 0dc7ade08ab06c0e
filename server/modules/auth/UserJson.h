#pragma once

#include <QJsonObject>

// The user as the client reads it: identity, own patient record and every membership.
QJsonObject userJson(qint64 userId);
