/*
 * Builds the error values of managed backend calls and turns them into the fixed texts users see.
 * The factories start from a default value and set the kind together with the fields that belong
 * to it, and the description switches read just those fields. A ManagedCallError can wrap a
 * ProxyError or an HttpError, and its description() then hands on to the wrapped value. Both code
 * lookups share one table, and readableServerMessage() cuts a raw failure body down to one short
 * line. No function here keeps state between calls, so they may be used in any order.
 */
#include "llm/ProxyError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace ploxen {

namespace {

struct ProxyAuthCodeName {
    ProxyAuthCode code;
    const char* raw;
};

// Both lookups scan this table, so a new code needs a row here: without one, rawValue() gives an
// empty string and fromRawValue() finds nothing. The fixed size of 9 must follow the rows. One row
// too many does not compile, but one too few leaves a zeroed entry with a null name, which an
// empty text would then match as deviceTokenMissing.
constexpr std::array<ProxyAuthCodeName, 9> kProxyAuthCodeNames{{
    {ProxyAuthCode::deviceTokenMissing, "DEVICE_TOKEN_MISSING"},
    {ProxyAuthCode::deviceTokenInvalid, "DEVICE_TOKEN_INVALID"},
    {ProxyAuthCode::deviceTokenExpired, "DEVICE_TOKEN_EXPIRED"},
    {ProxyAuthCode::deviceTokenRevoked, "DEVICE_TOKEN_REVOKED"},
    {ProxyAuthCode::installIDMissing, "INSTALL_ID_MISSING"},
    {ProxyAuthCode::installIDMismatch, "INSTALL_ID_MISMATCH"},
    {ProxyAuthCode::cloudSessionMissing, "CLOUD_SESSION_MISSING"},
    {ProxyAuthCode::cloudSessionInvalid, "CLOUD_SESSION_INVALID"},
    {ProxyAuthCode::cloudSessionExpired, "CLOUD_SESSION_EXPIRED"},
}};

// A user-facing line is short: a server's essay is not a message.
constexpr qsizetype kReadableServerMessageLimit = 200;

}  // namespace

QString ProxyAuthCodes::rawValue(ProxyAuthCode code)
{
    for (const auto& entry : kProxyAuthCodeNames) {
        if (entry.code == code)
            return QString::fromLatin1(entry.raw);
    }
    // Reached for a value that has no row in the table, such as a number cast to the enum.
    return {};
}

std::optional<ProxyAuthCode> ProxyAuthCodes::fromRawValue(const QString& text)
{
    for (const auto& entry : kProxyAuthCodeNames) {
        if (text == QLatin1String(entry.raw))
            return entry.code;
    }
    return std::nullopt;
}

// The switch has no default label, so a compiler that warns about unhandled enum values points
// here when a code is added.
ProxyAuthCodes::Clears ProxyAuthCodes::clears(const std::optional<ProxyAuthCode>& code)
{
    // A 401 without a recognised code gives no reason to drop stored credentials.
    if (!code)
        return Clears::nothing;
    switch (*code) {
    case ProxyAuthCode::deviceTokenInvalid:
    case ProxyAuthCode::deviceTokenExpired:
    case ProxyAuthCode::deviceTokenRevoked:
    // A mismatched install ID counts like a bad device token: both the token and the session go.
    case ProxyAuthCode::installIDMismatch:
        return Clears::deviceTokenAndCloudSession;
    case ProxyAuthCode::cloudSessionMissing:
    case ProxyAuthCode::cloudSessionInvalid:
    case ProxyAuthCode::cloudSessionExpired:
        return Clears::cloudSessionOnly;
    // These two codes report something absent from the request, so there is no rejected credential
    // to clear.
    case ProxyAuthCode::deviceTokenMissing:
    case ProxyAuthCode::installIDMissing:
        return Clears::nothing;
    }
    return Clears::nothing;
}

QString managedCloudSignInRequiredText()
{
    return QStringLiteral("Sign in required to use managed cloud features.");
}

