/*
 * Sorts note texts by plain keyword and pattern tests, without any state beyond constant tables.
 * Section inference runs the same ordered keyword table twice, first against the start of the
 * text's head and then against the whole text, so an explicit heading outweighs words in the body.
 * The list and informational tests are independent of it and of each other; the latter falls back
 * on a task extractor passed in by the caller.
 */
#include "settings/NoteClassification.h"

#include "platform/Regex.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

namespace ploxen {

namespace {

// Tried in this order; within a section, its keywords in order.
const std::array<std::pair<NoteSection, QStringList>, 5>& sectionKeywords()
{
    // Keywords must be lowercase, since they are compared with lowercased text. The order of the
    // sections decides ties: a text that mentions both "email" and "meeting" goes to contacts,
    // because that row comes before work.
    static const std::array<std::pair<NoteSection, QStringList>, 5> table = {{
        {NoteSection::groceries,
         {QStringLiteral("grocery list"), QStringLiteral("groceries"), QStringLiteral("shopping list"),
          QStringLiteral("einkaufsliste"), QStringLiteral("einkaufen"), QStringLiteral("grocey"), QStringLiteral("grocerie")}},
        {NoteSection::contacts,
         {QStringLiteral("contacts"), QStringLiteral("contact list"), QStringLiteral("kontakte"), QStringLiteral("kontakt"),
          QStringLiteral("telefonnummer"), QStringLiteral("email"), QStringLiteral("e-mail")}},
        {NoteSection::remember,
         {QStringLiteral("to remember"), QStringLiteral("remember"), QStringLiteral("don't forget"), QStringLiteral("dont forget"),
          QStringLiteral("merken"), QStringLiteral("merke"), QStringLiteral("zu merken")}},
        {NoteSection::work,
         {QStringLiteral("work"), QStringLiteral("meeting"), QStringLiteral("todo"), QStringLiteral("task"),
          QStringLiteral("arbeit"), QStringLiteral("aufgabe"), QStringLiteral("projekt")}},
        {NoteSection::ideas,
         {QStringLiteral("idea"), QStringLiteral("brainstorm"), QStringLiteral("inspiration"), QStringLiteral("idee"),
          QStringLiteral("ideen")}},
    }};
    return table;
}

std::optional<NoteSection> firstSectionWhere(const std::function<bool(const QString& keyword)>& matches)
{
    for (const auto& [section, keywords] : sectionKeywords()) {
        if (std::any_of(keywords.begin(), keywords.end(), matches))
            return section;
    }
    return std::nullopt;
}

QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The first non-empty piece when split once at a colon: leading colons give no piece.
QString headOf(const QString& lowered)
{
    // Example: "::work: call tom" skips two colons and gives "work". Without a further colon the
    // rest of the text is the head, and a text of colons alone gives an empty one.
    qsizetype start = 0;
    while (start < lowered.size() && lowered[start] == QLatin1Char(':'))
        ++start;
    const qsizetype colon = lowered.indexOf(QLatin1Char(':'), start);
    return lowered.mid(start, colon < 0 ? -1 : colon - start);
}

}  // namespace

namespace NoteClassification {

NoteSection inferNoteSection(const QString& text)
{
    const QString lowered = text.trimmed().toLower();
    if (lowered.isEmpty())
        return NoteSection::inbox;
    const QString head = trimmedOfSpacesAndTabs(headOf(lowered));
    if (!head.isEmpty()) {
        // This pass comes first so that a heading wins: "Meeting: buy groceries" has the head
        // "meeting" and goes to work, although the search of the whole text would meet "groceries"
        // first.
        if (const auto section = firstSectionWhere([&](const QString& keyword) { return head.startsWith(keyword); }))
            return *section;
    }
    // Substrings count here, so "network cable" goes to work through "work".
    return firstSectionWhere([&](const QString& keyword) { return lowered.contains(keyword); }).value_or(NoteSection::inbox);
}

NoteCategoryAssignment categoryAssignment(const QString& categoryName)
{
    const QString trimmed = categoryName.trimmed();
    // Section names are tried before custom ones, so a custom category cannot share the name of a
    // fixed section.
    if (const auto section = noteSectionFromCategoryName(trimmed))
        return {*section, std::nullopt};
    if (!trimmed.isEmpty())
        return {NoteSection::inbox, trimmed};
    return {};
}

bool shouldCreateListTasks(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    static const Regex bullet(QStringLiteral("(?m)^\\s*[-•*]\\s+\\S+"));
    // The blank after the mark is required, so a line opening with "3.5 km" is not a numbered
    // item, while "3. milk" is. One matching line is enough in these three patterns.
    static const Regex numbered(QStringLiteral("(?m)^\\s*\\d+[.)]\\s+\\S+"));
    static const Regex lettered(QStringLiteral("(?m)^\\s*[a-zA-Z][.)]\\s+\\S+"));
    if (bullet.matches(trimmed) || numbered.matches(trimmed) || lettered.matches(trimmed))
        return true;
    static const QStringList separators = {QStringLiteral("\n"), QStringLiteral(";"), QStringLiteral("•"), QStringLiteral(" - ")};
    for (const QString& separator : separators) {
        const QStringList pieces = trimmed.split(separator);
        // Blank pieces are left out and each separator is counted alone. "milk; eggs; bread" has
        // three pieces and is a list; "milk; eggs;" has two, and "milk; eggs - bread" has two for
        // either separator, so neither is one.
        const auto filled = std::count_if(pieces.begin(), pieces.end(), [](const QString& p) { return !p.trimmed().isEmpty(); });
        if (filled >= 3)
            return true;
    }
    return false;
}

bool looksInformationalNote(const QString& text, const NoteTaskExtraction& extractTasks)
{
    static const QStringList markers = {
        QStringLiteral("interesting article"), QStringLiteral("interessanter artikel"), QStringLiteral("just info"),
        QStringLiteral("zur info"),            QStringLiteral("idea:"),                 QStringLiteral("idee:"),
        QStringLiteral("link:"),               QStringLiteral("read later"),            QStringLiteral("watch later"),
        QStringLiteral("merken:"),             QStringLiteral("fyi"),
    };
    const QString lowered = text.toLower();
    if (std::any_of(markers.begin(), markers.end(), [&](const QString& m) { return lowered.contains(m); }))
        return true;
    // Extraction runs only when no marker was found. An empty extractTasks counts as finding no
    // task, which makes the note informational.
    return !extractTasks || extractTasks(text).isEmpty();
}

}  // namespace NoteClassification

}  // namespace ploxen
