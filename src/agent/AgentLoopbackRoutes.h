#pragma once

// The routes of the application's loopback API: what the agent runtime may ask of the
// application once the server has checked its bearer token. Notes, reminders, the calendar, the
// memory index, the model and the web come through operations the application binds; an
// operation left unbound answers 503 and logs that it is unavailable. Files go through the agent
// workspace (`TuskelAgentWorkspace`: reads and writes in its roots, links resolved, hidden names
// refused); a write
// needs the action the user confirmed for its tool (`AgentLoopbackUserRequests`), runs as the
// application's own file tools run (a new folder is made by the native tool), and is kept in the
// task records so that the user's undo, typed or spoken, takes it back (kept there before it is
// made, with the confirmation id of the card it carries out, so that a change the application
// died in the middle of is settled from the disk at the next launch); the desktop is read only
// while a user's request runs. Main thread.

#include "agent/AgentLoopbackServerParsing.h"
#include "agent/AgentLoopbackUserRequests.h"
#include "agent/AgentStep.h"
#include "agent/TaskState.h"
#include "agent/TuskelAgentWorkspace.h"
#include "agent/TuskelScreenTextCapture.h"
#include "input/capture/ActiveApplicationSnapshot.h"
#include "input/capture/CapturedTextSnapshot.h"
#include "platform/BrowserPage.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/FileSelection.h"
#include "platform/Result.h"
#include "platform/Workspace.h"
#include "records/AssistantKnowledgeRecord.h"
#include "records/ConnectorDelivery.h"
#include "records/NoteEntry.h"
#include "records/ReminderEntry.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

namespace ploxen {

class Clipboard;

// What the application's connector manager answers the connector routes.
struct AgentLoopbackConnectorStatus {
    bool refreshed = false;  // the backend answered and its states were applied
    QJsonArray items;        // one object per provider, in provider order
};
struct AgentLoopbackConnectorFailure {
    QString description;
    bool needsReauth = false;  // the provider's link lapsed (a 401, or the backend says so)
};

class AgentLoopbackRoutes {
public:
    struct Operations {
        // The signed-in account's notes (newest first) and reminders; the adds answer the new id,
        // none when the store refused.
        std::function<QList<NoteEntry>()> notes;
        std::function<std::optional<QUuid>(const QString& text)> addNote;
        std::function<QList<ReminderEntry>()> reminders;
        std::function<std::optional<QUuid>(const QString& text, Date dueAt, std::optional<ReminderRecurrence>)> addReminder;
        // Writes one event into the user's calendar; the failure's description otherwise.
        std::function<QCoro::Task<Result<bool, QString>>(QString title, Date start, int durationMinutes, std::optional<QString> notes)>
            createCalendarEvent;
        // The memory index of the current account, best first; empty when nobody is signed in.
        std::function<QCoro::Task<QList<AssistantKnowledgeRecord>>(QString query, int limit)> searchKnowledge;
        // One model turn for the runtime's agent loop: an OpenAI-style chat completion request in,
        // its completion out; a failure as the answer the runtime gets.
        std::function<QCoro::Task<Result<QJsonObject, AgentLoopbackResponse>>(QJsonObject request)> chatCompletion;
        // Web results as {"title","url","snippet"} objects; a failure as the answer.
        std::function<QCoro::Task<Result<QJsonArray, AgentLoopbackResponse>>(QString query, int maxResults)> webSearch;
        // A file search run by the runtime's filesystem agent: the steps of its result, or the
        // failure's description.
        std::function<QCoro::Task<Result<QList<AgentStep>, QString>>(QString query)> runFileSearch;
        // The cloud connectors: the states refreshed from the backend, a browser sign-in started
        // for one provider, and one action (a write only after the user's confirmed card, with its
        // key). Unset: the connector routes answer that they are unavailable.
        std::function<QCoro::Task<AgentLoopbackConnectorStatus>()> connectorStatus;
        std::function<QCoro::Task<ConnectorConnectResult>(QString provider)> connectorSession;
        std::function<QCoro::Task<Result<QJsonObject, AgentLoopbackConnectorFailure>>(QString provider, QString action, QJsonObject input,
                                                                                      std::optional<QString> idempotencyKey, bool confirmed)>
            connectorAction;
        // The desktop.
        std::function<std::optional<ActiveApplicationSnapshot>()> activeApplication;
        std::function<CapturedSelectionReading()> selectedText;
        // What the front tab of the browser with this process id shows; none when it cannot be
        // read. Its read may wait a while for the browser (off the main thread).
        std::function<QCoro::Task<std::optional<BrowserPage>>(qint64 processIdentifier)> browserPage;
        // The absolute paths of the files and folders the user picked in the file manager, for
        // `question` (what the user's running request asked), in the file manager's order, or
        // that the file manager did not answer in time.
        std::function<FileSelection::Reading(const QString& question)> selectedFiles;
        // The application the screen text is reported for: the previous or the frontmost one.
        std::function<std::optional<RunningApplicationInfo>()> screenApplication;
        std::function<QCoro::Task<Result<QString, ScreenTextCaptureError>>()> screenText;
        std::function<QCoro::Task<Result<QString, TextRecognitionError>>(QImage image)> recognizeImage;
        Clipboard* clipboard = nullptr;
        // The signed-in account's task records, where the file changes are kept for undo. Unset:
        // the create-folder and undo routes answer that they are unavailable, and moves are not
        // kept.
        std::function<std::shared_ptr<TaskStateStore>()> taskStates;
    };

