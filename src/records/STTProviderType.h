#pragma once

#include <QString>

#include <optional>

namespace ploxen {

// The speech-to-text providers.
enum class STTProviderType {
    sonvaleParakeet,  // on-device transducer model
    groqCloud,        // cloud transcription, own key or managed
};

namespace STTProvider {

// The stored raw value: "sonvale-parakeet" or "groq-cloud".
QString persistedRawValue(STTProviderType type);
QString displayName(STTProviderType type);
// "Sonvale • Parakeet TDT v3" / "Groq API • Fast cloud".
QString subtitle(STTProviderType type);
inline bool isLocal(STTProviderType type) { return type == STTProviderType::sonvaleParakeet; }
// Trimmed, lower-cased stored text to a provider, legacy on-device ids included; none for blank
// or unknown text.
std::optional<STTProviderType> persistedProviderType(const std::optional<QString>& rawValue);
constexpr STTProviderType canonicalLocalProvider = STTProviderType::sonvaleParakeet;

}  // namespace STTProvider

// The engine behind managed cloud transcription.
enum class ManagedTranscriptionEngine { groq, openai };

namespace ManagedTranscription {
QString rawValue(ManagedTranscriptionEngine engine);
// "Groq Turbo" / "GPT Transcribe".
QString displayName(ManagedTranscriptionEngine engine);
// "whisper-large-v3-turbo" / "gpt-transcribe".
QString defaultModel(ManagedTranscriptionEngine engine);
// The other engine, the backend's fallback.
ManagedTranscriptionEngine alternate(ManagedTranscriptionEngine engine);
// "openai" exactly gives openai; anything else, none included, gives groq.
ManagedTranscriptionEngine resolve(const std::optional<QString>& rawValue);
}  // namespace ManagedTranscription

}  // namespace ploxen
