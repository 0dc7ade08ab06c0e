/*
 * Tests the governorate, city and district picker and the askMyPosition helper by driving real
 * widgets. A Screen shows a LocationPicker and records each value the picker passes to its
 * callback. Tests then compare what each QComboBox shows, found by object name, with the values
 * reported. The picker tests use user choices, setValue, validate and setErrors. The askMyPosition
 * tests share one Window whose NoticeArea sits under the body, set up a FakeGeolocation for each
 * case, and check the answered position, the notice text and the order of geolocation calls.
 */
#include "locations/AskMyPosition.h"
#include "locations/EgyptLocations.h"
#include "locations/LocationPicker.h"
#include "widgets/Notices.h"

#include "Await.h"
#include "FakeGeolocation.h"

#include "Snapshot.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>
#include <vector>


namespace {

using Opt = std::optional<QString>;
using Position = std::optional<std::pair<double, double>>;

// Decodes a UTF-8 literal so the Arabic item names and messages can be written inline.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// kChoose is the text expected under every drop-down that validate() finds empty.
const QString kChoose = s("اختر من القائمة");

// A picker on screen that records every value it reports.
struct Screen {
  explicit Screen(LocationValue value, QMap<QString, QString> errors = {}) {
    // The callback holds this, so a Screen must stay where it was built; moving it would leave the
    // lambda pointing at the old object.
    picker = std::make_unique<LocationPicker>(
        std::move(value), [this](const LocationValue& v) { reported.push_back(v); }, std::move(errors));
    picker->resize(360, 420);
    // show() is required because errorText relies on isVisible(), which is false for any widget
    // that was never shown.
    picker->show();
  }
  QComboBox* box(const char* name) const { return picker->findChild<QComboBox*>(QString::fromLatin1(name)); }
  QLabel* error(const char* name) const {
    // Each error label is named after its drop-down plus "Error", so "city" looks up "cityError".
    return picker->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Error"));
  }
  // What the user reads under a drop-down; empty when nothing shows.
  QString errorText(const char* name) const { return error(name)->isVisible() ? error(name)->text() : QString(); }
  // As the popup or the keyboard does.
  void choose(const char* name, const QString& text) const {
    QComboBox* b = box(name);
    // findText needs an exact item text; -1 means the text is not in the list.
    const int index = b->findText(text);
    // A fatal assertion inside a void helper only leaves the helper, so the calling test keeps
    // running after a missing item.
    ASSERT_GE(index, 0) << text.toStdString();
    // setCurrentIndex emits the same change signal as a pick from the popup, so the picker reports
    // the choice.
    b->setCurrentIndex(index);
  }
  std::unique_ptr<LocationPicker> picker;
  std::vector<LocationValue> reported;
};

// City and district default to none, so location(x) means only a governorate has been chosen.
LocationValue location(Opt governorate, Opt city = std::nullopt, Opt district = std::nullopt) {
  return LocationValue{std::move(governorate), std::move(city), std::move(district)};
}

TEST(LocationPicker, EachChoiceNarrowsTheNext) {
  Screen screen(location(s("القاهرة"), s("مدينة نصر"), s("الحي السابع")));
  EXPECT_EQ(screen.box("governorate")->currentText(), s("القاهرة"));
  EXPECT_EQ(screen.box("city")->currentText(), s("مدينة نصر"));
  EXPECT_EQ(screen.box("district")->currentText(), s("الحي السابع"));

  screen.choose("governorate", s("الجيزة"));
  // Exactly one report: the city and district are cleared as part of the same choice, with no
  // report of their own.
  ASSERT_EQ(screen.reported.size(), 1u);
  EXPECT_EQ(screen.reported.back(), location(s("الجيزة")));
  EXPECT_EQ(screen.picker->value(), location(s("الجيزة")));
  // Index -1 makes the combo show its placeholderText in place of an item.
  EXPECT_EQ(screen.box("city")->currentIndex(), -1);
  EXPECT_EQ(screen.box("city")->placeholderText(), s("اختر"));
  EXPECT_EQ(screen.box("city")->itemText(0), s("الدقي والمهندسين"));
  EXPECT_FALSE(screen.box("district")->isEnabled());
  EXPECT_EQ(screen.box("district")->count(), 0);

  // The governorates' items are left alone while only the city and district change.
  QSignalSpy rebuilt(screen.box("governorate")->model(), &QAbstractItemModel::rowsInserted);
  screen.choose("city", s("الهرم وفيصل"));
  EXPECT_EQ(screen.reported.back(), location(s("الجيزة"), s("الهرم وفيصل")));
  EXPECT_EQ(screen.box("district")->itemText(0), s("الهرم"));
  screen.choose("district", s("فيصل"));
  EXPECT_EQ(screen.reported.back(), location(s("الجيزة"), s("الهرم وفيصل"), s("فيصل")));
  // Zero rowsInserted on the governorate model shows that only the dependent lists are refilled.
  EXPECT_EQ(rebuilt.count(), 0);

  // A new governorate clears a chosen city and district.
  screen.choose("governorate", s("القاهرة"));
  EXPECT_EQ(screen.reported.back(), location(s("القاهرة")));
  EXPECT_EQ(screen.box("city")->currentIndex(), -1);
  EXPECT_EQ(screen.box("district")->currentIndex(), -1);
  // Four reports, one per user choice: governorate, city, district, then governorate again.
  EXPECT_EQ(screen.reported.size(), 4u);
  snapshot(*screen.picker, QStringLiteral("location-picker"));
}

TEST(LocationPicker, EnabledAndShownStates) {
  struct Case {
    const char* name;
    LocationValue value;
    bool cityEnabled;
    bool districtEnabled;
    // With the list order used here, the "governorate" case shows its governorate at index 1 and
    // the "governorate and city" case shows the city at index 8.
    std::array<int, 3> shownIndex;  // -1: the placeholder
  };
  const std::vector<Case> cases = {
      {"nothing chosen", location(std::nullopt), false, false, {-1, -1, -1}},
      {"governorate", location(s("الجيزة")), true, false, {1, -1, -1}},
      {"governorate and city", location(s("القاهرة"), s("الزمالك")), true, true, {0, 8, -1}},
      {"city not in the list, default districts", location(s("القاهرة"), s("مدينة غير معروفة"), s("أخرى")), true, true, {0, -1, 1}},
      {"governorate not in the list", location(s("محافظة غير معروفة")), true, false, {-1, -1, -1}},
  };
  // One Screen is reused across all cases, so each setValue must fully replace the previous case's
  // state.
  Screen screen(location(std::nullopt));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.picker->setValue(c.value);
    EXPECT_TRUE(screen.box("governorate")->isEnabled());
    EXPECT_EQ(screen.box("city")->isEnabled(), c.cityEnabled);
    EXPECT_EQ(screen.box("district")->isEnabled(), c.districtEnabled);
    EXPECT_EQ(screen.box("governorate")->currentIndex(), c.shownIndex[0]);
    EXPECT_EQ(screen.box("city")->currentIndex(), c.shownIndex[1]);
    EXPECT_EQ(screen.box("district")->currentIndex(), c.shownIndex[2]);
  }
  // setValue never calls the callback; only user choices are reported.
  EXPECT_TRUE(screen.reported.empty());
}

