#pragma once

// The vocabulary of the managed backend's answers: the nine authorisation codes of a 401, the
// client's errors with the texts users see, and every other way a managed call can end without
// its value (cancelled, the network, an unreadable answer).

#include "platform/HttpClient.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ploxen {

enum class ProxyAuthCode {
    deviceTokenMissing,
    deviceTokenInvalid,
    deviceTokenExpired,
    deviceTokenRevoked,
    installIDMissing,
    installIDMismatch,
    cloudSessionMissing,
    cloudSessionInvalid,
    cloudSessionExpired,
};

namespace ProxyAuthCodes {
// "DEVICE_TOKEN_MISSING", ...
QString rawValue(ProxyAuthCode code);
// Exact match, case included; anything else (the empty text too) is no code.
std::optional<ProxyAuthCode> fromRawValue(const QString& text);
// What a 401 with this code clears.
enum class Clears { nothing, deviceTokenAndCloudSession, cloudSessionOnly };
Clears clears(const std::optional<ProxyAuthCode>& code);
}  // namespace ProxyAuthCodes

struct ProxyError {
    enum class Case {
        notAuthenticated,
        registrationFailed,
        transcriptionFailed,
        screenAnalysisFailed,
        httpFailure,
        feedbackFailed,
        invalidResponse,
        notConfigured,
    };

    Case kind = Case::invalidResponse;
    std::optional<ProxyAuthCode> authCode;     // notAuthenticated
    std::optional<QString> serverMessage;      // notAuthenticated
    QString message;                           // registrationFailed, transcriptionFailed, screenAnalysisFailed
    int statusCode = 0;                        // httpFailure

    static ProxyError notAuthenticated(std::optional<ProxyAuthCode> code, std::optional<QString> serverMessage);
    static ProxyError registrationFailed(QString message);
    static ProxyError transcriptionFailed(QString message);
    static ProxyError screenAnalysisFailed(QString message);
    static ProxyError httpFailure(int status);
    static ProxyError feedbackFailed();
    static ProxyError invalidResponse();
    static ProxyError notConfigured();

    // The text users see.
    QString errorDescription() const;
    bool operator==(const ProxyError&) const = default;
};

// The sign-in text of a 401 without a usable message.
QString managedCloudSignInRequiredText();

// A server's failure body as users may read it: a JSON error's own message, or short plain text;
// never markup, never more than a line. Empty when the body says nothing usable.
QString readableServerMessage(const QByteArray& body);

// Every way a managed backend call ends without its value.
struct ManagedCallError {
    enum class Kind {
        proxy,               // the backend answered with a failure (or was not configured)
        cancelled,           // the caller gave up, or the account changed while waiting
        transport,           // the network: unreachable, cut off, timed out
        decoding,            // a 200 answer the client cannot read
        encoding,            // the request could not be written
        providersExhausted,  // managed transcription: neither engine could serve
    };

    Kind kind = Kind::cancelled;
    ProxyError proxy;
    HttpError transport;
    QString detail;  // decoding, encoding: what was wrong (never the body itself)

    static ManagedCallError fromProxy(ProxyError error);
    static ManagedCallError cancelledError();
    static ManagedCallError fromTransport(HttpError error);
    static ManagedCallError decodingError(QString detail);
    static ManagedCallError encodingError(QString detail);
    static ManagedCallError exhausted();

    bool isProxy(ProxyError::Case which) const { return kind == Kind::proxy && proxy.kind == which; }
    bool isNotAuthenticated() const { return isProxy(ProxyError::Case::notAuthenticated); }
    // The text users see.
    QString description() const;
    // The name of the failure's kind for log lines: "ProxyError", "CancellationError", "URLError", ...
    QString typeName() const;
};

template <typename T>
using ManagedResult = Result<T, ManagedCallError>;

}  // namespace ploxen
