/*
 * Tries the fixed shopping-list rules on a note first, sends the text to the polisher when they
 * give nothing, and turns to the deterministic clean-up when the polisher fails or returns blank
 * text. formatNow makes that choice and hands the result back without storing it. schedule wraps
 * it in a detached coroutine that waits, formats and then writes to the note. The set of pending
 * ids links the two ends: schedule adds an id, and runScheduled takes it out once the formatting
 * is done.
 */
#include "notes/intelligence/NoteAutoFormatter.h"

#include "platform/Async.h"

#include <QPointer>

#include <algorithm>

namespace ploxen {

const QString NoteAutoFormatter::kCustomInstructions =
    QStringLiteral("Preserve concrete facts, but clean the structure and make the note easy to scan.");

namespace {

// Cuts characters of the given set from both ends and leaves those in the middle alone. A text
// made up wholly of such characters gives an empty string.
QString trimmedOf(const QString& text, const QString& characters)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && characters.contains(text[first]))
        ++first;
    while (last > first && characters.contains(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

}  // namespace

NoteAutoFormatter::NoteAutoFormatter(Operations operations, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , operations_(std::move(operations))
    , scheduler_(scheduler)
{
}

std::optional<QString> NoteAutoFormatter::formatShoppingList(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lower = trimmed.toLower();
    static const QStringList gates{QStringLiteral("einkauf"), QStringLiteral("einkaufen"), QStringLiteral("shopping"),
                                   QStringLiteral("buy "),    QStringLiteral("i need"),    QStringLiteral("ich brauche"),
                                   QStringLiteral("benötige")};
    if (std::none_of(gates.cbegin(), gates.cend(), [&](const QString& g) { return lower.contains(g); }))
        return std::nullopt;
    static const QStringList markers{QStringLiteral("ich brauche"),   QStringLiteral("brauche"), QStringLiteral("ich benötige"),
                                     QStringLiteral("benötige"),      QStringLiteral("i need to buy"), QStringLiteral("i need"),
                                     QStringLiteral("need to buy"),   QStringLiteral("need"),    QStringLiteral("buy")};
    QString items = trimmed;
    for (const QString& marker : markers) {
        // The last occurrence counts, and whatever stands before it is dropped. The position comes
        // from the lower-cased copy but the cut is made in `trimmed`, so the items keep their
        // capitals.
        const qsizetype last = lower.lastIndexOf(marker);
        if (last >= 0) {
            items = trimmed.mid(last + marker.size());
            break;
        }
    }
    items = trimmedOf(items, QStringLiteral(" \t\n\r:,-.;"));
    if (items.isEmpty())
        return std::nullopt;
    // The spaces around each joiner keep words such as "Hund" whole. "Milch, Brot und Eier"
    // becomes "Milch, Brot, Eier" and then splits into three items.
    for (const QString& joiner : {QStringLiteral(" sowie "), QStringLiteral(" und "), QStringLiteral(" and ")})
        items.replace(joiner, QStringLiteral(", "), Qt::CaseInsensitive);
    // One empty piece to begin with, so that list.last() is valid for the first character.
    QStringList list{QString()};
    for (const QChar c : items) {
        if (c == u',' || c == u';' || c == u'\n' || c == u'•' || c == u'·')
            list << QString();
        else
            list.last() += c;
    }
    QStringList kept;
    for (const QString& piece : list) {
        const QString item = trimmedOf(piece, QStringLiteral(" \t\n\r.-"));
        if (!item.isEmpty())
            kept << QStringLiteral("- ") + item;
    }
    // With fewer than two items the caller gets none, and formatNow goes on to the polisher.
    if (kept.size() < 2)
        return std::nullopt;
    const bool german = lower.contains(QStringLiteral("ich ")) || lower.contains(QStringLiteral("dass "))
                        || lower.contains(QStringLiteral("einkauf")) || lower.contains(QStringLiteral("benötige"))
                        || std::any_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return QStringLiteral("äöüß").contains(c); });
    return (german ? QStringLiteral("Einkaufsliste:") : QStringLiteral("Shopping list:")) + QLatin1Char('\n')
           + kept.join(QLatin1Char('\n'));
}

// Built anew for each formatting, so a change to the personal dictionary or corrections counts
// from the next one. Where a callback is not set, its map is empty.
PolishRequest NoteAutoFormatter::noteRequest() const
{
    PolishRequest request;
    request.preset = ContextPreset::notes;
    request.appProfile = AppProfile::notes;
    request.locale = QStringLiteral("auto");
    QMap<QString, QString> dictionary;
    if (operations_.personalDictionary) {
        for (const QString& word : operations_.personalDictionary())
            dictionary.insert(word, word);
    }
    request.dictionary = dictionary;
    request.corrections = operations_.personalCorrections ? operations_.personalCorrections() : QMap<QString, QString>();
    request.customInstructions = kCustomInstructions;
    request.level = PolishLevel::medium;
    request.backendPreference = PolishBackendPreference::localFirst;
    request.outputMode = OutputMode::autoFormat;
    request.formatTarget = FormatTarget::note;
    request.languagePolicy = LanguagePolicy::preserveSpokenLanguage;
    request.dictationPlainTextMode = false;
    request.dictionaryMode = DictionaryMode::preserveExactOnly;
    return request;
}

QCoro::Task<QString> NoteAutoFormatter::formatNow(QString text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return QString();
    if (const auto list = formatShoppingList(trimmed); list && !list->trimmed().isEmpty())
        co_return list->trimmed();
    // Copied into the coroutine frame so that the callbacks outlive a formatter destroyed during
    // the wait; nothing after the co_await reads a member.
    const Operations ops = operations_;
    PolishRequest request = noteRequest();
    if (ops.polishAuto) {
        const Result<QString, QString> polished = co_await ops.polishAuto(trimmed, std::move(request));
        if (polished.ok() && !polished.value().trimmed().isEmpty())
            co_return polished.value().trimmed();
    }
    co_return ops.deterministicCleanup ? ops.deterministicCleanup(trimmed).trimmed() : trimmed;
}

void NoteAutoFormatter::schedule(const QUuid& noteId, const QString& originalText)
{
    if (inFlight_.contains(noteId))
        return;
    // Marked before the coroutine starts, so the note counts as pending through both the delay and
    // the polishing.
    inFlight_.insert(noteId);
    startDetached(runScheduled(noteId, originalText), QStringLiteral("note auto-format"));
}

QCoro::Task<void> NoteAutoFormatter::runScheduled(QUuid noteId, QString originalText)
{
    // The formatter can be destroyed during either wait, so `self` is tested after each co_await
    // before a member is touched. The id and the text are by-value parameters and live in the
    // coroutine frame.
    QPointer<NoteAutoFormatter> self(this);
    co_await sleepFor(scheduler_, kScheduleDelay);
    if (!self)
        co_return;
    const QString formatted = co_await formatNow(originalText);
    if (!self)
        co_return;
    // Released before the early return below, or the note could never be scheduled again, and
    // before updateNote, so that a schedule call made from inside that update is accepted.
    self->inFlight_.remove(noteId);
    const Operations& ops = self->operations_;
    // Written back only over the text it was made from: a newer edit wins.
    if (formatted.isEmpty() || !ops.noteText || !ops.updateNote || ops.noteText(noteId) != originalText)
        co_return;
    ops.updateNote(noteId, formatted);
}

}  // namespace ploxen
