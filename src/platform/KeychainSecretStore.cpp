#include "platform/SecretStore.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace ploxen {
namespace {

// The one thread that starts and finishes every qtkeychain job of the process. qtkeychain's job
// queue is a process-wide object living on the thread of the first job and unguarded by locks:
// jobs started on a second thread, or after that thread ended, would never be dequeued. So the
// thread lives until the application object goes away, whichever store started it.
class KeychainThread {
public:
    static KeychainThread& shared()
    {
        // Left alive on purpose: it is stopped from the application's post routine, and a
        // store may still be called while static objects are destroyed.
        static KeychainThread* instance = new KeychainThread;
        return *instance;
    }

    // Runs `work` on the keychain thread later; false when no thread can run it (no application
    // object yet, or it is already gone).
    bool post(std::function<void()> work)
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return false;
        if (!thread_) {
            if (!QCoreApplication::instance())
                return false;
            thread_ = new QThread;
            thread_->setObjectName(QStringLiteral("ploxen.keychain"));
            context_ = new QObject;
            context_->moveToThread(thread_);
            thread_->start();
            qAddPostRoutine(&KeychainThread::stopShared);
        }
        return QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
    }

private:
    static void stopShared() { shared().stop(); }

    void stop()
    {
        QThread* thread = nullptr;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            thread = std::exchange(thread_, nullptr);
            if (context_)
                context_->deleteLater();
            context_ = nullptr;
        }
        if (!thread)
            return;
        thread->quit();
        // A backend probe can block the thread in a synchronous D-Bus call; the process is
        // ending, so a thread that does not stop in time is left behind rather than waited for.
        if (thread->wait(QDeadlineTimer(3000)))
            delete thread;
    }

    std::mutex mutex_;
    QThread* thread_ = nullptr;
    QObject* context_ = nullptr;
    bool stopped_ = false;
};

struct JobOutcome {
    QKeychain::Error code = QKeychain::NoError;
    QString detail;
    QString text;
};

// Hand-over between the keychain thread and a waiting caller. Shared, because a caller that
// gave up leaves the job running and the job still writes here when it ends.
struct PendingJob {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<JobOutcome> outcome;
    // Set when its caller stopped waiting: told the outcome when the job ends after all.
    std::function<void(const JobOutcome&)> late;
};

// The jobs whose callers stopped waiting, shared with them: they may end after the store.
struct LateJobs {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    bool anyEnded = false;
    std::optional<QKeychain::Error> lastFailure;
};

enum class Operation { Read, Write, Remove };

const char* operationName(Operation operation)
{
    switch (operation) {
    case Operation::Read: return "read";
    case Operation::Write: return "write";
    case Operation::Remove: return "remove";
    }
    return "?";
}

const char* errorName(SecretStoreError error)
{
    switch (error) {
    case SecretStoreError::NotFound: return "notFound";
    case SecretStoreError::Unavailable: return "unavailable";
    case SecretStoreError::NoKeyring: return "noKeyring";
    case SecretStoreError::Denied: return "denied";
    case SecretStoreError::TimedOut: return "timedOut";
    case SecretStoreError::Failed: return "failed";
    }
    return "failed";
}

SecretStoreError errorFor(QKeychain::Error code)
{
    switch (code) {
    case QKeychain::EntryNotFound:
        return SecretStoreError::NotFound;
    // Through libsecret (the Secret Service) qtkeychain tells apart only NoSuchObject and
    // IsLocked; every other failure, no session bus and no service on it included, ends the job
    // at once with OtherError, so OtherError counts as storage being unavailable.
    case QKeychain::NoBackendAvailable:
    case QKeychain::OtherError:
        return SecretStoreError::Unavailable;
    // A locked collection whose unlock was refused (libsecret's IsLocked) or a wallet that would
    // not open (KWallet). libsecret reads a locked item whose unlock prompt was dismissed as no
    // item and removes only unlocked items, so there only a write reports the refusal.
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return SecretStoreError::Denied;
    default:
        return SecretStoreError::Failed;
    }
}

void logFailure(Operation operation, const QString& service, const QString& account, SecretStoreError error,
                const JobOutcome* outcome, std::chrono::milliseconds timeout)
{
    const bool expected = error == SecretStoreError::Unavailable || error == SecretStoreError::Denied
        || error == SecretStoreError::TimedOut;
    LogLine line(QStringLiteral("[SecretStore]"), expected ? QStringLiteral("⚠️") : QStringLiteral("❌"),
                 expected ? LogLevel::Warning : LogLevel::Error);
    line.text(QStringLiteral("Keychain %1 failed").arg(QLatin1String(operationName(operation))))
        .kv(QStringLiteral("service"), service)
        .kv(QStringLiteral("account"), account)
        .kv(QStringLiteral("error"), errorName(error));
    if (outcome) {
        line.kv(QStringLiteral("code"), static_cast<int>(outcome->code));
        if (!outcome->detail.isEmpty())
            line.group().text(outcome->detail);
    } else {
        line.kv(QStringLiteral("timeoutMs"), static_cast<qint64>(timeout.count()));
    }
}

}  // namespace

