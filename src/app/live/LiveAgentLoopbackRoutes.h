#pragma once

// The running application's side of the agent runtime's loopback API: the routes bound to the
// application's notes, reminders, calendar, clipboard, selection, screen text and managed cloud,
// and the server the runtime manager starts right before it launches the runtime (and stops with
// it). `listen` fails, with the reason in `server().lastError()`, when the port cannot be bound:
// the manager then fails its start with `localAPIFailed`. Main thread.

#include "agent/AgentLoopbackRoutes.h"
#include "agent/AgentLoopbackServer.h"
#include "agent/AgentLoopbackUserRequests.h"
#include "agent/TuskelLocalAPI.h"

#include <QHash>

#include <memory>

namespace ploxen {

class CaptureReader;
class ConnectorManager;
class FileSelection;

class CalendarIntegrationService;
class HttpClient;
class LocalFormattingModel;
class ProxyClient;
class Scheduler;
class SelectionCapture;
class SettingsStore;
class TextRecognizer;
class TuskelScreenTextCapture;

class LiveAgentLoopbackRoutes {
public:
    struct Services {
        SettingsStore& settings;
        ProxyClient& proxy;
        const Clock& clock;
        QString home;
        QString applicationDataFolder;
        Clipboard* clipboard = nullptr;
        SelectionCapture* selection = nullptr;
        Workspace* workspace = nullptr;
        // Where the browser's front tab is read over the accessibility bus (its worker, or the
        // main thread's capture without one), and the scheduler its waits for the browser's tree
        // are counted on.
        CaptureReader* reader = nullptr;
        Scheduler* scheduler = nullptr;
        // What the user picked in the file manager.
        const FileSelection* fileSelection = nullptr;
        TuskelScreenTextCapture* screenText = nullptr;
        TextRecognizer* recognizer = nullptr;
        CalendarIntegrationService* calendar = nullptr;
        // For a turn answered with the agent provider's own key: the client, and each provider's
        // address (`OwnKeyChatCompletion::defaultURLs`).
        HttpClient* http = nullptr;
        QHash<QString, QString> ownKeyChatURLs = defaultOwnKeyChatURLs();
        // The on-device model, for a turn when neither of those can answer.
        LocalFormattingModel* localModel = nullptr;
        // The signed-in account's knowledge index (the knowledge and calendar-events routes); none
        // answers that it is unavailable.
        std::function<QCoro::Task<QList<AssistantKnowledgeRecord>>(QString query, int limit)> searchKnowledge;
        // The runtime's own file search, once the runtime is there.
        std::function<QCoro::Task<Result<QList<AgentStep>, QString>>(QString query)> runFileSearch;
        // The application's connector manager (the connector routes); none answers that they are
        // unavailable.
        ConnectorManager* connectors = nullptr;
    };

    static QHash<QString, QString> defaultOwnKeyChatURLs();

    explicit LiveAgentLoopbackRoutes(Services services);
    ~LiveAgentLoopbackRoutes();

    // Listens on 127.0.0.1 at `port` (the runtime's call-back port, `AgentRuntimeLaunch::configuredPorts`),
    // accepting `token`.
    bool listen(const QString& token, quint16 port);
    void stop();

    TuskelLocalAPI& server() { return *server_; }
    // The user's requests to the agent; whoever sends one to the runtime holds a scope meanwhile.
    AgentLoopbackUserRequests& userRequests() { return AgentLoopbackUserRequests::shared(); }

    static AgentLoopbackRoutes::Operations operations(const Services& services);

private:
    Services services_;
    std::unique_ptr<AgentLoopbackRoutes> routes_;
    std::unique_ptr<TuskelLocalAPI> server_;
};

}  // namespace ploxen
