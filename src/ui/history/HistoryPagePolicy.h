#pragma once

// The history page's decisions over plain values: which tab an entry belongs to, whether it
// matches a search, the day group it falls in and the order of groups, what a copy puts on the
// clipboard, the lines a row shows, and what a saved meeting's card shows.

#include "records/HistoryEntry.h"
#include "records/MeetingSession.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace ploxen {

enum class HistoryTab { dictations, translations, meetings, notes };

namespace HistoryPagePolicy {

// "Dictations", "Translations", "Meetings", "Notes", in this order.
QStringList tabTitles();
QString title(HistoryTab tab);
std::optional<HistoryTab> tabFromTitle(const QString& title);

// The tab an entry is listed on, by the beginning of its text in any letter case: "translation:"
// → Translations, "note:" or "notiz:" → Notes, anything else → Dictations. Never Meetings.
HistoryTab tabOf(const HistoryEntry& entry);
// A dictated note, by the same prefixes (the row's marker).
bool isNote(const HistoryEntry& entry);

// The form a text is searched in: case-folded and composed, so "É" finds "é" and a decomposed
// "é" alike, while diacritics still count ("e" does not find "é").
QString searchForm(const QString& text);
// Whether an entry's text or raw text contains the search text, both in search form. The search
// is taken exactly as typed (a blank is searched for); an empty one matches everything.
bool matches(const QString& textForm, const std::optional<QString>& rawForm, const QString& searchForm);

// "Today", "Yesterday" or the day as "MMMM d, yyyy" in `locale`, for the calendar day `day`
// seen on `today`.
QString dayTitle(const QDate& day, const QDate& today, const QLocale& locale);

// The copy of a row's text: each line feed a space, each pair of spaces (one pass, left to right)
// one space, spaces and tabs trimmed from both ends.
QString normalizedForCopy(const QString& text);

// "Trace: <route> · speech: <model> (cloud) · text: <what wrote it>": the speech model that
// transcribed (else the record's backend), then the language model whose answer the text is, where
// an answer no model wrote came from, or "no language model" for fixed rules; the text part is left
// out where the trace does not say. Without a trace, "Trace: <route> · <backend>"; empty without a
// processing record.
QString traceLine(const HistoryEntry& entry);

// What a row says of a dictation Ploxen did not paste (the refusals of a password field, a window
// that was closed, a target that changed, a paste nothing took): "Nothing was pasted." or, where
// the text went to the clipboard instead, "Nothing was pasted; the text was copied.". Empty for a
// pasted or inserted text, an entry whose delivery was never recorded, and a failed
// transcription's placeholder, which says what happened itself.
QString deliveryLine(const HistoryEntry& entry);

// A meeting's duration as minutes and seconds, "%d:%02d" from the whole seconds (truncated);
// minutes are not limited to 59. A duration that is not a finite number of seconds, or a negative
// one, reads "0:00".
QString durationText(double seconds);

// What a saved meeting's card shows: plain words, the model's Markdown marks left out.
struct MeetingCard {
    QString title;           // the summary document's title, else "Meeting"
    QString overview;        // the concise paragraph; empty when there is none
    QString transcriptPreview;  // shown instead of the overview when there is none
    QStringList keyPoints;   // at most two headlines
    QStringList keyPointDetails;  // their details ("" for none)
};
MeetingCard meetingCard(const MeetingSession& session);

}  // namespace HistoryPagePolicy

}  // namespace ploxen
