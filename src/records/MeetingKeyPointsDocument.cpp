/*
 * Cleans, renders and codes the key points of a meeting. Newly built fields go through make, which
 * drops what would render as an empty heading; markdownText then turns the document into lines
 * joined by newlines. Reading from JSON bypasses make, so the document's own fields come back as
 * stored.
 */
#include "records/MeetingKeyPointsDocument.h"

#include "records/JsonCoding.h"

namespace ploxen {

MeetingKeyPointsDocument MeetingKeyPointsDocument::make(MeetingKeyPointsDocument fields)
{
    fields.title = MeetingText::trimmed(fields.title);
    if (fields.contextLine) {
        const QString context = MeetingText::trimmed(*fields.contextLine);
        fields.contextLine = context.isEmpty() ? std::nullopt : std::optional<QString>(context);
    }
    // The title is tested as it stands, not trimmed, so this counts on sections built by
    // MeetingBulletSection::make, which has trimmed the title and removed items without a
    // headline.
    fields.sections.removeIf([](const MeetingBulletSection& s) { return s.title.isEmpty() || s.items.isEmpty(); });
    return fields;
}

QString MeetingKeyPointsDocument::markdownText() const
{
    // Each empty string in the list becomes a blank line between blocks: title "Plan" with context
    // "Monday" gives "# Plan", a blank line, then "_Monday_".
    QStringList lines{QStringLiteral("# ") + title};
    if (contextLine && !contextLine->isEmpty())
        lines << QString() << QStringLiteral("_") + *contextLine + QStringLiteral("_");
    for (const MeetingBulletSection& section : sections) {
        lines << QString() << QStringLiteral("## ") + section.title;
        for (const MeetingBulletItem& item : section.items)
            MeetingMarkdown::appendItem(lines, item.headline, item.detail, item.citations);
    }
    return lines.join(QLatin1Char('\n'));
}

QJsonObject MeetingKeyPointsDocument::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("title"), title);
    json::putOptional(object, QStringLiteral("contextLine"), contextLine);
    object.insert(QStringLiteral("sections"), json::encodeList<MeetingBulletSection>(sections, [](const MeetingBulletSection& section) {
                      return QJsonValue(section.toJson());
                  }));
    return object;
}

std::optional<MeetingKeyPointsDocument> MeetingKeyPointsDocument::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    MeetingKeyPointsDocument document;
    document.title = reader.requiredString(QStringLiteral("title"));
    document.contextLine = reader.optionalString(QStringLiteral("contextLine"));
    // The empty list merely fills the field when decoding gives nothing. The reader has noted the
    // failure by then, and the check below refuses the document.
    document.sections = reader
                            .requiredRecord<QList<MeetingBulletSection>>(QStringLiteral("sections"), [](const QJsonValue& list) {
                                return json::decodeList<MeetingBulletSection>(list, &MeetingBulletSection::fromJson);
                            })
                            .value_or(QList<MeetingBulletSection>());
    if (!reader.ok())
        return std::nullopt;
    return document;
}

}  // namespace ploxen
