/*
 * Builds, copies and stores the four texts of a dictation; toJson and fromJson share their key
 * names, so a key changed in one must change in the other.
 */
#include "records/TranscriptDraft.h"

#include "records/JsonCoding.h"

namespace ploxen {

TranscriptDraft TranscriptDraft::fromRawTranscript(const QString& rawTranscript)
{
    return {rawTranscript, rawTranscript, rawTranscript, rawTranscript};
}

TranscriptDraft TranscriptDraft::applyingFinalText(const QString& text) const
{
    // Works on a copy, so the draft it is called on keeps its own final text and the three earlier
    // stages carry over unchanged.
    TranscriptDraft copy = *this;
    copy.finalText = text;
    return copy;
}

QJsonObject TranscriptDraft::toJson() const
{
    return {
        {QStringLiteral("rawTranscript"), rawTranscript},
        {QStringLiteral("deterministicText"), deterministicText},
        {QStringLiteral("dictionaryCorrectedText"), dictionaryCorrectedText},
        {QStringLiteral("finalText"), finalText},
    };
}

std::optional<TranscriptDraft> TranscriptDraft::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    TranscriptDraft draft;
    draft.rawTranscript = reader.requiredString(QStringLiteral("rawTranscript"));
    draft.deterministicText = reader.requiredString(QStringLiteral("deterministicText"));
    draft.dictionaryCorrectedText = reader.requiredString(QStringLiteral("dictionaryCorrectedText"));
    draft.finalText = reader.requiredString(QStringLiteral("finalText"));
    // Asked once after all four reads: a draft with one unreadable stage is dropped whole, not
    // returned partly filled.
    if (!reader.ok())
        return std::nullopt;
    return draft;
}

}  // namespace ploxen
