#pragma once

#include <QString>

#include <optional>

// Form checks: each answers the Arabic message to show, or nothing when the text is fine.

// Arabic-Indic digits (٠–٩) as ASCII digits; everything else unchanged.
QString asciiDigits(const QString& text);

std::optional<QString> requiredField(const QString& text, const QString& message = QStringLiteral("هذا الحقل مطلوب"));
// An Egyptian mobile number, with or without the country code; spaces and signs are ignored.
std::optional<QString> phoneField(const QString& text);
std::optional<QString> emailField(const QString& text);
