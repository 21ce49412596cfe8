#include "app/live/LiveAgentLoopbackRoutes.h"

#include "app/live/LiveConnectors.h"

#include "agent/TuskelScreenTextCapture.h"
#include "agent/TuskelVisionTextRecognizer.h"
#include "input/capture/CaptureReader.h"
#include "input/capture/SelectionCapture.h"
#include "llm/ManagedCloudAccount.h"
#include "settings/AccountDataScope.h"
#include "llm/OwnKeyChatCompletion.h"
#include "llm/ProxyClient.h"
#include "notes/calendar/CalendarIntegrationService.h"
#include "platform/Accessibility.h"
#include "platform/Async.h"
#include "platform/AtspiAccessibility.h"
#include "platform/BrowserPage.h"
#include "platform/Clipboard.h"
#include "platform/FileSelection.h"
#include "platform/HttpClient.h"
#include "settings/SettingsStore.h"
#include "text/LocalFormattingModel.h"

#include <QJsonDocument>

namespace ploxen {

namespace {

// One read of a browser's front tab, for a browser that answers the accessibility bus slowly.
constexpr auto kLiveBrowserPageReadLimit = std::chrono::milliseconds(1500);
// Chromium builds the tree below a window only once asked for it, and on a busy machine the page
// shows in it a moment later (as it may in a window just opened): the tab is read again every
// `kLiveBrowserTreeLook` until the page is there, the last time `kLiveBrowserTreeWait` after the
// first, so that the answer says what the user sees rather than that the browser had not finished
// telling. A browser just opened may also let its first question time out (Firefox builds its tree
// then), and the reader then leaves it be for a while: the wait outlasts that pause, so the browser
// is asked again once it is let be.
constexpr auto kLiveBrowserTreeWait = std::chrono::seconds(8);
constexpr auto kLiveBrowserTreeLook = std::chrono::milliseconds(200);
static_assert(kLiveBrowserTreeWait >= AtspiAccessibility::unresponsiveBackoff + kLiveBrowserPageReadLimit + std::chrono::seconds(1),
              "the page is asked for again after the reader's pause from a browser that did not answer");

// The model the managed cloud answers the agent's turns with when the runtime names none.
const QString kLiveAgentDefaultModel = QStringLiteral("gpt-4o-mini");

// The agent provider's own key.
QString liveAgentOwnKey(const SettingsStore& settings, const QString& provider)
{
    if (provider == QLatin1String("openai"))
        return settings.resolvedProModeOpenAIApiKey().trimmed();
    if (provider == QLatin1String("groq"))
        return settings.resolvedProModeGroqApiKey().trimmed();
    if (provider == QLatin1String("anthropic"))
        return settings.resolvedProModeAnthropicApiKey().trimmed();
    if (provider == QLatin1String("google"))
        return settings.resolvedProModeGoogleApiKey().trimmed();
    return {};
}

// The front tab of the browser with this process id, read on the capture reader's worker (never
// on the main thread, which goes on meanwhile), until its tree shows a page with an address.
QCoro::Task<std::optional<BrowserPage>> liveFrontBrowserPage(CaptureReader* reader, Scheduler* scheduler, qint64 processIdentifier,
                                                             std::optional<QString> windowTitle)
{
    const SteadyTime until = scheduler->clock().now() + kLiveBrowserTreeWait;
    for (;;) {
        QCoro::Task<std::optional<BrowserPage>> reading = reader->read<BrowserPage>(
            [processIdentifier, windowTitle](SelectionCapture& capture) -> std::optional<BrowserPage> {
                const Accessibility* accessibility = capture.accessibility();
                if (!accessibility)
                    return std::nullopt;
                return frontBrowserPage(*accessibility, processIdentifier, windowTitle);
            },
            kLiveBrowserPageReadLimit);
        std::optional<BrowserPage> page = co_await std::move(reading);
        if (page && !page->address.trimmed().isEmpty())
            co_return page;
        const Duration left = until - scheduler->clock().now();
        if (left <= Duration::zero())
            co_return std::nullopt;
        co_await sleepFor(*scheduler, std::min<Duration>(kLiveBrowserTreeLook, left));
    }
}

}  // namespace

LiveAgentLoopbackRoutes::LiveAgentLoopbackRoutes(Services services)
    : services_(std::move(services))
    , routes_(std::make_unique<AgentLoopbackRoutes>(operations(services_),
                                                    TuskelAgentWorkspace(services_.home, services_.applicationDataFolder),
                                                    services_.home, AgentLoopbackUserRequests::shared(), services_.clock))
    , server_(std::make_unique<TuskelLocalAPI>(
          [routes = routes_.get()](AgentLoopbackRequest request) { return routes->route(std::move(request)); }))
{
}

LiveAgentLoopbackRoutes::~LiveAgentLoopbackRoutes() = default;

QHash<QString, QString> LiveAgentLoopbackRoutes::defaultOwnKeyChatURLs()
{
    return OwnKeyChatCompletion::defaultURLs();
}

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
    ops.searchKnowledge = s.searchKnowledge;
    if (s.connectors)
        LiveConnectors::bindRoutes(ops, *s.connectors);
    ProxyClient* proxy = &s.proxy;
    // Each model turn goes to the managed cloud while the user is signed in, else to the agent
    // provider with the user's own key, else to the on-device model. No key ever reaches the runtime.
    ops.chatCompletion = keepingCaptures([proxy, settings, http = s.http, urls = s.ownKeyChatURLs,
                          local = s.localModel](QJsonObject request) -> QCoro::Task<Result<QJsonObject, AgentLoopbackResponse>> {
        const bool jsonMode = request.value(QStringLiteral("response_format")).toObject().value(QStringLiteral("type")).toString()
                              == QLatin1String("json_object");
        const double temperature = request.value(QStringLiteral("temperature")).toDouble(0.1);
        const int maxTokens = std::clamp(request.value(QStringLiteral("max_tokens")).toInt(1024), 1, 8192);
        QByteArray reply;
        const bool signedIn = proxy->account() && proxy->account()->isSignedIn();
        // The turn needs the provider's own key: one the locked keyring keeps is read now.
        UserOpening opening = UserOpening::open;
        if (!signedIn)
            opening = co_await settings->openWaitingKeys(settings->proModeProviderKeyItems(settings->effectiveAgentLLMProvider()));
        if (signedIn) {
            QList<QJsonObject> messages;
            for (const QJsonValue& message : request.value(QStringLiteral("messages")).toArray())
                messages.append(message.toObject());
            const QString model = request.value(QStringLiteral("model")).toString(kLiveAgentDefaultModel);
            const auto managed = co_await proxy->openAIChatCompletion(model, messages, temperature, maxTokens, jsonMode, 60000);
            if (!managed)
                co_return failure(AgentLoopbackResponse::error(502, managed.error().description()));
            reply = managed.value();
        } else if (const QString provider = settings->effectiveAgentLLMProvider(),
                   key = liveAgentOwnKey(*settings, provider);
                   http && urls.contains(provider) && !key.isEmpty()) {
            const OwnKeyChatCompletion::Turn turn{provider,
                                                  settings->effectiveAgentLLMModel(),
                                                  key,
                                                  request.value(QStringLiteral("messages")).toArray(),
                                                  temperature,
                                                  maxTokens,
                                                  jsonMode};
            auto post = OwnKeyChatCompletion::request(turn, urls);
            if (!post)
                co_return failure(AgentLoopbackResponse::error(502, QStringLiteral("The agent's model provider key cannot be used.")));
            const auto answered = co_await http->send(std::move(*post));
            if (!answered || answered.value().status != 200)
                co_return failure(AgentLoopbackResponse::error(
                    502, QStringLiteral("The agent's model provider did not answer (status %1).").arg(answered ? answered.value().status : 0)));
            const auto completion = OwnKeyChatCompletion::chatCompletion(provider, turn.model, answered.value().body);
            if (!completion)
                co_return failure(AgentLoopbackResponse::error(502, QStringLiteral("The model's answer could not be read.")));
            co_return *completion;
        } else if (const auto model = settings->resolvedSelectedLLMModel();
                   local && settings->useLocalLLM.get() && model && local->isModelReady(*model)) {
            // The on-device model takes the system messages as its prompt and the rest as its text.
            QStringList system;
            QStringList conversation;
            for (const QJsonValue& message : request.value(QStringLiteral("messages")).toArray()) {
                const QString role = message[QStringLiteral("role")].toString();
                const QString content = message[QStringLiteral("content")].toString();
                if (role == QLatin1String("system"))
                    system.append(content);
                else
                    conversation.append(role + QStringLiteral(": ") + content);
            }
            // Named first: GCC 12 destroys an aggregate temporary inside an awaited call twice.
            LocalFormattingModel::Request asked{conversation.join(QLatin1Char('\n')), *model,
                                                system.join(QLatin1Char('\n')), maxTokens};
            const std::optional<QString> text = co_await local->complete(std::move(asked), {});
            if (!text)
                co_return failure(AgentLoopbackResponse::error(502, QStringLiteral("The on-device model could not answer.")));
            co_return QJsonObject{
                {QStringLiteral("object"), QStringLiteral("chat.completion")},
                {QStringLiteral("model"), toString(*model)},
                {QStringLiteral("choices"),
                 QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                        {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                                {QStringLiteral("content"), *text}}},
                                        {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}}};
        } else if (opening != UserOpening::open) {
            // The key is there, but the user left the keyring locked: say so, not that none is set.
            co_return failure(AgentLoopbackResponse::error(503, ApiKeyPreferences::kKeyringLeftLockedMessage));
        } else {
            co_return failure(AgentLoopbackResponse::error(
                503, QStringLiteral("Sign in to Ploxen, add an API key for the agent's provider, or set up the on-device model, so it can use a model.")));
        }
        const QJsonDocument document = QJsonDocument::fromJson(reply);
        if (!document.isObject())
            co_return failure(AgentLoopbackResponse::error(502, QStringLiteral("The model's answer could not be read.")));
        co_return document.object();
    });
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
        ops.selectedText = [selection, preferred] { return selection->readSelectionThroughAccessibility(preferred()); };
        ops.screenApplication = preferred;
    }
    if (CaptureReader* reader = s.reader; reader && s.scheduler) {
        Workspace* workspace = s.workspace;
        Scheduler* scheduler = s.scheduler;
        ops.browserPage = [reader, workspace, scheduler](qint64 processIdentifier) {
            // The desktop's title of the window in front picks the window when the browser marks
            // none active.
            std::optional<QString> windowTitle;
            if (const auto window = workspace ? workspace->frontmostWindow() : std::nullopt;
                window && window->application.processIdentifier == processIdentifier)
                windowTitle = window->title;
            return liveFrontBrowserPage(reader, scheduler, processIdentifier, std::move(windowTitle));
        };
    }
    if (const FileSelection* selection = s.fileSelection)
        ops.selectedFiles = [selection](const QString& question) { return selection->read(question); };
    if (TuskelScreenTextCapture* screen = s.screenText)
        ops.screenText = [screen] { return screen->captureVisibleText(); };
    if (TextRecognizer* recognizer = s.recognizer) {
        ops.recognizeImage = [recognizer](QImage image) -> QCoro::Task<Result<QString, TextRecognitionError>> {
            const TuskelVisionTextRecognizer vision(*recognizer);
            co_return co_await vision.recognizeText(std::move(image));
        };
    }
    ops.runFileSearch = s.runFileSearch;
    ops.clipboard = s.clipboard;
    // The same records the spoken agent's file tools keep, so one undo serves both.
    ops.taskStates = [] { return TaskStateStore::forAccount(AccountDataScope::shared()); };
    return ops;
}

}  // namespace ploxen
