/*
 * Sends polishing requests to a model and reduces each outcome to trimmed text or a classified
 * error. The direct client performs the HTTP exchange itself, the Groq and managed adapters
 * translate the request for another client, and the local adapter runs a completion under the
 * deadline executor. The cloud paths check for cancellation before doing work, then validate or
 * convert, await the call and map its failure through the classifier. The work runs in coroutines,
 * so the raw pointers held by the clients and adapters must stay valid until a running call ends.
 */
#include "text/TextPolishingBackends.h"

#include "text/TextPolishingEndpointPolicy.h"

#include <qcoro6/qcoro/qcorosignal.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace ploxen {

namespace {

using Answer = TextPolishingBackendAnswer;

// Text that is only whitespace counts as no answer: "  \n" becomes emptyResponse, while " Hello
// \n" becomes "Hello".
Answer trimmedAnswer(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return failure(TextPolishingBackendError::emptyResponse());
    return trimmed;
}

// A header value built from a stored key must not smuggle a line break into the request.
bool hasControlCharacter(const QString& value)
{
    for (QChar c : value) {
        // Covers the control range below the space character, including CR, LF and tab, as well as
        // DEL (0x7f). Other characters pass.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Coroutines take what they use as parameters: a lambda's captures would be gone once the lambda
// that started them is, while they may still be running.
QCoro::Task<Result<QByteArray, CloudCallFailure>> managedBackendCompletion(ManagedChatCompletionService* service,
                                                                           ManagedProxyTextPolishingBackendAdapter::Call call,
                                                                           CancellationToken token)
{
    // A null service is reported as notConfigured, which the classifier turns into
    // invalidConfiguration, so the caller gets an ordinary error and no call is made.
    if (!service)
        co_return Result<QByteArray, CloudCallFailure>(failure(CloudCallFailure(ManagedBackendError{ManagedBackendError::Kind::notConfigured, 0, {}, {}})));
    ManagedChatCompletionService::Completion completion{call.model, call.messages, call.temperature,
                                                        call.maxTokens, call.jsonMode, call.timeoutMs};
    // The exact provider name "openai" picks its own service method; any other value, including an
    // empty one, takes the general one.
    if (call.provider == QLatin1String("openai"))
        co_return co_await service->openAIChatCompletion(std::move(completion), std::move(token));
    co_return co_await service->chatCompletion(std::move(completion), std::move(token));
}

QCoro::Task<Result<QString, LocalModelPolishFailure>> runtimePolish(LocalModelPolishRuntime* runtime,
                                                                   LocalTextPolishingBackendRequest request,
                                                                   CancellationToken token)
{
    if (!runtime)
        co_return Result<QString, LocalModelPolishFailure>(failure(LocalModelPolishFailure{}));
    co_return co_await runtime->polish(std::move(request), std::move(token));
}

// Maps the outcome of the completion but leaves the text untrimmed; complete() trims it after the
// deadline executor returns. Failures other than cancellation end as the non-retryable
// backend_failure.
QCoro::Task<Answer> localCompletionAnswer(LocalTextPolishingBackendAdapter::Completion completion,
                                          LocalTextPolishingBackendRequest request, CancellationToken token)
{
    auto answer = co_await completion(std::move(request), std::move(token));
    if (answer.ok())
        co_return Answer(answer.value());
    if (answer.error().kind == LocalModelPolishFailure::Kind::cancelled)
        co_return Answer(failure(TextPolishingBackendError::cancelled()));
    // The runtime's own failure (model not loaded, generation failed) is a backend failure.
    co_return Answer(failure(TextPolishingBackendErrorClassifier::classify(
        BackendFailureSource(OtherBackendFailure{answer.error().description}))));
}

}  // namespace

// --- Direct own-key client ----------------------------------------------------------------------

DirectOpenAICompatibleTextPolishingClient::DirectOpenAICompatibleTextPolishingClient(QNetworkAccessManager* network,
                                                                                     Scheduler* scheduler,
                                                                                     std::optional<QSslConfiguration> ssl)
    : network_(network), scheduler_(scheduler), ssl_(std::move(ssl))
{
}

// Builds the compact JSON body without checking the messages: whatever keys a message map holds
// are copied into its object, and the messages keep their order.
QByteArray DirectOpenAICompatibleTextPolishingClient::requestBody(const CloudTextPolishingBackendRequest& request)
{
    QJsonArray messages;
    for (const ChatMessageMap& message : request.messages) {
        QJsonObject object;
        for (auto it = message.cbegin(); it != message.cend(); ++it)
            object.insert(it.key(), it.value());
        messages.append(object);
    }
    QJsonObject body{
        {QStringLiteral("model"), request.configuration.model},
        {QStringLiteral("messages"), messages},
        {QStringLiteral("temperature"), request.temperature},
        {QStringLiteral("max_tokens"), request.maxTokens},
    };
    // These two fields are added for this provider alone, so other endpoints with the same request
    // format don't receive fields they may reject.
    if (request.configuration.provider == QLatin1String("openai")) {
        body.insert(QStringLiteral("reasoning_effort"), QStringLiteral("none"));
        body.insert(QStringLiteral("store"), false);
    }
    // Without JSON mode the field is left out entirely instead of being sent with another value.
    if (request.jsonMode)
        body.insert(QStringLiteral("response_format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}});
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Runs one POST and waits for it to finish, time out or be cancelled. The timer and the token both
// end the wait by aborting the reply, so the code after the wait has to work out which of them
// happened.
QCoro::Task<Answer> DirectOpenAICompatibleTextPolishingClient::complete(CloudTextPolishingBackendRequest request,
                                                                        TextPolishingDeadline deadline, CancellationToken token)
{
    if (token.isCancelled())
        co_return Answer(failure(TextPolishingBackendError::cancelled()));
    // Endpoint, key and network manager are checked before a request exists, so bad settings fail
    // without any traffic.
    const auto url = TextPolishingEndpointPolicy::chatCompletionsURL(request.configuration.baseURL, false);
    if (!url.ok() || hasControlCharacter(request.configuration.apiKey) || !network_)
        co_return Answer(failure(TextPolishingBackendError::invalidConfiguration()));

    QNetworkRequest httpRequest(url.value());
    if (ssl_)
        httpRequest.setSslConfiguration(*ssl_);
    httpRequest.setRawHeader("Authorization", "Bearer " + request.configuration.apiKey.toUtf8());
    httpRequest.setRawHeader("Content-Type", "application/json");
    // Together with the next attribute this keeps Qt's cache out of the exchange: the answer is
    // neither read from it nor stored in it.
    httpRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    httpRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are not followed, so the Authorization header isn't carried on to another address.
    // A 302 comes back as a status and ends as http_rejected.
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = network_->post(httpRequest, requestBody(request));
    // The callbacks below can run after the reply has been deleted; QPointer then reads as null
    // and they do nothing.
    const QPointer<QNetworkReply> guard(reply);
    // The deadline covers the whole exchange (Qt's own transfer timeout only measures silence).
    auto timedOut = std::make_shared<bool>(false);
    TimerHandle timer;
    if (scheduler_) {
        // The flag is shared by pointer, so the timer callback never refers to a local of this
        // coroutine, which may be gone by then.
        timer = scheduler_->schedule(deadline.duration(), [guard, timedOut] {
            if (guard && !guard->isFinished()) {
                *timedOut = true;
                // The flag has to be set before the abort, since abort() emits finished and may
                // resume the coroutine, which reads the flag next.
                guard->abort();
            }
        });
    }
    const quint64 cancelId = token.onCancel([guard] {
        // A cancellation may come from another thread, but a reply may only be touched on its own,
        // so the abort is posted to the main thread. The state is checked again there because the
        // reply may have finished in the meantime.
        postToMainThread([guard] {
            if (guard && !guard->isFinished())
                guard->abort();
        });
    });
    // A reply that has already finished won't emit the signal again, and waiting for it would
    // hang.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    // Withdraws both ways of aborting as soon as the wait is over. An abort that was already
    // posted finds a finished or deleted reply and has no effect.
    timer.cancel();
    token.removeOnCancel(cancelId);
    // Deletion waits for the event loop, so the reply can still be read below. Don't add a
    // co_await after this line, because the reply could be gone when the coroutine resumes.
    reply->deleteLater();

    // An abort shows up in the reply as a cancelled operation, so the flag is what identifies a
    // timeout. It is tested first, and a timeout therefore wins if the token was cancelled as
    // well.
    if (*timedOut)
        co_return Answer(failure(TextPolishingBackendErrorClassifier::classify(
            BackendFailureSource(TransportFailure{QNetworkReply::TimeoutError}))));
    // Comes before the reply is inspected: even a complete answer is dropped once the caller has
    // cancelled.
    if (token.isCancelled())
        co_return Answer(failure(TextPolishingBackendError::cancelled()));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A valid status means that the server answered, and it takes precedence over Qt's error code,
    // which Qt also sets for statuses such as 404.
    if (status.isValid()) {
        if (status.toInt() != 200)
            co_return Answer(failure(TextPolishingBackendError::httpStatus(status.toInt())));
        // A 200 whose body broke off still has a network error set. It skips this return and is
        // reported below as a transport failure.
        if (reply->error() == QNetworkReply::NoError)
            co_return TextPolishingChatResponseDecoder::text(reply->readAll());
    }
    if (reply->error() != QNetworkReply::NoError)
        co_return Answer(failure(TextPolishingBackendErrorClassifier::classify(BackendFailureSource(TransportFailure{reply->error()}))));
    // Left for a reply with neither a status nor a network error, which can't be read as an HTTP
    // answer.
    co_return Answer(failure(TextPolishingBackendError::malformedResponse()));
}

// --- Groq adapter --------------------------------------------------------------------------------

GroqTextPolishingBackendAdapter::GroqTextPolishingBackendAdapter(PolishChatCompletionClient* client) : client_(client) {}

// Converts the generic request into the client's own types. It sets no timer; the time limit
// travels with the completion as timeoutMs.
QCoro::Task<Answer> GroqTextPolishingBackendAdapter::complete(CloudTextPolishingBackendRequest request,
                                                              TextPolishingDeadline deadline, CancellationToken token)
{
    if (token.isCancelled())
        co_return Answer(failure(TextPolishingBackendError::cancelled()));
    const auto url = TextPolishingEndpointPolicy::chatCompletionsURL(request.configuration.baseURL, false);
    if (!url.ok() || hasControlCharacter(request.configuration.apiKey) || !client_)
        co_return Answer(failure(TextPolishingBackendError::invalidConfiguration()));

    PolishChatCompletionClient::Completion completion;
    for (const ChatMessageMap& message : request.messages) {
        // Role and content are both required, and one incomplete message rejects the whole request
        // before anything is sent. An empty content still passes, because only the presence of the
        // key is tested.
        if (!message.contains(QStringLiteral("role")) || !message.contains(QStringLiteral("content")))
            co_return Answer(failure(TextPolishingBackendError::invalidConfiguration()));
        const QString role = message.value(QStringLiteral("role"));
        PolishChatCompletionClient::Message converted;
        // A role other than "system" or "assistant" is sent as user, so an unknown role doesn't
        // fail.
        converted.role = role == QLatin1String("system")      ? PolishChatCompletionClient::Message::Role::system
                         : role == QLatin1String("assistant") ? PolishChatCompletionClient::Message::Role::assistant
                                                               : PolishChatCompletionClient::Message::Role::user;
        converted.content = message.value(QStringLiteral("content"));
        completion.messages << converted;
    }
    completion.modelName = request.configuration.model;
    completion.temperature = request.temperature;
    completion.maxTokens = request.maxTokens;
    completion.jsonMode = request.jsonMode;
    completion.apiKey = request.configuration.apiKey;
    completion.timeoutMs = deadline.milliseconds;
    // Passes on the URL that the policy returned and not the configured text, so the call goes to
    // the address that was checked.
    completion.baseURL = url.value().toString(QUrl::FullyEncoded);
    completion.tokenSource = request.configuration.tokenSource;
    completion.continueOnLengthStops = 0;

    auto payload = co_await client_->completeDetailed(std::move(completion), token);
    if (!payload.ok())
        co_return Answer(failure(TextPolishingBackendErrorClassifier::classify(payload.error())));
    co_return trimmedAnswer(payload.value().text);
}

// --- Managed backend adapter ---------------------------------------------------------------------

ManagedProxyTextPolishingBackendAdapter::ManagedProxyTextPolishingBackendAdapter(ManagedChatCompletionService* service)
    : completion_([service](Call call, CancellationToken token) {
          // The service is handed over as a coroutine parameter, not used from the capture. The
          // adapter doesn't own it, and a null pointer is accepted here and reported when a call
          // is made.
          return managedBackendCompletion(service, std::move(call), std::move(token));
      })
{
}

ManagedProxyTextPolishingBackendAdapter::ManagedProxyTextPolishingBackendAdapter(Completion completion)
    : completion_(std::move(completion))
{
}

// Checks no URL or key, since Call carries neither. The service answers with raw bytes, so they go
// through the same decoder as the direct client's body.
QCoro::Task<Answer> ManagedProxyTextPolishingBackendAdapter::complete(CloudTextPolishingBackendRequest request,
                                                                      TextPolishingDeadline deadline, CancellationToken token)
{
    if (token.isCancelled())
        co_return Answer(failure(TextPolishingBackendError::cancelled()));
    Call call{request.configuration.provider, request.configuration.model, request.messages,
              request.temperature, request.maxTokens, request.jsonMode, deadline.milliseconds};
    auto body = co_await completion_(std::move(call), token);
    if (!body.ok())
        co_return Answer(failure(TextPolishingBackendErrorClassifier::classify(body.error())));
    co_return TextPolishingChatResponseDecoder::text(body.value());
}

// --- Local model adapter -------------------------------------------------------------------------

LocalTextPolishingBackendAdapter::LocalTextPolishingBackendAdapter(LocalModelPolishRuntime* runtime, Scheduler* scheduler)
    : completion_([runtime](LocalTextPolishingBackendRequest request, CancellationToken token) {
          return runtimePolish(runtime, std::move(request), std::move(token));
      }),
      cancellation_([runtime] {
          // The executor receives this callback for the deadline; the null test lets an adapter
          // without a runtime use the same path.
          if (runtime)
              runtime->cancelActiveInferenceForDeadline();
      }),
      scheduler_(scheduler)
{
}

LocalTextPolishingBackendAdapter::LocalTextPolishingBackendAdapter(Completion completion, Cancellation cancellation,
                                                                   Scheduler* scheduler)
    : completion_(std::move(completion)), cancellation_(std::move(cancellation)), scheduler_(scheduler)
{
}

QCoro::Task<Answer> LocalTextPolishingBackendAdapter::complete(LocalTextPolishingBackendRequest request,
                                                               TextPolishingDeadline deadline, CancellationToken token) const
{
    // The operation owns copies of the completion and the request, and passes them on by value, so
    // nothing in the started coroutine points back into this adapter or the lambda.
    std::function<QCoro::Task<Answer>(CancellationToken)> operation = [completion = completion_,
                                                                       request](CancellationToken passToken) {
        return localCompletionAnswer(completion, request, std::move(passToken));
    };
    // An injected scheduler is used when there is one; otherwise the deadline runs on the main
    // scheduler.
    Scheduler& scheduler = scheduler_ ? *scheduler_ : Scheduler::main();
    auto answer = co_await TextPolishingDeadlineExecutor::run<QString, TextPolishingBackendError>(
        scheduler, deadline, cancellation_, std::move(operation), std::move(token));
    // Timeouts, cancellations and runtime failures are already in the shared error type, so they
    // go back unchanged. Only a successful text still needs the test for emptiness.
    if (!answer.ok())
        co_return answer;
    co_return trimmedAnswer(answer.value());
}

}  // namespace ploxen
