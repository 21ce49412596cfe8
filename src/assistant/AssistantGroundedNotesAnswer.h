#pragma once

// Questions about the user's notes, reminders, shopping lists and tasks answered straight from the
// account's notes and reminders, without a model: an item matches when it holds one of the words
// the question is about (or a form of one: "dentists" for "dentist"), the words that only ask
// ("notes", "have", "about") left out; matches are scored by those words and their age, and the
// best become a short header, a card with one row per match and the cited sources. A question
// with no such words lists the items of the kind it names. "Show my last reminders" lists the
// four newest; with no match the answer says so plainly; an empty account is offered a shopping
// reminder. A question that is not about notes or reminders gets no answer. Pure.

#include "agent/AssistantActionSuggestion.h"
#include "platform/Date.h"
#include "records/AssistantKnowledgeRecord.h"
#include "records/NoteEntry.h"
#include "records/ReminderEntry.h"
#include "settings/AssistantResponseStyle.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen::AssistantGroundedNotesAnswer {

struct Inputs {
    QList<NoteEntry> notes;
    QList<ReminderEntry> reminders;
    AssistantResponseStyle style = AssistantResponseStyle::friendly;
    Date now;
    // A due time as a medium date with a short time.
    std::function<QString(Date)> formatDue;
    // A creation time relative to now, abbreviated ("5 min. ago").
    std::function<QString(Date)> relative;
};

struct Answer {
    QString message;
    QList<AssistantSourceReference> sourceRefs;
    std::optional<AssistantStructuredResultPayload> structuredResult;
};

// None: not a notes or reminders question.
std::optional<Answer> answer(const QString& query, const Inputs& inputs);
// The to-do list asked for: every note of the To Do drawer (the drawer the assistant's to-dos go
// to), in its order, a row each with whether it is done ("Your to-do list has 3 to-dos, 1 of them
// done:"); nothing else of the account's. The first 50 are shown, the footer counting the rest.
// With the drawer empty it says so, without a card.
Answer toDoList(const Inputs& inputs);
// 2.2 per term the haystack holds as a word or a form of one (1 with no terms), plus 1.2 − days/18
// of recency (at least 0).
double groundedScore(const QString& haystack, const QStringList& terms, Date createdAt, Date now);
// The lines joined with spaces, without empty lines and the enrichment's boilerplate lines.
QString cleanedAssistantSnippet(const QString& text);
// At most `maxLength` characters, cut back to the last white space, with "…".
QString shortenedGroundedSummary(const QString& text, qsizetype maxLength);

}  // namespace ploxen::AssistantGroundedNotesAnswer
