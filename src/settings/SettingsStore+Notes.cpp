// The note operations of the settings store: add a spoken or typed note (normalised, filed, its
// list items as tasks, a reminder for the first dated task, background suggestions, memory and
// enrichment), change its text, delete it, tick a task, replace its tags, move it, and the
// category names.

#include "settings/SettingsStore.h"

#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"
#include "settings/NoteCaptureServices.h"
#include "settings/NoteClassification.h"
#include "settings/NoteCommandNormalizer.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace ploxen {

namespace {

const QString kSettingsStoreNotesTag = QStringLiteral("[SettingsStore]");
// How sure a task made from the whole note text is.
constexpr double kSingleTaskConfidence = 0.6;

qsizetype indexOfNote(const QList<NoteEntry>& notes, const QUuid& id)
{
    const auto it = std::find_if(notes.begin(), notes.end(), [&](const NoteEntry& n) { return n.id == id; });
    return it == notes.end() ? -1 : it - notes.begin();
}

// The present tasks with the extracted ones merged in by their lower-cased text: a match keeps
// its id and done state and takes the new wording, the new due time when there is one and the
// higher confidence; new texts are appended in order; tasks the text no longer names stay.
QList<NoteTaskItem> mergedTasks(QList<NoteTaskItem> present, const QList<NoteTaskItem>& extracted)
{
    QHash<QString, qsizetype> byText;
    for (qsizetype i = 0; i < present.size(); ++i)
        byText.insert(present[i].text.toLower(), i);  // of equal texts, the last one is updated
    for (const NoteTaskItem& task : extracted) {
        const QString key = task.text.toLower();
        const auto found = byText.constFind(key);
        if (found == byText.constEnd()) {
            byText.insert(key, present.size());
            present.append(task);
            continue;
        }
        NoteTaskItem& match = present[*found];
        match = NoteTaskItem{
            .id = match.id,
            .text = task.text,
            .isDone = match.isDone,
            .dueAt = task.dueAt ? task.dueAt : match.dueAt,
            .confidence = std::max(match.confidence, task.confidence),
        };
    }
    return present;
}

}  // namespace

// --- Adding ----------------------------------------------------------------------------------------

void SettingsStore::addNote(const QString& text)
{
    addNoteReturningId(text);
}

std::optional<QUuid> SettingsStore::addNoteReturningId(const QString& text, const std::optional<QString>& categoryName,
                                                       std::optional<NoteSection> preferredSection, bool forceSingleTaskItem,
                                                       bool preserveCapturedBody, const std::optional<QUuid>& id)
{
    const AccountDataLease lease = accountScope().current();
    if (isMainThread())
        return insertNote(text, categoryName, preferredSection, forceSingleTaskItem, preserveCapturedBody, lease, id);
    std::optional<QUuid> added;
    runOnMainThreadAndWait([&] {
        if (accountScope().isCurrent(lease))
            added = insertNote(text, categoryName, preferredSection, forceSingleTaskItem, preserveCapturedBody, lease, id);
    });
    return added;
}

