/*
 * Translates the provider and the managed engine between enum values, stored text and the wording
 * shown to users. The two readers treat unknown text differently: an unknown provider gives
 * nothing and leaves the choice to the caller, while an unknown engine becomes groq.
 */
#include "records/STTProviderType.h"

#include <QStringList>

namespace ploxen {

namespace STTProvider {

QString persistedRawValue(STTProviderType type)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a provider is added. The empty string is reached only by a value that matches no case.
    switch (type) {
    case STTProviderType::sonvaleParakeet: return QStringLiteral("sonvale-parakeet");
    case STTProviderType::groqCloud: return QStringLiteral("groq-cloud");
    }
    return {};
}

QString displayName(STTProviderType type)
{
    switch (type) {
    case STTProviderType::sonvaleParakeet: return QStringLiteral("Parakeet (Sonvale)");
    case STTProviderType::groqCloud: return QStringLiteral("Groq Cloud");
    }
    return {};
}

QString subtitle(STTProviderType type)
{
    return type == STTProviderType::sonvaleParakeet ? QStringLiteral("Sonvale • Parakeet TDT v3")
                                                    : QStringLiteral("Groq API • Fast cloud");
}

std::optional<STTProviderType> persistedProviderType(const std::optional<QString>& rawValue)
{
    if (!rawValue)
        return std::nullopt;
    const QString text = rawValue->trimmed().toLower();
    if (text.isEmpty())
        return std::nullopt;
    // Entries must be lower case, because the text has been lowered: " WhisperKit " becomes
    // "whisperkit" and gives sonvaleParakeet, which persistedRawValue() then writes as
    // "sonvale-parakeet".
    static const QStringList localIds{
        QStringLiteral("sonvale-parakeet"), QStringLiteral("whisper-coreml"), QStringLiteral("whisperkit"),
        QStringLiteral("whisperkit-coreml"), QStringLiteral("distil-whisper"), QStringLiteral("distilwhisper")};
    if (localIds.contains(text))
        return STTProviderType::sonvaleParakeet;
    if (text == QStringLiteral("groq-cloud"))
        return STTProviderType::groqCloud;
    return std::nullopt;
}

}  // namespace STTProvider

namespace ManagedTranscription {

QString rawValue(ManagedTranscriptionEngine engine)
{
    // The functions of this namespace treat whatever is not openai as groq, so a third engine
    // needs a branch of its own in each of them.
    return engine == ManagedTranscriptionEngine::openai ? QStringLiteral("openai") : QStringLiteral("groq");
}

QString displayName(ManagedTranscriptionEngine engine)
{
    return engine == ManagedTranscriptionEngine::openai ? QStringLiteral("GPT Transcribe") : QStringLiteral("Groq Turbo");
}

QString defaultModel(ManagedTranscriptionEngine engine)
{
    return engine == ManagedTranscriptionEngine::openai ? QStringLiteral("gpt-transcribe") : QStringLiteral("whisper-large-v3-turbo");
}

ManagedTranscriptionEngine alternate(ManagedTranscriptionEngine engine)
{
    return engine == ManagedTranscriptionEngine::openai ? ManagedTranscriptionEngine::groq : ManagedTranscriptionEngine::openai;
}

ManagedTranscriptionEngine resolve(const std::optional<QString>& rawValue)
{
    // Nothing is trimmed or lowered here, unlike in persistedProviderType(): "OpenAI" gives groq.
    return rawValue && *rawValue == QStringLiteral("openai") ? ManagedTranscriptionEngine::openai
                                                             : ManagedTranscriptionEngine::groq;
}

}  // namespace ManagedTranscription

}  // namespace ploxen