    AgentLoopbackRoutes(Operations operations, TuskelAgentWorkspace workspace, QString home, AgentLoopbackUserRequests& userRequests,
                        const Clock& clock);

    QCoro::Task<AgentLoopbackResponse> route(AgentLoopbackRequest request);

    // The tools whose confirmed card lets each write route run.
    static const QSet<QString>& moveTools();
    static const QSet<QString>& createFolderTools();
    static const QSet<QString>& undoTools();
    static const QSet<QString>& clipboardWriteTools();

    // The file-search answer made from the first file-finding tool result among `steps`, or from
    // one tool result's text; none when there is no readable one. A tool that says its search
    // failed ("success": false) gives the status "unavailable" with its "error".
    static std::optional<QJsonObject> legacyFileSearchPayload(const QList<AgentStep>& steps, const QString& fallbackQuery);
    static std::optional<QJsonObject> legacyFileSearchPayload(const std::optional<QString>& toolResult, const QString& fallbackQuery);
    static std::optional<QJsonObject> legacyFileSearchItem(const QJsonObject& entry, const QString& fallbackRoot);

    // The answer of POST /agent/files/match to `body`: {"query", "files", "folders"}, what the
    // runtime's own find was asked and the names of the files and folders its walk came upon.
    // The names the application's search answers that query with, read by its rule of a file
    // named in words: {"files", "folders"} (folders only when the query names folders, in the
    // given order, repeats kept), "tied" when several answer alike and the words ask for one, and
    // the query's name "words" and file "kinds" (both empty: it names nothing, and no name
    // answers). Reads nothing from the disk; any thread.
    static AgentLoopbackResponse filesMatchAnswer(const QString& home, const QJsonObject& body);

