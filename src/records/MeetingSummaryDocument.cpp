/*
 * Builds, cleans, renders and codes the structured summary of a meeting. The make functions trim
 * texts and drop empty entries, and the containers count on their items having been through them;
 * the fromJson functions here end in make as well. Items without a citation can be given one found
 * in the transcript. When a summary has to come from the transcript alone, fallback picks
 * sentences by keywords and then uses the same cleaning and citation steps. The Markdown text is
 * assembled as a list of lines.
 */
#include "records/MeetingSummaryDocument.h"

#include "records/JsonCoding.h"

#include <limits>

namespace ploxen {

namespace MeetingActionPriorities {

// These texts are stored in the JSON of action items, so changing one makes stored items fail to
// read. The wording shown to the user is in title below.
QString rawValue(MeetingActionPriority priority)
{
    switch (priority) {
    case MeetingActionPriority::high: return QStringLiteral("high");
    case MeetingActionPriority::medium: return QStringLiteral("medium");
    case MeetingActionPriority::later: return QStringLiteral("later");
    }
    // Reached only with a value outside the enum. It gives a text fromRawValue knows, so the item
    // can still be read back.
    return QStringLiteral("medium");
}

// Compares against rawValue, so both directions share one set of texts. The match is exact: "High"
// gives none. A new priority must also be in the list walked here, or it can be written but not
// read.
std::optional<MeetingActionPriority> fromRawValue(const QString& raw)
{
    for (const MeetingActionPriority priority : all) {
        if (rawValue(priority) == raw)
            return priority;
    }
    return std::nullopt;
}

QString title(MeetingActionPriority priority)
{
    switch (priority) {
    case MeetingActionPriority::high: return QStringLiteral("High Priority");
    case MeetingActionPriority::medium: return QStringLiteral("Medium Priority");
    case MeetingActionPriority::later: return QStringLiteral("Later");
    }
    return QString();
}

}  // namespace MeetingActionPriorities

namespace {

// Makes a blank text the same as an absent one, so later code need not tell them apart: "  "
// becomes none and " Ana " becomes "Ana".
std::optional<QString> presentTrimmed(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString value = MeetingText::trimmed(*text);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

// A citation is shown by its quote, so one without a quote would render as a source line with
// nothing after it.
QList<MeetingTranscriptCitation> withQuotes(QList<MeetingTranscriptCitation> citations)
{
    citations.removeIf([](const MeetingTranscriptCitation& c) { return c.quote.isEmpty(); });
    return citations;
}

QStringList trimmedTexts(const QStringList& texts)
{
    QStringList out;
    for (const QString& text : texts) {
        const QString value = MeetingText::trimmed(text);
        if (!value.isEmpty())
            out.append(value);
    }
    return out;
}

// Headline "Ship the beta" with detail "on Friday" gives "Ship the beta: on Friday"; without a
// detail the headline stands alone.
QString headlineWithDetail(const QString& headline, const std::optional<QString>& detail)
{
    if (detail && !detail->isEmpty())
        return headline + QStringLiteral(": ") + *detail;
    return headline;
}

template <typename T>
QJsonArray objects(const QList<T>& items)
{
    return json::encodeList<T>(items, [](const T& item) { return QJsonValue(item.toJson()); });
}

// A missing key gives an empty list. A key holding a malformed list gives an empty list too, but
// marks the reader as failed, so the caller must check ok() before using the result.
template <typename T>
QList<T> optionalList(json::ObjectReader& reader, const QString& key)
{
    return reader.optionalRecord<QList<T>>(key, [](const QJsonValue& value) { return json::decodeList<T>(value, &T::fromJson); })
        .value_or(QList<T>());
}

// The headline and citations of a bullet or action object, under their names or older names.
struct PointMembers {
    // Stays empty when neither key is present. That is no failure in itself; the list that holds
    // the item drops it later.
    QString headline;
    std::optional<QString> detail;
    QList<MeetingTranscriptCitation> citations;
};

PointMembers readPoint(json::ObjectReader& reader)
{
    PointMembers point;
    // The presence of the newer key decides, not its content: an object with an empty "headline"
    // and a filled "text" reads as an empty headline. The citations below follow the same rule.
    const QString headlineKey = reader.has(QStringLiteral("headline")) ? QStringLiteral("headline") : QStringLiteral("text");
    point.headline = reader.optionalString(headlineKey).value_or(QString());
    point.detail = reader.optionalString(QStringLiteral("detail"));
    const QString citationsKey = reader.has(QStringLiteral("citations")) ? QStringLiteral("citations") : QStringLiteral("sourceCitations");
    point.citations = optionalList<MeetingTranscriptCitation>(reader, citationsKey);
    return point;
}

void writePoint(QJsonObject& object, const QString& headline, const std::optional<QString>& detail)
{
    object.insert(QStringLiteral("headline"), headline);
    json::putOptional(object, QStringLiteral("detail"), detail);
}

void writeCitations(QJsonObject& object, const QList<MeetingTranscriptCitation>& citations)
{
    // An empty list leaves no key, which readPoint reads back as no citations.
    if (!citations.isEmpty())
        object.insert(QStringLiteral("citations"), objects(citations));
}

}  // namespace

// --- Bullet items, sections and action items ----------------------------------------------------

MeetingBulletItem MeetingBulletItem::make(MeetingBulletItem fields)
{
    // An item left with an empty headline is still returned. Removing it is up to the section or
    // document that holds it.
    fields.headline = MeetingText::trimmed(fields.headline);
    fields.detail = presentTrimmed(fields.detail);
    fields.citations = withQuotes(std::move(fields.citations));
    return fields;
}

QString MeetingBulletItem::combinedText() const
{
    return headlineWithDetail(headline, detail);
}

MeetingBulletItem MeetingBulletItem::withFallbackCitation(const QString& transcript) const
{
    // Citations already present are kept as they are; the search below is only for items that have
    // none.
    if (!citations.isEmpty())
        return *this;
    // Headline and detail are searched together, so words from either can lead to the matching
    // sentence.
    const auto citation = MeetingTranscriptCitationResolver::bestCitation(combinedText(), transcript);
    if (!citation)
        return *this;
    MeetingBulletItem item = *this;
    item.citations = {*citation};
    // Cleaning again removes a found citation whose quote is empty, leaving the item as uncited as
    // before.
    return make(item);
}

QJsonObject MeetingBulletItem::toJson() const
{
    QJsonObject object;
    writePoint(object, headline, detail);
    writeCitations(object, citations);
    return object;
}

std::optional<MeetingBulletItem> MeetingBulletItem::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    PointMembers point = readPoint(reader);
    if (!reader.ok())
        return std::nullopt;
    // Reading ends in the same cleaning as building, so spaces or quoteless citations in stored
    // data do not reach the document.
    return make({.headline = point.headline, .detail = point.detail, .citations = point.citations});
}

MeetingBulletSection MeetingBulletSection::make(MeetingBulletSection fields)
{
    // A section may come out with an empty title or no items. It is the document's make that drops
    // such a section.
    fields.title = MeetingText::trimmed(fields.title);
    fields.items.removeIf([](const MeetingBulletItem& item) { return item.headline.isEmpty(); });
    return fields;
}

MeetingBulletSection MeetingBulletSection::fromBullets(const QString& title, const QStringList& bullets)
{
    // Plain texts become items with a headline and nothing else. Blank ones are trimmed to an
    // empty headline and removed by make.
    QList<MeetingBulletItem> items;
    for (const QString& bullet : bullets)
        items.append(MeetingBulletItem::make({.headline = bullet}));
    return make({.title = title, .items = items});
}

QJsonObject MeetingBulletSection::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("items"), objects(items));
    return object;
}

