#include "assistant/AssistantGroundedNotesAnswer.h"

#include "assistant/AssistantQuestionClassifiers.h"
#include "assistant/AssistantWordForms.h"
#include "settings/AccountCollections.h"
#include "text/TextTools.h"

#include <algorithm>

namespace ploxen::AssistantGroundedNotesAnswer {

namespace {

// The common form of a note and a reminder, so that both can be ranked in one list. noteHit() and
// reminderHit() fill it by position: a field added or moved here must be added or moved in both.
struct GroundedMemoryHit {
    AssistantKnowledgeSourceType sourceType = AssistantKnowledgeSourceType::note;
    // The drawer's name for a note, but the formatted due time for a reminder.
    QString title;
    // The cleaned text; a reminder's ends in " (open)" or " (done)", which withoutState() takes
    // off again for the cards.
    QString summary;
    Date createdAt;
    double score = 0;
    // Empty for a note, which has no state of its own here; set for a reminder.
    std::optional<bool> isDone;
    QUuid sourceId;
    QString sourceRef;
    int matched = 0;  // the question's words the item holds
};

// The words a question about notes uses to ask, not to say what about: they name no subject, and
// nearly every note holds one of them ("have", "about"), so they never make a note a match.
const QStringList& questionWords()
{
    // Compared by equality with lower-case terms, so entries must be lower case and each form
    // needs its own entry: "note" does not cover "notes".
    static const QStringList words{
        QStringLiteral("note"),      QStringLiteral("notes"),     QStringLiteral("reminder"), QStringLiteral("reminders"),
        QStringLiteral("remind"),    QStringLiteral("todo"),      QStringLiteral("todos"),    QStringLiteral("task"),
        QStringLiteral("tasks"),     QStringLiteral("have"),      QStringLiteral("had"),      QStringLiteral("has"),
        QStringLiteral("about"),     QStringLiteral("any"),       QStringLiteral("anything"), QStringLiteral("all"),
        QStringLiteral("show"),      QStringLiteral("find"),      QStringLiteral("list"),     QStringLiteral("did"),
        QStringLiteral("does"),      QStringLiteral("there"),     QStringLiteral("which"),    QStringLiteral("regarding"),
        QStringLiteral("concerning"), QStringLiteral("related"),  QStringLiteral("mine"),     QStringLiteral("saved"),
        QStringLiteral("can"),       QStringLiteral("you"),       QStringLiteral("tell"),     QStringLiteral("give"),
        QStringLiteral("are"),       QStringLiteral("was"),       QStringLiteral("were"),     QStringLiteral("some"),
        QStringLiteral("something"), QStringLiteral("from"),      QStringLiteral("get"),      QStringLiteral("see"),
        QStringLiteral("erinnerung"), QStringLiteral("erinnerungen"), QStringLiteral("aufgabe"), QStringLiteral("aufgaben"),
        QStringLiteral("notiz"),     QStringLiteral("notizen"),   QStringLiteral("habe"),     QStringLiteral("meine"),
        QStringLiteral("über"),      QStringLiteral("welche"),    QStringLiteral("gibt"),     QStringLiteral("zeig"),
    };
    return words;
}

// Forms of a question's words meet from four letters of stem on ("dentists", "booking", "booked").
constexpr qsizetype kShortestStem = 4;

// Counts the terms found, not how often they occur: a note saying "dentist" five times still adds
// one for that term. The haystack is split into words first, so a term is held against words and
// their forms and not against any run of letters.
int matchedTerms(const QString& haystack, const QStringList& terms)
{
    if (terms.isEmpty())
        return 0;
    const QStringList words = AssistantWordForms::wordsOf(haystack);
    return int(std::count_if(terms.cbegin(), terms.cend(),
                             [&](const QString& term) { return AssistantWordForms::holdsAForm(words, term, kShortestStem); }));
}

// These words reach the user, are matched against the question's terms ("open reminders") and are
// what withoutState() looks for, so a change here has to be made there too.
QString stateText(bool done)
{
    return done ? QStringLiteral("done") : QStringLiteral("open");
}

// Works on its own copy, so the hit keeps its state for the citation's snippet while the card's
// title goes without it.
QString withoutState(QString summary)
{
    return summary.remove(QStringLiteral(" (open)")).remove(QStringLiteral(" (done)"));
}

// QUuid writes lower-case hex digits; upper case without braces is the one form used in the
// "note:" and "reminder:" references.
QString canonical(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The drawer's name is searched along with the text, so a question naming only the drawer finds
// the notes in it. Both are lowered because the terms are lower case.
GroundedMemoryHit noteHit(const NoteEntry& note, const QStringList& terms, Date now)
{
    const QString category = note.categoryName();
    const QString haystack = (category + QLatin1Char(' ') + note.text).toLower();
    return {AssistantKnowledgeSourceType::note,
            category,
            cleanedAssistantSnippet(note.text),
            note.createdAt,
            groundedScore(haystack, terms, note.createdAt, now),
            std::nullopt,
            note.id,
            QStringLiteral("note:") + canonical(note.id),
            matchedTerms(haystack, terms)};
}

// Two haystacks are used. The score's includes the due time, so a term found only there can lift
// the rank; the match count's leaves it out, so such a term cannot make the reminder a match by
// itself.
GroundedMemoryHit reminderHit(const ReminderEntry& reminder, const QStringList& terms, const Inputs& inputs)
{
    // The formatter may be unset; the due time is then written in ISO form.
    const QString due = inputs.formatDue ? inputs.formatDue(reminder.dueAt) : reminder.dueAt.toDateTime().toString(Qt::ISODate);
    const QString state = stateText(reminder.isDone);
    const QString haystack = (reminder.text + QStringLiteral(" due ") + due + QLatin1Char(' ') + state).toLower();
    // An open reminder gains 0.9 and a done one loses 0.4, a gap of 1.3 that is smaller than the
    // 2.2 a matched word brings. At equal age, a done reminder matching two words (4.4 − 0.4 =
    // 4.0) ranks above an open one matching one (2.2 + 0.9 = 3.1).
    const double score = groundedScore(haystack, terms, reminder.createdAt, inputs.now) + (reminder.isDone ? -0.4 : 0.9);
    return {AssistantKnowledgeSourceType::reminder,
            due,
            cleanedAssistantSnippet(reminder.text) + QStringLiteral(" (") + state + QLatin1Char(')'),
            reminder.createdAt,
            score,
            reminder.isDone,
            reminder.id,
            QStringLiteral("reminder:") + canonical(reminder.id),
            // Its words and its state ("open reminders"), not the digits of its due time.
            matchedTerms((reminder.text + QLatin1Char(' ') + state).toLower(), terms)};
}

// The confidence is the raw ranking score and not a share of 1: two matched words in a new note
// give 4.4 + 1.2 = 5.6.
AssistantSourceReference reference(const GroundedMemoryHit& hit)
{
    AssistantSourceReference ref;
    ref.sourceType = hit.sourceType;
    ref.title = hit.title;
    ref.snippet = hit.summary;
    ref.timestamp = hit.createdAt;
    ref.confidence = hit.score;
    ref.sourceRef = hit.sourceRef;
    return ref;
}

QList<AssistantSourceReference> references(const QList<GroundedMemoryHit>& hits)
{
    QList<AssistantSourceReference> refs;
    for (const GroundedMemoryHit& hit : hits)
        refs.append(reference(hit));
    return refs;
}

void sortNewestFirst(QList<GroundedMemoryHit>& hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const GroundedMemoryHit& a, const GroundedMemoryHit& b) {
        return a.createdAt.secondsSinceReferenceDate() > b.createdAt.secondsSinceReferenceDate();
    });
}

// Lays out the two kinds differently: a reminder is titled by its text with the due time below, a
// note by its drawer with the text below.
AssistantStructuredResultRow matchRow(const GroundedMemoryHit& hit, const Inputs& inputs)
{
    AssistantStructuredResultRow row;
    row.sourceId = hit.sourceId;
    row.isDone = hit.isDone;
    if (hit.sourceType == AssistantKnowledgeSourceType::reminder) {
        row.kind = AssistantStructuredResultRowKind::reminder;
        // The state is shown in the secondary text, so it is taken off the title before the title
        // is shortened.
        row.title = shortenedGroundedSummary(withoutState(hit.summary), 220);
        row.body = QStringLiteral("Due ") + hit.title;
        row.secondaryText = hit.isDone.value_or(false) ? QStringLiteral("Done") : QStringLiteral("Open");
    } else {
        row.kind = AssistantStructuredResultRowKind::note;
        row.title = hit.title;
        // A summary of up to 260 characters stays whole, and a longer one is cut back to 260 or
        // fewer before the ellipsis.
        row.body = shortenedGroundedSummary(hit.summary, TextTools::graphemeCount(hit.summary) <= 260 ? 420 : 260);
        row.secondaryText = inputs.relative ? inputs.relative(hit.createdAt) : QString();
    }
    return row;
}

}  // namespace