    // (lineCount, wordCount): non-empty pieces between line breaks (at least 1), and between any
    // white space.
    static std::pair<int, int> plainTextMetrics(const QString& text);
    // The trimmed address when it parses as an http or https URL (any case), else none.
    static std::optional<QString> normalizedHTTPURL(const std::optional<QString>& text);
    // The application ids of the browsers whose front tab the browser-page route reads: the
    // Firefox family and the Chromium family, as this desktop names their windows' applications.
    static const QSet<QString>& firefoxFamilyIdentifiers();
    static const QSet<QString>& chromiumFamilyIdentifiers();
    // The most files and folders the file-manager route lists.
    static constexpr int selectedFilesLimit = 50;
    // Why a desktop read (context, selection, clipboard, screen text, browser page, picked files)
    // outside the user's own requests is refused.
    static QString desktopReadOutsideARequestText()
    {
        return QStringLiteral("Ploxen reads the desktop only while a request of yours is running, and none is running now.");
    }
    // A full internet date-time with seconds and a zone ("Z" or ±hh:mm), no fraction; else none.
    static std::optional<Date> parseInternetDate(const QString& text);
    static QString internetDate(Date date);
    // Number of user-perceived characters, and the first `count` of them.
    static int characterCount(const QString& text);
    static QString firstCharacters(const QString& text, int count);
    // The code the runtime sees for a failed connector action: a sign-in, a missing retry key, a
    // lapsed link, or any other failure of the provider.
    static QString connectorErrorCode(const AgentLoopbackConnectorFailure& failure);

private:
    AgentLoopbackResponse notesList(const AgentLoopbackRequest& request) const;
    AgentLoopbackResponse notesCreate(const AgentLoopbackRequest& request) const;
    AgentLoopbackResponse remindersList() const;
    AgentLoopbackResponse remindersCreate(const AgentLoopbackRequest& request) const;
    QCoro::Task<AgentLoopbackResponse> calendarCreate(AgentLoopbackRequest request) const;
    QCoro::Task<AgentLoopbackResponse> calendarEvents() const;
    QCoro::Task<AgentLoopbackResponse> knowledgeSearch(AgentLoopbackRequest request) const;
    QCoro::Task<AgentLoopbackResponse> chatCompletion(AgentLoopbackRequest request) const;
    QCoro::Task<AgentLoopbackResponse> webSearch(AgentLoopbackRequest request) const;

    // Requests are checked here, then handed to the connector operations.
    QCoro::Task<AgentLoopbackResponse> connectorsStatus() const;
    QCoro::Task<AgentLoopbackResponse> connectorSession(AgentLoopbackRequest request) const;
    QCoro::Task<AgentLoopbackResponse> connectorAction(AgentLoopbackRequest request) const;

    AgentLoopbackResponse filesList(const AgentLoopbackRequest& request) const;
    QCoro::Task<AgentLoopbackResponse> filesSearch(AgentLoopbackRequest request) const;
    QCoro::Task<AgentLoopbackResponse> filesMatch(AgentLoopbackRequest request) const;
    QCoro::Task<AgentLoopbackResponse> filesCreateFolder(AgentLoopbackRequest request) const;
    QCoro::Task<AgentLoopbackResponse> filesMove(AgentLoopbackRequest request) const;
    // The text of a document the runtime cannot read itself (a PDF, through the application's PDF
    // reader), or the sentence that says it has none.
    QCoro::Task<AgentLoopbackResponse> filesRead(AgentLoopbackRequest request) const;
    // The newest change that can be undone (what goes back where, the folders it takes away), and
    // its undo for the card the user confirmed.
    AgentLoopbackResponse filesUndoable() const;
    QCoro::Task<AgentLoopbackResponse> filesUndo(AgentLoopbackRequest request) const;

    AgentLoopbackResponse desktopContext() const;
    QCoro::Task<AgentLoopbackResponse> desktopBrowserPage() const;
    AgentLoopbackResponse desktopSelection() const;
    AgentLoopbackResponse desktopFinderSelection() const;
    QCoro::Task<AgentLoopbackResponse> clipboardRead() const;
    AgentLoopbackResponse clipboardWrite(const AgentLoopbackRequest& request) const;
    QCoro::Task<AgentLoopbackResponse> screenText() const;
    QCoro::Task<AgentLoopbackResponse> imageOCR(AgentLoopbackRequest request) const;

    // 409 unless the body names the confirmed action of a running user request for one of `tools`.
    std::optional<AgentLoopbackResponse> confirmationMissing(const AgentLoopbackRequest& request, const QSet<QString>& tools) const;
    static AgentLoopbackResponse confirmationRefusal();
    // The external application in front, or the answer that there is none (or may be read now).
    Result<ActiveApplicationSnapshot, AgentLoopbackResponse> usableApplication(const QString& source, const QString& noneMessage) const;
    // The desktop answer for a read made while no user request runs, or none.
    std::optional<AgentLoopbackResponse> desktopReadRefused(const QString& source) const;
    static AgentLoopbackResponse unavailable(const QString& what);

    Operations ops_;
    TuskelAgentWorkspace workspace_;
    QString home_;
    AgentLoopbackUserRequests& userRequests_;
    const Clock& clock_;
};

}  // namespace ploxen