TEST(LocationPicker, ValidateMarksEachEmptyDropDown) {
  Screen screen(location(std::nullopt));
  // No error text shows before validate() has been called.
  for (const char* name : {"governorate", "city", "district"}) EXPECT_EQ(screen.errorText(name), QString());

  EXPECT_FALSE(screen.picker->validate());
  for (const char* name : {"governorate", "city", "district"}) EXPECT_EQ(screen.errorText(name), kChoose) << name;

  screen.choose("governorate", s("القاهرة"));
  // Picking a governorate hides its own error at once; the city error stays until the city is
  // picked.
  EXPECT_EQ(screen.errorText("governorate"), QString());
  EXPECT_EQ(screen.errorText("city"), kChoose);
  EXPECT_FALSE(screen.picker->validate());

  screen.choose("city", s("الزمالك"));
  // Here the district has the same text as the city.
  screen.choose("district", s("الزمالك"));
  EXPECT_TRUE(screen.picker->validate());
  for (const char* name : {"governorate", "city", "district"}) EXPECT_EQ(screen.errorText(name), QString()) << name;
}

TEST(LocationPicker, ServerErrorsUnderGovernorateAndCity) {
  // The server's key "city" shows under the governorate box and "area" under the city box; the
  // district gets none.
  const QMap<QString, QString> errors{{QStringLiteral("city"), s("المحافظة مطلوبة")},
                                      {QStringLiteral("area"), s("المدينة مطلوبة")}};
  Screen screen(location(std::nullopt), errors);
  EXPECT_EQ(screen.errorText("governorate"), s("المحافظة مطلوبة"));
  EXPECT_EQ(screen.errorText("city"), s("المدينة مطلوبة"));
  EXPECT_EQ(screen.errorText("district"), QString());
  snapshot(*screen.picker, QStringLiteral("location-picker-errors"));

  // An empty map clears every server error.
  screen.picker->setErrors({});
  EXPECT_EQ(screen.errorText("governorate"), QString());
  EXPECT_EQ(screen.errorText("city"), QString());
}

