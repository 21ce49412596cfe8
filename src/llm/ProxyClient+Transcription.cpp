// Managed transcription: the multipart request, its answer and its one summary line.

#include "llm/ProxyClient.h"

#include "platform/Clock.h"
#include "platform/Log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextBoundaryFinder>

namespace ploxen {

namespace {

// The limit is inclusive: exactly 26,214,400 bytes pass the check in transcribe, one more is
// refused.
constexpr qsizetype kMaximumTranscriptionAudioBytes = 25 * 1024 * 1024;
constexpr std::chrono::seconds kTranscriptionTimeout{150};
constexpr int kMaximumVocabularyHints = 40;
// Counted in graphemes, not UTF-16 units, so combining accents and emoji do not use up the
// allowance faster.
constexpr int kMaximumVocabularyHintCharacters = 80;

// Serves the summary line when the answer names no model; it adds nothing to the request.
QString managedEngineDefaultModel(ManagedTranscriptionEngine engine)
{
    return engine == ManagedTranscriptionEngine::openai ? QStringLiteral("gpt-transcribe")
                                                        : QStringLiteral("whisper-large-v3-turbo");
}

qsizetype graphemeCount(const QString& text)
{
    // The finder starts at 0 and returns each later boundary, the end included, then -1. So "ab"
    // counts 2, an empty text 0, and a letter with a combining accent 1, where size() would say 2.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Only ASCII letters, underscore and hyphen pass. One digit is enough to turn the whole hint into
// "auto".
bool isLanguageHintCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || c == QLatin1Char('_') || c == QLatin1Char('-');
}

// Name and value are written without escaping, so a name must hold no quote or line break.
// transcriptionBody screens the model and the hints for line breaks before they get here.
void appendTextPart(QByteArray& body, const QString& boundary, const QString& name, const QString& value)
{
    body += "--" + boundary.toUtf8() + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
    body += value.toUtf8() + "\r\n";
}

}  // namespace

QString ProxyClient::transcriptionLanguageHint(const std::optional<QString>& languageHint)
{
    // Length is measured after trimming: " en " gives "en", while a missing hint, "e" or 17
    // letters give "auto". Upper and lower case are kept as given.
    const QString hint = languageHint.value_or(QStringLiteral("auto")).trimmed();
    if (hint.size() < 2 || hint.size() > 16 || !std::all_of(hint.begin(), hint.end(), isLanguageHintCharacter))
        return QStringLiteral("auto");
    return hint;
}

QStringList ProxyClient::transcriptionVocabularyHints(const QStringList& hints)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& raw : hints) {
        // Trimming comes before the duplicate test, so "Qt" and " Qt " count as one hint; "qt"
        // stays a separate one because the comparison is case-sensitive.
        const QString hint = raw.trimmed();
        if (hint.isEmpty() || graphemeCount(hint) > kMaximumVocabularyHintCharacters || hint.contains(QLatin1Char('<'))
            || hint.contains(QLatin1Char('>')) || hint.contains(QLatin1Char('\r')) || hint.contains(QLatin1Char('\n')))
            continue;
        if (seen.contains(hint))
            continue;
        seen.insert(hint);
        kept.append(hint);
        // Only kept hints count towards the limit, and input order decides: of 45 valid, distinct
        // hints the first 40 are sent.
        if (kept.size() == kMaximumVocabularyHints)
            break;
    }
    return kept;
}

QByteArray ProxyClient::transcriptionBody(const QByteArray& audioData, const QString& boundary, const QString& installID,
                                          ManagedTranscriptionEngine provider,
                                          const std::optional<ManagedTranscriptionEngine>& fallbackProvider,
                                          const std::optional<QString>& model, const std::optional<QString>& languageHint,
                                          const QStringList& vocabularyHints)
{
    QByteArray body;
    // Room for the audio plus 4 KiB of framing, so the large audio copy normally needs no second
    // allocation; longer fields simply make the array grow.
    body.reserve(audioData.size() + 4096);
    // The file part is built by hand because it needs a file name and a content type, and because
    // raw audio bytes must not pass through the QString that appendTextPart takes.
    body += "--" + boundary.toUtf8() + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n";
    body += "Content-Type: audio/wav\r\n\r\n";
    body += audioData;
    body += "\r\n";
    appendTextPart(body, boundary, QStringLiteral("provider"), ManagedTranscription::rawValue(provider));
    if (fallbackProvider && *fallbackProvider != provider)
        appendTextPart(body, boundary, QStringLiteral("fallback_provider"), ManagedTranscription::rawValue(*fallbackProvider));
    // A model containing a line break is left out altogether, not shortened; the request then has
    // no model field, just as when none was given.
    if (model && !model->contains(QLatin1Char('\r')) && !model->contains(QLatin1Char('\n')))
        appendTextPart(body, boundary, QStringLiteral("model"), *model);
    appendTextPart(body, boundary, QStringLiteral("response_format"), QStringLiteral("json"));
    appendTextPart(body, boundary, QStringLiteral("language_hint"), transcriptionLanguageHint(languageHint));
    for (const QString& hint : transcriptionVocabularyHints(vocabularyHints))
        appendTextPart(body, boundary, QStringLiteral("vocabulary_hints[]"), hint);
    appendTextPart(body, boundary, QStringLiteral("install_id"), installID);
    // The two trailing hyphens mark the end of the whole multipart body; without them a parser
    // would expect another part.
    body += "--" + boundary.toUtf8() + "--\r\n";
    return body;
}

