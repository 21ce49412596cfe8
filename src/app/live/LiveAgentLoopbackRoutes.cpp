#include "app/live/LiveAgentLoopbackRoutes.h"

#include "agent/TuskelScreenTextCapture.h"
#include "agent/TuskelVisionTextRecognizer.h"
#include "input/capture/SelectionCapture.h"
#include "llm/ManagedCloudAccount.h"
#include "llm/ProxyClient.h"
#include "notes/calendar/CalendarIntegrationService.h"
#include "platform/Clipboard.h"
#include "settings/SettingsStore.h"

#include <QJsonDocument>

namespace ploxen {

namespace {

// The model the managed cloud answers the agent's turns with when the runtime names none.
const QString kLiveAgentDefaultModel = QStringLiteral("gpt-4o-mini");

}  // namespace

LiveAgentLoopbackRoutes::LiveAgentLoopbackRoutes(Services services)
    : services_(std::move(services))
    , routes_(std::make_unique<AgentLoopbackRoutes>(operations(services_),
                                                    AgentLoopbackFileScope::standard(services_.home, services_.applicationDataFolder),
                                                    services_.home, AgentLoopbackUserRequests::shared(), services_.clock))
    , server_(std::make_unique<AgentLoopbackServer>(
          [routes = routes_.get()](AgentLoopbackRequest request) { return routes->route(std::move(request)); }))
{
}

LiveAgentLoopbackRoutes::~LiveAgentLoopbackRoutes() = default;

bool LiveAgentLoopbackRoutes::listen(const QString& token, quint16 port) { return server_->listen(port, token); }

void LiveAgentLoopbackRoutes::stop() { server_->stop(); }

AgentLoopbackRoutes::Operations LiveAgentLoopbackRoutes::operations(const Services& s)
{
    AgentLoopbackRoutes::Operations ops;
    SettingsStore* settings = &s.settings;
    ops.notes = [settings] { return settings->notes.get(); };
    ops.addNote = [settings](const QString& text) { return settings->addNoteReturningId(text); };
    ops.reminders = [settings] { return settings->reminders.get(); };
    ops.addReminder = [settings](const QString& text, Date due, std::optional<ReminderRecurrence> recurrence) {
        return settings->addReminder(text, due, std::nullopt, recurrence);
    };
    if (CalendarIntegrationService* calendar = s.calendar) {
        ops.createCalendarEvent = [calendar](QString title, Date start, int minutes,
                                             std::optional<QString> notes) -> QCoro::Task<Result<bool, QString>> {
            const auto result = co_await calendar->createCalendarTask(std::move(title), start, minutes, std::move(notes),
                                                                      CalendarIntegrationService::Requester::agent);
            if (!result)
                co_return failure(CalendarIntegrationService::description(result.error()));
            co_return true;
        };
    }
    ProxyClient* proxy = &s.proxy;
    // Each model turn goes to the managed cloud while the user is signed in. The agent provider's
    // own key and the local model do not answer agent turns yet: the runtime is told so.
    ops.chatCompletion = [proxy](QJsonObject request) -> QCoro::Task<Result<QJsonObject, AgentLoopbackResponse>> {
        if (!proxy->account() || !proxy->account()->isSignedIn())
            co_return failure(AgentLoopbackResponse::error(503, QStringLiteral("Sign in to Tuskel so the agent can use its model.")));
        QList<QJsonObject> messages;
        for (const QJsonValue& message : request.value(QStringLiteral("messages")).toArray())
            messages.append(message.toObject());
        const QString model = request.value(QStringLiteral("model")).toString(kLiveAgentDefaultModel);
        const bool jsonMode = request.value(QStringLiteral("response_format")).toObject().value(QStringLiteral("type")).toString()
                              == QLatin1String("json_object");
        const double temperature = request.value(QStringLiteral("temperature")).toDouble(0.1);
        const int maxTokens = std::clamp(request.value(QStringLiteral("max_tokens")).toInt(1024), 1, 8192);
        const auto reply = co_await proxy->openAIChatCompletion(model, messages, temperature, maxTokens, jsonMode, 60000);
        if (!reply)
            co_return failure(AgentLoopbackResponse::error(502, reply.error().description()));
        const QJsonDocument document = QJsonDocument::fromJson(reply.value());
        if (!document.isObject())
            co_return failure(AgentLoopbackResponse::error(502, QStringLiteral("The model's answer could not be read.")));
        co_return document.object();
    };
    ops.webSearch = [proxy](QString query, int maxResults) -> QCoro::Task<Result<QJsonArray, AgentLoopbackResponse>> {
        const auto found = co_await proxy->webSearch(std::move(query), maxResults);
        if (!found)
            co_return failure(AgentLoopbackResponse::error(502, found.error().description()));
        QJsonArray results;
        for (const ManagedWebSearchResult& result : found.value())
            results.append(QJsonObject{{QStringLiteral("title"), result.title},
                                       {QStringLiteral("url"), result.url},
                                       {QStringLiteral("snippet"), result.snippet}});
        co_return results;
    };
    if (SelectionCapture* selection = s.selection) {
        Workspace* workspace = s.workspace;
        const auto preferred = [workspace]() -> SelectionCapture::App {
            if (!workspace)
                return std::nullopt;
            return workspace->frontmostApplication();
        };
        ops.activeApplication = [selection, preferred] { return selection->captureActiveApplicationSnapshot(preferred()); };
        // The accessibility selection only: the clipboard is never touched to read it.
        ops.selectedText = [selection, preferred] { return selection->captureSelectionSnapshot(preferred(), false); };
        ops.screenApplication = preferred;
    }
    if (TuskelScreenTextCapture* screen = s.screenText)
        ops.screenText = [screen] { return screen->captureVisibleText(); };
    if (TextRecognizer* recognizer = s.recognizer) {
        ops.recognizeImage = [recognizer](QImage image) -> QCoro::Task<Result<QString, TextRecognitionError>> {
            const TuskelVisionTextRecognizer vision(*recognizer);
            co_return co_await vision.recognizeText(std::move(image));
        };
    }
    ops.clipboard = s.clipboard;
    return ops;
}

}  // namespace ploxen
