/*
 * Two host channels. ImagePicker opens a non-blocking multi-file image dialog and replies once
 * with the chosen paths. UrlLauncher passes http or https addresses to the desktop's default
 * handler and replies whether that worked. Any other method name gets an error reply.
 */
#include "plugins/FilePlugins.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace host {

void ImagePicker::call(const QString& method, const QVariantMap& args, Reply reply) {
  if (method != QLatin1String("pickImages")) {
    reply({}, QStringLiteral("unknown method ") + method);
    return;
  }
  // A missing "max" means 5. files.mid(0, max) keeps the first max paths, so 8 picked files with
  // max 5 answer the first 5.
  const int max = args.value(QStringLiteral("max"), 5).toInt();
  auto* dialog = new QFileDialog(QApplication::activeWindow(), QStringLiteral("اختر الصور"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setNameFilter(QStringLiteral("الصور (*.png *.jpg *.jpeg *.PNG *.JPG *.JPEG)"));
  // Exactly one answer, whichever way the dialog ends.
  auto answered = std::make_shared<bool>(false);
  // On acceptance filesSelected comes before finished, so the flag is already set and the later
  // empty reply from finished is skipped.
  QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [reply, max, answered](const QStringList& files) {
    if (std::exchange(*answered, true)) return;
    reply(files.mid(0, max), {});
  });
  QObject::connect(dialog, &QDialog::finished, dialog, [reply, answered](int) {
    if (std::exchange(*answered, true)) return;
    reply(QStringList(), {});
  });
  // open() returns at once; the reply comes later from one of the two handlers, and
  // WA_DeleteOnClose frees the dialog when it closes.
  dialog->open();
}

void UrlLauncher::call(const QString& method, const QVariantMap& args, Reply reply) {
  if (method != QLatin1String("open")) {
    reply({}, QStringLiteral("unknown method ") + method);
    return;
  }
  const QUrl url(args.value(QStringLiteral("url")).toString());
  // Only web addresses: never a local program or file handed in by a server.
  if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
    // A refused address answers false, the same shape as a failed open, rather than an error.
    reply(false, {});
    return;
  }
  reply(QDesktopServices::openUrl(url), {});
}

}  // namespace host