std::optional<MeetingBulletSection> MeetingBulletSection::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    const QString title = reader.requiredString(QStringLiteral("title"));
    std::optional<MeetingBulletSection> section;
    // Sections come in two forms: "items" holds objects, "bullets" plain texts. If "items" is
    // present, "bullets" is not looked at; with neither, the section has no items.
    if (reader.has(QStringLiteral("items")))
        section = make({.title = title, .items = optionalList<MeetingBulletItem>(reader, QStringLiteral("items"))});
    else
        section = fromBullets(title, reader.optionalStringList(QStringLiteral("bullets")).value_or(QStringList()));
    // Checked after both branches, because each of them reads through the same reader and can
    // still fail.
    if (!reader.ok())
        return std::nullopt;
    return section;
}

MeetingActionItem MeetingActionItem::make(MeetingActionItem fields)
{
    fields.headline = MeetingText::trimmed(fields.headline);
    fields.detail = presentTrimmed(fields.detail);
    fields.owner = presentTrimmed(fields.owner);
    fields.citations = withQuotes(std::move(fields.citations));
    return fields;
}

QString MeetingActionItem::text() const
{
    return headlineWithDetail(headline, detail);
}

MeetingActionItem MeetingActionItem::withFallbackCitation(const QString& transcript) const
{
    if (!citations.isEmpty())
        return *this;
    // Works as for bullet items, but the owner takes no part in the search, since text() holds
    // just headline and detail.
    const auto citation = MeetingTranscriptCitationResolver::bestCitation(text(), transcript);
    if (!citation)
        return *this;
    MeetingActionItem item = *this;
    item.citations = {*citation};
    return make(item);
}

