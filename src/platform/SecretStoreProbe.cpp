#include "platform/SecretStoreProbe.h"

#include <QRandomGenerator>

namespace ploxen::SecretStoreProbe {

namespace {

// As long as a store's own calls wait for the service.
constexpr std::chrono::seconds kWaitForUser{10};

Outcome outcomeOf(SecretStoreError error)
{
    switch (error) {
    case SecretStoreError::TimedOut: return Outcome::waitingForUser;
    case SecretStoreError::Denied: return Outcome::refused;
    case SecretStoreError::NoKeyring: return Outcome::noKeyring;
    case SecretStoreError::NotFound:
    case SecretStoreError::Unavailable:
    case SecretStoreError::Failed: break;
    }
    return Outcome::unavailable;
}

}  // namespace

Outcome probe(SecretStore& store, const QString& account)
{
    const QString service = QString::fromLatin1(kService);
    const QString secret = QString::number(QRandomGenerator::system()->generate64(), 36);
    const auto written = store.write(service, account, secret);
    if (!written && written.error() == SecretStoreError::TimedOut)
        return Outcome::waitingForUser;  // a removal now would only wait behind the same prompt
    std::optional<Outcome> outcome;
    if (!written) {
        outcome = outcomeOf(written.error());
    } else if (const auto read = store.read(service, account); !read) {
        outcome = outcomeOf(read.error());
    } else if (read.value() != secret) {
        outcome = Outcome::unavailable;
    }
    const auto removed = store.remove(service, account);
    if (!outcome && !removed)
        outcome = outcomeOf(removed.error());
    return outcome.value_or(Outcome::keepsSecrets);
}

Outcome probeUntilAnswered(SecretStore& store, int attempts, const std::function<void()>& waiting)
{
    const QString account = QStringLiteral("probe-%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    Outcome outcome = Outcome::unavailable;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        outcome = probe(store, account);
        if (outcome != Outcome::waitingForUser)
            break;
        if (attempt == 0 && waiting)
            waiting();
        // A store that raised the window itself says when it closes: the next attempt then finds
        // the user's answer instead of asking again.
        store.waitForUserAnswer(kWaitForUser);
    }
    return outcome;
}

}  // namespace ploxen::SecretStoreProbe