double groundedScore(const QString& haystack, const QStringList& terms, Date createdAt, Date now)
{
    // Without terms each item gets the same 1, which leaves age, and a reminder's state, to set
    // the order.
    const double match = terms.isEmpty() ? 1 : 2.2 * matchedTerms(haystack, terms);
    // A creation time after `now` counts as age 0, so recency never exceeds 1.2.
    const double ageDays = std::max(0.0, now.secondsSince(createdAt) / 86400.0);
    return match + std::max(0.0, 1.2 - ageDays / 18.0);
}

QString cleanedAssistantSnippet(const QString& text)
{
    // Compared with a whole trimmed, lower-cased line: "Quick context" alone on its line is
    // dropped, while "Quick context for Monday" is kept. Entries here must be lower case.
    static const QStringList boilerplate{QStringLiteral("quick context"), QStringLiteral("auto-enhanced from note context"),
                                         QStringLiteral("detected 1 actionable task with timing context.")};
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !boilerplate.contains(trimmed.toLower()))
            kept.append(trimmed);
    }
    return kept.join(QLatin1Char(' ')).replace(QStringLiteral("  "), QStringLiteral(" ")).trimmed();
}

// With a limit of 12, "call the dentist today" is first cut to "call the den", then back to the
// last space, giving "call the…". A text within the limit comes back trimmed and without an
// ellipsis.
QString shortenedGroundedSummary(const QString& text, qsizetype maxLength)
{
    const QString trimmed = text.trimmed();
    if (TextTools::graphemeCount(trimmed) <= maxLength)
        return trimmed;
    QString cut = TextTools::leadingGraphemes(trimmed, maxLength);
    // Looks for the last white space from the end; a single long word has none and stays cut at
    // the limit.
    for (qsizetype i = cut.size() - 1; i >= 0; --i) {
        if (cut[i].isSpace()) {
            const QString before = cut.left(i).trimmed();
            if (!before.isEmpty())
                cut = before;
            break;
        }
    }
    return cut + QStringLiteral("…");
}