QJsonObject MeetingActionItem::toJson() const
{
    QJsonObject object;
    writePoint(object, headline, detail);
    json::putOptional(object, QStringLiteral("owner"), owner);
    object.insert(QStringLiteral("priority"), MeetingActionPriorities::rawValue(priority));
    writeCitations(object, citations);
    return object;
}

std::optional<MeetingActionItem> MeetingActionItem::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    PointMembers point = readPoint(reader);
    const std::optional<QString> owner = reader.optionalString(QStringLiteral("owner"));
    // A missing priority means medium, while an unknown one such as "urgent" fails the item, and
    // with it the list it is in.
    MeetingActionPriority priority = MeetingActionPriority::medium;
    if (const auto raw = reader.optionalString(QStringLiteral("priority"))) {
        const auto known = MeetingActionPriorities::fromRawValue(*raw);
        if (!known)
            reader.fail(QStringLiteral("priority"));
        // After a failure this value is never returned; it just gives the variable something to
        // hold until the check below.
        priority = known.value_or(MeetingActionPriority::medium);
    }
    if (!reader.ok())
        return std::nullopt;
    return make({.headline = point.headline, .detail = point.detail, .owner = owner, .priority = priority, .citations = point.citations});
}

// --- The summary document ----------------------------------------------------------------------

MeetingSummaryDocument MeetingSummaryDocument::make(MeetingSummaryDocument fields)
{
    fields.title = MeetingText::trimmed(fields.title);
    fields.contextLine = presentTrimmed(fields.contextLine);
    fields.overview = MeetingText::trimmed(fields.overview);
    // Runs on the sections as given, without cleaning inside them. A section whose items all lack
    // a headline is dropped only if its own make has already emptied it.
    fields.keyPointSections.removeIf([](const MeetingBulletSection& s) { return s.title.isEmpty() || s.items.isEmpty(); });
    fields.actionItems.removeIf([](const MeetingActionItem& item) { return item.headline.isEmpty(); });
    fields.decisions.removeIf([](const MeetingBulletItem& item) { return item.headline.isEmpty(); });
    fields.risksAndBlockers.removeIf([](const MeetingBulletItem& item) { return item.headline.isEmpty(); });
    // Blank entries go and the order of the others is kept.
    fields.openQuestions = trimmedTexts(fields.openQuestions);
    fields.nextSteps = trimmedTexts(fields.nextSteps);
    return fields;
}

QList<std::pair<MeetingActionPriority, QList<MeetingActionItem>>> MeetingSummaryDocument::groupedActionItems() const
{
    QList<std::pair<MeetingActionPriority, QList<MeetingActionItem>>> groups;
    // Priorities form the outer loop, so the groups follow the order of that list and items keep
    // their own order within a group. High A, later B and high C give high with A and C, then
    // later with B. A priority without items gets no group, hence no empty heading.
    for (const MeetingActionPriority priority : MeetingActionPriorities::all) {
        QList<MeetingActionItem> items;
        for (const MeetingActionItem& item : actionItems) {
            if (item.priority == priority)
                items.append(item);
        }
        if (!items.isEmpty())
            groups.append({priority, items});
    }
    return groups;
}

