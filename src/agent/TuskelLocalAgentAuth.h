#pragma once

// The bearer tokens of the loopback traffic between the application and its agent runtime, and
// the one check every request to the application's loopback API passes. Nothing of a token is
// written to disk or to the log.
//
// Each direction has a token of its own: the runtime presents `sharedToken` to the application's
// API, and the application presents a token made for that launch to the runtime. A process that
// squats the runtime's port therefore learns nothing it could use against the application's API.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>

namespace ploxen {

class TuskelLocalAgentAuth {
public:
    // The environment variables through which the runtime receives the tokens at launch: the one it
    // presents to the application's API, and the one it expects from the application.
    static const QString environmentKey;
    static const QString agentEnvironmentKey;
    static const QString authorizationHeaderName;

    // Fills the buffer with secure random bytes; false when the source reported an error.
    using RandomSource = std::function<bool(std::byte* data, std::size_t size)>;
    static bool systemRandom(std::byte* data, std::size_t size);

    // 32 random bytes as standard Base64 (44 characters); when the random source fails, two fresh
    // upper-case UUIDs joined by "-" (73 characters).
    static QString makeToken(const RandomSource& source = systemRandom);

    // The token of the application's API: made once per run, on first use from any thread.
    static QString sharedToken();

    static QString authorizationHeaderValue();
    static QString authorizationHeaderValue(const QString& token);

    // Whether a request's headers, keyed by lower-cased name, carry exactly "Bearer " and the
    // expected token. The tokens are compared in time that does not depend on where they differ;
    // an empty expected token authorises nothing.
    static bool isAuthorized(const QHash<QByteArray, QByteArray>& headers, const QString& expectedToken);

    TuskelLocalAgentAuth() = delete;
};

}  // namespace ploxen
