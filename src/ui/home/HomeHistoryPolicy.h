#pragma once

// The pure decisions of the home page's recent-history card: how many dictations it lists, when
// its "View all" / "Show less" button and its bottom fade show, and each row's meta line (word
// count and how long ago).

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace ploxen::HomeHistoryPolicy {

// Collapsed, the card lists four dictations; from five on a button opens the whole list.
inline constexpr int kCollapsedCount = 4;
inline constexpr int kToggleFrom = 5;

// How many of `total` dictations the card lists.
int displayedCount(int total, bool expanded);
bool showsToggle(int total);
// The fade along the bottom edge: more than 7 expanded, more than 4 collapsed (of the whole
// history, not the listed rows).
bool showsFade(int total, bool expanded);

// "12 words • 5 min. ago": the raw transcript's word count and the time since `when`, in the
// locale's abbreviated units.
QString metaLine(qint64 words, const QDateTime& when, const QDateTime& now, const QLocale& locale = QLocale());
// The time since `when` in abbreviated units: "now", "5 sec. ago", "3 hr. ago", "in 2 min.".
QString relativeTime(const QDateTime& when, const QDateTime& now, const QLocale& locale = QLocale());

}  // namespace ploxen::HomeHistoryPolicy
