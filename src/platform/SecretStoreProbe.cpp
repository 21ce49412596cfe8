#include "platform/SecretStoreProbe.h"

#include <QRandomGenerator>

namespace ploxen::SecretStoreProbe {

bool canKeepSecrets(SecretStore& store)
{
    const QString service = QString::fromLatin1(kService);
    const QString account = QStringLiteral("probe-%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    const QString secret = QString::number(QRandomGenerator::system()->generate64(), 36);
    bool works = store.write(service, account, secret).ok();
    if (works) {
        const auto read = store.read(service, account);
        works = read.ok() && read.value() == secret;
    }
    const bool removed = store.remove(service, account).ok();
    return works && removed;
}

}  // namespace ploxen::SecretStoreProbe
