/*
 * A three-level cascading picker in which each combo box lists what EgyptLocations gives for the
 * choices above it. value_ is the one source of the boxes' contents. A user pick in choose()
 * builds a new value that keeps only the levels above the changed one, and sync() rebuilds the
 * boxes from it with signals blocked; only then is onChanged called. validate() and errors_ both
 * feed showErrors(), which puts either the local choose-from-the-list message or a server message
 * under each box.
 */
#include "locations/LocationPicker.h"

#include "locations/EgyptLocations.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Indexes into fields_ and into the per-level arrays in sync(), in cascade order, so a test like
// field >= kCity means the city or the district.
enum { kGovernorate = 0, kCity = 1, kDistrict = 2 };

const QString kChooseFromList = QStringLiteral("اختر من القائمة");

}  // namespace

LocationPicker::LocationPicker(LocationValue value, std::function<void(const LocationValue&)> onChanged,
                               QMap<QString, QString> errors, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), onChanged_(std::move(onChanged)), errors_(std::move(errors)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  // Object names, also used to name the error labels, paired with the visible labels in cascade
  // order.
  const std::array<std::pair<const char*, QString>, 3> names = {{
      {"governorate", QStringLiteral("المحافظة")},
      {"city", QStringLiteral("المدينة")},
      {"district", QStringLiteral("المنطقة")},
  }};
  for (int i = 0; i < 3; ++i) {
    const QString name = QString::fromLatin1(names[i].first);
    if (i > 0) layout->addSpacing(12);
    auto* label = new QLabel(names[i].second, this);
    layout->addWidget(label);
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    box->setPlaceholderText(QStringLiteral("اختر"));
    label->setBuddy(box);
    layout->addWidget(box);
    auto* error = new QLabel(this);
    error->setObjectName(name + QStringLiteral("Error"));
    error->setProperty("role", "error");
    error->setWordWrap(true);
    error->hide();
    layout->addWidget(error);
    fields_[i].box = box;
    fields_[i].error = error;
    // sync() blocks each box's signals while it sets items and indexes, so its own changes do not
    // reach choose().
    connect(box, &QComboBox::currentIndexChanged, this, [this, i](int index) { choose(i, index); });
  }
  layout->addStretch(1);
  // Builds all three boxes from the initial value; until this runs, each field's built flag is
  // false, which forces the first rebuild.
  sync();
}

void LocationPicker::setValue(LocationValue value) {
  value_ = std::move(value);
  sync();
}

void LocationPicker::setErrors(QMap<QString, QString> errors) {
  errors_ = std::move(errors);
  showErrors();
}

bool LocationPicker::validate() {
  bool valid = true;
  for (Field& f : fields_) {
    // currentIndex is -1 when nothing is chosen, and that includes a disabled box whose parent
    // level is empty.
    f.missing = f.box->currentIndex() < 0;
    valid = valid && !f.missing;
  }
  showErrors();
  return valid;
}

// Items are rebuilt only when the options or the enabled state change, so an open popup or
// the keyboard position in a list is not lost to an unrelated update.
void LocationPicker::sync() {
  const std::array<QStringList, 3> options = {EgyptLocations::governorates(),
                                              EgyptLocations::cities(value_.governorate),
                                              EgyptLocations::districts(value_.governorate, value_.city)};
  // The city box is enabled only once a governorate is set, and the district box only once a city
  // is set.
  const std::array<bool, 3> enabled = {true, value_.governorate.has_value(), value_.city.has_value()};
  const std::array<std::optional<QString>, 3> current = {value_.governorate, value_.city, value_.district};
  for (int i = 0; i < 3; ++i) {
    Field& f = fields_[i];
    const QSignalBlocker blocker(f.box);
    if (!f.built || f.options != options[i] || f.enabled != enabled[i]) {
      f.box->clear();
      f.box->addItems(options[i]);
      f.box->setEnabled(enabled[i]);
      f.options = options[i];
      f.enabled = enabled[i];
      f.built = true;
    }
    // A stored value that is not among the current options gives indexOf -1, so the box shows
    // nothing chosen.
    const int index = current[i] ? int(f.options.indexOf(*current[i])) : -1;
    if (f.box->currentIndex() != index) f.box->setCurrentIndex(index);
    // A found choice clears the validate() flag; an index of -1 leaves any earlier flag as it was.
    if (index >= 0) f.missing = false;
  }
  showErrors();
}

void LocationPicker::showErrors() {
  // Server keys are shifted one level: "city" maps to the governorate box and "area" to the city
  // box, while the district box can only show the local message.
  const std::array<QString, 3> server = {errors_.value(QStringLiteral("city")), errors_.value(QStringLiteral("area")),
                                         QString()};
  for (int i = 0; i < 3; ++i) {
    // The local missing message wins over a server error for the same box; an empty text hides the
    // label.
    const QString text = fields_[i].missing ? kChooseFromList : server[i];
    fields_[i].error->setText(text);
    fields_[i].error->setVisible(!text.isEmpty());
  }
}

void LocationPicker::choose(int field, int index) {
  // Rejects -1, meaning nothing is chosen, and any index outside the cached options.
  if (index < 0 || index >= fields_[field].options.size()) return;
  const QString chosen = fields_[field].options.at(index);
  // Starts from an empty value so the levels below the changed one are dropped: picking a
  // governorate clears city and district, and picking a city clears district.
  LocationValue next;
  next.governorate = field == kGovernorate ? chosen : value_.governorate;
  if (field >= kCity) next.city = field == kCity ? chosen : value_.city;
  if (field == kDistrict) next.district = chosen;
  value_ = next;
  sync();
  // Copies: the callback may replace the value or delete the picker.
  const auto onChanged = onChanged_;
  // Called after sync(), so the picker already shows next when the callback runs.
  if (onChanged) onChanged(next);
}
