#include "api/secure_token_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <memory>

#include "utils/log.h"

namespace fluzz {

namespace {
// Runs a keychain job to its end. The job is owned here, not deleted by itself.
template <typename Job>
QCoro::Task<> runJob(Job& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);  // never a plain-text file
  job.start();
  co_await qCoro(&job, &QKeychain::Job::finished);
}
}  // namespace

SecureTokenStore::SecureTokenStore(QString serviceName) : _serviceName(std::move(serviceName)) {}

void SecureTokenStore::warnRunOnly(const QString& cause) {
  if (_warned) return;
  _warned = true;
  logNamed(
      QStringLiteral("AccountService"),
      QStringLiteral("secure storage unavailable (%1): the sign-in is kept for this run only and must be "
                     "repeated at the next start")
          .arg(cause));
}

QCoro::Task<std::optional<QString>> SecureTokenStore::read(QString key) {
  if (_runOnly && _runOnly->first == key) {
    // A named copy: GCC 12 moves from a member named in co_return, which emptied the kept token.
    QString kept = _runOnly->second;
    co_return kept;
  }
  auto job = std::make_unique<QKeychain::ReadPasswordJob>(_serviceName);
  job->setKey(key);
  co_await runJob(*job);
  if (job->error() != QKeychain::NoError) co_return std::nullopt;  // not found or unreachable
  co_return job->textData();
}

QCoro::Task<bool> SecureTokenStore::write(QString key, QString value) {
  auto job = std::make_unique<QKeychain::WritePasswordJob>(_serviceName);
  job->setKey(key);
  job->setTextData(value);
  co_await runJob(*job);
  if (job->error() == QKeychain::NoError) {
    if (_runOnly && _runOnly->first == key) _runOnly.reset();
    co_return true;
  }
  warnRunOnly(job->errorString());
  _runOnly = std::make_pair(key, value);
  co_return false;
}

QCoro::Task<> SecureTokenStore::remove(QString key) {
  if (_runOnly && _runOnly->first == key) _runOnly.reset();
  auto job = std::make_unique<QKeychain::DeletePasswordJob>(_serviceName);
  job->setKey(key);
  co_await runJob(*job);
}

}  // namespace fluzz