QStringList MeetingSummaryDocument::citationLines(const QList<MeetingTranscriptCitation>& citations)
{
    QStringList lines;
    // At most two sources are shown for an item, to keep it short; further citations stay in the
    // document.
    for (qsizetype i = 0; i < citations.size() && i < 2; ++i) {
        const MeetingTranscriptCitation& c = citations[i];
        // The shown number is index + 1; the largest index stays the largest number shown.
        const qint64 shown = c.sentenceIndex == std::numeric_limits<qint64>::max() ? c.sentenceIndex : c.sentenceIndex + 1;
        // The quote is appended after arg has filled in the number, so a "%1" inside the quote
        // stays as spoken. Index 4 gives "  - Source S5: " and the quote.
        lines.append(QStringLiteral("  - Source S%1: ").arg(shown) + c.quote);
    }
    return lines;
}

namespace MeetingMarkdown {

QString escapedLineText(const QString& text)
{
    // Every line of the text is handled on its own, since a Markdown block can begin on any of
    // them. "# Budget" becomes "\# Budget" and is shown as typed rather than as a heading.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Markdown allows up to three spaces before a block marker, so the marker is looked for
        // after them. With four spaces, the character found here is itself a space and nothing is
        // escaped.
        qsizetype i = 0;
        while (i < line.size() && i < 3 && line.at(i) == QLatin1Char(' '))
            ++i;
        // An empty line, or one of up to three spaces, has no character to look at; reading at i
        // would run past its end.
        if (i >= line.size())
            continue;
        static const QString blockOpeners = QStringLiteral("#>-+*_=`~<|");
        if (blockOpeners.contains(line.at(i))) {
            line.insert(i, QLatin1Char('\\'));
            // One backslash is enough: a line opened by one of these characters cannot also open
            // with a number.
            continue;
        }
        // An ordered-list marker: up to nine digits, then "." or ")".
        qsizetype digits = i;
        // isDigit also accepts digits of other scripts, which do not start a list in Markdown,
        // hence the ASCII limit. With ten digits the loop stops after nine, the next character is
        // a digit, and the line stays unchanged.
        while (digits < line.size() && digits - i < 9 && line.at(digits).isDigit() && line.at(digits).unicode() < 128)
            ++digits;
        // The backslash goes before the mark, not the digits, as Markdown escapes punctuation
        // only: "2024. Review" becomes "2024\. Review". Without it the year would turn into a list
        // number.
        if (digits > i && digits < line.size() && (line.at(digits) == QLatin1Char('.') || line.at(digits) == QLatin1Char(')')))
            line.insert(digits, QLatin1Char('\\'));
    }
    return lines.join(QLatin1Char('\n'));
}

void appendItem(QStringList& lines, const QString& headline, const std::optional<QString>& detail,
                const QList<MeetingTranscriptCitation>& citations)
{
    // The detail and the sources are indented by two spaces, which nests them under this bullet.
    lines.append(QStringLiteral("- ") + escapedLineText(headline));
    if (detail && !detail->isEmpty())
        lines.append(QStringLiteral("  - ") + escapedLineText(*detail));
    lines.append(MeetingSummaryDocument::citationLines(citations));
}

}  // namespace MeetingMarkdown

QString MeetingSummaryDocument::markdownText() const
{
    QStringList lines{QStringLiteral("# ") + title};
    if (contextLine && !contextLine->isEmpty())
        lines << QString() << QStringLiteral("_") + *contextLine + QStringLiteral("_");
    // The overview heading is written even when the text is empty; the sections after it appear
    // only when they have entries.
    lines << QString() << QStringLiteral("## Overview") << MeetingMarkdown::escapedLineText(overview);
    if (!keyPointSections.isEmpty()) {
        lines << QString() << QStringLiteral("## Key Discussion Points");
        for (const MeetingBulletSection& section : keyPointSections) {
            lines << QString() << QStringLiteral("### ") + section.title;
            for (const MeetingBulletItem& item : section.items)
                MeetingMarkdown::appendItem(lines, item.headline, item.detail, item.citations);
        }
    }
    if (!decisions.isEmpty()) {
        lines << QString() << QStringLiteral("## Decisions");
        for (const MeetingBulletItem& item : decisions)
            MeetingMarkdown::appendItem(lines, item.headline, item.detail, item.citations);
    }
    const auto groups = groupedActionItems();
    if (!groups.isEmpty()) {
        lines << QString() << QStringLiteral("## Action Items");
        for (const auto& [priority, items] : groups) {
            lines << QString() << QStringLiteral("### ") + MeetingActionPriorities::title(priority);
            for (const MeetingActionItem& item : items) {
                // The owner joins the headline before escaping, so the bullet reads "Send the
                // notes (Ana)".
                const QString headline = item.owner ? item.headline + QStringLiteral(" (") + *item.owner + QStringLiteral(")") : item.headline;
                MeetingMarkdown::appendItem(lines, headline, item.detail, item.citations);
            }
        }
    }
    // The reply's open questions and next steps, parsed and kept, are shown too, each under a
    // heading of its own after the action items.
    for (const auto& [heading, texts] : {std::pair{QStringLiteral("## Open Questions"), &openQuestions},
                                         std::pair{QStringLiteral("## Next Steps"), &nextSteps}}) {
        if (texts->isEmpty())
            continue;
        lines << QString() << heading;
        for (const QString& text : *texts)
            MeetingMarkdown::appendItem(lines, text, std::nullopt, {});
    }
    return lines.join(QLatin1Char('\n'));
}

