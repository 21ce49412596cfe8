/*
 * Binds the text command lanes to the running application: `live` fills a struct of callbacks that
 * ask the settings, the proxy, the chat client and the on-device processor at the moment of each
 * call, so a changed setting counts from the next call on. The callbacks hold the settings, proxy
 * and chat client by reference, so those must outlive the returned struct; the on-device processor
 * is held weakly instead. Provider base overrides are taken once, inside `live`, and only after
 * the URL rule accepts them. The coroutines take requests and tokens by value, because they resume
 * after the caller's arguments are gone.
 */
#include "commands/textcommand/TextCommandServices.h"

#include "llm/ManagedCloudAccount.h"
#include "llm/ProxyClient.h"
#include "platform/HttpClient.h"
#include "platform/Scheduler.h"
#include "settings/SettingsStore.h"
#include "text/TextTools.h"

#include <QPointer>

namespace ploxen {

namespace {

bool isLoopbackHost(const QString& host)
{
    // The numeric forms must match exactly, with the IPv6 one accepted with or without brackets,
    // while the name matches in any letter case. Another address of the loopback range is not
    // recognised, so plain http to it is refused.
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("[::1]")
           || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

QCoro::Task<ManagedResult<QByteArray>> liveManagedChat(ProxyClient& proxy, TextCommandServices::ManagedChatCall call,
                                                       CancellationToken token)
{
    if (call.provider == QLatin1String("openai")) {
        // The two proxy functions take different message containers, JSON objects here and string
        // maps below, so the same role and content pairs are built twice. Message order is kept,
        // which a continuation's turns depend on.
        QList<QJsonObject> messages;
        for (const GroqChatClient::Message& message : call.messages)
            messages << QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}};
        co_return co_await proxy.openAIChatCompletion(call.model, messages, call.temperature, call.maxTokens, call.jsonMode,
                                                      call.timeoutMs, std::move(token));
    }
    QList<QMap<QString, QString>> messages;
    for (const GroqChatClient::Message& message : call.messages)
        messages << QMap<QString, QString>{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}};
    co_return co_await proxy.chatCompletion(call.model, messages, call.temperature, call.maxTokens, call.jsonMode, call.timeoutMs,
                                            std::move(token));
}

QCoro::Task<Result<QString, LocalLLMError>> liveGenerate(QPointer<LocalLLMProcessor> processor,
                                                         std::optional<LocalLLMModel> selected, LocalLLMPolishRequest request,
                                                         bool requireReady, CancellationToken token)
{
    using Generated = Result<QString, LocalLLMError>;
    // The processor may have been destroyed since the callback was bound; the weak pointer then
    // reads null and the lane gets an ordinary failure.
    if (!processor)
    {
        const LocalLLMError notLoaded{LocalLLMError::Kind::modelNotLoaded, {}};
        co_return Generated(failure(notLoaded));
    }
    if (requireReady) {
        // The warm lane never starts a load.
        if (!selected)
        {
            const LocalLLMError unselected{LocalLLMError::Kind::selectionRequiresReselection, {}};
            co_return Generated(failure(unselected));
        }
        // The model passed in is used only on this path. The path below lets the processor resolve
        // the selection itself.
        co_return co_await processor->polish(*selected, std::move(request), std::move(token));
    }
    co_return co_await processor->polishUsingSelectedModel(std::move(request), std::move(token));
}

QCoro::Task<void> livePrepare(QPointer<LocalLLMProcessor> processor)
{
    // Without a processor there is nothing to prepare, and the task simply finishes, so callers
    // need no check of their own.
    if (processor)
        co_await processor->prepareSelectedModelIfNeeded(QStringLiteral("text_command_runner"));
}

// Gives a configured base in the form the lanes can append a path to, or none when it is unset,
// blank or refused.
std::optional<QString> allowedBase(const std::optional<QString>& configured)
{
    if (!configured)
        return std::nullopt;
    QString base = TextTools::trimmed(*configured);
    // The endpoint paths begin with a slash, so a base ending in "/v1//" is cut to "/v1" and the
    // joined address has no doubled slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Strict parsing makes a malformed address invalid instead of repairing it, so the rule judges
    // the text as it was configured.
    if (base.isEmpty() || !TextCommandServices::isAllowedProviderURL(QUrl(base, QUrl::StrictMode)))
        return std::nullopt;
    return base;
}

}  // namespace

