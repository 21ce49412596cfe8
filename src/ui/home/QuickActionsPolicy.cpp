/*
 * Decides the cloud switch from plain values: byokReady weighs the keys, and its result goes into
 * the permission and the subtitle. The permission then decides whether a flip yields a provider to
 * store.
 */
#include "ui/home/QuickActionsPolicy.h"

#include "settings/SpeechProviderPreferences.h"

namespace ploxen::QuickActionsPolicy {

bool byokReady(const OwnKeys& keys)
{
    if (!keys.useOwnKey)
        return false;
    if (!keys.byokKey.trimmed().isEmpty() || keys.storedByokKey)
        return true;
    // Reached only without a general own key. With provider "groq", an OpenAI key alone is
    // therefore not enough; with "openai", a typed or a stored one will do.
    return keys.provider == QLatin1String("openai") && (!keys.openaiKey.trimmed().isEmpty() || keys.storedOpenaiKey);
}

bool cloudToggleEnabled(bool signedIn, bool byokReady)
{
    return signedIn || byokReady;
}

QString cloudSubtitle(bool cloudSelected, bool signedIn, bool byokReady)
{
    if (cloudSelected) {
        if (signedIn)
            return QStringLiteral("Managed cloud transcription is on");
        return byokReady ? QStringLiteral("Cloud (BYOK)") : QString();
    }
    if (byokReady)
        return QStringLiteral("Cloud available via BYOK");
    return signedIn ? QStringLiteral("Managed cloud transcription available") : QStringLiteral("Sign in for managed cloud transcription");
}

std::optional<STTProviderType> providerForCloudSwitch(bool on, bool enabled)
{
    if (!enabled)
        return std::nullopt;
    return on ? STTProviderType::groqCloud : SpeechProviderPreferences::canonicalLocalSTTProvider;
}

}  // namespace ploxen::QuickActionsPolicy