struct KeychainSecretStore::Impl {
    std::chrono::milliseconds timeout;
    std::shared_ptr<LateJobs> late = std::make_shared<LateJobs>();

    // Creates the job on the keychain thread (qtkeychain jobs are QObjects that finish through
    // that thread's event loop; libsecret's replies come through its GLib main context, which
    // Qt's default GLib event loop runs) and blocks the caller on a condition variable, never on
    // an event loop of its own, until the job ends or the time limit passes.
    Result<JobOutcome, SecretStoreError> run(Operation operation, const QString& service, const QString& account,
                                             std::function<QKeychain::Job*()> makeJob)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        auto pending = std::make_shared<PendingJob>();
        const bool posted = KeychainThread::shared().post([pending, makeJob = std::move(makeJob)] {
            QKeychain::Job* job = makeJob();
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, job, [pending](QKeychain::Job* finished) {
                JobOutcome outcome{finished->error(), finished->errorString(), {}};
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished);
                    read && outcome.code == QKeychain::NoError)
                    outcome.text = read->textData();
                std::function<void(const JobOutcome&)> late;
                {
                    std::lock_guard lock(pending->mutex);
                    pending->outcome = outcome;
                    late = std::move(pending->late);
                }
                pending->done.notify_all();
                if (late)
                    late(outcome);
            });
            job->start();
        });
        if (!posted) {
            LogLine(QStringLiteral("[SecretStore]"), QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("Keychain %1 failed: the keychain thread is not running (no application object)")
                          .arg(QLatin1String(operationName(operation))))
                .kv(QStringLiteral("service"), service)
                .kv(QStringLiteral("account"), account);
            return failure(SecretStoreError::Failed);
        }

        std::unique_lock lock(pending->mutex);
        if (!pending->done.wait_until(lock, deadline, [&] { return pending->outcome.has_value(); })) {
            {
                std::lock_guard count(late->mutex);
                ++late->running;
            }
            pending->late = [late = late](const JobOutcome& ended) {
                {
                    std::lock_guard count(late->mutex);
                    --late->running;
                    late->anyEnded = true;
                    late->lastFailure = ended.code == QKeychain::NoError ? std::nullopt : std::optional(ended.code);
                }
                late->ended.notify_all();
            };
            lock.unlock();
            logFailure(operation, service, account, SecretStoreError::TimedOut, nullptr, timeout);
            return failure(SecretStoreError::TimedOut);
        }
        JobOutcome outcome = std::move(*pending->outcome);
        lock.unlock();
        if (outcome.code == QKeychain::NoError)
            return outcome;
        const SecretStoreError error = errorFor(outcome.code);
        // A missing item is an ordinary answer (nothing saved yet, or already removed).
        if (error != SecretStoreError::NotFound)
            logFailure(operation, service, account, error, &outcome, timeout);
        return failure(error);
    }
};

KeychainSecretStore::KeychainSecretStore(std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>())
{
    impl_->timeout = timeout;
}

KeychainSecretStore::~KeychainSecretStore() = default;

bool KeychainSecretStore::waitForUserAnswer(std::chrono::milliseconds limit)
{
    LateJobs& late = *impl_->late;
    std::unique_lock lock(late.mutex);
    if (late.running == 0)
        return late.anyEnded;
    return late.ended.wait_for(lock, limit, [&] { return late.running == 0; });
}

std::optional<SecretStoreError> KeychainSecretStore::lateFailure()
{
    std::lock_guard lock(impl_->late->mutex);
    if (!impl_->late->lastFailure)
        return std::nullopt;
    return errorFor(*impl_->late->lastFailure);
}

Result<QString, SecretStoreError> KeychainSecretStore::read(const QString& service, const QString& account)
{
    auto outcome = impl_->run(Operation::Read, service, account, [service, account]() -> QKeychain::Job* {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(account);
        return job;
    });
    if (!outcome)
        return failure(outcome.error());
    return std::move(outcome.value().text);
}

Result<void, SecretStoreError> KeychainSecretStore::write(const QString& service, const QString& account,
                                                          const QString& secret)
{
    auto outcome = impl_->run(Operation::Write, service, account, [service, account, secret]() -> QKeychain::Job* {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(account);
        job->setTextData(secret);
        return job;
    });
    if (!outcome)
        return failure(outcome.error());
    return {};
}

Result<void, SecretStoreError> KeychainSecretStore::remove(const QString& service, const QString& account)
{
    auto outcome = impl_->run(Operation::Remove, service, account, [service, account]() -> QKeychain::Job* {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(account);
        return job;
    });
    if (!outcome && outcome.error() != SecretStoreError::NotFound)
        return failure(outcome.error());
    return {};
}

}  // namespace ploxen
