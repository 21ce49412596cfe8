/*
 * Turns the different failures of cloud and local text processing into one error value with a
 * kind, a retry flag, a cancellation flag and a log code. Errors are built through
 * makeBackendError, either by the named factories or by the classifier, which tests the failure's
 * type and sends HTTP statuses through httpStatus. The functions keep no state, and a failure that
 * matches nothing becomes a server error that is not retryable.
 */
#include "text/TextPolishingBackendError.h"

#include "platform/RawValues.h"

namespace ploxen {

using Kind = TextPolishingBackendError::Kind;

namespace {

// Holds one row for each of the eight enumerators and serves both directions of the name
// conversion. A new kind needs a row here, a larger array size and a case in description().
// Raising the size without adding the row would leave a null name.
constexpr std::array<std::pair<Kind, const char*>, 8> kBackendErrorKinds{{
    {Kind::authentication, "authentication"},
    {Kind::rateLimited, "rateLimited"},
    {Kind::timeout, "timeout"},
    {Kind::server, "server"},
    {Kind::malformedResponse, "malformedResponse"},
    {Kind::emptyResponse, "emptyResponse"},
    {Kind::cancelled, "cancelled"},
    {Kind::invalidConfiguration, "invalidConfiguration"},
}};

// Derives isCancellation from the kind, so errors built here can't have the two disagree. The
// retry flag is passed in because one kind can go either way: http_rejected and http_server are
// both Kind::server, but only the second is retryable.
TextPolishingBackendError makeBackendError(Kind kind, bool retryable, QString code, std::optional<qint64> status = std::nullopt)
{
    TextPolishingBackendError error;
    error.kind = kind;
    error.statusCode = status;
    error.isRetryable = retryable;
    error.isCancellation = kind == Kind::cancelled;
    error.diagnosticCode = std::move(code);
    return error;
}

}  // namespace

QString toString(Kind kind) { return rawValue(kBackendErrorKinds, kind); }
std::optional<Kind> textPolishingBackendErrorKindFromString(const QString& raw) { return caseForRawValue(kBackendErrorKinds, raw); }

QString TextPolishingBackendError::description() const
{
    switch (kind) {
    case Kind::authentication: return QStringLiteral("Cloud authentication failed.");
    case Kind::rateLimited: return QStringLiteral("The cloud provider is rate limiting requests.");
    case Kind::timeout: return QStringLiteral("Text processing timed out.");
    case Kind::server: return QStringLiteral("The text-processing backend failed.");
    case Kind::malformedResponse: return QStringLiteral("The text-processing backend returned an invalid response.");
    case Kind::emptyResponse: return QStringLiteral("The text-processing backend returned no text.");
    case Kind::cancelled: return QStringLiteral("Text processing was cancelled.");
    case Kind::invalidConfiguration: return QStringLiteral("The text-processing backend configuration is invalid.");
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new kind has no text.
    return {};
}

TextPolishingBackendError TextPolishingBackendError::timeout(QString diagnosticCode, std::optional<qint64> statusCode)
{
    return makeBackendError(Kind::timeout, true, std::move(diagnosticCode), statusCode);
}
TextPolishingBackendError TextPolishingBackendError::cancelled()
{
    return makeBackendError(Kind::cancelled, false, QStringLiteral("cancelled"));
}
TextPolishingBackendError TextPolishingBackendError::malformedResponse()
{
    return makeBackendError(Kind::malformedResponse, false, QStringLiteral("malformed_response"));
}
TextPolishingBackendError TextPolishingBackendError::emptyResponse()
{
    return makeBackendError(Kind::emptyResponse, false, QStringLiteral("empty_response"));
}
TextPolishingBackendError TextPolishingBackendError::invalidConfiguration()
{
    return makeBackendError(Kind::invalidConfiguration, false, QStringLiteral("invalid_configuration"));
}

// The order matters: the specific codes must be tested before the range below 500, which would
// otherwise swallow them. For example, 429 is rate limited and retryable, while 404 falls through
// to http_rejected and 503 to http_server.
TextPolishingBackendError TextPolishingBackendError::httpStatus(qint64 status)
{
    if (status == 401 || status == 403)
        return makeBackendError(Kind::authentication, false, QStringLiteral("http_auth"), status);
    if (status == 408)
        return makeBackendError(Kind::timeout, true, QStringLiteral("http_timeout"), status);
    if (status == 429)
        return makeBackendError(Kind::rateLimited, true, QStringLiteral("http_rate_limited"), status);
    // Also takes in statuses below 400, such as an unfollowed 302 or a 204 that a caller did not
    // accept.
    if (status < 500)
        return makeBackendError(Kind::server, false, QStringLiteral("http_rejected"), status);
    return makeBackendError(Kind::server, true, QStringLiteral("http_server"), status);
}

namespace TextPolishingBackendErrorClassifier {

namespace {

TextPolishingBackendError classifyProxyError(const ManagedBackendError& error)
{
    switch (error.kind) {
    case ManagedBackendError::Kind::notAuthenticated:
        return makeBackendError(Kind::authentication, false, QStringLiteral("proxy_auth"));
    // These operation failures carry no usable status here, so they share one retryable code;
    // httpFailure instead lets its status decide whether a retry may help.
    case ManagedBackendError::Kind::registrationFailed:
    case ManagedBackendError::Kind::transcriptionFailed:
    case ManagedBackendError::Kind::screenAnalysisFailed:
    case ManagedBackendError::Kind::feedbackFailed:
        return makeBackendError(Kind::server, true, QStringLiteral("proxy_server"));
    case ManagedBackendError::Kind::httpFailure: return TextPolishingBackendError::httpStatus(error.statusCode);
    case ManagedBackendError::Kind::invalidResponse: return TextPolishingBackendError::malformedResponse();
    case ManagedBackendError::Kind::notConfigured: return TextPolishingBackendError::invalidConfiguration();
    }
    return makeBackendError(Kind::server, false, QStringLiteral("backend_failure"));
}

}  // namespace

// Tests the alternatives one by one. OtherBackendFailure has no branch, so it reaches the final
// return and its description is not carried into the result.
TextPolishingBackendError classify(const BackendFailureSource& failure)
{
    if (const auto* classified = std::get_if<TextPolishingBackendError>(&failure))
        return *classified;
    if (std::holds_alternative<CallCancelled>(failure))
        return TextPolishingBackendError::cancelled();
    if (const auto* transport = std::get_if<TransportFailure>(&failure)) {
        // Cancellation is tested before timeout and the general case, so an aborted call isn't
        // offered for retry.
        if (transport->isCancellation())
            return TextPolishingBackendError::cancelled();
        if (transport->isTimeout())
            return makeBackendError(Kind::timeout, true, QStringLiteral("transport_timeout"));
        // Appends the numeric network error, so Qt's HostNotFoundError (3) gives
        // "transport_failure_3". Keep the "transport_" prefix, because isTransportFailure()
        // recognises these errors by it.
        return makeBackendError(Kind::server, true, QStringLiteral("transport_failure_") + QString::number(int(transport->code)));
    }
    if (std::holds_alternative<JsonDecodingFailure>(failure))
        return TextPolishingBackendError::malformedResponse();
    if (const auto* proxy = std::get_if<ManagedBackendError>(&failure))
        return classifyProxyError(*proxy);
    if (const auto* chat = std::get_if<ChatClientError>(&failure)) {
        // Only codes in the HTTP range are read as statuses: 429 becomes rate limited, while 0 or
        // 1000 ends in the generic failure below.
        if (chat->code >= 100 && chat->code <= 599)
            return TextPolishingBackendError::httpStatus(chat->code);
    }
    return makeBackendError(Kind::server, false, QStringLiteral("backend_failure"));
}

TextPolishingBackendError classify(const CloudCallFailure& failure)
{
    // Wrapping the alternative in BackendFailureSource selects the other overload. A new
    // alternative in CloudCallFailure must convert to that variant, or this line won't compile.
    return std::visit([](const auto& alternative) { return classify(BackendFailureSource(alternative)); }, failure);
}

}  // namespace TextPolishingBackendErrorClassifier

}  // namespace ploxen
