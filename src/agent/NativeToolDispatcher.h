#pragma once

// Carries out a spoken agent command inside the application when its voice plan names an
// operation a native tool handles. One task record per command: the operation word picks the
// tool and its risk level, exactly one handler runs, and the record is saved with the sentence
// the user is told. A change the risk rules put behind a question waits for the user's own
// answer through `confirm`; what a handler changed it verifies before it says so, and every file
// it moves or creates stays inside the user's home, outside hidden folders, never replacing
// anything.

#include "agent/AgentVoiceControlPlan.h"
#include "agent/NativeToolVerifier.h"
#include "agent/TaskState.h"
#include "agent/TrustStateDelegate.h"
#include "platform/Result.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class BrowserLauncher;
class FileSelection;
class InstalledApplications;
class LocalFileSearchService;

class NativeToolDispatcher {
public:
    using ConfirmationHandler = std::function<QCoro::Task<bool>(QString prompt)>;

    // One request to a language model for the summary and edit tools, and its answer.
    struct TextPrompt {
        enum class Purpose { summarize, edit };
        Purpose purpose = Purpose::summarize;
        QString systemPrompt;
        QString userPrompt;
        double temperature = 0.2;
        int maxTokens = 1400;
        int continueOnLengthStops = 0;
        bool operator==(const TextPrompt&) const = default;
    };
    struct TextAnswer {
        QString text;
        // The model stopped before it was done (at its length limit).
        bool isPartial = false;
    };
    // The answer, or the description of why no model gave one.
    using TextPromptRunner = std::function<QCoro::Task<Result<TextAnswer, QString>>(TextPrompt)>;

    // A research document written from web sources.
    struct ResearchDocument {
        enum class Outcome { written, searchFailed, noSources, writingFailed };
        Outcome outcome = Outcome::written;
        QString error;  // the description, for the failed outcomes
        QString title;
        QString body;
        int sourceCount = 0;
    };
    // Searches at most `limit` sources within `timeoutMs`, calls `sourcesFound` once sources are
    // in, then writes the document.
    using Researcher = std::function<QCoro::Task<ResearchDocument>(QString topic, int limit, int timeoutMs,
                                                                   std::function<void()> sourcesFound)>;

    // The desktop's reminder notifications: shown by the application's notification centre when due.
    struct ReminderCenter {
        std::function<QCoro::Task<bool>()> requestAuthorization;
        // The error's description, or none when the request was added.
        std::function<QCoro::Task<std::optional<QString>>(QString identifier, QString title, QString body, double delaySeconds)> add;
        std::function<QCoro::Task<QStringList>()> pendingIdentifiers;
    };

    struct Environment {
        QString home;                              // the user's home folder
        const Verifier* verifier = nullptr;        // none: NativeToolVerifier::shared()
        const FileSelection* selection = nullptr;  // the file manager's selection; none: nothing selected
        BrowserLauncher* browser = nullptr;        // web and mail addresses; none: none opens
        InstalledApplications* applications = nullptr;  // applications, files and folders; none: none opens
        // The user's named commands, run for "run shortcut X": a JSON array of objects with
        // "name", "program" (an absolute path) and "arguments" (strings). None: none is set up.
        QString shortcutsFile;
        // Starts a program with its arguments, no shell; true when it started. None: QProcess.
        std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
        TextPromptRunner runTextPrompt;            // none: no model answers
        Researcher research;                       // none: no web research
        ReminderCenter reminders;                  // unset: reminders are not authorised
        const LocalFileSearchService* fileSearch = nullptr;  // none: file search is unavailable
        std::function<QDateTime()> now;            // none: the system clock
    };

    struct Dispatched {
        QString response;
        TaskState task;
    };

    explicit NativeToolDispatcher(Environment environment);

    // Never throws; the record's `voiceResponse` equals the returned sentence. A file change is
    // kept in the record, on disk, before its first item is touched (`TaskStateStore`), and is not
    // made when that fails. `cardActionId`: the confirmation of the chat card the click on which
    // this carries out, kept in the record. Main thread.
    QCoro::Task<Dispatched> dispatch(QString utterance, AgentVoiceControlPlan plan, TaskStateStore& store,
                                     std::shared_ptr<TrustStateDelegate> delegate, ConfirmationHandler confirm,
                                     std::optional<QString> cardActionId = std::nullopt) const;