TextCommandServices::ProviderHosts TextCommandServices::ProviderHosts::fromEnvironment()
{
    const auto read = [](const char* name) -> std::optional<QString> {
        const QString value = qEnvironmentVariable(name);
        // A variable that is set but empty counts as unset.
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    // The values are assigned by position, so their order must follow the order of the struct's
    // fields.
    return {read("PLOXEN_ANTHROPIC_API_URL"), read("PLOXEN_OPENAI_API_URL"), read("PLOXEN_GOOGLE_API_URL")};
}

bool TextCommandServices::isAllowedProviderURL(const QUrl& url)
{
    // An address with a user name or password in it is refused even over https.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Plain http to localhost passes, while http to another machine on the same network does not,
    // since a key would cross the network unencrypted.
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

TextCommandServices TextCommandServices::live(SettingsStore& settings, ProxyClient& proxy, GroqChatClient& chat,
                                              LocalLLMProcessor* localModel, HttpClient& http, Scheduler& scheduler,
                                              const ProviderHosts& hosts)
{
    TextCommandServices services;
    services.scheduler = &scheduler;
    services.http = &http;
    services.laneSettings = [&settings] {
        return TextCommandRunner::LaneSettings{settings.cloudTextPreset(), settings.useOwnApiKey(), settings.useLocalLLM()};
    };
    services.cloudTextConfiguration = [&settings](CloudTextTaskProfile profile) {
        return settings.resolvedCloudTextChatConfiguration(profile);
    };
    services.claudeAPIKey = [&settings]() -> std::optional<QString> {
        // Hydration has to come before the read below, or a key still waiting in the keychain
        // would look like a missing one.
        settings.hydrateApiKeysFromKeychainIfNeeded(true, ApiKeyPreferences::KeyHydrationEffect::readOnly);
        const QString key = TextTools::trimmed(settings.proModeAnthropicApiKey());
        if (key.isEmpty())
            return std::nullopt;
        return key;
    };
    services.openWaitingKeys = [&settings](QString provider) {
        // The Anthropic key has a settings item of its own; the other providers' items are looked
        // up by provider name.
        return settings.openWaitingKeys(provider == QLatin1String("anthropic") ? QStringList{settings.proModeAnthropicApiKey.name()}
                                                                              : settings.cloudTextKeyItems(provider));
    };
    // A missing or refused override leaves the public default from the struct in place. For OpenAI
    // below, the same case leaves the value empty, which means no replacement.
    if (const std::optional<QString> base = allowedBase(hosts.anthropic))
        services.anthropicBaseURL = *base;
    services.openAIBaseURL = allowedBase(hosts.openAI);
    services.hasManagedProxyCredentials = [&proxy] { return proxy.hasManagedProxyCredentials(); };
    // A proxy without an account counts as signed out.
    services.isSignedIn = [&proxy] { return proxy.account() && proxy.account()->isSignedIn(); };
    services.ensureManagedCloudReady = [&chat](bool forceRefresh) { return chat.ensureManagedCloudReadyIfNeeded(forceRefresh); };
    services.managedChat = [&proxy](ManagedChatCall call, CancellationToken token) {
        return liveManagedChat(proxy, std::move(call), std::move(token));
    };
    bindOnDeviceModel(services, localModel, [&settings] { return settings.resolvedSelectedLLMModel(); });
    return services;
}

void TextCommandServices::bindOnDeviceModel(TextCommandServices& services, LocalLLMProcessor* localModel,
                                            std::function<std::optional<LocalLLMModel>()> selectedModel)
{
    // The closures share this weak pointer, so they may outlive the processor. The selection is
    // asked again on each call and not stored.
    QPointer<LocalLLMProcessor> processor(localModel);
    services.localModelReadiness = [processor, selectedModel]() -> LocalModelReadiness {
        const std::optional<LocalLLMModel> selected = selectedModel();
        // A selected model without a runtime gives {true, false}, and no selection gives {false,
        // false}, so the caller can tell the two apart.
        if (!processor || !selected)
            return {selected.has_value(), false};
        // Ready means loaded: a model loaded from the settings or the onboarding is never primed,
        // and one waiting for its priming would otherwise send the first command to another lane
        // while it sits warm in memory. The command's own generation is its first interactive run.
        return {true, processor->isModelReady(*selected)};
    };
    services.prepareLocalModel = [processor] { return livePrepare(processor); };
    services.generateLocally = [processor, selectedModel](LocalLLMPolishRequest request, bool requireReady, CancellationToken token) {
        return liveGenerate(processor, selectedModel(), std::move(request), requireReady, std::move(token));
    };
    services.onDeviceModelName = [selectedModel]() -> std::optional<QString> {
        const std::optional<LocalLLMModel> selected = selectedModel();
        return selected ? std::optional<QString>(toString(*selected)) : std::nullopt;
    };
}

}  // namespace ploxen
