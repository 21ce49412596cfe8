/*
 * Turns the sound name fixed at compile time into a usable one, so callers get trimmed,
 * lower-case, non-empty text.
 */
#include "records/DefaultSoundEffect.h"

namespace ploxen::DefaultSoundEffect {

QVariant buildConfigurationEntry()
{
#ifdef PLOXEN_DEFAULT_SOUND_EFFECT
    return QVariant(QStringLiteral(PLOXEN_DEFAULT_SOUND_EFFECT));
#else
    return {};
#endif
}

QString resolve(const QVariant& entry)
{
    // An entry of another type is not converted: a number gives the fallback name, as an invalid
    // entry does.
    if (entry.typeId() == QMetaType::QString) {
        const QString normalized = entry.toString().trimmed().toLower();
        if (!normalized.isEmpty())
            return normalized;
    }
    return QString::fromLatin1(kFallbackName);
}

QString name()
{
    return resolve(buildConfigurationEntry());
}

}  // namespace ploxen::DefaultSoundEffect
