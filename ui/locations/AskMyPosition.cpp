/*
 * Asks the platform geolocation for the current position in three awaited steps: whether the
 * service is on, what the permission is (asking only after a Denied answer), then the position
 * itself. Any other outcome, or any exception along the way, picks one of three notices and
 * answers nothing. The notice goes to context only if that widget still exists once the awaits are
 * done.
 */
#include "locations/AskMyPosition.h"

#include "platform/Geolocation.h"
#include "widgets/Notices.h"

#include <QPointer>
#include <QWidget>

namespace {

const QString kServiceOff = QStringLiteral("شغّل الموقع (GPS) وحاول مجددًا.");
const QString kNoPermission =
    QStringLiteral("نحتاج إذن الموقع لنرتّب بالأقرب. يمكنك اختيار المحافظة بدلًا من ذلك.");
const QString kFailed = QStringLiteral("تعذّر تحديد موقعك، اختر المحافظة بدلًا من ذلك.");

}  // namespace

QCoro::Task<std::optional<std::pair<double, double>>> askMyPosition(QWidget* context) {
  // The awaits can outlive context; the QPointer turns null if the widget is destroyed, so the
  // notice at the end is skipped instead of being shown on a deleted widget.
  const QPointer<QWidget> guard = context;
  QString notice;
  try {
    const Geolocation geolocation;
    if (!co_await geolocation.serviceEnabled()) {
      notice = kServiceOff;
    } else {
      Geolocation::Permission permission = co_await geolocation.checkPermission();
      // Only Denied leads to a request; any other state that is not Granted goes straight to the
      // permission notice.
      if (permission == Geolocation::Permission::Denied) permission = co_await geolocation.requestPermission();
      if (permission != Geolocation::Permission::Granted) {
        notice = kNoPermission;
      } else {
        const std::pair<double, double> position = co_await geolocation.currentPosition();
        co_return position;
      }
    }
  } catch (...) {
    notice = kFailed;
  }
  if (guard) showInfo(guard, notice);
  co_return std::nullopt;
}