// Both arguments may be absent; errorDescription() then falls back to the sign-in text.
ProxyError ProxyError::notAuthenticated(std::optional<ProxyAuthCode> code, std::optional<QString> serverMessage)
{
    ProxyError e;
    e.kind = Case::notAuthenticated;
    e.authCode = code;
    e.serverMessage = std::move(serverMessage);
    return e;
}

ProxyError ProxyError::registrationFailed(QString message)
{
    ProxyError e;
    e.kind = Case::registrationFailed;
    e.message = std::move(message);
    return e;
}

ProxyError ProxyError::transcriptionFailed(QString message)
{
    ProxyError e;
    e.kind = Case::transcriptionFailed;
    e.message = std::move(message);
    return e;
}

ProxyError ProxyError::screenAnalysisFailed(QString message)
{
    ProxyError e;
    e.kind = Case::screenAnalysisFailed;
    e.message = std::move(message);
    return e;
}

ProxyError ProxyError::httpFailure(int status)
{
    ProxyError e;
    e.kind = Case::httpFailure;
    e.statusCode = status;
    return e;
}

ProxyError ProxyError::feedbackFailed()
{
    ProxyError e;
    e.kind = Case::feedbackFailed;
    return e;
}

ProxyError ProxyError::invalidResponse()
{
    // The default kind is already invalidResponse, so a plain value is the whole error. Changing
    // that default in the header would change this factory too.
    return ProxyError{};
}

ProxyError ProxyError::notConfigured()
{
    ProxyError e;
    e.kind = Case::notConfigured;
    return e;
}

// For notAuthenticated the code is asked first, then the server's message, then the fixed sign-in
// text. A code with its own text therefore hides whatever the server wrote.
QString ProxyError::errorDescription() const
{
    switch (kind) {
    case Case::notAuthenticated:
        if (authCode) {
            switch (*authCode) {
            case ProxyAuthCode::deviceTokenInvalid:
            case ProxyAuthCode::deviceTokenExpired:
            case ProxyAuthCode::deviceTokenRevoked:
                return QStringLiteral("Managed cloud authentication expired. Please try again.");
            case ProxyAuthCode::cloudSessionMissing:
            case ProxyAuthCode::cloudSessionInvalid:
            case ProxyAuthCode::cloudSessionExpired:
                return QStringLiteral("Cloud session expired. Please try again.");
            case ProxyAuthCode::installIDMismatch:
                return QStringLiteral("Device identity changed. Please sign in again.");
            case ProxyAuthCode::deviceTokenMissing:
            case ProxyAuthCode::installIDMissing:
                // Leaves the inner switch alone, so these two codes go on to the server's message
                // below. With deviceTokenMissing and a message of two spaces, the user reads the
                // sign-in text.
                break;
            }
        }
        // An empty or blank server message says nothing: the user gets the sign-in text.
        if (serverMessage && !serverMessage->trimmed().isEmpty())
            return *serverMessage;
        return managedCloudSignInRequiredText();
    case Case::registrationFailed: return QStringLiteral("Server request failed: ") + message;
    case Case::transcriptionFailed: return QStringLiteral("Cloud transcription failed: ") + message;
    case Case::screenAnalysisFailed: return QStringLiteral("Managed screen analysis failed: ") + message;
    case Case::httpFailure: return QStringLiteral("Managed cloud request failed (%1).").arg(statusCode);
    case Case::feedbackFailed: return QStringLiteral("Failed to submit feedback.");
    case Case::invalidResponse: return QStringLiteral("Invalid server response.");
    case Case::notConfigured:
        return QStringLiteral("The managed cloud is not configured: set the backend address and anonymous key in "
                              "Ploxen's backend configuration (backend.json).");
    }
    return QStringLiteral("Invalid server response.");
}

