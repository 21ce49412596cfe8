/*
 * Turns a note into at most three suggested tasks. schedule starts run as a detached coroutine. It
 * sends the note with its instructions to the model, parses the reply, and falls back on fixed
 * tasks when nothing usable came. Only after that wait is the store read, and the note is looked
 * up again because it may have changed or gone meanwhile. Both parsing and fallback end in
 * suggestionItems, so each suggestion is cleaned and capped the same way, and its confidence tells
 * which way it came.
 */
#include "notes/intelligence/NoteTaskSuggestions.h"

#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/Regex.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ploxen {

const QString NoteTaskSuggestions::kSystemPrompt = QStringLiteral("You extract practical tasks from notes. Return valid JSON only.");

namespace {

// A model's task as it may be stored: one line of readable text. Control characters (a tab, a
// stray escape) become blanks, U+FFFD (bytes the model's decoder could not read) goes, and runs
// of blanks close up.
QString storableTask(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QChar(QChar::ReplacementCharacter))
            continue;
        // A control character turns into a blank instead of vanishing, so "Call<tab>Anna" stays
        // two words; simplified() then trims the ends and closes up the runs.
        out += c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    }
    return out.simplified();
}

// Texts that are empty after cleaning do not count towards the limit: from "", "a", "b", "c", "d"
// the items are a, b and c. The order of the texts is kept.
QList<NoteTaskItem> suggestionItems(const QStringList& texts, double confidence)
{
    QList<NoteTaskItem> items;
    for (const QString& text : texts) {
        if (items.size() == NoteTaskSuggestions::kMostSuggestions)
            break;
        const QString task = storableTask(text);
        if (!task.isEmpty())
            items << NoteTaskItem{.text = task, .isDone = false, .dueAt = std::nullopt, .confidence = confidence};
    }
    return items;
}

// The texts of {"tasks":[{"text":...}]}; none when the candidate is not that document.
std::optional<QStringList> decodeSuggestionDocument(const QString& candidate)
{
    // Text that does not parse gives a null document, whose object() is empty, so the lookup can
    // come before the isObject check.
    const QJsonDocument document = QJsonDocument::fromJson(candidate.toUtf8());
    const QJsonValue tasks = document.object().value(QStringLiteral("tasks"));
    if (!document.isObject() || !tasks.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue& task : tasks.toArray()) {
        const QJsonValue text = task.toObject().value(QStringLiteral("text"));
        // One malformed entry rejects the whole document, so the caller goes on to its next
        // reading of the reply instead of keeping half a list.
        if (!task.isObject() || !text.isString())
            return std::nullopt;
        const QString trimmed = text.toString().trimmed();
        if (!trimmed.isEmpty())
            texts << trimmed;
    }
    // An empty list is still an answer: {"tasks":[]} means no tasks and must stay distinct from
    // nullopt, which sends the caller on to other readings.
    return texts;
}

}  // namespace

NoteTaskSuggestions::NoteTaskSuggestions(SettingsStore& store, Operations operations, QObject* parent)
    : QObject(parent)
    , store_(&store)
    , operations_(std::move(operations))
{
}

// The note comes last, after the "Note:" line, and goes in unchanged. The JSON shape asked for
// here is the one decodeSuggestionDocument accepts, so the two must change together.
QString NoteTaskSuggestions::modelInput(const QString& noteText)
{
    const QStringList lines{QStringLiteral("Extract the top 3 actionable tasks implied by this note."),
                            QString(),
                            QStringLiteral("Rules:"),
                            QStringLiteral("- Return tasks only (no explanation)."),
                            QStringLiteral("- Keep each task concrete and short."),
                            QStringLiteral("- If no action is implied, return an empty array."),
                            QStringLiteral("- Keep the same language as the note."),
                            QStringLiteral("- Output strict JSON: {\"tasks\":[{\"text\":\"...\"}]}"),
                            QString(),
                            QStringLiteral("Note:")};
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + noteText;
}

