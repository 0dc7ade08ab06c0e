#pragma once

#include <QString>

#include <stdexcept>

// A reply whose shape the program cannot read (a required field missing or of the wrong type).
class FormatException : public std::runtime_error {
 public:
  explicit FormatException(const QString& what) : std::runtime_error(what.toStdString()) {}
};
