#pragma once

// The one failure vocabulary of every polishing backend and of the polish deadline executor: a
// kind, the HTTP status when there was one, whether sending again may help, whether the caller
// cancelled, and a stable snake_case code for logs. The classifier turns whatever a backend meets
// into it; an already classified error passes through unchanged.

#include "text/CloudCallFailure.h"

#include <QString>

#include <optional>
#include <variant>

namespace ploxen {

struct TextPolishingBackendError {
    enum class Kind { authentication, rateLimited, timeout, server, malformedResponse, emptyResponse, cancelled, invalidConfiguration };

    Kind kind = Kind::server;
    std::optional<qint64> statusCode;
    bool isRetryable = false;
    bool isCancellation = false;
    QString diagnosticCode;

    // The user-facing text; it depends on the kind alone.
    QString description() const;

    static TextPolishingBackendError timeout(QString diagnosticCode = QStringLiteral("deadline_exceeded"),
                                             std::optional<qint64> statusCode = std::nullopt);
    static TextPolishingBackendError cancelled();
    static TextPolishingBackendError malformedResponse();
    static TextPolishingBackendError emptyResponse();
    static TextPolishingBackendError invalidConfiguration();
    // 401/403 authentication, 408 timeout, 429 rate limited, other statuses below 500 rejected,
    // 500 and above a retryable server failure.
    static TextPolishingBackendError httpStatus(qint64 status);

    // A transport failure of the HTTP client ("transport_timeout", "transport_failure_<code>").
    bool isTransportFailure() const { return diagnosticCode.startsWith(QLatin1String("transport_")); }

    friend bool operator==(const TextPolishingBackendError&, const TextPolishingBackendError&) = default;
};

QString toString(TextPolishingBackendError::Kind kind);
std::optional<TextPolishingBackendError::Kind> textPolishingBackendErrorKindFromString(const QString& raw);

// A response body that is not the JSON the decoder expects.
struct JsonDecodingFailure {
    friend bool operator==(const JsonDecodingFailure&, const JsonDecodingFailure&) = default;
};
// Anything else, known by its description.
struct OtherBackendFailure {
    QString description;
    friend bool operator==(const OtherBackendFailure&, const OtherBackendFailure&) = default;
};

using BackendFailureSource = std::variant<TextPolishingBackendError, CallCancelled, TransportFailure,
                                          JsonDecodingFailure, ManagedBackendError, ChatClientError, OtherBackendFailure>;

namespace TextPolishingBackendErrorClassifier {

TextPolishingBackendError classify(const BackendFailureSource& failure);
TextPolishingBackendError classify(const CloudCallFailure& failure);

}  // namespace TextPolishingBackendErrorClassifier

}  // namespace ploxen
