#pragma once

#include <QString>

enum class FacilityType { clinic, pharmacy, lab, radiology };

// The value whose name equals the text exactly; anything else is a pharmacy.
FacilityType parseFacilityType(const QString& text);
QString facilityTypeName(FacilityType type);