    // The folders a native move may take files from and put them into: inside the home folder,
    // canonically, and outside every hidden folder of it. The canonical path, or none.
    std::optional<QString> accessiblePath(const QString& path) const;

private:
    QCoro::Task<QString> handleFileMove(const AgentVoiceControlPlan& plan, TaskState& state, TaskStateStore& store,
                                        TrustStateDelegate* delegate, const ConfirmationHandler& confirm) const;
    // The folder a spoken move or copy puts its files in, with the record's paths set to the files
    // it takes; none with `refusal` the sentence for the user. `namedInHome`: what
    // `filesNamedWithoutAFolder` found.
    std::optional<QString> transferDestination(const AgentVoiceControlPlan& plan, TaskState& state, TaskStateStore& store,
                                               bool copying, const std::optional<QStringList>& namedInHome, QString& refusal) const;
    // The files a move or a copy that names its file by words and no folder to take it from may
    // mean: those the local file search finds for the words in the home folder, as a find of the
    // same words finds them; none when the words name no file, the record has its paths already,
    // or there is no search (the file is then looked for in Desktop, Documents, Downloads and the
    // home folder themselves).
    QCoro::Task<std::optional<QStringList>> filesNamedWithoutAFolder(const TaskState& state) const;
    // The files the words `subject` name in the home folder, found as a find finds them (or, with
    // no search, in Desktop, Documents, Downloads and the home folder themselves), best first.
    QCoro::Task<QStringList> filesNamedInHome(QString subject) const;
    QCoro::Task<QString> handleCopyToFolder(const AgentVoiceControlPlan& plan, TaskState& state, TaskStateStore& store,
                                            TrustStateDelegate* delegate, const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleCreateFolder(const AgentVoiceControlPlan& plan, TaskState& state, TaskStateStore& store,
                                            TrustStateDelegate* delegate, const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> executeMove(TaskState& state, QString destination, TaskStateStore& store, TrustStateDelegate* delegate,
                                     const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleRename(TaskState& state, TaskStateStore& store, TrustStateDelegate* delegate,
                                      const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleCopyFile(TaskState& state, TaskStateStore& store, TrustStateDelegate* delegate,
                                        const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleUndo(TaskState& state, TaskStateStore& store, TrustStateDelegate* delegate,
                                    const ConfirmationHandler& confirm) const;
    // The undo of copies: each taken away while it still is the copy it was, once the user agreed,
    // and while it is still the newest change (`named`: while it is not undone, as the change
    // the words or the card named).
    QCoro::Task<QString> undoCopies(TaskState& state, TaskStateStore& store, TrustStateDelegate* delegate, TaskState prior,
                                    const ConfirmationHandler& confirm, bool named) const;
    QCoro::Task<QString> handleCreateReminder(const AgentVoiceControlPlan& plan, TaskState& state, const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleSummarizeToFile(TaskState& state, TrustStateDelegate* delegate, const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleResearchToFile(TaskState& state, TrustStateDelegate* delegate, const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleEditFile(TaskState& state, TrustStateDelegate* delegate, const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleFileSearch(const AgentVoiceControlPlan& plan, TaskState& state, TrustStateDelegate* delegate) const;
    QCoro::Task<QString> handleFindAndOpen(const AgentVoiceControlPlan& plan, TaskState& state, TrustStateDelegate* delegate,
                                           const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleOrganizeDesktop(const AgentVoiceControlPlan& plan, TaskState& state, TaskStateStore& store,
                                               TrustStateDelegate* delegate, const ConfirmationHandler& confirm) const;
    QDateTime now() const;
    QCoro::Task<QString> handleCreateNote(const AgentVoiceControlPlan& plan, TaskState& state, const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleRunShortcut(const AgentVoiceControlPlan& plan, TaskState& state, const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleOpenURL(const AgentVoiceControlPlan& plan, TaskState& state, const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleOpenFolder(const AgentVoiceControlPlan& plan, TaskState& state, const ConfirmationHandler& confirm) const;
    QCoro::Task<QString> handleOpenApp(const AgentVoiceControlPlan& plan, TaskState& state, TrustStateDelegate* delegate,
                                       const ConfirmationHandler& confirm) const;

public:
    // Whether a file may be opened in its default application: never a program, a script or a
    // desktop entry, which would run rather than show.
    static bool mayOpenFile(const QString& path);
    // Whether a spoken name may be used as a desktop-entry id: letters, digits, ".", "_" and "-"
    // only, and no "..".
    static bool isSafeApplicationID(const QString& id);

    // The first selected item (the file manager's, else the record's paths; only the record's
    // when the words named the item), made the record's only path, when it exists in a folder a
    // native tool may change; otherwise none, with the record failed and `refusal` the sentence.
    std::optional<QString> selectedItem(TaskState& state, TrustStateDelegate* delegate, const QString& tool,
                                        QString& refusal, bool namedInWords = false) const;
    // Something is selected in the file manager, or the record has a path.
    bool hasSelectedItem(const TaskState& state) const;
    const Verifier& verifier() const;

    Environment environment_;
};

}  // namespace ploxen
