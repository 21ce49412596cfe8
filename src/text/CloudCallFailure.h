#pragma once

// How a call to a cloud service fails, as the cloud clients report it: a transport failure of the
// HTTP client, an error of the managed backend, an error the chat-completions client reports
// itself, or the caller's cancellation. Callers classify these into their own vocabularies.

#include <QNetworkReply>
#include <QString>

#include <variant>

namespace ploxen {

// The HTTP client's own failure (no HTTP response): refused, reset, timed out, cancelled...
struct TransportFailure {
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;

    bool isCancellation() const { return code == QNetworkReply::OperationCanceledError; }
    bool isTimeout() const { return code == QNetworkReply::TimeoutError; }

    friend bool operator==(const TransportFailure&, const TransportFailure&) = default;
};

// An error of the managed cloud backend's client (its cases as the polish backends tell them apart).
struct ManagedBackendError {
    enum class Kind {
        notAuthenticated,
        registrationFailed,
        transcriptionFailed,
        screenAnalysisFailed,
        httpFailure,
        feedbackFailed,
        invalidResponse,
        notConfigured,
    };
    Kind kind = Kind::notConfigured;
    int statusCode = 0;     // httpFailure
    QString authCode;       // notAuthenticated
    QString serverMessage;  // notAuthenticated

    friend bool operator==(const ManagedBackendError&, const ManagedBackendError&) = default;
};

// An error the chat-completions client reports itself: the HTTP status of a non-200 reply, -1 for
// a reply without usable content, -2 for an unusable endpoint address.
struct ChatClientError {
    int code = -1;
    QString description;

    friend bool operator==(const ChatClientError&, const ChatClientError&) = default;
};

// The caller's task was cancelled before the call ended.
struct CallCancelled {
    friend bool operator==(const CallCancelled&, const CallCancelled&) = default;
};

using CloudCallFailure = std::variant<TransportFailure, ManagedBackendError, ChatClientError, CallCancelled>;

}  // namespace ploxen
