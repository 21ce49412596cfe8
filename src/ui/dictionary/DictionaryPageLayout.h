#pragma once

// The derived parts of the dictionary page: which words a tab and a search show, how wide each
// word's card is, how cards pack into left-aligned rows, and what the empty page says. Pure, so
// the page redraws them from the store on every change.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

enum class DictionaryFilterTab { all, autoAdded, manuallyAdded };
QString toString(DictionaryFilterTab tab);
std::optional<DictionaryFilterTab> dictionaryFilterTabFromString(const QString& raw);
QString dictionaryFilterTabTitle(DictionaryFilterTab tab);
// The symbol beside the title: "tray.full", "sparkles", "pencil".
QString dictionaryFilterTabSymbol(DictionaryFilterTab tab);
QList<DictionaryFilterTab> allDictionaryFilterTabs();

namespace DictionaryPageLayout {

inline constexpr int kCardSpacing = 10;
inline constexpr int kMinimumRowLimit = 280;
inline constexpr int kHorizontalInsets = 40;
inline constexpr int kSuggestionsShown = 10;

// The words of a tab in stored order, then those containing the search text as typed (ignoring
// case); a search of only white space filters nothing.
QStringList filteredWords(const QStringList& words, DictionaryFilterTab tab, const QString& searchText,
                          const std::function<bool(const QString&)>& isAutoAdded);
// 9 per user-perceived character plus 130, between 200 and 430.
int estimatedCardWidth(const QString& word);
// Cards packed into rows no wider than max(width - 40, 280); a row always takes its first card.
QList<QStringList> wordRows(const QStringList& words, int availableWidth);

struct EmptyState {
    QString title;
    QString hint;
    friend bool operator==(const EmptyState&, const EmptyState&) = default;
};
EmptyState emptyState(DictionaryFilterTab tab, const QString& searchText);

}  // namespace DictionaryPageLayout

}  // namespace ploxen