QString readableServerMessage(const QByteArray& body)
{
    QString text;
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (json.isObject()) {
        const QJsonObject object = json.object();
        // The order of the keys is their priority, and the first usable one ends the search. For
        // {"error":"bad","message":"Quota used up"} the answer is "Quota used up", because
        // "message" is asked before "error".
        for (const char* key : {"error_description", "msg", "message", "error"}) {
            const QJsonValue value = object.value(QLatin1String(key));
            // A blank string is passed over, so that a later key can still supply the text.
            if (value.isString() && !value.toString().trimmed().isEmpty()) {
                text = value.toString();
                break;
            }
            // Covers the nested form {"error":{"message":"..."}}.
            if (value.isObject() && value.toObject().value(QStringLiteral("message")).isString()) {
                text = value.toObject().value(QStringLiteral("message")).toString();
                break;
            }
        }
    } else if (!json.isArray()) {
        // Text that is not JSON parses to a null document, which is neither object nor array, so a
        // body such as "Bad gateway" arrives here. A JSON array leaves the text empty.
        text = QString::fromUtf8(body);
        // A page of markup is not a message for a person.
        if (text.contains(QLatin1Char('<')) && text.contains(QLatin1Char('>')))
            text.clear();
    }
    // Line breaks and tabs become single spaces here, before the loop replaces the control
    // characters that are left.
    text = text.simplified();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Invisible characters, such as a zero-width space or a mark that turns the writing
        // direction, could distort the line on screen. Each becomes a space, which keeps the
        // length and the index valid.
        if (text.at(i).category() == QChar::Other_Control || text.at(i).category() == QChar::Other_Format)
            text[i] = QLatin1Char(' ');
    }
    // The second pass joins the spaces the loop put in: "a", space, zero-width space, space, "b"
    // has become three spaces in a row and ends as "a b".
    text = text.simplified();
    // The ellipsis counts towards the limit: a text of 250 characters keeps its first 199 and ends
    // at exactly 200.
    if (text.size() > kReadableServerMessageLimit)
        text = text.left(kReadableServerMessageLimit - 1) + QChar(0x2026);
    return text;
}

ManagedCallError ManagedCallError::fromProxy(ProxyError error)
{
    ManagedCallError e;
    e.kind = Kind::proxy;
    e.proxy = std::move(error);
    return e;
}

ManagedCallError ManagedCallError::cancelledError()
{
    // Relies on the default kind being cancelled.
    return ManagedCallError{};
}

ManagedCallError ManagedCallError::fromTransport(HttpError error)
{
    // A cancelled request is folded into the general cancelled kind, so callers have one kind to
    // test and do not have to look into the transport error.
    if (error.kind == HttpError::Kind::cancelled)
        return cancelledError();
    ManagedCallError e;
    e.kind = Kind::transport;
    e.transport = std::move(error);
    return e;
}

// The detail stays in the value for whoever inspects it; description() shows a fixed text for this
// kind and for encoding.
ManagedCallError ManagedCallError::decodingError(QString detail)
{
    ManagedCallError e;
    e.kind = Kind::decoding;
    e.detail = std::move(detail);
    return e;
}

ManagedCallError ManagedCallError::encodingError(QString detail)
{
    ManagedCallError e;
    e.kind = Kind::encoding;
    e.detail = std::move(detail);
    return e;
}

ManagedCallError ManagedCallError::exhausted()
{
    ManagedCallError e;
    e.kind = Kind::providersExhausted;
    return e;
}

QString ManagedCallError::description() const
{
    switch (kind) {
    case Kind::proxy: return proxy.errorDescription();
    case Kind::cancelled: return QStringLiteral("The request was cancelled.");
    case Kind::transport: return transport.description();
    case Kind::decoding: return QStringLiteral("The server's answer could not be read.");
    case Kind::encoding: return QStringLiteral("The request could not be written.");
    case Kind::providersExhausted:
        return QStringLiteral("Both cloud engines are unavailable. You can retry the saved recording.");
    }
    return {};
}

// These names are literals and do not follow the C++ type names, so renaming a class or a kind
// leaves the log lines unchanged.
QString ManagedCallError::typeName() const
{
    switch (kind) {
    case Kind::proxy: return QStringLiteral("ProxyError");
    case Kind::cancelled: return QStringLiteral("CancellationError");
    case Kind::transport: return QStringLiteral("URLError");
    case Kind::decoding: return QStringLiteral("DecodingError");
    case Kind::encoding: return QStringLiteral("EncodingError");
    case Kind::providersExhausted: return QStringLiteral("ManagedTranscriptionExhaustedError");
    }
    return {};
}

}  // namespace ploxen
