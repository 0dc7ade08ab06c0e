#pragma once

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QWidget;

// The machine's position (latitude, longitude) for sorting by distance, or nothing. Turns
// the service on, asks for permission once, and tells the user in a notice on context's
// window why there is no position. Never throws.
QCoro::Task<std::optional<std::pair<double, double>>> askMyPosition(QWidget* context);
