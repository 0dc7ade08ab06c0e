#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

class QWidget;

// The code dialog: a window-modal field that a keyboard-like barcode reader types into and
// ends with Enter. Answers the code trimmed, with Arabic-Indic digits as ASCII, or nothing for
// an empty field, "رجوع", Esc, closing, or the screen going away.
QCoro::Task<std::optional<QString>> scanBarcode(QWidget* context);
