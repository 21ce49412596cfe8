#include "agent/TuskelLocalAgentAuth.h"

#include <QUuid>

#include <array>
#include <cerrno>

#include <sys/random.h>

namespace ploxen {

const QString TuskelLocalAgentAuth::environmentKey = QStringLiteral("TUSKEL_LOCAL_API_TOKEN");
const QString TuskelLocalAgentAuth::agentEnvironmentKey = QStringLiteral("TUSKEL_AGENT_TOKEN");
const QString TuskelLocalAgentAuth::authorizationHeaderName = QStringLiteral("Authorization");

bool TuskelLocalAgentAuth::systemRandom(std::byte* data, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = getrandom(data + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

QString TuskelLocalAgentAuth::makeToken(const RandomSource& source)
{
    std::array<std::byte, 32> bytes{};
    if (source && source(bytes.data(), bytes.size()))
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toBase64());
    const auto uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); };
    return uuid() + QLatin1Char('-') + uuid();
}

QString TuskelLocalAgentAuth::sharedToken()
{
    // A function-local static is made exactly once, whichever thread reads it first.
    static const QString token = makeToken();
    return token;
}

QString TuskelLocalAgentAuth::authorizationHeaderValue()
{
    return authorizationHeaderValue(sharedToken());
}

QString TuskelLocalAgentAuth::authorizationHeaderValue(const QString& token)
{
    return QStringLiteral("Bearer ") + token;
}

bool TuskelLocalAgentAuth::isAuthorized(const QHash<QByteArray, QByteArray>& headers, const QString& expectedToken)
{
    if (expectedToken.isEmpty())
        return false;
    const QByteArray value = headers.value(QByteArrayLiteral("authorization"));
    static const QByteArray prefix = QByteArrayLiteral("Bearer ");
    if (!value.startsWith(prefix))
        return false;
    const QByteArray presented = value.mid(prefix.size());
    const QByteArray expected = expectedToken.toUtf8();
    // Runs to the longer length whatever the bytes, so the time says nothing about the first
    // difference.
    const qsizetype longer = std::max(presented.size(), expected.size());
    quint64 difference = quint64(presented.size()) ^ quint64(expected.size());
    for (qsizetype i = 0; i < longer; ++i) {
        const auto a = i < presented.size() ? static_cast<unsigned char>(presented[i]) : 0u;
        const auto b = i < expected.size() ? static_cast<unsigned char>(expected[i]) : 0u;
        difference |= a ^ b;
    }
    return difference == 0;
}

}  // namespace ploxen
