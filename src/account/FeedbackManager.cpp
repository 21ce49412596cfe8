/*
 * Keeps the user's feedback in a local JSON file and sends it to the cloud through an upload
 * function it is given. Submissions go through `persist`, which runs the file work on a queue, and
 * then to the upload. `submit` does this in the background and reports only the local save, while
 * `submitAwaitingCloudSync` waits for both and says how far the entry got. A diagnostics
 * submission is an ordinary entry carrying a JSON snapshot of the application's state. The upload,
 * the clock and the diagnostics sources come in as dependencies, and `shared` wires up the live
 * ones.
 */
#include "account/FeedbackManager.h"

#include "llm/ProxyClient.h"
#include "platform/AppPaths.h"
#include "platform/Async.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/QueueTask.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace ploxen {

namespace {

void logFeedback(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine("[FeedbackManager]", {}, level).text(text);
}

}  // namespace

FeedbackManager::FeedbackManager(Dependencies dependencies)
    : d_(std::move(dependencies))
{
    // Done here because this manager cannot have a write of its own under way yet.
    AppPaths::removeLeftoverWrites(d_.filePath);
}

FeedbackManager& FeedbackManager::shared()
{
    // Declared before the manager that is given it, so at exit it is destroyed after the manager.
    static ThreadSerialQueue queue(QStringLiteral("com.ploxen.feedback"));
    static FeedbackManager manager(Dependencies{
        QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("feedback.json")), queue, Clock::system(),
        [](FeedbackEntry entry) { return ProxyClient::shared().submitFeedback(std::move(entry)); },
        [] {
            // Only the exact value "1" counts, so "true" falls through to the stored setting,
            // which reads as false when unset. `submit` asks on every call that wants the cloud,
            // so a change takes effect without a restart.
            if (QProcessEnvironment::systemEnvironment().value(QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION")) == QLatin1String("1"))
                return true;
            return AccountDataScope::shared().defaultsDomain().standard()->boolValue(QStringLiteral("enableDictationQAAutomation")).value_or(false);
        }});
    return manager;
}

// An empty function is replaced by one returning an empty snapshot or no transcript:
// `buildDiagnosticsBundle` and `submitDiagnostics` call them without a check, and calling an empty
// std::function throws.
void FeedbackManager::setDiagnosticsSources(std::function<FeedbackDiagnosticsSnapshot()> diagnostics,
                                            std::function<std::optional<QString>()> lastTranscript)
{
    d_.diagnostics = diagnostics ? std::move(diagnostics) : [] { return FeedbackDiagnosticsSnapshot{}; };
    d_.lastTranscript = lastTranscript ? std::move(lastTranscript) : [] { return std::optional<QString>(); };
}

// Reads the whole file, appends one record and writes everything back, so calls must not overlap
// or one would overwrite the other's record; `persist` runs it on the queue for that. Returns the
// number of records now in the file, or an error text. A missing file counts as an empty list.
Result<int, QString> FeedbackManager::persistLocally(const FeedbackEntry& entry)
{
    QJsonArray records;
    QFile file(d_.filePath);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("The feedback file could not be opened: ") + file.errorString());
        const QByteArray content = file.readAll();
        file.close();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(content, &error);
        // Valid JSON whose root is not an array is set aside too, and so is an empty file, which
        // does not parse.
        if (error.error == QJsonParseError::NoError && document.isArray()) {
            records = document.array();
        } else {
            // What cannot be read is kept beside the file for whoever wants it, never overwritten.
            const QString aside = d_.filePath + QStringLiteral(".unreadable-")
                + QString::number(d_.clock.wallNow().toMSecsSinceEpoch());
            // QFile::rename does not replace an existing file, so an earlier copy survives.
            // Stopping on failure leaves the unreadable file where it is instead of writing over
            // it.
            if (!QFile::rename(d_.filePath, aside))
                return failure(QStringLiteral("The feedback file is unreadable and could not be set aside."));
            logFeedback(QStringLiteral("Unreadable feedback file set aside as ") + QFileInfo(aside).fileName(), LogLevel::Warning);
        }
    }
    records.append(entry.toJson());
    // The oldest records go first. With the file already at the limit, the append makes one too
    // many, one is dropped, and the returned count stays at the limit.
    while (records.size() > kMaximumStoredRecords)
        records.removeFirst();
    const auto written = AppPaths::writeFileAtomically(d_.filePath, QJsonDocument(records).toJson(QJsonDocument::Indented));
    if (!written.ok())
        return failure(written.error());
    logFeedback(QStringLiteral("Feedback saved locally (total: %1)").arg(records.size()));
    return static_cast<int>(records.size());
}

// The queued work holds its own copy of the entry, so the caller may go on using its own, as both
// submit paths do for the upload.
QCoro::Task<Result<int, QString>> FeedbackManager::persist(FeedbackEntry entry)
{
    FeedbackManager* self = this;
    // Named first: GCC 12 destroys a temporary beside co_await twice (platform/Async.h).
    std::function<Result<int, QString>()> work = [self, entry] { return self->persistLocally(entry); };
    Result<int, QString> stored = co_await runOnQueue<Result<int, QString>>(d_.queue, std::move(work));
    co_return stored;
}

// A missing or unparsable file gives an empty list, and records that `fromJson` rejects are
// skipped, so the list can be shorter than the count `persist` returned. Unlike a save, reading
// never moves the file.
QList<FeedbackEntry> FeedbackManager::storedEntries() const
{
    QList<FeedbackEntry> entries;
    QFile file(d_.filePath);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
        if (auto entry = FeedbackEntry::fromJson(value.toObject()))
            entries.append(*entry);
    }
    return entries;
}

