/*
 * Holds the editing state of one open note card: working copies of the text, category, tasks and
 * suggestions that reach the settings store only through saveNote. Three edit flags record which
 * of these the card changed; they decide what a save writes over the stored note and whether a
 * draft is worth keeping. The account lease taken at construction guards saving, adding categories
 * and research. Tidy-up, task generation and research run as coroutines that may outlive the card,
 * so each checks a QPointer before touching members again. Dictated text arrives by notification,
 * and focus changes go out the same way.
 */
#include "ui/notes/NoteEditorModel.h"

#include "platform/LocaleDateText.h"
#include "platform/Log.h"
#include "records/AppNotifications.h"
#include "records/PloxenTextInjectionMode.h"
#include "records/RecordSupport.h"
#include "settings/NoteClassification.h"
#include "settings/NoteTaskExtractor.h"
#include "settings/SettingsStore.h"
#include "text/TextTools.h"
#include "ui/notes/NoteTaskGeneration.h"
#include "ui/notes/NoteTaskText.h"

#include <QPointer>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QVariantMap>

namespace ploxen {

namespace {

// Sent with every focus change and compared with the target of incoming injections, so both
// directions must use the same string.
const QString kNoteEditorTarget = QStringLiteral("noteEditor");

using records::idText;

// The graphemes' boundaries of `text`, first 0, last text.size().
QList<qsizetype> graphemeBoundaries(const QString& text)
{
    // Offsets are UTF-16 positions. "ab" gives 0, 1, 2, while an "e" followed by a combining
    // accent gives 0, 2. Empty text gives just 0.
    QList<qsizetype> out{0};
    if (text.isEmpty())
        return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype at = 0;
    // The finder returns -1 once it has passed the end. The check for a position above 0 keeps the
    // leading 0 from being listed twice.
    while ((at = finder.toNextBoundary()) != -1) {
        if (at > 0)
            out.append(at);
    }
    return out;
}

// Whether `text` ends with `suffix` on a grapheme boundary.
bool endsWithGraphemes(const QString& text, const QString& suffix)
{
    if (!text.endsWith(suffix))
        return false;
    // A plain suffix match can begin inside a grapheme. With "e" plus a combining accent as text
    // and the accent alone as suffix, endsWith is true, but the cut would fall at 1, which is not
    // in {0, 2}, so the answer is false.
    return graphemeBoundaries(text).contains(text.size() - suffix.size());
}

}  // namespace

// The lease is the account current at this moment; later checks compare against it, so a card
// opened under one account does not write into another.
NoteEditorModel::NoteEditorModel(NoteEntry note, Services services, Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , note_(std::move(note))
    , s_(std::move(services))
    , callbacks_(std::move(callbacks))
    , lease_(s_.settings.accountScope().current())
{
    // Needs note_ and s_, both set by the initialisers. Kept because isCreatingNewNote looks at
    // the store afresh on each call: only this flag lets saveNote tell a note that was never
    // stored from one deleted while the card was open.
    storedAtOpen_ = !isCreatingNewNote();
    // The editor shows only the part before the context marker. saveNote takes the rest from the
    // stored note again, so an edit here does not lose it.
    text_ = cleanNoteText(note_.text);
    selectedCategoryName_ = note_.categoryName();
    tasks_ = note_.tasks;
    suggested_ = note_.suggestedTasks;
    QPointer<NoteEditorModel> self(this);
    notesObserver_ = s_.settings.notes.observe([self](const QList<NoteEntry>&) {
        // Told before the store keeps the list: read it once it has.
        if (self)
            QMetaObject::invokeMethod(self, &NoteEditorModel::storeChanged, Qt::QueuedConnection);
    });
    categoriesObserver_ = s_.settings.customNoteCategories.observe([self](const QStringList&) {
        if (self)
            QMetaObject::invokeMethod(self, &NoteEditorModel::storeChanged, Qt::QueuedConnection);
    });
    injectionObserver_ = s_.notifications.addObserver(QString(AppNotifications::ploxenTextInputInject), nullptr,
                                                      [this](const Notification& n) { handleInjection(n.userInfo); });
}

NoteEditorModel::~NoteEditorModel()
{
    // The observers go first, so no further store change is passed to this object. The focus post
    // then bypasses setEditorFocused, whose equality check would swallow it when focused_ is
    // already false.
    s_.settings.notes.removeObserver(notesObserver_);
    s_.settings.customNoteCategories.removeObserver(categoriesObserver_);
    // The card went: dictation must not be routed to it any more.
    postFocus(false);
}

// --- Pure helpers --------------------------------------------------------------------------------

QString NoteEditorModel::cleanNoteText(const QString& text)
{
    // The marker is matched in any letter case, and everything from it onwards is dropped.
    // Trimming happens only in that case; text without a marker comes back exactly as it was,
    // outer spaces included.
    const qsizetype at = text.indexOf(kQuickContextMarker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    return text.left(at).trimmed();
}

// Swaps the preview at the end of the text for its successor. With "buy mi", preview "mi" and
// replacement "milk" the result is "buy milk". When the preview is not at the end, the replacement
// is added after a space, blank text is replaced outright, and an empty replacement leaves
// non-blank text alone.
QString NoteEditorModel::replacingTrailingPreview(const QString& text, const QString& previousPreviewText, const QString& replacement)
{
    const QString preview = previousPreviewText.trimmed();
    // Only the preview is trimmed, not the text, so a space typed after the preview already
    // prevents a match. The grapheme check keeps the cut from splitting a visible character.
    if (!preview.isEmpty() && endsWithGraphemes(text, preview))
        return text.left(text.size() - preview.size()) + replacement;
    if (text.trimmed().isEmpty())
        return replacement;
    return replacement.isEmpty() ? text : text + QLatin1Char(' ') + replacement;
}

qsizetype NoteEditorModel::characterCount(const QString& text)
{
    return TextTools::graphemeCount(text);
}

// --- Shown state ---------------------------------------------------------------------------------

bool NoteEditorModel::isCreatingNewNote() const
{
    // Looked up by id in the store on each call, so the titles below change as soon as the note is
    // stored or removed.
    const QList<NoteEntry>& stored = s_.settings.notes();
    return std::none_of(stored.begin(), stored.end(), [&](const NoteEntry& n) { return n.id == note_.id; });
}

QString NoteEditorModel::title() const
{
    return isCreatingNewNote() ? QStringLiteral("New Note") : QStringLiteral("Edit Note");
}

QString NoteEditorModel::subtitle() const
{
    return isCreatingNewNote() ? QStringLiteral("Capture a note or quick todo manually.")
                               : QStringLiteral("Refine the note, category, and tasks in one place.");
}

QString NoteEditorModel::primaryTitle() const
{
    return isCreatingNewNote() ? QStringLiteral("Create") : QStringLiteral("Save");
}

QString NoteEditorModel::createdAtText() const
{
    // When the platform gives no text for the date, Qt's short format in local time is used.
    return localeDateText(note_.createdAt, LocaleDateStyle::mediumDateShortTime)
        .value_or(s_.locale.toString(note_.createdAt.toDateTime().toLocalTime(), QLocale::ShortFormat));
}

void NoteEditorModel::setText(const QString& text)
{
    // Setting the same text again must not count as an edit: textEdited_ would make a save
    // overwrite the stored text. A real change also clears the save status, which spoke of the
    // earlier text.
    if (text_ == text)
        return;
    text_ = text;
    textEdited_ = true;
    setStatus({});
    Q_EMIT textChanged();
}

void NoteEditorModel::setNewTaskText(const QString& text)
{
    if (newTaskText_ == text)
        return;
    newTaskText_ = text;
    Q_EMIT newTaskTextChanged();
}

void NoteEditorModel::setCategoryDropdownOpen(bool open)
{
    if (categoryDropdownOpen_ == open)
        return;
    categoryDropdownOpen_ = open;
    // The open state and the typed name share one signal, so whoever shows either must listen to
    // this one.
    Q_EMIT newCategoryNameChanged();
}

void NoteEditorModel::setNewCategoryName(const QString& name)
{
    if (newCategoryName_ == name)
        return;
    newCategoryName_ = name;
    Q_EMIT newCategoryNameChanged();
}

void NoteEditorModel::cancelCategoryDropdown()
{
    newCategoryName_.clear();
    categoryDropdownOpen_ = false;
    Q_EMIT newCategoryNameChanged();
}

std::optional<NoteEditorModel::Draft> NoteEditorModel::draft() const
{
    // An untouched card has no draft. An open dropdown alone does not count; a half-typed task or
    // category name does.
    if (!textEdited_ && !categoryEdited_ && !tasksEdited_ && newTaskText_.isEmpty() && newCategoryName_.isEmpty())
        return std::nullopt;
    // The values are positional and must follow the order of Draft's fields. The dropdown is
    // recorded as open only when a name was being typed in it.
    return Draft{note_,           text_,        selectedCategoryName_, tasks_,         suggested_, newTaskText_,
                 newCategoryName_, categoryDropdownOpen_ && !newCategoryName_.isEmpty(), textEdited_, categoryEdited_, tasksEdited_};
}

// Writes the members directly instead of through the setters, which would raise the edit flags
// themselves; the flags come from the draft. The signals follow once everything is in place, so no
// listener sees a half-restored card.
void NoteEditorModel::restore(const Draft& draft)
{
    text_ = draft.text;
    selectedCategoryName_ = draft.categoryName;
    tasks_ = draft.tasks;
    suggested_ = draft.suggested;
    newTaskText_ = draft.newTaskText;
    newCategoryName_ = draft.newCategoryName;
    categoryDropdownOpen_ = draft.categoryDropdownOpen;
    textEdited_ = draft.textEdited;
    categoryEdited_ = draft.categoryEdited;
    tasksEdited_ = draft.tasksEdited;
    Q_EMIT textChanged();
    Q_EMIT categoryChanged();
    Q_EMIT tasksChanged();
    Q_EMIT newTaskTextChanged();
    Q_EMIT newCategoryNameChanged();
}

QString NoteEditorModel::charCountText() const
{
    // Outer whitespace is not counted, and a character made of several code units counts once.
    return QString::number(characterCount(text_.trimmed())) + QStringLiteral(" chars");
}

void NoteEditorModel::setSelectedCategoryName(const QString& name)
{
    if (selectedCategoryName_ == name)
        return;
    selectedCategoryName_ = name;
    categoryEdited_ = true;
    Q_EMIT categoryChanged();
}

bool NoteEditorModel::addInlineCategory(const QString& name)
{
    // A blank name is refused and leaves the dropdown as it is. Otherwise the trimmed name is
    // selected even if the account has changed; in that case only the store is left alone.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Another account signed in meanwhile: its categories are not this note's to change.
    if (s_.settings.accountScope().isCurrent(lease_))
        s_.settings.ensureCustomCategory(trimmed);
    setSelectedCategoryName(trimmed);
    cancelCategoryDropdown();
    return true;
}

QString NoteEditorModel::selectedCategoryIcon() const
{
    // The assignment carries either a custom category name or a built-in section; custom ones
    // share the folder icon.
    const NoteCategoryAssignment filing = NoteClassification::categoryAssignment(selectedCategoryName_);
    return filing.customCategoryName ? QStringLiteral("folder") : icon(filing.section);
}

QVariantList NoteEditorModel::categoryOptions() const
{
    QVariantList out;
    const QStringList names = s_.settings.allNoteCategoryNames();
    for (const QString& name : names) {
        const NoteCategoryAssignment filing = NoteClassification::categoryAssignment(name);
        out.append(QVariantMap{{QStringLiteral("name"), name},
                               {QStringLiteral("icon"), filing.customCategoryName ? QStringLiteral("folder") : icon(filing.section)}});
    }
    return out;
}

QVariantList NoteEditorModel::taskRows() const
{
    QVariantList out;
    // Ids leave as text, and toggleTask and removeTask compare against the same idText form.
    for (const NoteTaskItem& task : tasks_)
        out.append(QVariantMap{{QStringLiteral("id"), idText(task.id)},
                               {QStringLiteral("text"), task.text},
                               {QStringLiteral("isDone"), task.isDone}});
    return out;
}

void NoteEditorModel::setStatus(const QString& status)
{
    if (status_ == status)
        return;
    status_ = status;
    Q_EMIT statusChanged();
}

// --- Tasks ---------------------------------------------------------------------------------------

void NoteEditorModel::toggleTask(const QString& taskId)
{
    for (NoteTaskItem& task : tasks_) {
        if (idText(task.id) == taskId) {
            task.isDone = !task.isDone;
            tasksEdited_ = true;
            Q_EMIT tasksChanged();
            return;
        }
    }
}

void NoteEditorModel::addTask(const QString& text)
{
    // Typed by hand: trimmed, nothing else, and no duplicate check.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Full confidence, since the user wrote it, and no due date is set.
    tasks_.append(NoteTaskItem{.text = trimmed, .confidence = 1.0});
    tasksEdited_ = true;
    Q_EMIT tasksChanged();
}

void NoteEditorModel::removeTask(const QString& taskId)
{
    // removeIf returns how many rows went, so an unknown id neither marks an edit nor emits.
    if (tasks_.removeIf([&](const NoteTaskItem& t) { return idText(t.id) == taskId; }) > 0) {
        tasksEdited_ = true;
        Q_EMIT tasksChanged();
    }
}

QVariantList NoteEditorModel::suggestionRows() const
{
    QVariantList out;
    for (const NoteTaskItem& task : suggested_)
        out.append(QVariantMap{{QStringLiteral("id"), idText(task.id)}, {QStringLiteral("text"), task.text}});
    return out;
}

void NoteEditorModel::addSuggestedTask(const QString& suggestionId)
{
    const auto it = std::find_if(suggested_.begin(), suggested_.end(), [&](const NoteTaskItem& t) { return idText(t.id) == suggestionId; });
    if (it == suggested_.end())
        return;
    // A copy, because the removal below would invalidate the iterator.
    const NoteTaskItem suggestion = *it;
    const QString key = NoteTaskText::taskKey(suggestion.text);
    // A suggestion whose text yields no key cannot be compared with the tasks, so it is neither
    // added nor removed.
    if (key.isEmpty())
        return;
    // If a task with the same key is already listed, none is added, but the suggestion still goes,
    // as it has been dealt with.
    const bool known = std::any_of(tasks_.begin(), tasks_.end(), [&](const NoteTaskItem& t) { return NoteTaskText::taskKey(t.text) == key; });
    if (!known)
        tasks_.append(NoteTaskItem{.text = NoteTaskText::normalizeTaskText(suggestion.text), .dueAt = suggestion.dueAt,
                                   .confidence = suggestion.confidence});
    suggested_.removeIf([&](const NoteTaskItem& t) { return t.id == suggestion.id; });
    tasksEdited_ = true;
    Q_EMIT tasksChanged();
}

void NoteEditorModel::addAllSuggestedTasks()
{
    QSet<QString> keys;
    for (const NoteTaskItem& task : std::as_const(tasks_))
        keys.insert(NoteTaskText::taskKey(task.text));
    for (const NoteTaskItem& suggestion : std::as_const(suggested_)) {
        const QString key = NoteTaskText::taskKey(suggestion.text);
        if (key.isEmpty() || keys.contains(key))
            continue;
        // Recording the key within the loop makes two suggestions with the same key yield one
        // task.
        keys.insert(key);
        tasks_.append(NoteTaskItem{.text = NoteTaskText::normalizeTaskText(suggestion.text), .dueAt = suggestion.dueAt,
                                   .confidence = suggestion.confidence});
    }
    // Clears every suggestion, skipped ones included, and sets the edit flag and emits once for
    // the added tasks as well.
    dismissSuggestedTasks();
}

void NoteEditorModel::dismissSuggestedTasks()
{
    suggested_.clear();
    tasksEdited_ = true;
    Q_EMIT tasksChanged();
}

// --- Save, delete, close -------------------------------------------------------------------------

void NoteEditorModel::saveNote()
{
    // All refusals come before the first write, so a refused save leaves notes and categories as
    // they were and the card open with its status.
    SettingsStore& store = s_.settings;
    if (!store.accountScope().isCurrent(lease_)) {
        setStatus(QStringLiteral("Not saved: this note belongs to the account that was signed in when it was opened."));
        LogLine(QStringLiteral("[Notes]"), QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Note save refused: the account changed"));
        return;
    }
    // Notes belong to an account: with nobody signed in nothing would be written, and a note said
    // to be saved would be gone at the next launch.
    if (!lease_.accountID) {
        setStatus(QStringLiteral("Not saved: sign in to keep notes."));
        LogLine(QStringLiteral("[Notes]"), QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Note save refused: nobody is signed in"));
        return;
    }
    const NoteCategoryAssignment filing = NoteClassification::categoryAssignment(selectedCategoryName_);
    QList<NoteEntry> list = store.notes();
    // begin() on this non-const copy detaches it from the store's list, so changes made through
    // the iterator stay local until the whole list is assigned back below.
    const auto at = std::find_if(list.begin(), list.end(), [&](const NoteEntry& n) { return n.id == note_.id; });
    // Going on would bring a deleted note back. A note that was not stored when the card opened
    // takes the creation path instead.
    if (at == list.end() && storedAtOpen_) {
        setStatus(QStringLiteral("Not saved: this note was deleted elsewhere."));
        LogLine(QStringLiteral("[Notes]"), QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Note save refused: the note was deleted"));
        return;
    }
    if (filing.customCategoryName)
        store.ensureCustomCategory(selectedCategoryName_);
    if (at == list.end()) {
        NoteEntry created = note_;
        created.text = text_;
        created.section = filing.section;
        created.customCategoryName = filing.customCategoryName;
        created.tasks = tasks_;
        created.suggestedTasks = suggested_;
        list.prepend(created);
    } else {
        // Only what this card edited goes over the note as it is stored now.
        NoteEntry& stored = *at;
        // The marker part is read from the note as stored now. With "Call Bob", a blank line and a
        // marker section stored, and "Call Ann" in the editor, the result is "Call Ann", a blank
        // line and that same section.
        if (textEdited_) {
            const qsizetype marker = stored.text.indexOf(kQuickContextMarker, 0, Qt::CaseInsensitive);
            stored.text = marker < 0 ? text_ : text_ + QStringLiteral("\n\n") + stored.text.mid(marker);
        }
        if (categoryEdited_) {
            stored.section = filing.section;
            stored.customCategoryName = filing.customCategoryName;
        }
        // Tasks and suggestions are replaced as whole lists, not merged row by row; tasksEdited_
        // covers both.
        if (tasksEdited_) {
            stored.tasks = tasks_;
            stored.suggestedTasks = suggested_;
        }
    }
    store.notes = std::move(list);
    // Called after the store has the note. The object must survive onSave, since callbacks_ is
    // read again for onDismiss; after that, no member is used.
    callbacks_.onSave();
    callbacks_.onDismiss();
}

void NoteEditorModel::dismiss()
{
    callbacks_.onDismiss();
}

void NoteEditorModel::requestDelete()
{
    confirmingDelete_ = true;
    // statusChanged also announces confirmingDelete_, here and in cancelDelete.
    Q_EMIT statusChanged();
}

void NoteEditorModel::confirmDelete()
{
    // The question stays until the owner closes the editor, the note gone: closed first, it
    // would hand the keyboard back to the editor's Delete for that moment.
    callbacks_.onDelete();
}

void NoteEditorModel::cancelDelete()
{
    confirmingDelete_ = false;
    Q_EMIT statusChanged();
}

// --- Tidy-up -------------------------------------------------------------------------------------

void NoteEditorModel::setFormatting(bool formatting, const QString& status)
{
    formatting_ = formatting;
    formattingStatus_ = status;
    Q_EMIT formattingChanged();
}

void NoteEditorModel::formatNoteWithAI()
{
    // One tidy-up at a time; a further request is dropped without changing the status.
    if (formatting_)
        return;
    const QString input = text_.trimmed();
    if (input.isEmpty()) {
        setFormatting(false, QStringLiteral("Add some note text first, then let AI tidy it up."));
        return;
    }
    if (!s_.formatNote) {
        LogLine(QStringLiteral("[Notes]"), QStringLiteral("ℹ️")).text(QStringLiteral("Note tidy-up unavailable: no note formatter in this build"));
        setFormatting(false, QStringLiteral("I couldn't clean that note up yet. Try again in a moment."));
        return;
    }
    // Set before the coroutine starts: a QCoro task runs at once up to its first suspension, so a
    // quick result could otherwise have its final status overwritten by this one.
    setFormatting(true, QStringLiteral("Cleaning up note\u2026"));
    runFormatting(input, text_);
}

// The strings are taken by value because the coroutine outlives the call. `input` is the trimmed
// text given to the formatter, `sent` the exact editor text at that time.
QCoro::Task<void> NoteEditorModel::runFormatting(QString input, QString sent)
{
    QPointer<NoteEditorModel> self(this);
    const QString result = co_await s_.formatNote(input);
    // The card may have closed meanwhile: nothing of it is left to change.
    if (!self)
        co_return;
    if (result.isEmpty()) {
        setFormatting(false, QStringLiteral("I couldn't clean that note up yet. Try again in a moment."));
        co_return;
    }
    // Any change during the run, even a single space, rejects the result, so words typed or
    // dictated meanwhile are not overwritten.
    if (text_ != sent) {
        setFormatting(false, QStringLiteral("Not applied: the note changed while it was being cleaned up."));
        co_return;
    }
    // Compared with the trimmed input, so text that differs only in its outer whitespace is
    // reported as tidy and left as it is. Otherwise setText marks the edit, and a save is still
    // needed to store it.
    if (result == input) {
        setFormatting(false, QStringLiteral("Already tidy."));
    } else {
        setText(result);
        setFormatting(false, QStringLiteral("Note cleaned up."));
    }
    Q_EMIT focusEditorRequested();
}

// --- Task generation ---------------------------------------------------------------------------

void NoteEditorModel::setGeneration(bool generating, const QString& status, const QString& tone)
{
    generating_ = generating;
    generationStatus_ = status;
    generationTone_ = tone;
    Q_EMIT generationChanged();
}

void NoteEditorModel::generateTasksWithAI()
{
    const QString noteText = text_.trimmed();
    if (noteText.isEmpty()) {
        // Passes the current generating_ on, so asking with an empty editor does not make a
        // running generation look finished.
        setGeneration(generating_, QStringLiteral("Add note text first, then generate tasks."), QStringLiteral("warning"));
        return;
    }
    setGeneration(true, QStringLiteral("Analyzing topic and generating tasks\u2026"), QStringLiteral("neutral"));
    runTaskGeneration(noteText);
}

QCoro::Task<void> NoteEditorModel::runTaskGeneration(QString noteText)
{
    QPointer<NoteEditorModel> self(this);
    // Keys of the tasks present at the start, given to the generator and used again below to
    // filter what it returns.
    QSet<QString> existing;
    for (const NoteTaskItem& task : std::as_const(tasks_))
        existing.insert(NoteTaskText::taskKey(task.text));
    NoteTaskGeneration::Operations ops;
    if (s_.chat) {
        ops.complete = NoteTaskGeneration::Operations::chat(*s_.chat);
    } else {
        // Without a chat client the operation is still callable and reports a failure, so the
        // generator never receives an empty function.
        ops.complete = [](QList<GroqChat::Message>, double) -> QCoro::Task<Result<QString, QString>> {
            co_return Result<QString, QString>(failure(QStringLiteral("no chat client in this build")));
        };
    }
    const QString localeId = s_.locale.name();
    // Captures the locale and the clock by value, not the card, because it may be called after the
    // card has closed. The progress callback does need the card and therefore checks `self`.
    ops.extract = [localeId, now = s_.now](const QString& text) { return NoteTaskExtractor::extract(text, localeId, now()); };
    ops.progress = [self](const QString& status) {
        if (self)
            self->setGeneration(true, status, QStringLiteral("neutral"));
    };
    const QList<NoteTaskItem> generated =
        co_await NoteTaskGeneration::generateTopicTasks(noteText, NoteTaskGeneration::kTasksPerRun, existing, std::move(ops));
    // The card closed meanwhile: its tasks went with it.
    if (!self)
        co_return;
    // Appended to the list as the user left it in the meantime.
    QList<NoteTaskItem> added;
    for (const NoteTaskItem& task : generated) {
        if (!existing.contains(NoteTaskText::taskKey(task.text)))
            added.append(task);
    }
    tasks_.append(added);
    if (!added.isEmpty()) {
        QSet<QString> addedKeys;
        for (const NoteTaskItem& task : std::as_const(added))
            addedKeys.insert(NoteTaskText::taskKey(task.text));
        // Matched by key rather than id, since a generated task and a suggestion with the same
        // wording are separate items. Without this the user would be offered a task already in the
        // list.
        suggested_.removeIf([&](const NoteTaskItem& s) { return addedKeys.contains(NoteTaskText::taskKey(s.text)); });
        tasksEdited_ = true;
        Q_EMIT tasksChanged();
        setGeneration(false, NoteTaskGeneration::addedMessage(int(added.size())), QStringLiteral("success"));
    } else {
        // Also reached when tasks were generated but each was already listed at the start.
        setGeneration(false, QStringLiteral("Couldn\u2019t generate grounded tasks from this note. Add more specifics and try again."),
                      QStringLiteral("warning"));
    }
}

// --- Research ------------------------------------------------------------------------------------

void NoteEditorModel::researchCurrentNote()
{
    const QString noteText = text_.trimmed();
    if (noteText.isEmpty() || researching_)
        return;
    // Raised before the run begins, which may finish without suspending; raised afterwards it
    // would stay set and block further research.
    researching_ = true;
    Q_EMIT researchChanged();
    runResearch(noteText);
}

QCoro::Task<void> NoteEditorModel::runResearch(QString noteText)
{
    QPointer<NoteEditorModel> self(this);
    // The note's own account, taken when the card opened, goes with the run: the workspace shows
    // it for that account only, also when the card has closed meanwhile.
    co_await NoteResearch::run(std::move(noteText), s_.research, s_.settings.accountScope(), lease_);
    if (!self)
        co_return;
    researching_ = false;
    Q_EMIT researchChanged();
}

// --- Focus and dictation -------------------------------------------------------------------------

void NoteEditorModel::setEditorFocused(bool focused)
{
    // Only real changes are posted, so repeated focus events from the view cause no repeated
    // notifications.
    if (focused_ == focused)
        return;
    focused_ = focused;
    postFocus(focused);
}

void NoteEditorModel::postFocus(bool focused)
{
    s_.notifications.post(QString(AppNotifications::ploxenTextInputFocusChanged), nullptr,
                          {{QStringLiteral("focused"), focused}, {QStringLiteral("target"), kNoteEditorTarget}});
}

void NoteEditorModel::setSelection(int start, int end)
{
    // The ends may arrive in either order and beyond the text: for ten code units, (12, 4) becomes
    // 4 to 10. The range is not adjusted when the text changes later.
    selectionStart_ = std::clamp(std::min(start, end), 0, int(text_.size()));
    selectionEnd_ = std::clamp(std::max(start, end), 0, int(text_.size()));
}

void NoteEditorModel::handleInjection(const QVariantMap& userInfo)
{
    using Mode = PloxenTextInjectionMode;
    const QVariant target = userInfo.value(QStringLiteral("target"));
    const QVariant rawText = userInfo.value(QStringLiteral("text"));
    // Ignored without a receipt unless the target is this editor and the text is a string.
    if (target.typeId() != QMetaType::QString || target.toString() != kNoteEditorTarget || rawText.typeId() != QMetaType::QString)
        return;
    const QString inserted = rawText.toString().trimmed();
    const QVariant rawMode = userInfo.value(QStringLiteral("injectionMode"));
    // A missing, non-string or unknown mode counts as append, so the words are still inserted.
    const Mode mode = rawMode.typeId() == QMetaType::QString ? ploxenTextInjectionModeFromString(rawMode.toString()).value_or(Mode::append)
                                                             : Mode::append;
    const QVariant rawPreview = userInfo.value(QStringLiteral("previousPreviewText"));
    const QString previous = rawPreview.typeId() == QMetaType::QString ? rawPreview.toString() : QString();

    QString next = text_;
    // Kept apart from whether the text differs: a preview step that changes nothing has still been
    // handled and must not fall through to the append below.
    bool applied = false;
    if (mode == Mode::replaceSelection) {
        // The range the user selected, not the first place the same words occur.
        const QString selected = text_.mid(selectionStart_, selectionEnd_ - selectionStart_);
        // With 5 to 8 selected in "call Bob now", "Ann" gives "call Ann now", and empty text
        // deletes the selection. A blank selection, or one past the end of a text that has since
        // become shorter, falls through to appending.
        if (!selected.trimmed().isEmpty()) {
            next = text_.left(selectionStart_) + inserted + text_.mid(selectionEnd_);
            applied = true;
        }
    } else if (mode == Mode::previewUpdate || mode == Mode::previewCommit || mode == Mode::previewClear) {
        next = replacingTrailingPreview(text_, previous, mode == Mode::previewClear ? QString() : inserted);
        applied = true;
    }
    if (!applied) {
        // Nothing to append ends the handling here, with no receipt and no focus request.
        if (inserted.isEmpty())
            return;
        next = text_.trimmed().isEmpty() ? text_ + inserted : text_ + QLatin1Char(' ') + inserted;
    }
    const bool changed = next != text_;
    setText(next);
    // Previews being updated or cleared are left out, as their words are not final yet.
    if (mode == Mode::append || mode == Mode::replaceSelection || mode == Mode::previewCommit)
        s_.beginCorrectionMonitoring(inserted);
    if (const QVariant id = userInfo.value(QStringLiteral("injectionId")); id.isValid()) {
        AppNotifications::PloxenTextInputInjectionReceipt receipt;
        receipt.injectionId = QUuid::fromString(id.toString());
        // Tells whether the text changed, so a commit that leaves the same words reports false. An
        // id that does not parse gives a null QUuid, and then no receipt is posted.
        receipt.accepted = changed;
        if (!receipt.injectionId.isNull())
            s_.notifications.post(QString(AppNotifications::ploxenTextInputInjectHandled), nullptr, receipt.userInfo());
    }
    Q_EMIT focusEditorRequested();
    // Posts a focus change only if the editor was not already marked as focused.
    setEditorFocused(true);
}

}  // namespace ploxen