MeetingSummaryDocument MeetingSummaryDocument::withFallbackCitations(const QString& transcript) const
{
    // Works on a copy and leaves this document unchanged.
    MeetingSummaryDocument document = *this;
    for (MeetingBulletSection& section : document.keyPointSections) {
        // The copy's sections get new ids, so sections of the two documents cannot be matched by
        // id.
        section.id = QUuid::createUuid();
        for (MeetingBulletItem& item : section.items)
            item = item.withFallbackCitation(transcript);
    }
    for (MeetingActionItem& item : document.actionItems)
        item = item.withFallbackCitation(transcript);
    for (MeetingBulletItem& item : document.decisions)
        item = item.withFallbackCitation(transcript);
    for (MeetingBulletItem& item : document.risksAndBlockers)
        item = item.withFallbackCitation(transcript);
    // The copy goes through the document's cleaning too, so the result is clean even if this
    // document was filled in without make.
    return make(document);
}

namespace {

// A filler word or phrase standing on its own: no letter or number right before or after it.
bool containsWholeWord(const QString& lower, const QString& word)
{
    qsizetype from = 0;
    // Each hit is tested for its neighbours: "um" inside "umbrella" is passed over because a
    // letter follows, while "um," counts. The ends of the text serve as boundaries too.
    while ((from = lower.indexOf(word, from)) >= 0) {
        const qsizetype end = from + word.size();
        const bool startBoundary = from == 0 || !lower.at(from - 1).isLetterOrNumber();
        const bool endBoundary = end >= lower.size() || !lower.at(end).isLetterOrNumber();
        if (startBoundary && endBoundary)
            return true;
        // Moves on by one character rather than past the hit, so an overlapping occurrence is not
        // skipped. In "uhuh uh" the hits at 0 and 2 fail and the one at 5 succeeds.
        from += 1;
    }
    return false;
}

// Finds the needles anywhere, also inside longer words, unlike containsWholeWord. The text must
// already be in lower case, and so must the needles.
bool containsAny(const QString& lower, std::initializer_list<const char*> needles)
{
    for (const char* needle : needles) {
        if (lower.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

}  // namespace

MeetingSummaryDocument MeetingSummaryDocument::fallback(const QString& transcript, const QString& title,
                                                        const std::optional<QString>& contextLine)
{
    // Sentences are cut from this collapsed text, and the citations are later looked up in the
    // same text, so both see the same spacing.
    const QString normalized = MeetingText::collapsedWhitespace(transcript);
    const QStringList sentences = MeetingTranscriptCitationResolver::sentences(normalized);

    QString overview;
    // Up to three opening sentences are joined into one paragraph: "A", "B" and "C" give "A. B.
    // C.". If no sentence was found, the first 280 characters as the reader sees them are used
    // instead.
    if (!sentences.isEmpty())
        overview = sentences.mid(0, 3).join(QStringLiteral(". ")) + QLatin1Char('.');
    else
        overview = MeetingText::leadingGraphemes(normalized, 280);
    // An empty or blank transcript ends up here, so the overview section still has something to
    // show.
    if (MeetingText::trimmed(overview).isEmpty())
        overview = QStringLiteral("No overview available.");

    QList<MeetingBulletItem> keyPoints;
    // Key points come from the first six sentences only, so there may be fewer than six or none.
    // Very short sentences and those with filler words are skipped, not replaced by later ones.
    for (const QString& sentence : sentences.mid(0, 6)) {
        const QString lower = sentence.toLower();
        // Counting graphemes treats an accented letter or an emoji as one character, however many
        // code units it takes.
        if (MeetingText::graphemeCount(lower) < 25)
            continue;
        bool filler = false;
        for (const char* word : {"um", "uh", "you know", "whatever"})
            filler = filler || containsWholeWord(lower, QLatin1String(word));
        if (!filler)
            keyPoints.append(MeetingBulletItem::make({.headline = MeetingText::leadingGraphemes(sentence, 160)}));
    }
    QList<MeetingBulletItem> decisions;
    QList<MeetingActionItem> actions;
    for (const QString& sentence : sentences) {
        const QString lower = sentence.toLower();
        // The first two matching sentences win, and this test does not exclude the next one:
        // "Let's ship on Friday" matches both lists and becomes a decision and an action.
        if (decisions.size() < 2 && containsAny(lower, {"decided", "agreed", "confirmed", "approved", "going to", "lets", "let's"}))
            decisions.append(MeetingBulletItem::make({.headline = MeetingText::leadingGraphemes(sentence, 160)}));
        // Actions have their own limits, four entries of up to 120 characters, and are still
        // collected once the decisions are full.
        if (actions.size() < 4 && containsAny(lower, {"need to", "should", "follow up", "please", "can you", "let's", "let us"}))
            actions.append(MeetingActionItem::make({.headline = MeetingText::leadingGraphemes(sentence, 120)}));
    }
    QList<MeetingBulletSection> sections;
    if (!keyPoints.isEmpty())
        sections.append(MeetingBulletSection::make({.title = QStringLiteral("Key Discussion Points"), .items = keyPoints}));
    // The document is cleaned first and cited afterwards, so the search is not spent on entries
    // that would be dropped.
    return make({.title = title, .contextLine = contextLine, .overview = overview, .keyPointSections = sections,
                 .actionItems = actions, .decisions = decisions})
        .withFallbackCitations(normalized);
}

QJsonObject MeetingSummaryDocument::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("title"), title);
    json::putOptional(object, QStringLiteral("contextLine"), contextLine);
    object.insert(QStringLiteral("overview"), overview);
    // The lists are written even when empty, while an absent context line leaves no key. Reading
    // accepts either form for the lists.
    object.insert(QStringLiteral("keyPointSections"), objects(keyPointSections));
    object.insert(QStringLiteral("actionItems"), objects(actionItems));
    object.insert(QStringLiteral("decisions"), objects(decisions));
    object.insert(QStringLiteral("risksAndBlockers"), objects(risksAndBlockers));
    object.insert(QStringLiteral("openQuestions"), QJsonArray::fromStringList(openQuestions));
    object.insert(QStringLiteral("nextSteps"), QJsonArray::fromStringList(nextSteps));
    return object;
}

std::optional<MeetingSummaryDocument> MeetingSummaryDocument::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    MeetingSummaryDocument document;
    // The title is the one required key. A missing overview or list reads as empty, so a summary
    // with fewer fields still loads, but a present value of the wrong type fails the document.
    document.title = reader.requiredString(QStringLiteral("title"));
    document.contextLine = reader.optionalString(QStringLiteral("contextLine"));
    document.overview = reader.optionalString(QStringLiteral("overview")).value_or(QString());
    document.keyPointSections = optionalList<MeetingBulletSection>(reader, QStringLiteral("keyPointSections"));
    document.actionItems = optionalList<MeetingActionItem>(reader, QStringLiteral("actionItems"));
    document.decisions = optionalList<MeetingBulletItem>(reader, QStringLiteral("decisions"));
    document.risksAndBlockers = optionalList<MeetingBulletItem>(reader, QStringLiteral("risksAndBlockers"));
    document.openQuestions = reader.optionalStringList(QStringLiteral("openQuestions")).value_or(QStringList());
    document.nextSteps = reader.optionalStringList(QStringLiteral("nextSteps")).value_or(QStringList());
    if (!reader.ok())
        return std::nullopt;
    // Unlike MeetingKeyPointsDocument, a summary is cleaned on reading. Writing it again can
    // therefore give different JSON from what was read, for example without a section that had no
    // items.
    return make(document);
}

}  // namespace ploxen