void FeedbackManager::submit(FeedbackEntry entry, bool syncToCloud, std::function<void(bool)> storedCallback)
{
    const bool skip = !syncToCloud || d_.isAutomationActive();
    // The lambda captures nothing: a coroutine's parameters live in its frame, whereas captures
    // would die with the closure at the end of this statement. The manager is passed as a bare
    // pointer and must outlive the task.
    startDetached([](FeedbackManager* self, FeedbackEntry record, bool skipUpload, std::function<void(bool)> told) -> QCoro::Task<void> {
        const Result<int, QString> stored = co_await self->persist(record);
        if (!stored.ok())
            logFeedback(QStringLiteral("Failed to save feedback locally: ") + stored.error(), LogLevel::Error);
        // Told before the upload starts, so the caller never waits for the network. A failed save
        // does not stop the upload here.
        if (told)
            told(stored.ok());
        if (skipUpload) {
            logFeedback(QStringLiteral("Cloud sync skipped for installed-app QA"));
            co_return;
        }
        const ManagedResult<bool> uploaded = co_await self->d_.upload(record);
        if (uploaded.ok())
            logFeedback(QStringLiteral("Feedback synced to cloud"));
        else
            logFeedback(QStringLiteral("Cloud sync failed (non-fatal): ") + uploaded.error().description(), LogLevel::Warning);
    }(this, std::move(entry), skip, std::move(storedCallback)),
                  QStringLiteral("FeedbackManager.submit"));
}

// Unlike `submit`, a failed local save ends it without an upload, and the automation switch is not
// consulted.
QCoro::Task<FeedbackManager::SubmitResult> FeedbackManager::submitAwaitingCloudSync(FeedbackEntry entry)
{
    const Result<int, QString> stored = co_await persist(entry);
    if (!stored.ok()) {
        logFeedback(QStringLiteral("Failed to save feedback locally: ") + stored.error(), LogLevel::Error);
        co_return SubmitResult{SubmitResult::Kind::failedLocally, QStringLiteral("Failed to save diagnostics locally.")};
    }
    const ManagedResult<bool> uploaded = co_await d_.upload(entry);
    if (uploaded.ok()) {
        logFeedback(QStringLiteral("Feedback synced to cloud"));
        co_return SubmitResult{SubmitResult::Kind::syncedToCloud, {}};
    }
    logFeedback(QStringLiteral("Cloud sync failed after local save: ") + uploaded.error().description(), LogLevel::Warning);
    // The entry stays in the file, and the result carries the upload's own error text; a failed
    // local save returns a fixed sentence and leaves the details to the log.
    co_return SubmitResult{SubmitResult::Kind::savedLocallyOnly, uploaded.error().description()};
}

QCoro::Task<FeedbackManager::SubmitResult> FeedbackManager::submitDiagnostics(QString comment, bool includeLastTranscript)
{
    // The transcript source is not even called unless the user included it. The bundle is built
    // before the first wait, so it shows the state at submission.
    FeedbackEntry entry = FeedbackEntry::make(5, std::move(comment), includeLastTranscript ? d_.lastTranscript() : std::nullopt,
                                              QStringLiteral("diagnostics"), buildDiagnosticsBundle(), QStringLiteral("1"),
                                              QStringLiteral("full_debug_bundle"), d_.clock.wallNow());
    SubmitResult result = co_await submitAwaitingCloudSync(std::move(entry));
    co_return result;
}

QString FeedbackManager::buildDiagnosticsBundle() const
{
    const FeedbackDiagnosticsSnapshot snapshot = d_.diagnostics();
    QJsonObject shortcuts;
    for (auto it = snapshot.shortcutBindings.begin(); it != snapshot.shortcutBindings.end(); ++it)
        shortcuts.insert(it.key(), QJsonArray::fromStringList(it.value()));
    // Takes events from the front of the snapshot's list; a list shorter than the limit is taken
    // whole.
    QJsonArray recent;
    for (const auto& event : snapshot.debugRecent.mid(0, kMaximumDebugEvents))
        recent.append(QJsonObject{{QStringLiteral("timestamp"), event.timestamp.toUTC().toString(Qt::ISODate)},
                                  {QStringLiteral("type"), event.type},
                                  {QStringLiteral("message"), event.message}});
    const QJsonObject bundle{
        {QStringLiteral("captured_at"), d_.clock.wallNow().toUTC().toString(Qt::ISODate)},
        {QStringLiteral("app_version"), FeedbackEntry::currentAppVersion()},
        {QStringLiteral("build"), snapshot.build},
        {QStringLiteral("bundle_path"), snapshot.bundlePath.isEmpty() ? QCoreApplication::applicationFilePath() : snapshot.bundlePath},
        {QStringLiteral("os_version"), FeedbackEntry::currentOSVersion()},
        {QStringLiteral("ax_is_trusted"), snapshot.axIsTrusted},
        {QStringLiteral("hotkey_state"), snapshot.hotkeyState},
        {QStringLiteral("event_tap_created"), snapshot.eventTapCreated},
        {QStringLiteral("selected_provider"), snapshot.selectedProvider},
        {QStringLiteral("cloud_enabled"), snapshot.cloudEnabled},
        {QStringLiteral("use_own_api_key"), snapshot.useOwnApiKey},
        {QStringLiteral("shortcut_bindings"), shortcuts},
        {QStringLiteral("debug_recent"), recent},
    };
    return QString::fromUtf8(QJsonDocument(bundle).toJson(QJsonDocument::Indented));
}

}  // namespace ploxen
