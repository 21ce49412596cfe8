#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace ploxen {

// One language that translate mode can turn a dictation into. The code is also the record's id.
struct TranslationTargetLanguage {
    QString code;
    // English display name.
    QString name;

    const QString& id() const { return code; }

    bool operator==(const TranslationTargetLanguage&) const = default;

    QJsonObject toJson() const;
    // Both keys are required and must be text.
    static std::optional<TranslationTargetLanguage> fromJson(const QJsonObject& object);
};

// Hashes the code, then the name.
size_t qHash(const TranslationTargetLanguage& language, size_t seed = 0) noexcept;

}  // namespace ploxen