// The arguments are taken by value because the coroutine outlives the call expression and needs
// its own copies. The client must stay alive across the wait, since its members are used again
// afterwards.
QCoro::Task<ManagedResult<ManagedTranscriptionPayload>> ProxyClient::transcribe(QByteArray audioData, ManagedTranscriptionEngine provider,
                                                                             std::optional<ManagedTranscriptionEngine> fallbackProvider,
                                                                             std::optional<QString> model,
                                                                             std::optional<QString> languageHint,
                                                                             QStringList vocabularyHints, CancellationToken cancel)
{
    using R = ManagedResult<ManagedTranscriptionPayload>;
    const auto cancelled = [] { return R(failure(ManagedCallError::cancelledError())); };
    if (cancel.isCancelled())
        co_return cancelled();
    // Taken before the wait and compared after it, so an answer can be matched to the account that
    // asked.
    const AccountDataLease lease = scope_.current();
    if (audioData.isEmpty() || audioData.size() > kMaximumTranscriptionAudioBytes)
        co_return R(failure(ManagedCallError::fromProxy(ProxyError::transcriptionFailed(QStringLiteral("Audio must be between 1 byte and 25 MB.")))));
    const auto headers = deviceCredentialHeaders();
    if (!headers)
        co_return R(failure(ManagedCallError::fromProxy(
            ProxyError::notAuthenticated(ProxyAuthCode::deviceTokenMissing, QStringLiteral("Missing device token")))));
    const auto url = functionURL({QStringLiteral("transcribe")});
    if (!url)
        co_return R(failure(ManagedCallError::fromProxy(ProxyError::notConfigured())));

    const QString boundary = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.timeout = kTranscriptionTimeout;
    request.headers = *headers;
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
    request.body = transcriptionBody(audioData, boundary, installID(), provider, fallbackProvider, model, languageHint,
                                     vocabularyHints);
    // Collecting the headers can emit isRegisteredChanged, and a handler may have cancelled; this
    // is the last check before the audio is sent.
    if (cancel.isCancelled())
        co_return cancelled();

    const SteadyTime start = clock_.now();
    const Result<HttpResponse, HttpError> sent = co_await http_.send(request, cancel);
    if (!sent.ok())
        co_return R(failure(ManagedCallError::fromTransport(sent.error())));
    // This must precede all handling of the status: after an account switch, a late 200 would
    // reset the new account's authorisation state and a late 401 could delete its tokens.
    if (cancel.isCancelled() || !scope_.isCurrent(lease))
        co_return cancelled();
    const HttpResponse& response = sent.value();
    if (response.status == 200) {
        const qint64 rtt = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - start).count();
        auto result = ManagedTranscriptionPayload::fromResponse(response.body, rtt);
        if (!result)
            co_return R(failure(ManagedCallError::decodingError(QStringLiteral("transcribe answer"))));
        LogLine("[ProxyClient]", QStringLiteral("📊"))
            .text(QStringLiteral("transcribe"))
            .kv(QStringLiteral("provider"), result->provider.value_or(ManagedTranscription::rawValue(provider)))
            .kv(QStringLiteral("model"), result->model.value_or(managedEngineDefaultModel(provider)))
            .kv(QStringLiteral("rtt"), QStringLiteral("%1ms").arg(result->endToEndRttMs))
            .kv(QStringLiteral("fallback"), result->fallbackUsed ? 1 : 0)
            .kv(QStringLiteral("attempts"), result->attemptCount);
        // A success withdraws any earlier authorisation error. Observers are notified even if
        // there was none.
        setAuthState(std::nullopt, std::nullopt);
        co_return R(std::move(*result));
    }
    if (response.status == 401)
        co_return R(failure(ManagedCallError::fromProxy(handleDeviceCredentialUnauthorized(
            response.body, QStringLiteral("Managed cloud authentication failed"), std::nullopt))));
    // Reported like a local cancellation, not as a failed request with a message.
    if (response.status == 499)
        co_return cancelled();
    // A body that is not JSON gives a null document, so it falls through to the general error:
    // status 503 becomes "Request failed (HTTP 503)."
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (document.isObject() && document.object().value(QStringLiteral("code")).toString() == QLatin1String("MANAGED_PROVIDERS_EXHAUSTED"))
        co_return R(failure(ManagedCallError::exhausted()));
    co_return R(failure(ManagedCallError::fromProxy(
        ProxyError::transcriptionFailed(QStringLiteral("Request failed (HTTP %1).").arg(response.status)))));
}

}  // namespace ploxen
