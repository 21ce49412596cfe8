/*
 * Computes what the dictionary page shows from plain arguments, with no state of its own. Words
 * are first filtered by tab and search, then packed greedily into rows using a width estimated
 * from each word's length rather than measured. The tab helpers translate between the enum, its
 * raw names and its display strings.
 */
#include "ui/dictionary/DictionaryPageLayout.h"

#include "platform/RawValues.h"
#include "text/TextTools.h"

#include <algorithm>

namespace ploxen {

namespace {

// Read in both directions by the two functions below, so a new tab needs a row here as well as a
// case in each switch and an entry in the list of all tabs.
constexpr std::array<std::pair<DictionaryFilterTab, const char*>, 3> kDictionaryFilterTabs{{
    {DictionaryFilterTab::all, "all"},
    {DictionaryFilterTab::autoAdded, "autoAdded"},
    {DictionaryFilterTab::manuallyAdded, "manuallyAdded"},
}};

}  // namespace

QString toString(DictionaryFilterTab tab) { return rawValue(kDictionaryFilterTabs, tab); }
std::optional<DictionaryFilterTab> dictionaryFilterTabFromString(const QString& raw) { return caseForRawValue(kDictionaryFilterTabs, raw); }

QString dictionaryFilterTabTitle(DictionaryFilterTab tab)
{
    switch (tab) {
    case DictionaryFilterTab::all: return QStringLiteral("All");
    case DictionaryFilterTab::autoAdded: return QStringLiteral("Auto-added");
    case DictionaryFilterTab::manuallyAdded: return QStringLiteral("Manually-added");
    }
    return {};
}

QString dictionaryFilterTabSymbol(DictionaryFilterTab tab)
{
    switch (tab) {
    case DictionaryFilterTab::all: return QStringLiteral("tray.full");
    case DictionaryFilterTab::autoAdded: return QStringLiteral("sparkles");
    case DictionaryFilterTab::manuallyAdded: return QStringLiteral("pencil");
    }
    return {};
}

QList<DictionaryFilterTab> allDictionaryFilterTabs()
{
    // The page model offers the tabs in this order.
    return {DictionaryFilterTab::all, DictionaryFilterTab::autoAdded, DictionaryFilterTab::manuallyAdded};
}

namespace DictionaryPageLayout {

QStringList filteredWords(const QStringList& words, DictionaryFilterTab tab, const QString& searchText,
                          const std::function<bool(const QString&)>& isAutoAdded)
{
    QStringList result;
    // Trimming only decides whether to search at all; the match below uses the untrimmed text, so
    // "new " finds "New York" but not "new".
    const bool searching = !TextTools::trimmed(searchText).isEmpty();
    for (const QString& word : words) {
        // On the "all" tab the callback is not called. Otherwise a word stays when its origin
        // agrees with the tab, which covers both remaining tabs with one comparison.
        if (tab != DictionaryFilterTab::all && isAutoAdded(word) != (tab == DictionaryFilterTab::autoAdded))
            continue;
        if (searching && !word.contains(searchText, Qt::CaseInsensitive))
            continue;
        result << word;
    }
    return result;
}

int estimatedCardWidth(const QString& word)
{
    const qsizetype characters = TextTools::graphemeCount(word);
    // Five characters give 175, raised to 200; ten give 220; from 34 on, 436 and more is cut to
    // 430.
    return int(std::clamp<qsizetype>(9 * characters + 130, 200, 430));
}

QList<QStringList> wordRows(const QStringList& words, int availableWidth)
{
    // A width of 0, as before the page is laid out, still yields a limit of 280 rather than a
    // negative one.
    const int limit = std::max(availableWidth - kHorizontalInsets, kMinimumRowLimit);
    QList<QStringList> rows;
    QStringList row;
    int rowWidth = 0;
    for (const QString& word : words) {
        const int width = estimatedCardWidth(word);
        // Spacing counts only between cards. At width 500 the limit is 460: two cards of 220 take
        // 450 and fit, and a third starts a new row.
        const int candidate = row.isEmpty() ? width : rowWidth + kCardSpacing + width;
        // The check for an empty row lets a 430 card stand alone under a limit of 280, and keeps
        // empty rows out of the result.
        if (!row.isEmpty() && candidate > limit) {
            rows << row;
            row = {word};
            rowWidth = width;
        } else {
            row << word;
            rowWidth = candidate;
        }
    }
    // The loop stores a row only when the next card overflows it, so the last one is added here.
    // No words give no rows.
    if (!row.isEmpty())
        rows << row;
    return rows;
}

EmptyState emptyState(DictionaryFilterTab tab, const QString& searchText)
{
    // Any search text takes precedence over the tab's own message.
    if (!searchText.isEmpty())
        return {QStringLiteral("No results found"), QStringLiteral("Try a different search term")};
    switch (tab) {
    case DictionaryFilterTab::all:
        return {QStringLiteral("No words yet"), QStringLiteral("Add words you want preserved during polishing")};
    case DictionaryFilterTab::autoAdded:
        return {QStringLiteral("No auto-added words yet"), QStringLiteral("Ploxen will list learned terms here after your corrections")};
    case DictionaryFilterTab::manuallyAdded:
        return {QStringLiteral("No manually-added words yet"), QStringLiteral("Use New word to add custom terms")};
    }
    return {};
}

}  // namespace DictionaryPageLayout

}  // namespace ploxen
