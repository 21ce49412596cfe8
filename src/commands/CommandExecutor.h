#pragma once

// Carries out one parsed voice command and reports what happened: opens and closes applications,
// opens web addresses, hands searches and questions to the browser, answers a question in place
// (the on-device model, then Groq with the user's key, then the browser), sends editing keys to
// the application the user dictated into, renders Markdown and coding prompts, saves notes and
// switches command mode or developer dictation. Everything that touches the desktop goes through
// `Operations`, so the decisions run in tests over fakes; `live` binds the real services.
//
// Failures are results, never exceptions. A command that changed nothing never reports success:
// a note the store did not keep or the disk refused, a search or question that did not reach the clipboard, an answer
// that came back empty, keys with no editable field to receive them. Closing asks an application's
// windows to close, as their close buttons do; nothing is ever killed. Main thread.

#include "dictation/completion/VoiceCommand.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "settings/WriteConfirmation.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace ploxen {

class InstalledApplications;
class GroqChatClient;
class Scheduler;
struct InstalledApplication;
struct RunningApplicationInfo;

enum class CommandExecutionError { permissionDenied, invalidURL, appNotFound, launchFailed, clipboardFailed, unsupported };

struct ExecutionResult {
    bool success = false;
    QString message;
    std::optional<QString> injectionText;
    std::optional<CommandExecutionError> error;
    std::optional<QString> createdObjectRef;

    CommandExecutionResult asLegacyResult() const;
    friend bool operator==(const ExecutionResult&, const ExecutionResult&) = default;
};

class CommandExecutor {
public:
    struct Operations {
        // --- Desktop -------------------------------------------------------------------------
        // Installed applications (search and launch) and the running ones (close requests).
        InstalledApplications* applications = nullptr;
        std::function<std::vector<RunningApplicationInfo>()> runningApplications;
        // Asks the application's windows to close; whether the request was sent.
        std::function<bool(const RunningApplicationInfo& application)> requestClose;
        std::function<void(const QUrl& url)> openURL;
        // Whether the text is now on the clipboard.
        std::function<bool(const QString& text)> copy;
        // Brings back the application the user dictated into, and waits a moment for it.
        std::function<void()> activatePreviousApp;
        // Whether keys may be sent to other applications at all.
        std::function<bool()> isAccessibilityTrusted;
        // Whether the focused element of the application dictated into takes typed text.
        std::function<bool()> targetFocusIsEditable;
        // The keys of an edit (a line break is Shift+Return: Return alone sends a chat message).
        std::function<bool(EditCommand command)> sendEditShortcut;
        // Whether the focused field takes a line break (false for a one-line entry). Unset: it
        // does.
        std::function<bool()> targetFocusTakesLineBreaks;
        // `count` backspaces; false for a count below 1 or when a key could not be sent.
        std::function<bool(int count)> sendBackspaces;
        // What the last dictation insertion left to delete, in characters.
        std::function<int()> deletionCountForLastInsertion;
        std::function<int()> deletionCountForLastSentence;
        // Deleting the last sentence takes the blank in front of it too, which a replacement keeps;
        // unset: the sentence alone.
        std::function<int()> deletionCountForErasingLastSentence;
        // The last `words` words of it, never more than the whole of it.
        std::function<int(int words)> deletionCountForLastWord;
        // Why backspaces counted from the last insertion may not go out now (the user's text):
        // the focused field is not the one it went into, is a password field, or its text before
        // the cursor no longer ends with it. None when they may; unset: they never do.
        std::function<std::optional<QString>()> lastInsertionDeletionRefusal;
        // `count` characters at the end of the last insertion were erased.
        std::function<void(int count)> noteLastInsertionErased;

        // --- Settings and notes --------------------------------------------------------------
        std::function<void(bool on)> setCommandModeEnabled;
        std::function<void(bool on)> setDeveloperDictationModeEnabled;
        std::function<QString()> aiRoutingMode;
        std::function<bool()> useLocalLLM;
        std::function<QString()> groqApiKey;
        std::function<QString(const QString& text)> normalizeNoteForCapture;
        // The new note's id; none when the store kept nothing.
        std::function<std::optional<QUuid>(const QString& body)> addNote;
        // Once the write of the notes as they are now has been tried: whether it reached the
        // disk. Unset: no note is ever confirmed.
        WriteConfirmation::Check notesWritten;
        std::function<void(const QString& text)> addHistoryEntry;
        std::function<void()> playNoteSaved;

        // --- Answers -------------------------------------------------------------------------
        // The on-device model's answer with a system prompt, or its error's description.
        std::function<QCoro::Task<Result<QString, QString>>(QString question, QString systemPrompt)> localAnswer;
        // Stops the on-device generation that runs now.
        std::function<void()> cancelLocalAnswer;
        // Groq's chat answer with the user's key, or its error's description.
        std::function<QCoro::Task<Result<QString, QString>>(QString apiKey, QString question, QString systemPrompt)> groqAnswer;
        Scheduler* scheduler = nullptr;

        QSet<QString> allowedURLSchemes = {QStringLiteral("http"), QStringLiteral("https")};
    };

    explicit CommandExecutor(Operations operations);

    // Every command but a note, which waits for the disk and runs only through `executeAsync`.
    ExecutionResult execute(const VoiceCommand& command) const;
    // The question of askAIAuto is answered in place, and a note is confirmed only once it reached
    // the disk; every other command runs as `execute`. Cancelling the token ends a running answer
    // early, without a result.
    QCoro::Task<ExecutionResult> executeAsync(VoiceCommand command, CancellationToken token = {}) const;

    // Groq's chat answer through `client`'s direct route with the given key: the model, token limit
    // and time limit of a spoken question.
    static std::function<QCoro::Task<Result<QString, QString>>(QString apiKey, QString question, QString systemPrompt)>
    groqAnswerOperation(GroqChatClient& client);

    static QString renderMarkdown(const MarkdownCommand& command);
    static QString renderVibeCodingPrompt(const QString& request);

    // Known spoken names and the desktop-entry ids tried for them, in order.
    static std::optional<QStringList> knownDesktopEntryIds(const QString& spokenName);

    static inline constexpr int kMaxBackspaces = 4000;
    // How long the on-device model may take for a spoken question.
    static inline constexpr int kLocalAnswerDeadlineMs = 20000;
    static const QUrl kSearchPage;
    static const QUrl kChatGPTPage;
    static const QUrl kPerplexityPage;
    static const QString kLocalAnswerSystemPrompt;
    static const QString kGroqAnswerSystemPrompt;

private:
    ExecutionResult openApplication(const QString& said) const;
    ExecutionResult closeApplication(const QString& said) const;
    std::optional<InstalledApplication> findInstalledApplication(const QStringList& nameCandidates) const;
    // The installed application a spoken name opens: its entry's id or name, a known entry, or a
    // name or keyword match.
    std::optional<InstalledApplication> applicationNamed(const QString& name) const;
    ExecutionResult runEdit(EditCommand command, int words) const;
    ExecutionResult replaceLastSentence(const QString& text) const;
    // The refusal of backspaces counted from the last insertion, logged; none when they may go.
    std::optional<QString> deletionRefusal() const;
    // Sends `count` backspaces and takes them off the last insertion; whether they went out.
    bool eraseFromLastInsertion(int count) const;
    QCoro::Task<ExecutionResult> saveNote(QString text) const;
    ExecutionResult browserHandOff(const QString& query, const QUrl& page) const;
    QCoro::Task<ExecutionResult> executeAskAIAuto(QString query, CancellationToken token) const;

    Operations ops_;
};

}  // namespace ploxen
