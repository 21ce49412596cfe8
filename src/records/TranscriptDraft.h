#pragma once

// The text of one dictation at each stage of clean-up. No field is ever absent; any may be empty.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ploxen {

struct TranscriptDraft {
    QString rawTranscript;            // as recognised
    QString deterministicText;        // after the deterministic clean-up rules
    QString dictionaryCorrectedText;  // after personal corrections and the personal dictionary
    QString finalText;                // to be delivered

    // All four stages equal to the recognised text.
    static TranscriptDraft fromRawTranscript(const QString& rawTranscript);

    // A copy with `finalText` replaced exactly as given (no trimming, no checks).
    TranscriptDraft applyingFinalText(const QString& text) const;

    // Always writes all four keys.
    QJsonObject toJson() const;
    // All four keys required, each a string; other keys are ignored.
    static std::optional<TranscriptDraft> fromJson(const QJsonValue& value);

    friend bool operator==(const TranscriptDraft&, const TranscriptDraft&) = default;
};

}  // namespace ploxen