QList<NoteTaskItem> NoteTaskSuggestions::parseTaskSuggestions(const QString& reply)
{
    QString cleaned = reply;
    // The longer fence mark goes first: removing the bare one before it would leave the word
    // "json" in front of the document.
    cleaned.remove(QStringLiteral("```json"));
    cleaned.remove(QStringLiteral("```"));
    cleaned = cleaned.trimmed();
    QStringList candidates{cleaned};
    // Greedy, so it spans from the first opening brace to the last closing one, line breaks
    // included. "Sure: {"tasks":[]} Done." yields just the object, which is tried after the whole
    // text has failed.
    static const Regex object(QStringLiteral("\\{[\\s\\S]*\\}"));
    if (const auto m = object.firstMatch(cleaned))
        candidates << m->captured();
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        // The first candidate that decodes settles the reply, even with no tasks in it; the line
        // reading below is then not reached.
        if (const auto texts = decodeSuggestionDocument(candidate))
            return suggestionItems(*texts, kJsonConfidence);
    }
    // Strips leading bullets and numbering in one go: "- 2. Call the bank" becomes "Call the
    // bank". Marks further along the line stay.
    static const Regex listMark(QStringLiteral("^[-•\\d\\.\\)\\s]+"));
    QStringList lines;
    QStringList rawLines{QString()};
    // Splits at each kind of line break one character at a time. A "\r\n" pair therefore makes an
    // extra empty line, which the loop below drops.
    for (const QChar c : cleaned) {
        if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029))
            rawLines << QString();
        else
            rawLines.last() += c;
    }
    for (const QString& line : rawLines) {
        const QString text = listMark.replace(line, QString()).trimmed();
        if (!text.isEmpty())
            lines << text;
    }
    return suggestionItems(lines, kLineConfidence);
}

QList<NoteTaskItem> NoteTaskSuggestions::fallbackSuggestedTasks(const QString& noteText)
{
    const QString lowered = noteText.toLower();
    // "umgezogen" alone selects the German tasks. A note that only holds "moved" gets them too
    // when "neuigkeiten" or "meld" appears in it; otherwise it gets the English ones.
    const bool german = lowered.contains(QStringLiteral("umgezogen"));
    if (!german && !lowered.contains(QStringLiteral("moved")))
        return {};
    // The note's person is not known here, so the tasks name nobody.
    if (german || lowered.contains(QStringLiteral("neuigkeiten")) || lowered.contains(QStringLiteral("meld")))
        return suggestionItems({QStringLiteral("Prüfe die neuen Kontaktdaten"), QStringLiteral("Melde dich"),
                                QStringLiteral("Teile deine Neuigkeiten mit")},
                               kFallbackConfidence);
    return suggestionItems({QStringLiteral("Check the updated contact details"), QStringLiteral("Reach out"),
                            QStringLiteral("Share your latest updates")},
                           kFallbackConfidence);
}

void NoteTaskSuggestions::schedule(const QUuid& noteId, const QString& noteText)
{
    if (!store_ || !store_->synchronizesManagers())
        return;
    startDetached(run(noteId, noteText), QStringLiteral("note task suggestions"));
}

// Both parameters are taken by value because the coroutine goes on after schedule has returned,
// when references to the caller's id and text could dangle.
QCoro::Task<void> NoteTaskSuggestions::run(QUuid noteId, QString noteText)
{
    // All that is needed after the wait is copied into locals first: this object or the store may
    // be destroyed while the model works, and members must not be read then. The lease is taken
    // now so that the answer can be tied to the account that asked.
    QPointer<NoteTaskSuggestions> self(this);
    QPointer<SettingsStore> store = store_;
    const AccountDataLease lease = store->accountScope().current();
    const Operations ops = operations_;
    QList<NoteTaskItem> suggestions;
    if (ops.generate) {
        const Result<QString, QString> reply = co_await ops.generate(modelInput(noteText), kSystemPrompt);
        if (reply.ok()) {
            suggestions = parseTaskSuggestions(reply.value());
        } else {
            LogLine(QStringLiteral("[SettingsStore]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Task suggestion generation failed: ") + reply.error());
        }
    }
    // Reached with an empty list when there is no model, when it failed, or when its reply held no
    // task.
    if (suggestions.isEmpty())
        suggestions = fallbackSuggestedTasks(noteText);
    // The two pointers are tested before the store is used for the lease check; the order matters.
    if (suggestions.isEmpty() || !self || !store || !store->accountScope().isCurrent(lease))
        co_return;
    const QList<NoteEntry>& notes = store->notes();
    const auto found = std::find_if(notes.cbegin(), notes.cend(), [&](const NoteEntry& n) { return n.id == noteId; });
    // The user's or an earlier answer's tasks win.
    if (found == notes.cend() || !found->tasks.isEmpty() || !found->suggestedTasks.isEmpty())
        co_return;
    // The position is kept instead of the iterator, since mutate hands out its own reference to a
    // list that can be written. There is no suspension between the search and the change, so the
    // index still fits.
    const qsizetype index = found - notes.cbegin();
    store->notes.mutate([&](QList<NoteEntry>& list) {
        NoteEntry note = list[index];
        note.suggestedTasks = suggestions.mid(0, kMostSuggestions);
        list[index] = NoteEntry::make(note);
    });
}

}  // namespace ploxen