std::optional<Answer> answer(const QString& query, const Inputs& inputs)
{
    const QString lower = query.toLower();
    if (!AssistantQuestionClassifiers::queryLikelyNotesOrReminders(lower))
        return std::nullopt;
    // Only the words that say what the question is about count: an item matches when it holds one
    // of them (or a form of it).
    QStringList terms;
    // The terms are filtered after expansion, so asking words that the expansion brings in are
    // dropped as well.
    for (const QString& term : AssistantQuestionClassifiers::expandedTerms(AssistantQuestionClassifiers::normalizedTerms(lower), lower)) {
        const QString word = term.toLower();
        if (!questionWords().contains(word))
            terms.append(word);
    }
    const QStringList asked = AssistantWordForms::wordsOf(lower);
    // Tests whole words of the question, so each form to be recognised has to be listed.
    const auto asks = [&asked](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&asked](const char* word) { return asked.contains(QLatin1String(word)); });
    };
    // Taken from the full question, since these words have already been left out of `terms`. They
    // choose the kind listed when no terms remain, and the wording when nothing is found.
    const bool namesNotes = asks({"note", "notes", "notiz", "notizen"});
    const bool namesReminders = asks({"reminder", "reminders", "erinnerung", "erinnerungen", "todo", "todos", "task", "tasks"});

    QList<GroundedMemoryHit> hits;
    for (const NoteEntry& note : inputs.notes)
        hits.append(noteHit(note, terms, inputs.now));
    for (const ReminderEntry& reminder : inputs.reminders)
        hits.append(reminderHit(reminder, terms, inputs));

    bool asksLatest = false;
    if (lower.contains(QLatin1String("reminder"))) {
        for (const char* word : {"last", "latest", "recent", "letzte", "letzten"})
            asksLatest = asksLatest || lower.contains(QLatin1String(word));
    }
    // Returns before any matching: the newest four are listed whether open or done, and the
    // question's other words do not narrow them. Without reminders the question goes on to the
    // ordinary search.
    if (asksLatest && !inputs.reminders.isEmpty()) {
        QList<ReminderEntry> newest = inputs.reminders;
        std::stable_sort(newest.begin(), newest.end(), [](const ReminderEntry& a, const ReminderEntry& b) {
            return a.createdAt.secondsSinceReferenceDate() > b.createdAt.secondsSinceReferenceDate();
        });
        QList<GroundedMemoryHit> latest;
        AssistantStructuredResultPayload card;
        card.kind = AssistantStructuredResultKind::reminders;
        for (const ReminderEntry& reminder : newest.mid(0, 4)) {
            GroundedMemoryHit hit = reminderHit(reminder, terms, inputs);
            // The order here is by date, so a fixed value replaces the computed score as the
            // citation's confidence.
            hit.score = 5;
            AssistantStructuredResultRow row;
            row.kind = AssistantStructuredResultRowKind::reminder;
            row.sourceId = hit.sourceId;
            row.isDone = hit.isDone;
            row.title = withoutState(hit.summary);
            row.body = QStringLiteral("Due ") + hit.title + QStringLiteral(" • ") + stateText(reminder.isDone);
            row.secondaryText = hit.title;
            card.rows.append(row);
            latest.append(hit);
        }
        card.title = QStringLiteral("Here are your latest %1 reminders:").arg(latest.size());
        return Answer{card.title, references(latest), card};
    }

    // With words to match, an item is a match only when it holds one; without any ("show my
    // notes"), every item of the kind the question names is.
    QList<GroundedMemoryHit> matches;
    for (const GroundedMemoryHit& hit : hits) {
        const bool isNote = hit.sourceType == AssistantKnowledgeSourceType::note;
        // With no terms, a question naming both kinds or neither keeps everything. If it names
        // one, the flags decide: for "notes", `namesNotes` is true and equals `isNote` for notes
        // only; for "reminders" it is false and equals `isNote` for reminders only.
        if (terms.isEmpty() ? (namesNotes == namesReminders || namesNotes == isNote) : hit.matched > 0)
            matches.append(hit);
    }
    // Equal scores put the newer item first; if the times are equal too, the stable sort keeps
    // notes ahead of reminders, as they were added.
    std::stable_sort(matches.begin(), matches.end(), [](const GroundedMemoryHit& a, const GroundedMemoryHit& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.createdAt.secondsSinceReferenceDate() > b.createdAt.secondsSinceReferenceDate();
    });
    // Cut before the kinds and the number are worked out, so the header speaks of the rows shown
    // and not of further matches.
    matches = matches.mid(0, 6);
    if (!matches.isEmpty()) {
        const bool anyNote = std::any_of(matches.cbegin(), matches.cend(), [](const auto& h) { return h.sourceType == AssistantKnowledgeSourceType::note; });
        const bool anyReminder =
            std::any_of(matches.cbegin(), matches.cend(), [](const auto& h) { return h.sourceType == AssistantKnowledgeSourceType::reminder; });
        const bool one = matches.size() == 1;
        // "items" needs no singular, because both kinds together make at least two.
        const QString noun = anyNote && anyReminder ? QStringLiteral("items")
                             : anyNote              ? (one ? QStringLiteral("note") : QStringLiteral("notes"))
                                                    : (one ? QStringLiteral("reminder") : QStringLiteral("reminders"));
        const QString header = (inputs.style == AssistantResponseStyle::professional ? QStringLiteral("Found ") : QStringLiteral("I found "))
                               + QString::number(matches.size()) + QStringLiteral(" relevant ") + noun + QLatin1Char(':');
        AssistantStructuredResultPayload card;
        card.title = header;
        card.kind = anyNote && anyReminder ? AssistantStructuredResultKind::mixed
                    : anyNote              ? AssistantStructuredResultKind::notes
                                           : AssistantStructuredResultKind::reminders;
        for (const GroundedMemoryHit& hit : matches)
            card.rows.append(matchRow(hit, inputs));
        return Answer{header, references(matches), card};
    }

    if (!hits.isEmpty()) {
        // Said plainly: nothing unrelated is offered in place of a match.
        const QString kinds = namesNotes == namesReminders ? QStringLiteral("notes or reminders")
                              : namesNotes                 ? QStringLiteral("notes")
                                                           : QStringLiteral("reminders");
        QStringList quoted;
        for (const QString& term : terms)
            quoted.append(QStringLiteral("\u201C") + term + QStringLiteral("\u201D"));
        const QString subject = quoted.isEmpty() ? QString() : QStringLiteral(" about ") + quoted.join(QStringLiteral(", "));
        return Answer{QStringLiteral("I couldn\u2019t find any ") + kinds + subject + QLatin1Char('.'), {}, std::nullopt};
    }
    // A shopping reminder is offered to a question about shopping only.
    static const QString none = QStringLiteral("I couldn\u2019t find any notes or reminders yet.");
    // Only an account without notes and reminders gets this far.
    if (asks({"shopping", "shoppinglist", "grocery", "groceries", "einkauf", "einkaufsliste"}))
        return Answer{none + QStringLiteral(" Want me to create a quick shopping reminder now?"), {}, std::nullopt};
    return Answer{none, {}, std::nullopt};
}

