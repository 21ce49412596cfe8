#pragma once

#include "records/AudioCaptureEvidence.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ploxen {

// Where a dictation's capture evidence came from.
enum class DictationAudioEvidenceProvenance {
    captured,       // "captured": measured during the recording
    legacyUnknown,  // "legacy_unknown": a placeholder where nothing is known
};

QString toString(DictationAudioEvidenceProvenance provenance);
std::optional<DictationAudioEvidenceProvenance> dictationAudioEvidenceProvenanceFromString(const QString& raw);

// A dictation's capture evidence with its provenance; stored beside audio kept for a retry.
// JSON: {"evidence": <capture evidence>, "provenance": "captured" | "legacy_unknown"}.
struct DictationAudioEvidenceSnapshot {
    AudioCaptureEvidence evidence;
    DictationAudioEvidenceProvenance provenance = DictationAudioEvidenceProvenance::legacyUnknown;

    bool operator==(const DictationAudioEvidenceSnapshot&) const = default;

    // The empty evidence with provenance "legacy_unknown".
    static DictationAudioEvidenceSnapshot legacyUnknown() { return {}; }

    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;
    // Nothing when a member is missing, mistyped or unknown.
    static std::optional<DictationAudioEvidenceSnapshot> fromJson(const QJsonObject& object);
    static std::optional<DictationAudioEvidenceSnapshot> fromJsonBytes(const QByteArray& bytes);
};

}  // namespace ploxen
