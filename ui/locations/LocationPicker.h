#pragma once

#include "locations/LocationValue.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QLabel;

// Governorate, city and district as three drop-downs, one under the other, each choice
// narrowing the next. A choice updates the picker and then calls onChanged with the new
// value. Server field errors: errors["city"] shows under the governorate, errors["area"]
// under the city.
class LocationPicker : public QWidget {
  Q_OBJECT
 public:
  LocationPicker(LocationValue value, std::function<void(const LocationValue&)> onChanged,
                 QMap<QString, QString> errors = {}, QWidget* parent = nullptr);

  void setValue(LocationValue value);
  void setErrors(QMap<QString, QString> errors);
  const LocationValue& value() const { return value_; }

  // Marks each drop-down with nothing chosen; true when all three are chosen.
  bool validate();

 private:
  struct Field {
    QComboBox* box = nullptr;
    QLabel* error = nullptr;
    QStringList options;
    bool enabled = false;
    bool built = false;
    bool missing = false;  // flagged by validate() until something is chosen
  };

  void sync();
  void showErrors();
  void choose(int field, int index);

  std::array<Field, 3> fields_;
  LocationValue value_;
  std::function<void(const LocationValue&)> onChanged_;
  QMap<QString, QString> errors_;
};