// Keeps the order of `inputs.notes` and does no ranking. Counting goes on past the last row shown,
// so 53 to-dos give a header of 53, 50 rows and a footer of "3 more".
Answer toDoList(const Inputs& inputs)
{
    constexpr qsizetype kShownToDos = 50;
    const QString& drawer = AccountCollections::defaultTodoCategoryName;
    AssistantStructuredResultPayload card;
    card.kind = AssistantStructuredResultKind::notes;
    QList<AssistantSourceReference> refs;
    qsizetype count = 0;
    qsizetype done = 0;
    for (const NoteEntry& note : inputs.notes) {
        if (note.categoryName().compare(drawer, Qt::CaseInsensitive) != 0)
            continue;
        // Counted ahead of the row limit, as is `done` below, so the header covers the whole
        // drawer.
        ++count;
        // A to-do is done once each of its tasks is.
        const bool isDone = !note.tasks.isEmpty()
                            && std::all_of(note.tasks.cbegin(), note.tasks.cend(), [](const NoteTaskItem& task) { return task.isDone; });
        done += isDone ? 1 : 0;
        if (card.rows.size() == kShownToDos)
            continue;
        // The hit is made without terms for its cleaned text and citation; the row is built here
        // because noteHit() leaves the done state empty.
        GroundedMemoryHit hit = noteHit(note, {}, inputs.now);
        AssistantStructuredResultRow row;
        row.kind = AssistantStructuredResultRowKind::note;
        row.sourceId = note.id;
        row.isDone = isDone;
        row.title = shortenedGroundedSummary(hit.summary, 220);
        row.body = isDone ? QStringLiteral("Done") : QStringLiteral("Open");
        row.secondaryText = inputs.relative ? inputs.relative(note.createdAt) : QString();
        card.rows.append(row);
        refs.append(reference(hit));
    }
    if (count == 0)
        return Answer{QStringLiteral("There\u2019s nothing on your to-do list."), {}, std::nullopt};
    card.title = QStringLiteral("Your to-do list has %1 %2").arg(count).arg(count == 1 ? QStringLiteral("to-do") : QStringLiteral("to-dos"))
                 + (done > 0 ? QStringLiteral(", %1 of them done:").arg(done) : QStringLiteral(":"));
    if (count > card.rows.size())
        card.footer = QStringLiteral("%1 more in the To Do drawer.").arg(count - card.rows.size());
    return Answer{card.title, refs, card};
}

}  // namespace ploxen::AssistantGroundedNotesAnswer
