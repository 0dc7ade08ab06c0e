#pragma once

#include <QString>

#include <optional>

// A place chosen from the fixed lists: governorate, city (or area) and district.
struct LocationValue {
  std::optional<QString> governorate;
  std::optional<QString> city;
  std::optional<QString> district;

  bool operator==(const LocationValue&) const = default;
};
