#include "audio/DictationAudioEvidenceSnapshot.h"

#include <QJsonDocument>

namespace ploxen {

namespace {

const QString kEvidence = QStringLiteral("evidence");
const QString kProvenance = QStringLiteral("provenance");

}  // namespace

QString toString(DictationAudioEvidenceProvenance provenance)
{
    return provenance == DictationAudioEvidenceProvenance::captured ? QStringLiteral("captured")
                                                                    : QStringLiteral("legacy_unknown");
}

std::optional<DictationAudioEvidenceProvenance> dictationAudioEvidenceProvenanceFromString(const QString& raw)
{
    if (raw == QLatin1String("captured"))
        return DictationAudioEvidenceProvenance::captured;
    if (raw == QLatin1String("legacy_unknown"))
        return DictationAudioEvidenceProvenance::legacyUnknown;
    return std::nullopt;
}

QJsonObject DictationAudioEvidenceSnapshot::toJson() const
{
    return QJsonObject{{kEvidence, evidence.toJson()}, {kProvenance, toString(provenance)}};
}

QByteArray DictationAudioEvidenceSnapshot::toJsonBytes() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<DictationAudioEvidenceSnapshot> DictationAudioEvidenceSnapshot::fromJson(const QJsonObject& object)
{
    const QJsonValue evidence = object.value(kEvidence);
    const QJsonValue provenance = object.value(kProvenance);
    if (!evidence.isObject() || !provenance.isString())
        return std::nullopt;
    const std::optional<AudioCaptureEvidence> decoded = AudioCaptureEvidence::fromJson(evidence.toObject());
    const std::optional<DictationAudioEvidenceProvenance> origin =
        dictationAudioEvidenceProvenanceFromString(provenance.toString());
    if (!decoded || !origin)
        return std::nullopt;
    return DictationAudioEvidenceSnapshot{*decoded, *origin};
}

std::optional<DictationAudioEvidenceSnapshot> DictationAudioEvidenceSnapshot::fromJsonBytes(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

}  // namespace ploxen
