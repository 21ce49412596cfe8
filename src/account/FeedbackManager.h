#pragma once

// Feedback goes to the local file first, so that nothing is lost when the network or the backend
// fails, and is uploaded afterwards; an upload failure is never fatal. The file ("feedback.json"
// in the application's support folder, owner-only) is one JSON array, oldest first, written
// atomically on a queue of its own; a file that cannot be read is set aside beside it, never
// overwritten, and the file keeps the newest records only.

#include "llm/ProxyError.h"
#include "records/FeedbackEntry.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class Clock;
class SerialQueue;

// What the help diagnostics bundle reports of the application's state.
struct FeedbackDiagnosticsSnapshot {
    QString build = QStringLiteral("unknown");
    QString bundlePath;
    bool axIsTrusted = false;
    QString hotkeyState;
    bool eventTapCreated = false;
    QString selectedProvider;
    bool cloudEnabled = false;
    bool useOwnApiKey = false;
    QMap<QString, QStringList> shortcutBindings;
    struct DebugEvent {
        QDateTime timestamp;
        QString type;
        QString message;
    };
    QList<DebugEvent> debugRecent;  // newest first
};

class FeedbackManager {
public:
    static constexpr int kMaximumStoredRecords = 1000;
    static constexpr int kMaximumDebugEvents = 30;

    struct SubmitResult {
        enum class Kind { savedLocallyOnly, failedLocally, syncedToCloud };
        Kind kind = Kind::failedLocally;
        QString message;
    };

    struct Dependencies {
        QString filePath;
        SerialQueue& queue;
        const Clock& clock;
        std::function<QCoro::Task<ManagedResult<bool>>(FeedbackEntry)> upload;
        // While the installed-application automation runs, plain submissions are not uploaded.
        std::function<bool()> isAutomationActive = [] { return false; };
        std::function<FeedbackDiagnosticsSnapshot()> diagnostics = [] { return FeedbackDiagnosticsSnapshot{}; };
        std::function<std::optional<QString>()> lastTranscript = [] { return std::optional<QString>(); };
    };

    explicit FeedbackManager(Dependencies dependencies);
    static FeedbackManager& shared();

    // Where the diagnostics bundle and the last transcript come from: the running application
    // installs its own at start and takes them away before it goes (empty: nothing to report).
    // Main thread.
    void setDiagnosticsSources(std::function<FeedbackDiagnosticsSnapshot()> diagnostics,
                               std::function<std::optional<QString>()> lastTranscript);

    // Stores the record and, when `syncToCloud`, uploads it in the background. `stored`, when
    // given, hears whether the record reached the local file, before any upload.
    void submit(FeedbackEntry entry, bool syncToCloud = true, std::function<void(bool stored)> stored = {});
    // Stores the record, waits for the upload and says how far it went.
    QCoro::Task<SubmitResult> submitAwaitingCloudSync(FeedbackEntry entry);
    // The diagnostics bundle as a "diagnostics" record; the last transcript goes with it only when
    // the user asked for it.
    QCoro::Task<SubmitResult> submitDiagnostics(QString comment = QStringLiteral("Help diagnostics bundle"),
                                                bool includeLastTranscript = false);
    QString buildDiagnosticsBundle() const;

    // The records stored so far (read from the file).
    QList<FeedbackEntry> storedEntries() const;
    QString filePath() const { return d_.filePath; }

private:
    // The store itself, on the queue: the number of records after it, or why it failed.
    Result<int, QString> persistLocally(const FeedbackEntry& entry);
    QCoro::Task<Result<int, QString>> persist(FeedbackEntry entry);

    Dependencies d_;
};

}  // namespace ploxen
