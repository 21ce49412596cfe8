/*
 * Asks a chat model for tasks in up to three attempts and puts each candidate through one filter
 * before it is kept. Replies are decoded by NoteTaskText, and offer() normalises, judges and
 * deduplicates every candidate, whether it comes from the model or from the rule-based extraction
 * that fills the remaining places. The set of excluded keys is the shared state: it starts with
 * the caller's keys, grows with each accepted task, and feeds both the duplicate check and the
 * next prompt. Accepted tasks stay as plain text with a due string until the end, when they become
 * note items.
 */
#include "ui/notes/NoteTaskGeneration.h"

#include "llm/GroqChatClient.h"
#include "notes/intelligence/NoteTaskGenerationPolicy.h"
#include "platform/Log.h"
#include "platform/Regex.h"
#include "research/ResearchFeedDates.h"
#include "ui/notes/NoteTaskText.h"

#include <QStringList>

#include <algorithm>

namespace ploxen::NoteTaskGeneration {

namespace {

using NoteTaskText::TaskJSON;

// Looked for as substrings of the lower-cased candidate, so entries must be lower case, and a
// short one such as "brainstorm" also rejects "brainstorming ideas".
const QStringList& fillerPhrases()
{
    static const QStringList phrases{
        QStringLiteral("define the main objective"), QStringLiteral("define objective"), QStringLiteral("break into concrete next steps"),
        QStringLiteral("concrete next steps"), QStringLiteral("research topic"), QStringLiteral("clarify goal"),
        QStringLiteral("plan approach"), QStringLiteral("brainstorm"), QStringLiteral("create a strategy"),
        QStringLiteral("take the next concrete step"), QStringLiteral("complete the highest-impact action"),
        QStringLiteral("review the result and set the next step"), QStringLiteral("review result")};
    return phrases;
}

// Runs on lower-cased text, so verbs are listed in lower case. The closing word boundary keeps
// "set" from accepting "settle the bill". A verb missing here, in either language, means tasks
// starting with it are dropped.
const Regex& actionVerbFirst()
{
    static const Regex pattern(QStringLiteral(
        "^(mix|knead|proof|score|bake|preheat|shape|slice|prep|cook|boil|fry|roast|season|plate|call|send|book|buy|write|"
        "review|finish|submit|check|organize|schedule|find|reach|set|prepare|go|share|contact|message|update|melde|meldet|"
        "kontaktiere|teile|prüfe|plane|sende|rufe|geh|stelle)\\b"));
    return pattern;
}

// The extra test for notes in the bread domain, again by lower-case substring: "preheat the oven"
// passes through "oven", "buy flour" contains none of these and is refused.
const QStringList& breadWords()
{
    static const QStringList words{QStringLiteral("dough"), QStringLiteral("knead"), QStringLiteral("proof"),
                                   QStringLiteral("bake"),  QStringLiteral("loaf"),  QStringLiteral("score"),
                                   QStringLiteral("starter"), QStringLiteral("rise"), QStringLiteral("oven")};
    return words;
}

// A QSet has no fixed order, so sorting makes the same keys give the same prompt. Keys cut off
// after the tenth are still refused by offer(), which checks the whole set.
QString avoidList(const QSet<QString>& keys)
{
    if (keys.isEmpty())
        return QStringLiteral("none");
    QStringList sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted.mid(0, kListedAvoidKeys).join(QStringLiteral(", "));
}

// Takes the candidate when it is useful and new; `excluded` grows with it.
void offer(const QString& text, const std::optional<QString>& dueAt, const QString& noteText, QSet<QString>& excluded,
           QList<TaskJSON>& accepted)
{
    const QString normalized = NoteTaskText::normalizeTaskText(text);
    if (normalized.isEmpty() || !isUsefulTopicTask(normalized, noteText))
        return;
    // The same form as NoteTaskText::taskKey, so "1. Call the bank." and "call the bank" count as
    // one task. The caller's excluded keys must have this form too, or existing tasks are not
    // recognised.
    const QString key = normalized.toLower();
    if (excluded.contains(key))
        return;
    // Only accepted tasks enter the set; a candidate refused as not useful is not named in the
    // next prompt's avoid list.
    excluded.insert(key);
    accepted.append(TaskJSON{normalized, dueAt});
}

}  // namespace

// The returned function holds the client by reference, so the client must outlive it and each run
// that uses it.
std::function<QCoro::Task<Result<QString, QString>>(QList<GroqChat::Message>, double)> Operations::chat(GroqChatClient& client)
{
    return [&client](QList<GroqChat::Message> messages, double temperature) -> QCoro::Task<Result<QString, QString>> {
        auto reply = co_await client.complete(GroqChat::Model::gpt_oss_120b, std::move(messages), temperature, kMaxTokens, true,
                                              std::nullopt, kTimeoutMs);
        if (!reply.ok())
            co_return Result<QString, QString>(failure(reply.error().description));
        co_return Result<QString, QString>(std::move(reply).value());
    };
}

bool isUsefulTopicTask(const QString& candidate, const QString& noteText)
{
    // Normalising here lets callers pass raw text; it also leaves single spaces, which the word
    // count below splits on.
    const QString normalized = NoteTaskText::normalizeTaskText(candidate);
    if (normalized.isEmpty())
        return false;
    const QString lowered = normalized.toLower();
    for (const QString& phrase : fillerPhrases()) {
        if (lowered.contains(phrase))
            return false;
    }
    // The prompt asks for 3 to 9 words, but up to 12 are accepted, so a slightly long task is not
    // lost.
    if (lowered.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > kMaxWords)
        return false;
    if (!actionVerbFirst().matches(lowered))
        return false;
    if (!NoteTaskGenerationPolicy::isSemanticallyGrounded(lowered, noteText))
        return false;
    if (NoteTaskGenerationPolicy::inferDomain(noteText) == NoteTaskGenerationDomain::breadBaking)
        return std::any_of(breadWords().begin(), breadWords().end(), [&](const QString& word) { return lowered.contains(word); });
    return true;
}

// Attempt 1 runs at 0.2, attempts 2 and 3 at 0.16.
double temperature(int attempt)
{
    return attempt <= 1 ? 0.2 : 0.16;
}

// The count in the prompt is only a request; generateTopicTasks enforces the limit on what comes
// back. The reply shape asked for here must remain one that NoteTaskText::decodeTaskArray can
// read.
QList<GroqChat::Message> requestMessages(const QString& noteText, int desiredCount, const QSet<QString>& excludedKeys)
{
    const QStringList lines{
        QStringLiteral("Generate exactly ") + QString::number(desiredCount) + QStringLiteral(" practical TODO tasks from this note."),
        QString(),
        QStringLiteral("Rules:"),
        QStringLiteral("- Keep tasks concrete and non-technical."),
        QStringLiteral("- Start each task with a clear action verb."),
        QStringLiteral("- Use short task text (3-9 words)."),
        QStringLiteral("- Turn the note's stated goal into useful next actions. You may infer ordinary steps that are clearly required by that goal."),
        QStringLiteral("- Keep every task semantically grounded in the note. Exact word overlap is not required."),
        QStringLiteral("- Do not invent people, brands, places, dates, deadlines, quantities, or commitments not present in the note."),
        QStringLiteral("- Avoid generic fallback tasks (for example: \"take next step\", \"review result\", \"plan approach\")."),
        QStringLiteral("- No meta tasks such as: \"define objective\", \"break into steps\", \"research topic\", \"clarify goal\", \"plan approach\"."),
        QStringLiteral("- Avoid duplicates and avoid repeating already existing tasks: ") + avoidList(excludedKeys) + QStringLiteral("."),
        QStringLiteral("- Keep dueAt null unless note explicitly contains a date/time."),
        QStringLiteral("- Keep language aligned with the note."),
        QStringLiteral("- Domain hint: ") + NoteTaskGenerationPolicy::domainHint(noteText),
        QStringLiteral("- Primary note anchor: ") + NoteTaskText::inferTopic(noteText),
        QString(),
        QStringLiteral("Example:"),
        QStringLiteral("Note: \"Reminder: baked bread\""),
        QStringLiteral("Good tasks:"),
        QStringLiteral("- \"Mix & knead the dough\""),
        QStringLiteral("- \"Proof (rise) the dough\""),
        QStringLiteral("- \"Score & bake the loaf\""),
        QString(),
        QStringLiteral("Return strictly JSON with this shape and nothing else:"),
        QStringLiteral("{\"tasks\":[{\"text\":\"...\", \"dueAt\": null}]}"),
        QString(),
        QStringLiteral("Note:"),
        noteText,
    };
    return {GroqChat::Message(GroqChat::Role::system,
                              QStringLiteral("You are a practical everyday task planner. Generate only note-grounded tasks. Output valid JSON only.")),
            GroqChat::Message(GroqChat::Role::user, lines.join(QLatin1Char('\n')))};
}

// The parameters are taken by value because they must survive each co_await, and so the growing
// key set stays local to the run. `complete` has no default and must be set when at least one task
// is wanted. The result may be shorter than desired, or empty.
QCoro::Task<QList<NoteTaskItem>> generateTopicTasks(QString noteText, int desiredCount, QSet<QString> excludedKeys, Operations ops)
{
    if (desiredCount < 1)
        co_return {};
    QList<TaskJSON> accepted;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        ops.progress(QStringLiteral("Generating topic tasks (") + QString::number(attempt) + QStringLiteral("/3)\u2026"));
        // Later attempts ask only for what is missing: with three wanted and two kept from the
        // first reply, the second asks for one and has those two among its excluded keys.
        const int asked = std::max<int>(1, desiredCount - int(accepted.size()));
        const Result<QString, QString> reply = co_await ops.complete(requestMessages(noteText, asked, excludedKeys), temperature(attempt));
        if (!reply.ok()) {
            LogLine(QStringLiteral("[NotesView]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Topic task generation attempt ") + QString::number(attempt) + QStringLiteral(" failed: ") + reply.error());
        } else {
            // A reply that cannot be decoded counts as an empty list, so it uses up the attempt
            // without ending the run.
            for (const TaskJSON& candidate : NoteTaskText::decodeTaskArray(reply.value()).value_or(QList<TaskJSON>())) {
                if (accepted.size() >= desiredCount)
                    break;
                offer(candidate.text, candidate.dueAt, noteText, excludedKeys, accepted);
            }
        }
        if (accepted.size() >= desiredCount)
            break;
    }
    if (accepted.size() < desiredCount) {
        for (const NoteTaskItem& item : ops.extract(noteText)) {
            if (accepted.size() >= desiredCount)
                break;
            // The due time travels as text like the model's, and converting to UTC first keeps the
            // instant exact to the second: 09:00 at +02:00 is written as 07:00 with a "Z".
            const std::optional<QString> due =
                item.dueAt ? std::optional<QString>(item.dueAt->toDateTime().toUTC().toString(Qt::ISODate)) : std::nullopt;
            // Extracted tasks pass the same filter as the model's, so one without a listed verb in
            // front is dropped here as well.
            offer(item.text, due, noteText, excludedKeys, accepted);
        }
    }
    QList<NoteTaskItem> tasks;
    for (const TaskJSON& task : accepted) {
        // A due text that does not read as a date costs the task its due date, not its place.
        const std::optional<Date> due = task.dueAt ? ResearchFeedDates::internetDateTime(*task.dueAt) : std::nullopt;
        // Every task gets the same confidence; one from the extraction does not keep its own.
        tasks.append(NoteTaskItem{.text = NoteTaskText::normalizeTaskText(task.text), .dueAt = due, .confidence = kConfidence});
    }
    co_return tasks;
}

// 1 gives "Added 1 grounded task from your note.", 2 gives "Added 2 grounded tasks from your
// note." and 3 gives "Added 3 grounded tasks."
QString addedMessage(int added)
{
    return QStringLiteral("Added ") + QString::number(added) + QStringLiteral(" grounded task") + (added == 1 ? QString() : QStringLiteral("s"))
           + (added >= 3 ? QStringLiteral(".") : QStringLiteral(" from your note."));
}

}  // namespace ploxen::NoteTaskGeneration