// ---- askMyPosition ----

// A window as the application root lays it out: the screen, then the notice area.
struct Window {
  Window() {
    // Notices raised for body end up in area, the same way they do under the application root.
    auto* layout = new QVBoxLayout(&root);
    body = new QWidget(&root);
    layout->addWidget(body, 1);
    area = new NoticeArea(&root);
    layout->addWidget(area);
    root.show();
  }
  // Returns an empty string when no notice is showing, so cases with no notice compare against {}.
  QString notice() const { return area->isShowing() ? area->currentText() : QString(); }
  QWidget root;
  QWidget* body = nullptr;
  NoticeArea* area = nullptr;
};

TEST(AskMyPosition, AnswersThePositionOrSaysWhyNot) {
  const QString serviceOff = s("شغّل الموقع (GPS) وحاول مجددًا.");
  const QString noPermission = s("نحتاج إذن الموقع لنرتّب بالأقرب. يمكنك اختيار المحافظة بدلًا من ذلك.");
  const QString failed = s("تعذّر تحديد موقعك، اختر المحافظة بدلًا من ذلك.");
  // untilPosition is the full call sequence when permission is already granted.
  const QStringList untilPosition{QStringLiteral("serviceEnabled"), QStringLiteral("checkPermission"),
                                  QStringLiteral("currentPosition")};
  struct Case {
    const char* name;
    bool serviceEnabled;
    const char* permission;
    const char* afterRequest;
    QString failWith;
    Position position;
    QString notice;
    QStringList calls;
  };
  const Position cairo = std::make_pair(30.0444, 31.2357);
  // Worked cases: "denied, then granted" adds requestPermission before currentPosition. "denied
  // forever" stops after checkPermission without requesting, even though afterRequest would grant.
  // "service off" stops after the first call.
  const std::vector<Case> cases = {
      {"granted", true, "granted", "granted", {}, cairo, {}, untilPosition},
      {"service off", false, "granted", "granted", {}, std::nullopt, serviceOff, {QStringLiteral("serviceEnabled")}},
      {"denied, then granted",
       true, "denied", "granted", {}, cairo, {},
       {QStringLiteral("serviceEnabled"), QStringLiteral("checkPermission"), QStringLiteral("requestPermission"),
        QStringLiteral("currentPosition")}},
      {"denied twice",
       true, "denied", "denied", {}, std::nullopt, noPermission,
       {QStringLiteral("serviceEnabled"), QStringLiteral("checkPermission"), QStringLiteral("requestPermission")}},
      {"denied forever", true, "deniedForever", "granted", {}, std::nullopt, noPermission,
       {QStringLiteral("serviceEnabled"), QStringLiteral("checkPermission")}},
      {"no position", true, "granted", "granted", QStringLiteral("timed out"), std::nullopt, failed, untilPosition},
  };
  Window window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The Window is shared, so a notice left over from the previous case is dismissed first.
    window.area->dismiss();
    // A fresh fake for each case starts with an empty calls list.
    FakeGeolocation fake;
    fake.serviceEnabled = c.serviceEnabled;
    fake.permission = QString::fromLatin1(c.permission);
    fake.afterRequest = QString::fromLatin1(c.afterRequest);
    fake.failWith = c.failWith;
    // await runs the coroutine to completion before the notice and the calls are read.
    EXPECT_EQ(await(askMyPosition(window.body)), c.position);
    EXPECT_EQ(window.notice(), c.notice);
    EXPECT_EQ(fake.calls, c.calls);
  }
}

// With no FakeGeolocation alive, the answer is empty and the general failure notice is shown.
TEST(AskMyPosition, WithoutTheChannel) {
  Window window;
  EXPECT_EQ(await(askMyPosition(window.body)), Position());
  EXPECT_EQ(window.notice(), s("تعذّر تحديد موقعك، اختر المحافظة بدلًا من ذلك."));
}

TEST(AskMyPosition, NoNoticeOnceTheContextIsGone) {
  Window window;
  FakeGeolocation fake;
  fake.serviceEnabled = false;
  QCoro::Task<Position> task = askMyPosition(window.body);
  // The context widget is deleted while the task is still pending. The answer is still empty, but
  // no notice appears.
  delete window.body;
  EXPECT_EQ(await(std::move(task)), Position());
  EXPECT_FALSE(window.area->isShowing());
}

}  // namespace
