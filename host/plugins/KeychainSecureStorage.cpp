/*
 * Maps the read, write and delete methods of the secure-storage channel onto QtKeychain jobs under
 * one service name, keyed by the caller's key. call checks the method and the key and builds the
 * matching job. start configures and launches that job. When the job finishes, a per-method
 * handler turns its error code into the channel's reply.
 */
#include "plugins/KeychainSecureStorage.h"

#include <qt6keychain/keychain.h>

#include <QObject>

#include <utility>

namespace host {
namespace {

// Uses the job's own error text. If that text is empty, the message falls back to the numeric
// error code.
QString failure(const QKeychain::Job& job) {
  const QString text = job.errorString();
  return text.isEmpty() ? QStringLiteral("secure storage failed (QtKeychain error %1)").arg(job.error())
                        : text;
}

// Jobs delete themselves once finished; the reply is all they carry, so a call still
// running when the channel goes away touches nothing that is gone.
template <class JobT, class OnFinished>
void start(const QString& key, JobT* job, OnFinished onFinished) {
  // With the fallback off, a missing secure backend shows up as a job error instead of a
  // plain-text store.
  job->setInsecureFallback(false);
  job->setAutoDelete(true);
  job->setKey(key);
  // The job is also the connection's context, so the handler goes away with the job. The job keeps
  // its concrete type JobT, so a read handler can call textData.
  QObject::connect(job, &QKeychain::Job::finished, job,
                   [job, onFinished = std::move(onFinished)](QKeychain::Job*) { onFinished(*job); });
  job->start();
}

}  // namespace

void KeychainSecureStorage::call(const QString& method, const QVariantMap& args, Reply reply) {
  // This is checked before the key, so an unknown method is reported as such even when no key is
  // given.
  const bool known = method == QLatin1String("read") || method == QLatin1String("write") ||
                     method == QLatin1String("delete");
  if (!known) {
    reply({}, QStringLiteral("secure storage: unknown method %1").arg(method));
    return;
  }
  const QString service = QString::fromLatin1(kService);
  const QString key = args.value(QStringLiteral("key")).toString();
  // An empty or missing key is refused before any job is created.
  if (key.isEmpty()) {
    reply({}, QStringLiteral("secure storage: %1 needs a key").arg(method));
    return;
  }

  if (method == QLatin1String("read")) {
    start(key, new QKeychain::ReadPasswordJob(service), [reply = std::move(reply)](QKeychain::ReadPasswordJob& job) {
      switch (job.error()) {
        case QKeychain::NoError: reply(job.textData(), {}); break;
        // A missing entry is not an error here: it answers a null value.
        case QKeychain::EntryNotFound: reply(QVariant(), {}); break;
        default: reply({}, failure(job));
      }
    });
  } else if (method == QLatin1String("write")) {
    const QVariant value = args.value(QStringLiteral("value"));
    // Null values and values that cannot become text are refused. Anything convertible to QString,
    // a number included, is stored as its text.
    if (value.isNull() || !value.canConvert<QString>()) {
      reply({}, QStringLiteral("secure storage: write needs a text value"));
      return;
    }
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setTextData(value.toString());
    start(key, job, [reply = std::move(reply)](QKeychain::WritePasswordJob& job) {
      if (job.error() == QKeychain::NoError) reply(QVariant(), {});
      else reply({}, failure(job));
    });
  } else {
    start(key, new QKeychain::DeletePasswordJob(service), [reply = std::move(reply)](QKeychain::DeletePasswordJob& job) {
      // Deleting an absent entry also succeeds, so repeating a delete gives the same reply.
      if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound) reply(QVariant(), {});
      else reply({}, failure(job));
    });
  }
}

}  // namespace host
