#pragma once

// The structured summary of a meeting and the records it is built from. One JSON form serves the
// model answers, the stored meetings and the last-meeting record; the Markdown rendering is the
// summary text kept with every meeting.
//
// The records are immutable values built through `make`, which cleans what it is given (texts
// trimmed, empty entries dropped). Item and section ids are list identities only: never written,
// fresh on every read, and part of equality.

#include "records/MeetingTranscriptCitation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <utility>

namespace ploxen {

enum class MeetingActionPriority { high, medium, later };

namespace MeetingActionPriorities {
inline constexpr MeetingActionPriority all[] = {MeetingActionPriority::high, MeetingActionPriority::medium, MeetingActionPriority::later};
QString rawValue(MeetingActionPriority priority);
// Exactly "high", "medium" or "later".
std::optional<MeetingActionPriority> fromRawValue(const QString& raw);
// "High Priority", "Medium Priority", "Later".
QString title(MeetingActionPriority priority);
}  // namespace MeetingActionPriorities

struct MeetingBulletItem {
    QUuid id = QUuid::createUuid();
    QString headline {};
    std::optional<QString> detail {};
    QList<MeetingTranscriptCitation> citations {};

    // Headline and detail trimmed, an empty detail absent, citations with an empty quote dropped.
    static MeetingBulletItem make(MeetingBulletItem fields);
    // The headline, with ": " and the detail when it has one.
    QString combinedText() const;
    // The item, with the transcript sentence it best matches as its citation when it had none.
    MeetingBulletItem withFallbackCitation(const QString& transcript) const;

    // "headline", "detail" (when present), "citations" (when any). Reading takes "text" for a
    // missing headline and "sourceCitations" for missing citations, and gives a fresh id.
    QJsonObject toJson() const;
    static std::optional<MeetingBulletItem> fromJson(const QJsonValue& value);
    friend bool operator==(const MeetingBulletItem&, const MeetingBulletItem&) = default;
};

struct MeetingBulletSection {
    QUuid id = QUuid::createUuid();
    QString title {};
    QList<MeetingBulletItem> items {};

    // Title trimmed, items with an empty headline dropped.
    static MeetingBulletSection make(MeetingBulletSection fields);
    // One item per text (trimmed; blank ones disappear).
    static MeetingBulletSection fromBullets(const QString& title, const QStringList& bullets);

    // "title" and "items". Reading requires "title"; without "items" it takes "bullets", a list
    // of plain texts.
    QJsonObject toJson() const;
    static std::optional<MeetingBulletSection> fromJson(const QJsonValue& value);
    friend bool operator==(const MeetingBulletSection&, const MeetingBulletSection&) = default;
};

struct MeetingActionItem {
    QUuid id = QUuid::createUuid();
    QString headline {};
    std::optional<QString> detail {};
    std::optional<QString> owner {};
    MeetingActionPriority priority = MeetingActionPriority::medium;
    QList<MeetingTranscriptCitation> citations {};

    // Headline, detail and owner trimmed, empty ones absent; citations with an empty quote dropped.
    static MeetingActionItem make(MeetingActionItem fields);
    QString text() const;
    MeetingActionItem withFallbackCitation(const QString& transcript) const;

    // As a bullet, plus "owner" (when present) and "priority" (always; missing reads as medium,
    // any other text fails).
    QJsonObject toJson() const;
    static std::optional<MeetingActionItem> fromJson(const QJsonValue& value);
    friend bool operator==(const MeetingActionItem&, const MeetingActionItem&) = default;
};

struct MeetingSummaryDocument {
    QString title {};
    std::optional<QString> contextLine {};
    QString overview {};
    QList<MeetingBulletSection> keyPointSections {};
    QList<MeetingActionItem> actionItems {};
    QList<MeetingBulletItem> decisions {};
    QList<MeetingBulletItem> risksAndBlockers {};
    QStringList openQuestions {};
    QStringList nextSteps {};

    // Title, context line and overview trimmed (a blank context line absent); sections without a
    // title or items, and items without a headline, dropped; the two text lists trimmed and blank
    // entries dropped.
    static MeetingSummaryDocument make(MeetingSummaryDocument fields);

    // The non-empty priority groups, high first, each in document order.
    QList<std::pair<MeetingActionPriority, QList<MeetingActionItem>>> groupedActionItems() const;
    // At most two "  - Source S<n>: quote" lines.
    static QStringList citationLines(const QList<MeetingTranscriptCitation>& citations);
    // Lines joined by line feeds, none after the last. Field texts that would open a Markdown
    // block where they stand (a heading, list, quote, fence, rule) are escaped.
    QString markdownText() const;
    // Every item without citations gets the transcript sentence it best matches; sections get
    // fresh ids.
    MeetingSummaryDocument withFallbackCitations(const QString& transcript) const;
    // A summary built from the transcript alone, without a model.
    static MeetingSummaryDocument fallback(const QString& transcript, const QString& title,
                                           const std::optional<QString>& contextLine);

    // "title" required; the others optional (overview empty, lists empty); read through `make`.
    QJsonObject toJson() const;
    static std::optional<MeetingSummaryDocument> fromJson(const QJsonValue& value);
    friend bool operator==(const MeetingSummaryDocument&, const MeetingSummaryDocument&) = default;
};

namespace MeetingMarkdown {
// A field text placed at the start of a Markdown line, with the characters that would open a
// block there escaped; every line of a multi-line text is treated so.
QString escapedLineText(const QString& text);
// The lines of one bullet: "- headline", "  - detail", then the citation lines.
void appendItem(QStringList& lines, const QString& headline, const std::optional<QString>& detail,
                const QList<MeetingTranscriptCitation>& citations);
}  // namespace MeetingMarkdown

}  // namespace ploxen
