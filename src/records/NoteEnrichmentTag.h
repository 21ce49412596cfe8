#pragma once

// The enrichment tags of a note: shopping items, links, reminders and research topics found in
// its text.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

enum class NoteEnrichmentTagType {
    shopping,  // "shopping"
    link,      // "link"
    reminder,  // "reminder"
    research,  // "research"
};

QString toString(NoteEnrichmentTagType type);
// Only the exact raw strings; anything else gives nothing.
std::optional<NoteEnrichmentTagType> noteEnrichmentTagTypeFromString(const QString& raw);

// Build with designated initialisers and give `type` and `label`; the fields are stored as given:
//   NoteEnrichmentTag{.type = NoteEnrichmentTagType::link, .label = "Docs", .url = address}
struct NoteEnrichmentTag {
    QUuid id = QUuid::createUuid();
    NoteEnrichmentTagType type = NoteEnrichmentTagType::shopping;
    QString label {};
    std::optional<QString> url {};       // the web address a link tag opens
    std::optional<QUuid> reminderId {};  // the reminder the tag stands for
    std::optional<QString> source {};    // origin text given by the tag's producer

    QJsonObject toJson() const;
    // "id", "type" and "label" are required; a type outside the four raw values fails.
    static std::optional<NoteEnrichmentTag> fromJson(const QJsonValue& value);
    static QJsonArray toJsonList(const QList<NoteEnrichmentTag>& tags);
    static std::optional<QList<NoteEnrichmentTag>> fromJsonList(const QJsonValue& value);

    friend bool operator==(const NoteEnrichmentTag&, const NoteEnrichmentTag&) = default;
};

}  // namespace ploxen