std::optional<QUuid> SettingsStore::insertNote(const QString& text, const std::optional<QString>& categoryName,
                                               std::optional<NoteSection> preferredSection, bool forceSingleTaskItem,
                                               bool preserveCapturedBody, const AccountDataLease& lease,
                                               const std::optional<QUuid>& id)
{
    const QString trimmed = NoteEntry::boundedText(text.trimmed());
    if (trimmed.isEmpty())
        return std::nullopt;
    // Signed out, the note would never be saved and would vanish at the next sign-in; the
    // caller reports that no note was made instead of showing one that is lost.
    if (!lease.accountID) {
        LogLine(kSettingsStoreNotesTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Note not added: nobody is signed in"));
        return std::nullopt;
    }
    NoteCaptureServices& services = noteCaptureServices();
    const QString body = filedNoteText(trimmed, preserveCapturedBody);

    const QString locale = QLocale().name();
    const QDateTime now = scheduler().clock().wallNow().toLocalTime();
    const bool isList = NoteClassification::shouldCreateListTasks(body);
    QList<NoteTaskItem> tasks = isList ? services.extractTasks(body, locale, now) : QList<NoteTaskItem>();
    if (forceSingleTaskItem && tasks.isEmpty())
        tasks = {NoteTaskItem{.text = body, .confidence = kSingleTaskConfidence}};

    NoteCategoryAssignment filing;
    if (categoryName && !categoryName->trimmed().isEmpty()) {
        ensureCustomCategory(*categoryName);
        filing = NoteClassification::categoryAssignment(*categoryName);
    } else {
        filing.section = preferredSection.value_or(NoteClassification::inferNoteSection(body));
    }

    // An id in use already (the same card's note, made before) is never given twice.
    const QList<NoteEntry>& existing = notes.get();
    const bool idFree = id && !id->isNull()
                        && std::none_of(existing.begin(), existing.end(), [&id](const NoteEntry& kept) { return kept.id == *id; });
    const NoteEntry note = NoteEntry::make({
        .id = idFree ? *id : QUuid::createUuid(),
        .createdAt = Date::fromDateTime(now),
        .text = body,
        .sourceAppBundleId = services.frontmostApplicationId(),
        .section = filing.section,
        .customCategoryName = filing.customCategoryName,
        .tasks = tasks,
    });
    notes.mutate([&](QList<NoteEntry>& list) { list.prepend(note); });

    if (!note.tasks.isEmpty()) {
        addReminderForFirstDatedTask(note);
    } else if (!isList && !NoteClassification::looksInformationalNote(
                              body, [&](const QString& t) { return services.extractTasks(t, locale, now); })) {
        services.scheduleTaskSuggestions(note.id, note.text);
    }

    if (synchronizesManagers()) {
        const AccountDataLease followUpLease = accountScope().current();
        QPointer<SettingsStore> guard(this);
        const QMap<QString, QString> metadata{{QStringLiteral("section"), toString(note.section)}};
        scheduler().schedule(Duration::zero(), [guard, followUpLease, body = note.text, metadata] {
            if (!guard || !guard->accountScope().isCurrent(followUpLease))
                return;
            if (auto* memory = guard->services().assistantMemory)
                memory->recordEvent(QStringLiteral("notes"), QStringLiteral("Note captured"), body, metadata);
        });
        scheduler().schedule(Duration::zero(), [guard, followUpLease, id = note.id] {
            if (guard && guard->accountScope().isCurrent(followUpLease))
                guard->noteCaptureServices().enrichNote(id);
        });
    }
    return note.id;
}

void SettingsStore::addReminderForFirstDatedTask(const NoteEntry& note)
{
    // Only the first dated task gets a reminder; adding repeats nothing that is still open.
    const auto dated = std::find_if(note.tasks.begin(), note.tasks.end(), [](const NoteTaskItem& t) { return t.dueAt.has_value(); });
    if (dated != note.tasks.end())
        addReminder(dated->text, *dated->dueAt, note.id, std::nullopt);
}

QString SettingsStore::filedNoteText(const QString& text, bool preserveCapturedBody) const
{
    const QString trimmed = NoteEntry::boundedText(text.trimmed());
    if (preserveCapturedBody || trimmed.isEmpty())
        return trimmed;
    NoteCaptureServices& services = noteCaptureServices();
    const QString normalized = NoteCommandNormalizer::normalizeForCapture(
        trimmed, [&services](const QString& t) { return services.normalizeDictationOutput(t); });
    // The user's words are kept when the clean-up leaves nothing of them.
    return normalized.trimmed().isEmpty() ? trimmed : normalized;
}

// --- Changing --------------------------------------------------------------------------------------

void SettingsStore::updateNote(const QUuid& id, const QString& text)
{
    runListOperation([this, id, text] { applyNoteUpdate(id, text); });
}

void SettingsStore::applyNoteUpdate(const QUuid& id, const QString& text)
{
    QList<NoteEntry> list = notes();
    const qsizetype index = indexOfNote(list, id);
    if (index < 0)
        return;
    const QString trimmed = NoteEntry::boundedText(text.trimmed());
    // A blank text would wipe the note; writers that tidy a note never mean that.
    if (trimmed.isEmpty()) {
        LogLine(kSettingsStoreNotesTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Note text not replaced: the new text is blank"));
        return;
    }
    NoteCaptureServices& services = noteCaptureServices();
    const QString locale = QLocale().name();
    const QDateTime now = scheduler().clock().wallNow().toLocalTime();
    const bool isList = NoteClassification::shouldCreateListTasks(trimmed);
    const QList<NoteTaskItem> extracted = isList ? services.extractTasks(trimmed, locale, now) : QList<NoteTaskItem>();

    NoteEntry note = list[index];
    note.text = trimmed;
    note.tasks = mergedTasks(note.tasks, extracted);
    list[index] = NoteEntry::make(std::move(note));
    notes = std::move(list);

    const qsizetype after = indexOfNote(notes(), id);
    if (after < 0)
        return;
    const NoteEntry updated = notes()[after];
    if (!updated.tasks.isEmpty()) {
        addReminderForFirstDatedTask(updated);
    } else if (updated.suggestedTasks.isEmpty() && !isList &&
               !NoteClassification::looksInformationalNote(updated.text,
                                                           [&](const QString& t) { return services.extractTasks(t, locale, now); })) {
        services.scheduleTaskSuggestions(updated.id, updated.text);
    }

    if (synchronizesManagers()) {
        const AccountDataLease lease = accountScope().current();
        QPointer<SettingsStore> guard(this);
        scheduler().schedule(Duration::zero(), [guard, lease, id] {
            if (guard && guard->accountScope().isCurrent(lease))
                guard->noteCaptureServices().enrichNote(id);
        });
    }
}

void SettingsStore::deleteNote(const QUuid& id)
{
    runListOperation([this, id] {
        // The note's reminders and what its tags point at stay.
        notes.mutate([&](QList<NoteEntry>& list) { list.removeIf([&](const NoteEntry& n) { return n.id == id; }); });
        if (enrichmentSuggestions().contains(id))
            enrichmentSuggestions.mutate([&](QSet<QUuid>& ids) { ids.remove(id); });
    });
}

void SettingsStore::setTaskDone(const QUuid& noteId, const QUuid& taskId, bool isDone)
{
    runListOperation([this, noteId, taskId, isDone] {
        QList<NoteEntry> list = notes();
        const qsizetype index = indexOfNote(list, noteId);
        if (index < 0)
            return;
        list[index] = list[index].settingTaskDone(taskId, isDone);
        notes = std::move(list);
    });
}

void SettingsStore::updateNoteTags(const QUuid& id, const QList<NoteEnrichmentTag>& tags)
{
    runListOperation([this, id, tags] {
        QList<NoteEntry> list = notes();
        const qsizetype index = indexOfNote(list, id);
        if (index < 0)
            return;
        list[index].tags = tags;
        notes = std::move(list);
    });
}

void SettingsStore::moveNote(const QUuid& id, NoteSection section)
{
    runListOperation([this, id, section] {
        QList<NoteEntry> list = notes();
        const qsizetype index = indexOfNote(list, id);
        if (index < 0)
            return;
        NoteEntry& note = list[index];
        if (note.section == section && !note.customCategoryName)
            return;
        note.section = section;
        note.customCategoryName = std::nullopt;
        notes = std::move(list);
    });
}

void SettingsStore::moveNote(const QUuid& id, const QString& categoryName)
{
    const QString trimmed = categoryName.trimmed();
    if (trimmed.isEmpty())
        return;
    // The category list is the store's too, so it is registered on the main thread as well.
    runListOperation([this, id, trimmed] {
        const NoteCategoryAssignment filing = NoteClassification::categoryAssignment(trimmed);
        ensureCustomCategory(trimmed);
        QList<NoteEntry> list = notes();
        const qsizetype index = indexOfNote(list, id);
        if (index < 0)
            return;
        NoteEntry& note = list[index];
        if (note.section == filing.section && note.customCategoryName == filing.customCategoryName)
            return;
        note.section = filing.section;
        note.customCategoryName = filing.customCategoryName;
        notes = std::move(list);
    });
}

// --- Categories ------------------------------------------------------------------------------------

QStringList SettingsStore::allNoteCategoryNames() const
{
    QStringList names;
    for (NoteSection section : allNoteSections())
        names << title(section);
    return names + customNoteCategories();
}

void SettingsStore::ensureCustomCategory(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || noteSectionFromCategoryName(trimmed))
        return;
    runListOperation([this, trimmed] {
        if (customNoteCategories().contains(trimmed, Qt::CaseInsensitive))
            return;
        customNoteCategories = customNoteCategories() + QStringList{trimmed};
    });
}

}  // namespace ploxen
