#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

class QWidget;

// Window-modal, right-to-left dialogs opened with open() and awaited; the UI never blocks.
// A dialog whose screen goes away while it is open answers as if dismissed.

// "رجوع", Esc and closing answer false; the confirm button answers true.
QCoro::Task<bool> confirmDialog(QWidget* context, QString title, QString message, QString confirmLabel,
                                bool danger = true);

// Answers the reason exactly as typed, or nothing for "رجوع" and Esc. When the reason is
// required, fewer than three letters keep the dialog open with an error under the field.
QCoro::Task<std::optional<QString>> askForReason(QWidget* context, QString title, QString hint,
                                                 QString confirmLabel, bool requiredReason = false);

// A message the user acknowledges with "تمام": a green check, the title and the text.
QCoro::Task<> successDialog(QWidget* context, QString title, QString text);
