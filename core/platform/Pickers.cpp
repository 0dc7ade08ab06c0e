/*
 * Wraps the image-picker and URL-launcher channels.
 */
#include "platform/Pickers.h"

#include "platform/Channels.h"

QCoro::Task<QStringList> pickImages(int max) {
  QVariantMap args;
  args.insert(QStringLiteral("max"), max);
  const QVariant result =
      co_await platform::invoke(QString::fromLatin1(zelu::kImagePickerChannel), QStringLiteral("pickImages"), args);
  QStringList paths = result.toStringList();
  // The cap is applied here as well, for a picker that returns more paths than were asked for.
  if (paths.size() > max) paths = paths.mid(0, max);
  co_return paths;
}

QCoro::Task<bool> openExternalUrl(QString url) {
  QVariantMap args;
  args.insert(QStringLiteral("url"), url);
  try {
    const QVariant opened =
        co_await platform::invoke(QString::fromLatin1(zelu::kUrlLauncherChannel), QStringLiteral("open"), args);
    co_return opened.toBool();
  } catch (const platform::PlatformException&) {
    // Only a PlatformException, meaning a missing channel or an error answer, becomes false. Any
    // other exception propagates.
    co_return false;
  }
}
