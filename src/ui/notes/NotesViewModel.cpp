/*
 * Drives the notes page: it reads notes from the settings store, filters and pages them, and lays
 * the resulting cards out in three columns. Changes go to the store, whose observers queue a
 * rebuild through recomputeNotesPipeline, so the board follows the store instead of being edited
 * directly. The same object owns the open editor and connector sheet, keeps their drafts, and
 * tracks selection, dragging and toasts. Deletion spans both paths: the store is changed first,
 * and the question closes once a rebuilt board no longer shows the notes. Delayed work holds a
 * QPointer or a token, so late callbacks find out that they are stale.
 */
#include "ui/notes/NotesViewModel.h"

#include "assistant/ConnectorManager.h"
#include "notes/reminders/NoteReminderManager.h"
#include "platform/Clipboard.h"
#include "platform/IcuLocale.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ReduceMotion.h"
#include "records/AppNotifications.h"
#include "records/NoteSection.h"
#include "records/RecordSupport.h"
#include "settings/NoteClassification.h"
#include "settings/SettingsStore.h"
#include "ui/notes/NoteEditorModel.h"
#include "ui/notes/NotesCollectionPresentationPolicy.h"
#include "ui/reminders/ReminderAuroraPopupController.h"
#include "ui/window/PageDrafts.h"
#include "ui/window/PloxenViewType.h"

#include <QVariantMap>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>

namespace ploxen {

namespace Policy = NotesCollectionPresentationPolicy;

namespace {

const QString kSearchDraft = QStringLiteral("notes.search");
const QString kEditorDraft = QStringLiteral("notes.editor");
const QString kQuickAddDraft = QStringLiteral("notes.quickAdd");
const QString kConnectorDraft = QStringLiteral("notes.connector");

// The connector sheet open when the page was left, with what was typed into it.
struct ConnectorDraft {
    NoteConnectorActionRequest request;
    NoteConnectorActionSheetModel::Typed typed;
};

const QString kNotesTag = QStringLiteral("[Notes]");
// estimatedCardHeight also stops growing at four tasks, so changing this number alone would
// unbalance the columns.
constexpr int kCardTasksShown = 4;

using records::idFromText;
using records::idText;

// The pointer reaches into the list passed in, so it holds only while that list lives unchanged.
// Callers that go on to change the store copy what they need first or stop using it.
const NoteEntry* findNote(const QList<NoteEntry>& notes, const QUuid& id)
{
    const auto it = std::find_if(notes.begin(), notes.end(), [&](const NoteEntry& n) { return n.id == id; });
    return it == notes.end() ? nullptr : &*it;
}

QString icuText(const icu::UnicodeString& s)
{
    // ICU and Qt both hold UTF-16, so the units are copied as they are. The length is passed
    // because the ICU buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// The time of day in the short time style, as the reminder tags on notes are written: one clock
// for every chip and due line, whatever Qt's own short format of the locale is ("22:40:22" in C).
QString shortTimeText(Date date, const QLocale& locale, const QTimeZone& zone)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale(locale)));
    if (!format)
        return locale.toString(date.toDateTime().toTimeZone(zone).time(), QStringLiteral("h:mm AP"));
    const QByteArray zoneId = zone.id();
    // The format takes ownership of the new time zone. Without this step ICU would write the time
    // in its default zone, not the one asked for.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())));
    icu::UnicodeString out;
    // ICU counts milliseconds since the epoch, hence the factor of 1000.
    format->format(date.unixSeconds() * 1000.0, out);
    return icuText(out);
}

double millisecondsBetween(SteadyTime from, SteadyTime to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

// Subscribes to the store, the reminders and the alert card, but builds no board: that waits for
// bootstrapNotesPipelineIfNeeded, and until then a note or reminder change does not run the
// pipeline.
NotesViewModel::NotesViewModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    firstRenderStart_ = s_.scheduler.clock().now();
    connect(&desktopReduceMotion(), &ReduceMotionSetting::changed, this, &NotesViewModel::reduceMotionChanged);
    QPointer<NotesViewModel> self(this);
    // The observer ids are kept because the destructor has to hand them back. The callbacks hold a
    // QPointer and test it again inside the queued call, as the page may go between the two.
    notesObserver_ = s_.settings.notes.observe([self](const QList<NoteEntry>&) {
        // Told before the store keeps the list: read it once it has.
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (!self)
                    return;
                Q_EMIT self->notesChanged();
                if (!self->selected_.isEmpty())
                    Q_EMIT self->selectionChanged();
                // A link can name a note that was not stored when the page appeared, so it is
                // tried again on every change of the notes.
                self->consumePendingDeepLinkIfPossible();
                if (self->bootstrapped_)
                    self->recomputeNotesPipeline(QStringLiteral("notes_change"), false);
            },
            Qt::QueuedConnection);
    });
    // Queued like the notes observer, so that chips() is read after the store has taken the new
    // names.
    categoriesObserver_ = s_.settings.customNoteCategories.observe([self](const QStringList&) {
        if (self)
            QMetaObject::invokeMethod(self, &NotesViewModel::chipsChanged, Qt::QueuedConnection);
    });
    if (s_.reminders)
        connect(s_.reminders, &NoteReminderManager::activeReminderChanged, this, &NotesViewModel::dueReminderChanged);
    if (s_.dueAlertCard)
        connect(s_.dueAlertCard, &ReminderAuroraPopupController::shownFrameChanged, this, &NotesViewModel::dueAlertCardAreaChanged);
    // A snoozed or edited reminder moves its chip on the card that carries it.
    remindersObserver_ = s_.settings.reminders.observe([self](const QList<ReminderEntry>&) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self && self->bootstrapped_)
                    self->recomputeNotesPipeline(QStringLiteral("reminders_change"), false);
            },
            Qt::QueuedConnection);
    });
}

// The store is held by reference and is not owned here, so its observers have to be taken off by
// hand. The Qt connections end with this object by themselves.
NotesViewModel::~NotesViewModel()
{
    searchDebounce_.cancel();
    s_.settings.notes.removeObserver(notesObserver_);
    s_.settings.reminders.removeObserver(remindersObserver_);
    s_.settings.customNoteCategories.removeObserver(categoriesObserver_);
}

// Works the label out from the stored reminder at each call, so it follows both a snooze and the
// passing of midnight. Due today it reads "Reminder" and the time, due tomorrow "Reminder
// tomorrow" and the time; any other day, past ones included, gets the full card date.
QString NotesViewModel::reminderChipLabel(const NoteEnrichmentTag& tag) const
{
    if (!tag.reminderId)
        return tag.label;
    const QList<ReminderEntry>& reminders = s_.settings.reminders();
    const auto it = std::find_if(reminders.begin(), reminders.end(), [&](const ReminderEntry& r) { return r.id == *tag.reminderId; });
    // A reminder gone keeps the words the chip was made with; one still kept, done or not, shows
    // when it is or was last due (a snooze moves it).
    if (it == reminders.end())
        return tag.label;
    const QDateTime due = it->dueAt.toDateTime().toTimeZone(s_.zone);
    // Both dates are taken in the same zone; a reminder shortly after midnight could otherwise
    // land on the wrong side of "today".
    const QDate today = now().toDateTime().toTimeZone(s_.zone).date();
    const QString time = shortTimeText(it->dueAt, s_.locale, s_.zone);
    if (due.date() == today)
        return QStringLiteral("Reminder ") + time;
    if (due.date() == today.addDays(1))
        return QStringLiteral("Reminder tomorrow ") + time;
    return QStringLiteral("Reminder ") + formattedCardDate(it->dueAt, s_.locale, s_.zone);
}

Date NotesViewModel::now() const
{
    return Date::fromDateTime(s_.scheduler.clock().wallNow());
}

// Gives ICU a skeleton of fields, not a fixed pattern, and lets the locale decide order and
// punctuation; US English yields something like "Mar 5, 3:07 PM". The h in the skeleton asks for a
// twelve-hour clock. If ICU fails, a fixed Qt pattern stands in.
QString NotesViewModel::formattedCardDate(Date date, const QLocale& locale, const QTimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale formatLocale = icuLocale(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(formatLocale, status));
    if (U_FAILURE(status))
        return locale.toString(date.toDateTime().toTimeZone(zone), QStringLiteral("MMM d, h:mm AP"));
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("MMMdhmma"), status);
    icu::SimpleDateFormat format(pattern, formatLocale, status);
    // One check covers both calls above: ICU functions do nothing once the status they are given
    // holds a failure.
    if (U_FAILURE(status))
        return locale.toString(date.toDateTime().toTimeZone(zone), QStringLiteral("MMM d, h:mm AP"));
    const QByteArray zoneId = zone.id();
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())));
    icu::UnicodeString out;
    format.format(date.unixSeconds() * 1000.0, out);
    return icuText(out);
}

// --- Header and chips ----------------------------------------------------------------------------

QString NotesViewModel::totalText() const
{
    const qsizetype total = s_.settings.notes().size();
    // Uses the search text already applied, not the one being typed, so the count agrees with
    // filteredIds_. With a filter it reads like "3 of 40", without one "40 total".
    if (debouncedSearchText_.trimmed().isEmpty() && !selectedCategoryFilter_)
        return QString::number(total) + QStringLiteral(" total");
    return QStringLiteral("%1 of %2").arg(filteredIds_.size()).arg(total);
}

// Empty while there are results, and also when the store has no notes at all, since then no filter
// is to blame. When a search and a category are both set, the message names the search.
QString NotesViewModel::emptyResultText() const
{
    if (!filteredIds_.isEmpty() || s_.settings.notes().isEmpty())
        return {};
    const QString query = debouncedSearchText_.trimmed();
    if (!query.isEmpty())
        return QStringLiteral("No notes match \u201C") + query + QStringLiteral("\u201D.");
    if (selectedCategoryFilter_)
        return QStringLiteral("No notes in ") + *selectedCategoryFilter_ + QLatin1Char('.');
    return {};
}

QStringList NotesViewModel::howToSteps() const
{
    return PloxenViewTypes::howToSteps(PloxenViewType::notes).value_or(QStringList());
}

// Restores what was left on the page, but only where nothing newer is there: a search text,
// editor, sheet or category name already present wins. The editor comes before the connector
// sheet, because the sheet binds to the editor open at that moment to read its current text.
void NotesViewModel::keepDrafts(PageDrafts& drafts)
{
    drafts_ = &drafts;
    if (searchText_.isEmpty())
        setSearchText(drafts.text(kSearchDraft));
    // A note the page opened meanwhile (a link to it) is what shows.
    const QVariant kept = drafts.value(kEditorDraft);
    if (!editor_ && kept.canConvert<NoteEditorModel::Draft>()) {
        const NoteEditorModel::Draft draft = kept.value<NoteEditorModel::Draft>();
        // openEditor calls keepEditorDraft, which may drop the stored draft. The copy taken above
        // survives that and is put back into the new editor.
        openEditor(draft.opened);
        editor_->restore(draft);
    }
    const QVariant connector = drafts.value(kConnectorDraft);
    if (!connectorSheet_ && connector.canConvert<ConnectorDraft>()) {
        const ConnectorDraft kept = connector.value<ConnectorDraft>();
        requestConnectorAction(kept.request.kind, kept.request.note);
        connectorSheet_->restore(kept.typed);
    }
    // The fields are set directly and signalled once, as the draft being read already holds these
    // values.
    const QVariantMap quickAdd = drafts.value(kQuickAddDraft).toMap();
    if (quickAddName_.isEmpty() && !quickAdd.isEmpty()) {
        quickAddName_ = quickAdd.value(QStringLiteral("text")).toString();
        quickAddShown_ = quickAdd.value(QStringLiteral("shown")).toBool();
        Q_EMIT chipsChanged();
    }
}

// Keeps the typed text at once but applies it only after a pause: each change cancels the
// scheduled run and starts a new one.
void NotesViewModel::setSearchText(const QString& text)
{
    if (searchText_ == text)
        return;
    searchText_ = text;
    if (drafts_)
        drafts_->keep(this, kSearchDraft, text);
    Q_EMIT searchChanged();
    searchDebounce_.cancel();
    QPointer<NotesViewModel> self(this);
    searchDebounce_ = s_.scheduler.schedule(kSearchDebounce, [self, text] {
        if (!self)
            return;
        const QString trimmed = text.trimmed();
        // Compared after trimming, so a trailing space, or a letter typed and removed within the
        // pause, does not rebuild the board.
        if (trimmed == self->debouncedSearchText_)
            return;
        self->debouncedSearchText_ = trimmed;
        self->resetVisibleWindowAndRecompute(QStringLiteral("search"));
    });
}

// Lists "All" first, then the built-in sections, then the custom categories. Selection ignores
// case, as the filter in recomputeNotesPipeline does, so the lit chip matches the notes shown.
QVariantList NotesViewModel::chips() const
{
    const auto chip = [this](const QString& title, const QString& icon, const std::optional<QString>& name) {
        const bool selected = name ? (selectedCategoryFilter_ && selectedCategoryFilter_->compare(*name, Qt::CaseInsensitive) == 0)
                                   : !selectedCategoryFilter_;
        // "All" carries an empty category name, which setSelectedCategoryFilterText reads back as
        // no filter.
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("icon"), icon},
                           {QStringLiteral("categoryName"), name.value_or(QString())},
                           {QStringLiteral("selected"), selected}};
    };
    QVariantList out{chip(QStringLiteral("All"), QStringLiteral("square.grid.2x2"), std::nullopt)};
    for (NoteSection section : allNoteSections())
        out.append(chip(title(section), icon(section), title(section)));
    for (const QString& name : s_.settings.customNoteCategories())
        out.append(chip(name, QStringLiteral("folder"), name));
    return out;
}

QVariantList NotesViewModel::menuCategories() const
{
    QVariantList out;
    for (NoteSection section : allNoteSections())
        out.append(QVariantMap{{QStringLiteral("name"), title(section)}, {QStringLiteral("icon"), icon(section)}, {QStringLiteral("firstCustom"), false}});
    const QStringList custom = s_.settings.customNoteCategories();
    // Marks only the first custom entry, which is where the built-in sections end.
    for (qsizetype i = 0; i < custom.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("name"), custom[i]}, {QStringLiteral("icon"), QStringLiteral("folder")}, {QStringLiteral("firstCustom"), i == 0}});
    return out;
}

void NotesViewModel::setSelectedCategoryFilter(const std::optional<QString>& name)
{
    if (selectedCategoryFilter_ == name)
        return;
    selectedCategoryFilter_ = name;
    Q_EMIT chipsChanged();
    // Before the first build the choice is only stored; the bootstrap run then picks it up.
    if (bootstrapped_)
        resetVisibleWindowAndRecompute(QStringLiteral("category"));
}

void NotesViewModel::setSelectedCategoryFilterText(const QString& name)
{
    setSelectedCategoryFilter(name.isEmpty() ? std::nullopt : std::optional<QString>(name));
}

void NotesViewModel::setShowCategoryQuickAddPopover(bool shown)
{
    if (quickAddShown_ == shown)
        return;
    quickAddShown_ = shown;
    keepQuickAddDraft();
    Q_EMIT chipsChanged();
}

void NotesViewModel::setQuickAddCategoryName(const QString& name)
{
    if (quickAddName_ == name)
        return;
    quickAddName_ = name;
    keepQuickAddDraft();
    Q_EMIT chipsChanged();
}

void NotesViewModel::cancelCategoryQuickAdd()
{
    quickAddName_.clear();
    quickAddShown_ = false;
    keepQuickAddDraft();
    Q_EMIT chipsChanged();
}

// The draft depends on the text alone: an open popover with nothing typed is dropped, while typed
// text is kept together with whether the popover was shown.
void NotesViewModel::keepQuickAddDraft()
{
    if (!drafts_)
        return;
    if (quickAddName_.isEmpty())
        drafts_->drop(this, kQuickAddDraft);
    else
        drafts_->keep(this, kQuickAddDraft, QVariantMap{{QStringLiteral("text"), quickAddName_}, {QStringLiteral("shown"), quickAddShown_}});
}

// Adds the category and filters the board by it. Blank input does nothing and leaves the popover
// open.
void NotesViewModel::addCategory(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return;
    s_.settings.ensureCustomCategory(name);
    std::optional<QString> stored;
    // Looks up the spelling the store uses, so typing "work" where "Work" exists selects "Work".
    // The typed name serves only if no stored name matches.
    for (const QString& existing : s_.settings.allNoteCategoryNames()) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            stored = existing;
            break;
        }
    }
    quickAddShown_ = false;
    quickAddName_.clear();
    keepQuickAddDraft();
    setSelectedCategoryFilter(stored.value_or(name));
    // Signalled here as well, because setSelectedCategoryFilter returns early when the filter is
    // unchanged, and the closed popover would then go unnoticed.
    Q_EMIT chipsChanged();
}

// --- Pipeline ------------------------------------------------------------------------------------

void NotesViewModel::pageAppeared()
{
    bootstrapNotesPipelineIfNeeded();
    consumePendingDeepLinkIfPossible();
}

void NotesViewModel::pageDisappeared()
{
    searchDebounce_.cancel();
    // Dropping the token is what cancels a scheduled load: its callback still runs, but finds no
    // match and returns.
    pendingLoadMore_.reset();
    isLoadingMore_ = false;
}

void NotesViewModel::bootstrapNotesPipelineIfNeeded()
{
    // Runs once in the life of this object; coming back to the page keeps the board and its window
    // as they were.
    if (std::exchange(bootstrapped_, true))
        return;
    // Takes the search text without waiting for the pause. A search run still scheduled then finds
    // the same text and does nothing.
    debouncedSearchText_ = searchText_.trimmed();
    visibleCount_ = Policy::initialVisibleNotes;
    recomputeNotesPipeline(QStringLiteral("bootstrap"), true);
}

// For a new search or category: forgets any load in progress and goes back to the first 24 notes,
// as the old window size belonged to another result list.
void NotesViewModel::resetVisibleWindowAndRecompute(const QString& reason)
{
    pendingLoadMore_.reset();
    isLoadingMore_ = false;
    visibleCount_ = Policy::initialVisibleNotes;
    recomputeNotesPipeline(reason, true);
}

// Rebuilds the whole board from the store: filter, cut to the window, build the cards, share them
// out over the columns, then signal. With forceVisibleReset the window returns to its first size;
// without it the user's place is kept, as after an edit or a load of more notes. The reason goes
// to the log and the list of runs.
void NotesViewModel::recomputeNotesPipeline(const QString& reason, bool forceVisibleReset)
{
    const SteadyTime started = s_.scheduler.clock().now();
    const QList<NoteEntry>& notes = s_.settings.notes();
    const QString query = debouncedSearchText_.trimmed();
    const QString foldedQuery = s_.locale.toLower(query);

    // Points into the store's list, so the table serves this run only; the cards built from it
    // hold copies of their notes.
    QHash<QUuid, const NoteEntry*> byId;
    byId.reserve(notes.size());
    for (const NoteEntry& note : notes)
        byId.insert(note.id, &note);
    // The cache keeps only stored notes.
    cache_.removeIf([&](const QHash<QUuid, NoteDisplayPayload>::iterator it) { return !byId.contains(it.key()); });

    filteredIds_.clear();
    for (const NoteEntry& note : notes) {
        if (selectedCategoryFilter_ && note.categoryName().compare(*selectedCategoryFilter_, Qt::CaseInsensitive) != 0)
            continue;
        if (!query.isEmpty()) {
            auto cached = cache_.find(note.id);
            QString folded;
            // The lower-cased text is reused only if the note's text is unchanged. A null string
            // marks an entry that has not been folded yet.
            if (cached != cache_.end() && cached->rawText == note.text && !cached->foldedText.isNull())
                folded = cached->foldedText;
            else
                folded = s_.locale.toLower(note.text);
            // Only an existing entry is updated. Entries are made when a card is built, so a note
            // that has never been shown is folded anew on each search.
            if (cached != cache_.end() && cached->rawText == note.text)
                cached->foldedText = folded;
            if (!folded.contains(foldedQuery))
                continue;
        }
        filteredIds_.append(note.id);
    }

    const int filtered = static_cast<int>(filteredIds_.size());
    // A window that shrank to zero because nothing matched would stay at zero, so it too starts
    // afresh.
    if (forceVisibleReset || visibleCount_ < 1)
        visibleCount_ = std::min(filtered, Policy::initialVisibleNotes);
    else
        visibleCount_ = std::min(visibleCount_, filtered);
    visibleIds_ = filteredIds_.mid(0, visibleCount_);

    // The card that appeared last may now lie near the end of the window without appearing again,
    // so the question is put once more. It is queued so that this run finishes first.
    if (mostRecentlyAppeared_ && Policy::shouldPrefetch(*mostRecentlyAppeared_, visibleIds_)) {
        QPointer<NotesViewModel> self(this);
        const QUuid appeared = *mostRecentlyAppeared_;
        QMetaObject::invokeMethod(
            this,
            [self, appeared] {
                if (self)
                    self->loadMoreVisibleNotesIfNeeded(appeared);
            },
            Qt::QueuedConnection);
    }

    const SteadyTime cardsStarted = s_.scheduler.clock().now();
    const QList<NoteCardDisplayModel> cards = buildCardDisplayModels(visibleIds_, byId);
    // These running estimates decide the columns; they are not measured heights. From three zeros
    // the first three cards go to columns 0, 1 and 2, and each later card to the lowest column so
    // far.
    QList<double> heights{0, 0, 0};
    buckets_ = {{}, {}, {}};
    for (const NoteCardDisplayModel& card : cards) {
        const int column = Policy::masonryColumnIndex(heights);
        buckets_[column].append(card);
        // cardVariant leaves research tags out, so a note with no other kind must not be given
        // room for a tags row.
        const bool showsTags = std::any_of(card.note.tags.begin(), card.note.tags.end(),
                                           [](const NoteEnrichmentTag& t) { return t.type != NoteEnrichmentTagType::research; });
        heights[column] += Policy::estimatedCardHeight(card.cleanedText, static_cast<int>(card.note.tasks.size()), showsTags);
    }
    columnsVariant_.clear();
    for (const QList<NoteCardDisplayModel>& bucket : std::as_const(buckets_)) {
        QVariantList column;
        for (const NoteCardDisplayModel& card : bucket)
            column.append(cardVariant(card));
        columnsVariant_.append(QVariant(column));
    }
    const SteadyTime finished = s_.scheduler.clock().now();
    runs_.append(reason);
    LogLine(kNotesTag, QStringLiteral("🗂️"), LogLevel::Debug)
        .text(QStringLiteral("pipeline reason=") + reason)
        .kv(QStringLiteral("notes"), static_cast<qint64>(notes.size()))
        .kv(QStringLiteral("filtered"), static_cast<qint64>(filtered))
        .kv(QStringLiteral("visible"), static_cast<qint64>(visibleCount_))
        .kv(QStringLiteral("cards_ms"), QString::number(millisecondsBetween(cardsStarted, finished), 'f', 1))
        .kv(QStringLiteral("total_ms"), QString::number(millisecondsBetween(started, finished), 'f', 1));
    // Logged for the first run only, measured from the construction of this object.
    if (firstRenderStart_) {
        LogLine(kNotesTag, QStringLiteral("⏱️"), LogLevel::Debug)
            .text(QStringLiteral("first_render_ms=") + QString::number(millisecondsBetween(*firstRenderStart_, finished), 'f', 1));
        firstRenderStart_.reset();
    }
    // Signalled after ids, buckets and variants all agree, since a listener may read any of them
    // at once.
    Q_EMIT columnsChanged();
    Q_EMIT boardChanged();
    // A deletion the user confirmed ends once the board is without its notes.
    if (!deleting_.isEmpty() && std::none_of(deleting_.cbegin(), deleting_.cend(), [&](const QUuid& id) { return visibleIds_.contains(id); }))
        finishDeletion();
}

// Builds cards in the order of the ids and skips an id that has no note. The cleaned text and the
// formatted date are reused from the cache, while the note itself is copied afresh, so new tasks
// and tags show without a cache change.
QList<NoteCardDisplayModel> NotesViewModel::buildCardDisplayModels(const QList<QUuid>& ids, const QHash<QUuid, const NoteEntry*>& byId)
{
    QList<NoteCardDisplayModel> out;
    out.reserve(ids.size());
    for (const QUuid& id : ids) {
        const NoteEntry* note = byId.value(id);
        if (!note)
            continue;
        auto cached = cache_.find(id);
        if (cached == cache_.end() || cached->rawText != note->text || cached->createdAt != note->createdAt) {
            // The new entry has a null folded text, so the next search folds the new wording
            // instead of matching the old one.
            cached = cache_.insert(id, NoteDisplayPayload{note->text, note->createdAt, NoteEditorModel::cleanNoteText(note->text),
                                                          formattedCardDate(note->createdAt, s_.locale, s_.zone), QString()});
        }
        out.append(NoteCardDisplayModel{note->id, *note, cached->cleanedText, cached->formattedDate});
    }
    return out;
}

// Turns a card into the map the page reads. Reminder labels are worked out here and not cached,
// because they depend on the current day and on the stored reminder.
QVariantMap NotesViewModel::cardVariant(const NoteCardDisplayModel& card) const
{
    QVariantList tasks;
    for (qsizetype i = 0; i < card.note.tasks.size() && i < kCardTasksShown; ++i) {
        const NoteTaskItem& task = card.note.tasks[i];
        tasks.append(QVariantMap{{QStringLiteral("id"), idText(task.id)},
                                 {QStringLiteral("text"), task.text},
                                 {QStringLiteral("isDone"), task.isDone}});
    }
    QVariantList tags;
    for (const NoteEnrichmentTag& tag : card.note.tags) {
        if (tag.type == NoteEnrichmentTagType::research)
            continue;
        const QString label = tag.type == NoteEnrichmentTagType::reminder ? reminderChipLabel(tag) : tag.label;
        tags.append(QVariantMap{{QStringLiteral("id"), idText(tag.id)}, {QStringLiteral("label"), label},
                                {QStringLiteral("type"), toString(tag.type)}});
    }
    return {{QStringLiteral("id"), idText(card.id)},
            {QStringLiteral("text"), card.cleanedText},
            {QStringLiteral("date"), card.formattedDate},
            {QStringLiteral("categoryName"), card.note.categoryName()},
            {QStringLiteral("categoryIcon"), card.note.categoryIcon()},
            {QStringLiteral("tasks"), tasks},
            {QStringLiteral("moreTasks"), std::max<qsizetype>(card.note.tasks.size() - kCardTasksShown, 0)},
            {QStringLiteral("tags"), tags}};
}

void NotesViewModel::noteAppeared(const QString& id)
{
    const std::optional<QUuid> parsed = idFromText(id);
    if (!parsed)
        return;
    // Remembered so that a rebuild can ask again on behalf of this card.
    mostRecentlyAppeared_ = parsed;
    loadMoreVisibleNotesIfNeeded(*parsed);
}

// Starts a delayed load when the card is among the last six of the window, more results exist and
// no load is running. The loading state is signalled straight away; the window grows when the
// delay is over.
void NotesViewModel::loadMoreVisibleNotesIfNeeded(const QUuid& appeared)
{
    if (!Policy::shouldPrefetch(appeared, visibleIds_))
        return;
    if (visibleCount_ >= filteredIds_.size() || isLoadingMore_)
        return;
    // The token ties the callback to this request. A reset or a page change clears it, and a newer
    // request replaces it, so an old callback cannot grow the wrong list.
    const QUuid request = QUuid::createUuid();
    pendingLoadMore_ = request;
    isLoadingMore_ = true;
    Q_EMIT boardChanged();
    QPointer<NotesViewModel> self(this);
    s_.scheduler.schedule(kLoadMoreDelay, [self, request] {
        if (!self || self->pendingLoadMore_ != request)
            return;
        // Counted from the values at this moment, since the results may have changed during the
        // delay.
        const int next = Policy::nextVisibleCount(self->visibleCount_, static_cast<int>(self->filteredIds_.size()));
        self->pendingLoadMore_.reset();
        self->isLoadingMore_ = false;
        if (self->visibleCount_ < next) {
            self->visibleCount_ = next;
            self->recomputeNotesPipeline(QStringLiteral("load_more"), false);
        } else {
            // Nothing was added, but the loading state ended and the page has to hear of it.
            Q_EMIT self->boardChanged();
        }
    });
}

// --- Deep link and editor ------------------------------------------------------------------------

void NotesViewModel::consumePendingDeepLinkIfPossible()
{
    const std::optional<QUuid> id = s_.pendingDeepLink();
    if (!id)
        return;
    const NoteEntry* note = findNote(s_.settings.notes(), *id);
    if (!note)
        return;
    // A copy, because setting the filter can rebuild the board and send signals before the editor
    // opens, and a pointer into the store should not have to outlast that.
    const NoteEntry found = *note;
    setSelectedCategoryFilter(found.categoryName());
    openEditor(found);
    s_.clearPendingDeepLink();
}

QObject* NotesViewModel::editor() const
{
    return editor_.data();
}

NoteEditorModel* NotesViewModel::editorModel() const
{
    return editor_.data();
}

void NotesViewModel::openNote(const QString& id)
{
    const std::optional<QUuid> parsed = idFromText(id);
    if (const NoteEntry* note = parsed ? findNote(s_.settings.notes(), *parsed) : nullptr)
        openEditor(*note);
}

// The fresh entry goes to the editor alone; nothing is added to the store here.
void NotesViewModel::newNote()
{
    NoteEntry fresh;
    fresh.createdAt = now();
    fresh.sourceAppBundleId = s_.frontmostApplicationId();
    openEditor(fresh);
}

// Replaces the open editor, if there is one, and wires the new one back to this object. The
// callbacks hold a QPointer, so one that comes after the page has gone does nothing.
void NotesViewModel::openEditor(const NoteEntry& note)
{
    if (editor_)
        editor_->deleteLater();
    QPointer<NotesViewModel> self(this);
    const QUuid noteId = note.id;
    NoteEditorModel::Callbacks callbacks;
    callbacks.onSave = [self] {
        if (self)
            self->showSavedToast();
    };
    callbacks.onDelete = [self, noteId] {
        if (!self)
            return;
        // The editor goes with its question once the board is without the note: the window's
        // focus keeper then hands the keyboard on as the page tells it (notesDeleted).
        self->deleteAndSay({noteId}, [self] {
            if (self)
                self->closeEditor();
        });
    };
    callbacks.onDismiss = [self] {
        if (self)
            self->closeEditor();
    };
    // Each connector callback carries the note as it was when the editor opened. Later edits still
    // reach the sheet, which asks the editor for its text when sending.
    const auto connector = [self, note](NoteConnectorActionKind kind) {
        return [self, note, kind] {
            if (self)
                self->requestConnectorAction(kind, note);
        };
    };
    callbacks.onSendToNotion = connector(NoteConnectorActionKind::notion);
    callbacks.onShareToSlack = connector(NoteConnectorActionKind::slack);
    callbacks.onCreateCalendarEvent = connector(NoteConnectorActionKind::calendar);
    NoteEditorModel::Services services{s_.settings, s_.notifications, s_.beginCorrectionMonitoring, s_.formatNote, s_.locale};
    services.chat = s_.chat;
    services.research = s_.research;
    services.now = [self] { return self ? self->s_.scheduler.clock().wallNow().toTimeZone(self->s_.zone) : QDateTime::currentDateTime(); };
    editor_ = new NoteEditorModel(note, std::move(services), std::move(callbacks), this);
    // The loop works because these signals share one type; a signal with other parameters needs
    // its own connect. An edited field without a connection here would not refresh the kept draft.
    for (auto changed : {&NoteEditorModel::textChanged, &NoteEditorModel::categoryChanged, &NoteEditorModel::tasksChanged,
                         &NoteEditorModel::newTaskTextChanged, &NoteEditorModel::newCategoryNameChanged})
        connect(editor_, changed, this, &NotesViewModel::keepEditorDraft);
    // Replaces whatever draft an earlier editor left, or drops it if the new editor has none to
    // keep.
    keepEditorDraft();
    Q_EMIT editorChanged();
}

// Brings the stored draft in line with the editor: kept when the editor offers one, dropped when
// it offers none or no editor is open. Without a draft store it does nothing.
void NotesViewModel::keepEditorDraft()
{
    if (!drafts_)
        return;
    const std::optional<NoteEditorModel::Draft> draft = editor_ ? editor_->draft() : std::nullopt;
    if (draft)
        drafts_->keep(this, kEditorDraft, QVariant::fromValue(*draft));
    else
        drafts_->drop(this, kEditorDraft);
}

QObject* NotesViewModel::connectorSheet() const
{
    return connectorSheet_.data();
}

// Opens a connector sheet for the note in place of any earlier one. Each request gets its own id,
// by which a closing sheet is later told apart from its successor.
void NotesViewModel::requestConnectorAction(NoteConnectorActionKind kind, const NoteEntry& note)
{
    connectorRequest_ = NoteConnectorActionRequest{QUuid::createUuid(), kind, note};
    if (connectorSheet_)
        connectorSheet_->deleteLater();
    if (!s_.connectorOperations && !ownConnectors_)
        ownConnectors_ = std::make_unique<UnavailableConnectorManager>();
    QPointer<NotesViewModel> self(this);
    const QUuid requestId = connectorRequest_->id;
    // The sheet sends what the editor holds when the user presses send.
    QPointer<NoteEditorModel> editor(editor_);
    // Kept for the case that the editor closes before the sheet sends: the text then falls back to
    // the note as it was opened, cleaned the same way.
    const QString opened = NoteEditorModel::cleanNoteText(note.text);
    NoteConnectorActionSheetModel::Services services{
        s_.connectorOperations ? *s_.connectorOperations : NoteConnectorActionSheetModel::Operations::over(*ownConnectors_, s_.scheduler),
        s_.scheduler,
        [editor, opened] { return editor ? editor->text() : opened; },
        [self, requestId] {
            if (self)
                self->dismissConnectorSheet(requestId);
        }};
    connectorSheet_ = new NoteConnectorActionSheetModel(*connectorRequest_, std::move(services), this);
    connect(connectorSheet_, &NoteConnectorActionSheetModel::changed, this, &NotesViewModel::keepConnectorDraft);
    keepConnectorDraft();
    Q_EMIT connectorSheetChanged();
}

// The request is stored along with the typed text, since reopening the sheet needs the action and
// the note it was meant for.
void NotesViewModel::keepConnectorDraft()
{
    if (!drafts_)
        return;
    const std::optional<NoteConnectorActionSheetModel::Typed> typed = connectorSheet_ ? connectorSheet_->typed() : std::nullopt;
    if (typed && connectorRequest_)
        drafts_->keep(this, kConnectorDraft, QVariant::fromValue(ConnectorDraft{*connectorRequest_, *typed}));
    else
        drafts_->drop(this, kConnectorDraft);
}

void NotesViewModel::dismissConnectorSheet(const QUuid& requestId)
{
    // A late close of an earlier sheet leaves a newer one alone.
    if (!connectorRequest_ || connectorRequest_->id != requestId)
        return;
    connectorRequest_.reset();
    if (connectorSheet_)
        connectorSheet_->deleteLater();
    // deleteLater leaves the sheet alive until the event loop runs, so the pointer is cleared by
    // hand for readers of connectorSheet().
    connectorSheet_.clear();
    keepConnectorDraft();
    Q_EMIT connectorSheetChanged();
}

void NotesViewModel::closeEditor()
{
    if (!editor_)
        return;
    // The editor's own onDismiss callback leads here, so deleting it at once would destroy an
    // object whose call is still running.
    editor_->deleteLater();
    // Has to come before keepEditorDraft: the editor still exists until the event loop deletes it,
    // and its draft would be kept again instead of dropped.
    editor_.clear();
    keepEditorDraft();
    Q_EMIT editorChanged();
}

void NotesViewModel::showSavedToast()
{
    savedToast_ = true;
    Q_EMIT toastsChanged();
    // The toast is seen where the keyboard is not: a screen reader hears it as it comes.
    Q_EMIT announced(QStringLiteral("Note saved successfully"));
    QPointer<NotesViewModel> self(this);
    s_.scheduler.schedule(kSavedToastTime, [self] {
        if (!self)
            return;
        self->savedToast_ = false;
        Q_EMIT self->toastsChanged();
    });
}

// --- Card actions --------------------------------------------------------------------------------

void NotesViewModel::copy(const QString& text)
{
    // Blank text or a missing clipboard ends the call before the toast, so "Copied" is not shown
    // when nothing was copied.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !s_.clipboard)
        return;
    s_.clipboard->setText(trimmed);
    copiedToast_ = QStringLiteral("Copied");
    Q_EMIT toastsChanged();
    QPointer<NotesViewModel> self(this);
    s_.scheduler.schedule(kCopiedToastTime, [self] {
        if (!self)
            return;
        self->copiedToast_.clear();
        Q_EMIT self->toastsChanged();
    });
}

// Copies the stored text, trimmed, and not the cleaned text that the card shows.
void NotesViewModel::copyNote(const QString& id)
{
    const std::optional<QUuid> parsed = idFromText(id);
    if (const NoteEntry* note = parsed ? findNote(s_.settings.notes(), *parsed) : nullptr)
        copy(note->text);
}

void NotesViewModel::toggleTask(const QString& noteId, const QString& taskId)
{
    const std::optional<QUuid> note = idFromText(noteId);
    const std::optional<QUuid> task = idFromText(taskId);
    const NoteEntry* stored = note ? findNote(s_.settings.notes(), *note) : nullptr;
    if (!stored || !task)
        return;
    for (const NoteTaskItem& item : stored->tasks) {
        if (item.id == *task) {
            s_.settings.setTaskDone(*note, *task, !item.isDone);
            // Returns at once, as the store has just been changed and the loop walks a list inside
            // it.
            return;
        }
    }
}

void NotesViewModel::moveNote(const QString& id, const QString& categoryName)
{
    if (const std::optional<QUuid> parsed = idFromText(id))
        moveAndSay(*parsed, categoryName);
}

// Files the note and announces it, for menu moves and drops alike. An unknown note or a blank
// category does nothing; a move to where the note already is reaches the store but is not
// announced.
void NotesViewModel::moveAndSay(const QUuid& id, const QString& categoryName)
{
    const NoteEntry* note = findNote(s_.settings.notes(), id);
    const QString trimmed = categoryName.trimmed();
    if (!note || trimmed.isEmpty())
        return;
    const NoteCategoryAssignment filing = NoteClassification::categoryAssignment(trimmed);
    // Compared before the move, because afterwards the stored entry may already show the new
    // category.
    const bool moves = note->section != filing.section || note->customCategoryName != filing.customCategoryName;
    s_.settings.moveNote(id, trimmed);
    // Said as the chat says it: the card goes on in its place, and its drawer is not in view.
    if (moves)
        Q_EMIT announced(QStringLiteral("Moved note to ") + filing.customCategoryName.value_or(title(filing.section)) + QLatin1Char('.'));
}

// --- Dragging onto a chip ------------------------------------------------------------------------

void NotesViewModel::setChipFrame(const QString& categoryName, qreal x, qreal y, qreal width, qreal height)
{
    chipFrames_.insert(categoryName, QRectF(x, y, width, height));
}

void NotesViewModel::removeChipFrame(const QString& categoryName)
{
    chipFrames_.remove(categoryName);
}

void NotesViewModel::setDragContainerSize(qreal width, qreal height)
{
    dragContainer_ = QSizeF(width, height);
}

QString NotesViewModel::draggingNoteId() const
{
    return dragNote_ ? idText(*dragNote_) : QString();
}

// Follows the pointer and picks the chip under it. An unknown note is ignored. Once a drop has
// been committed the target stays fixed, and only the pointer position is still updated.
void NotesViewModel::handleNoteDragChanged(const QString& noteId, qreal x, qreal y)
{
    const std::optional<QUuid> id = idFromText(noteId);
    if (!id || !findNote(s_.settings.notes(), *id))
        return;
    if (dragNote_ != id) {
        dragNote_ = id;
        // A new number for each drag lets the timers of an earlier drop see that they no longer
        // apply.
        ++dragSession_;
        committedDrop_.reset();
        dragState_ = QStringLiteral("free");
    }
    ghostPointer_ = QPointF(x, y);
    if (dragState_ != QLatin1String("dropping")) {
        // Until the container's size is known, the box around all the chips serves as the bounds.
        // With the empty container itself every hit area would be cut to nothing.
        const QRectF bounds = dragContainer_.isEmpty() ? [this] {
            QRectF all;
            for (const QRectF& frame : std::as_const(chipFrames_))
                all = all.united(frame);
            return all;
        }()
                                                       : QRectF(QPointF(0, 0), dragContainer_);
        dragTarget_ = Policy::dragTargetCategory(QPointF(x, y), chipFrames_, bounds);
        dragState_ = dragTarget_ ? QStringLiteral("hovering") : QStringLiteral("free");
    }
    Q_EMIT dragChanged();
}

void NotesViewModel::handleNoteDragEnded(const QString& noteId, qreal x, qreal y)
{
    const std::optional<QUuid> id = idFromText(noteId);
    if (!id || dragNote_ != id)
        return;
    // Runs the drag once more at the release point, so the decision below uses the chip under the
    // final position and not the one from the last move.
    handleNoteDragChanged(noteId, x, y);
    const NoteEntry* note = findNote(s_.settings.notes(), *id);
    // A release outside the chips, or on the chip of the note's own category, ends the drag
    // without a move.
    if (!note || !Policy::shouldCommitCategoryDrop(note->categoryName(), dragTarget_)) {
        clearDragPreview();
        return;
    }
    // Copied, as clearing the preview resets dragTarget_ while the later timer still needs the
    // name.
    const QString target = *dragTarget_;
    dragState_ = QStringLiteral("dropping");
    committedDrop_ = target;
    // Signalled before the store changes, so the page sees the dropping state first.
    Q_EMIT dragChanged();
    moveAndSay(*id, target);
    QPointer<NotesViewModel> self(this);
    const quint64 session = dragSession_;
    const double clearAfter = reduceMotion() ? Policy::reducedMotionDropDuration : Policy::dropAnimationDuration;
    // Two timers end the drop: the ghost goes after 0.24 seconds, or 0.12 with reduced motion, and
    // the chip's committed mark after 0.62. Clearing the ghost also resets dragNote_, so dragging
    // even the same card again starts a new session, which the later timer leaves alone.
    s_.scheduler.schedule(secondsToDuration(clearAfter), [self, session] {
        if (self && self->dragSession_ == session)
            self->clearDragPreview();
    });
    s_.scheduler.schedule(secondsToDuration(Policy::committedDropPulseDuration), [self, session, target] {
        if (self && self->dragSession_ == session && self->committedDrop_ == target) {
            self->committedDrop_.reset();
            Q_EMIT self->dragChanged();
        }
    });
}

bool NotesViewModel::reduceMotion() const
{
    return desktopReduceMotion().reduceMotion();
}

// Leaves committedDrop_ as it is, since the mark on the chip outlasts the ghost and has its own
// timer.
void NotesViewModel::clearDragPreview()
{
    dragNote_.reset();
    dragTarget_.reset();
    ghostPointer_.reset();
    dragState_ = QStringLiteral("idle");
    Q_EMIT dragChanged();
}

QVariantMap NotesViewModel::ghost() const
{
    const NoteEntry* note = dragNote_ ? findNote(s_.settings.notes(), *dragNote_) : nullptr;
    // A drop already under way keeps its ghost even if the note has gone from the store; in any
    // other state a missing note hides it.
    if (!note && dragState_ != QLatin1String("dropping"))
        return {{QStringLiteral("shown"), false}};
    // With no known frame for the target the placement falls back to the pointer.
    const std::optional<QRectF> chip = dragTarget_ && chipFrames_.contains(*dragTarget_) ? std::optional<QRectF>(chipFrames_.value(*dragTarget_))
                                                                                         : std::nullopt;
    const Policy::GhostPlacement at = Policy::ghostPlacement(dragState_, ghostPointer_, dragContainer_, chip);
    // The ghost stands for its card, so it summarises the text the card shows.
    const QString summary = note ? Policy::dragSummary(NoteEditorModel::cleanNoteText(note->text)) : QString();
    return {{QStringLiteral("shown"), at.shown},
            {QStringLiteral("x"), at.x},
            {QStringLiteral("y"), at.y},
            {QStringLiteral("width"), at.width},
            {QStringLiteral("scale"), at.scale},
            {QStringLiteral("opacity"), at.opacity},
            {QStringLiteral("shadowOpacity"), at.shadowOpacity},
            {QStringLiteral("shadowRadius"), at.shadowRadius},
            {QStringLiteral("shadowY"), at.shadowY},
            {QStringLiteral("text"), summary},
            {QStringLiteral("categoryName"), note ? note->categoryName() : QString()},
            {QStringLiteral("categoryIcon"), note ? note->categoryIcon() : QString()}};
}

// --- Due-reminder banner -------------------------------------------------------------------------

QRectF NotesViewModel::dueAlertCardArea() const
{
    const std::optional<QRectF> frame = s_.dueAlertCard ? s_.dueAlertCard->shownFrame() : std::nullopt;
    return frame.value_or(QRectF());
}

// An empty map stands for no reminder, so the page needs no separate flag.
QVariantMap NotesViewModel::dueReminder() const
{
    if (!s_.reminders || !s_.reminders->activeReminder())
        return {};
    const ActiveNoteReminder& due = *s_.reminders->activeReminder();
    const QString time = shortTimeText(due.dueAt, s_.locale, s_.zone);
    return {{QStringLiteral("text"), due.taskText}, {QStringLiteral("dueText"), QStringLiteral("Due ") + time}};
}

void NotesViewModel::reminderDone()
{
    if (s_.reminders)
        s_.reminders->markDone(now());
}

void NotesViewModel::reminderSnooze()
{
    if (s_.reminders)
        s_.reminders->snooze(10);
}

void NotesViewModel::reminderOpen()
{
    if (!s_.reminders || !s_.reminders->activeReminder())
        return;
    // The note is looked up before dismiss, which ends the reminder that names it. The reminder is
    // dismissed even if its note no longer exists.
    if (const NoteEntry* note = findNote(s_.settings.notes(), s_.reminders->activeReminder()->noteId))
        openEditor(*note);
    s_.reminders->dismiss();
}

void NotesViewModel::reminderClose()
{
    if (s_.reminders)
        s_.reminders->dismiss();
}

// --- Selection -----------------------------------------------------------------------------------

void NotesViewModel::handleSelectionClick(const QString& idText, bool shift, bool command)
{
    const std::optional<QUuid> id = idFromText(idText);
    if (!id)
        return;
    if (shift && lastSelected_) {
        const qsizetype i = visibleIds_.indexOf(*lastSelected_);
        const qsizetype j = visibleIds_.indexOf(*id);
        // The range runs in board order with both ends included: from index 2 to 5 it adds four
        // notes. The starting note stays, so another shift click measures from it again. If either
        // end is not visible, the click counts as one without shift.
        if (i >= 0 && j >= 0) {
            for (qsizetype k = std::min(i, j); k <= std::max(i, j); ++k)
                selected_.insert(visibleIds_[k]);
            Q_EMIT selectionChanged();
            return;
        }
    }
    if (command) {
        if (selected_.contains(*id)) {
            selected_.remove(*id);
        } else {
            selected_.insert(*id);
            lastSelected_ = id;
        }
    } else {
        selected_ = {*id};
        lastSelected_ = id;
    }
    Q_EMIT selectionChanged();
}

void NotesViewModel::clearSelection()
{
    // Leaves without a signal when there is nothing to clear; an open bulk question counts as
    // something, as it closes here too.
    if (selected_.isEmpty() && !lastSelected_ && !confirmingBulkDelete_)
        return;
    selected_.clear();
    lastSelected_.reset();
    confirmingBulkDelete_ = false;
    Q_EMIT selectionChanged();
}

QStringList NotesViewModel::selectedIdTexts() const
{
    QStringList out;
    for (const QUuid& id : selected_)
        out << idText(id);
    return out;
}

int NotesViewModel::selectedCount() const
{
    // Notes deleted elsewhere since they were selected no longer count.
    const QList<NoteEntry>& stored = s_.settings.notes();
    return static_cast<int>(std::count_if(stored.begin(), stored.end(), [&](const NoteEntry& n) { return selected_.contains(n.id); }));
}

void NotesViewModel::requestDeleteSelection()
{
    // Counts stored notes only, so a selection whose notes have all been deleted raises no
    // question.
    if (selectedCount() == 0)
        return;
    confirmingBulkDelete_ = true;
    Q_EMIT selectionChanged();
}

// Words the question for deleting the selection, or gives an empty map when none is open. Selected
// notes outside the current window or filter are named, because the user cannot see them on the
// board.
QVariantMap NotesViewModel::bulkDeletion() const
{
    if (!questionWhileDeleting_.isEmpty() && confirmingBulkDelete_)
        return questionWhileDeleting_;
    if (!confirmingBulkDelete_)
        return {};
    QStringList hidden;
    int count = 0;
    for (const NoteEntry& note : s_.settings.notes()) {
        if (!selected_.contains(note.id))
            continue;
        ++count;
        if (!visibleIds_.contains(note.id)) {
            QString preview = NoteEditorModel::cleanNoteText(note.text).simplified();
            // A preview over 40 UTF-16 units becomes 39 and an ellipsis, so it stays at 40.
            if (preview.size() > 40)
                preview = preview.left(39) + QStringLiteral("\u2026");
            hidden << QStringLiteral("\u201C") + preview + QStringLiteral("\u201D");
        }
    }
    QString message = QStringLiteral("This removes ") + QString::number(count) + (count == 1 ? QStringLiteral(" selected note.") : QStringLiteral(" selected notes."));
    if (!hidden.isEmpty()) {
        // At most three are named: five hidden notes give three previews "and 2 more".
        const qsizetype named = std::min<qsizetype>(hidden.size(), 3);
        message += QStringLiteral(" Not shown on the board now: ") + hidden.mid(0, named).join(QStringLiteral(", "));
        if (hidden.size() > named)
            message += QStringLiteral(" and ") + QString::number(hidden.size() - named) + QStringLiteral(" more");
        message += QLatin1Char('.');
    }
    return {{QStringLiteral("title"), count == 1 ? QStringLiteral("Delete selected note?") : QStringLiteral("Delete selected notes?")},
            {QStringLiteral("message"), message}};
}

void NotesViewModel::confirmDeleteSelection()
{
    // Ignored while another deletion is running, because deleting_ and its closing step hold one
    // at a time.
    if (!confirmingBulkDelete_ || !deleting_.isEmpty())
        return;
    // A fixed copy, as the selection can change before the board has been rebuilt and the closing
    // step still needs these ids.
    const QList<QUuid> ids(selected_.begin(), selected_.end());
    // The question stays as it was asked until the board is without them.
    questionWhileDeleting_ = bulkDeletion();
    QPointer<NotesViewModel> self(this);
    deleteAndSay(ids, [self, ids] {
        if (!self)
            return;
        self->questionWhileDeleting_.clear();
        // An editor left open on a deleted note would go on showing something that is no longer
        // stored, so it closes with the selection.
        if (self->editor_ && ids.contains(self->editor_->note().id))
            self->closeEditor();
        self->clearSelection();
    });
}

void NotesViewModel::cancelDeleteSelection()
{
    if (!std::exchange(confirmingBulkDelete_, false))
        return;
    Q_EMIT selectionChanged();
}

// Accepts only web addresses that have a host, after trimming and strict parsing. A blank value, a
// file path or a mail address gives nothing, and openTag then opens nothing.
std::optional<QUrl> NotesViewModel::openableTagUrl(const std::optional<QString>& url)
{
    if (!url || url->trimmed().isEmpty())
        return std::nullopt;
    const QUrl parsed(url->trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || parsed.host().isEmpty())
        return std::nullopt;
    return parsed;
}

void NotesViewModel::openTag(const QString& noteId, const QString& tagId)
{
    const std::optional<QUuid> note = idFromText(noteId);
    const NoteEntry* stored = note ? findNote(s_.settings.notes(), *note) : nullptr;
    if (!stored)
        return;
    for (const NoteEnrichmentTag& tag : stored->tags) {
        if (idText(tag.id) != tagId)
            continue;
        // A reminder tag with an id asks for the reminders to be shown instead of opening an
        // address; one without an id goes on to its address like any other tag.
        if (tag.type == NoteEnrichmentTagType::reminder && tag.reminderId) {
            s_.notifications.post(QString(AppNotifications::showReminders), nullptr, AppNotifications::showRemindersInfo(tag.reminderId));
            return;
        }
        if (const std::optional<QUrl> url = openableTagUrl(tag.url))
            s_.openUrl(*url);
        else if (tag.url)
            LogLine(kNotesTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Tag address not opened: only web addresses open"));
        return;
    }
}

// Only asks the question; the note stays until confirmDeletion. An id that is not in the store
// raises none.
void NotesViewModel::requestDelete(const QString& id)
{
    const std::optional<QUuid> parsed = idFromText(id);
    if (!parsed || !findNote(s_.settings.notes(), *parsed))
        return;
    pendingDeletion_ = parsed;
    Q_EMIT deletionChanged();
}

// While the deletion runs the note may already be gone from the store, so the saved question is
// returned instead of an empty one.
QVariantMap NotesViewModel::pendingDeletion() const
{
    if (pendingDeletion_ && !questionWhileDeleting_.isEmpty())
        return questionWhileDeleting_;
    const NoteEntry* note = pendingDeletion_ ? findNote(s_.settings.notes(), *pendingDeletion_) : nullptr;
    if (!note)
        return {};
    QString preview = NoteEditorModel::cleanNoteText(note->text).simplified();
    // A preview over 80 UTF-16 units is cut to 79 and an ellipsis.
    if (preview.size() > 80)
        preview = preview.left(79) + QStringLiteral("…");
    return {{QStringLiteral("id"), idText(note->id)}, {QStringLiteral("preview"), preview}};
}

void NotesViewModel::confirmDeletion()
{
    // The question closes once the board is without the note: the page moves the keyboard on
    // first, as closing would hand it back to the card that goes.
    if (!deleting_.isEmpty() || !pendingDeletion_)
        return;
    // Copied, because the closing step resets pendingDeletion_ and still compares the open editor
    // with this id.
    const std::optional<QUuid> id = pendingDeletion_;
    // The question stays as it was asked until the board is without the note.
    questionWhileDeleting_ = pendingDeletion();
    QPointer<NotesViewModel> self(this);
    deleteAndSay({*id}, [self, id] {
        if (!self)
            return;
        self->questionWhileDeleting_.clear();
        self->pendingDeletion_.reset();
        Q_EMIT self->deletionChanged();
        if (self->editor_ && self->editor_->note().id == *id)
            self->closeEditor();
    });
}

// The shared path of all deletions on this page. It returns before the board is rebuilt; closing
// runs later from finishDeletion, and with no ids it does not run at all.
void NotesViewModel::deleteAndSay(const QList<QUuid>& ids, std::function<void()> closing)
{
    if (ids.isEmpty())
        return;
    QStringList texts;
    for (const QUuid& id : ids)
        texts << idText(id);
    // Set before the store is touched, because recomputeNotesPipeline looks at deleting_ to know
    // that a deletion is waiting to be finished.
    deleting_ = ids;
    deletionClosing_ = std::move(closing);
    // Sent while the cards still exist, so the page can decide where the keyboard goes next.
    Q_EMIT notesAboutToBeDeleted(texts);
    for (const QUuid& id : ids)
        s_.settings.deleteNote(id);
    // The board is rebuilt once the store has told of the change (recomputeNotesPipeline); a
    // page not built yet has no cards to wait for.
    if (!bootstrapped_)
        QMetaObject::invokeMethod(this, &NotesViewModel::finishDeletion, Qt::QueuedConnection);
}

void NotesViewModel::finishDeletion()
{
    // Emptied before anything is signalled, so a rebuild set off by a listener cannot finish the
    // same deletion twice. A second call finds a count of zero and returns.
    const qsizetype count = std::exchange(deleting_, {}).size();
    if (count == 0)
        return;
    const std::function<void()> closing = std::exchange(deletionClosing_, nullptr);
    // Comes before closing, so the page hears that the notes are gone while the question is still
    // open.
    Q_EMIT notesDeleted();
    if (closing)
        closing();
    // The words of the assistant's own deletion of a note.
    Q_EMIT announced(count == 1 ? QStringLiteral("Deleted note.") : QStringLiteral("Deleted %1 notes.").arg(count));
}

// Withdraws the question by forgetting the id; the store is not touched.
void NotesViewModel::cancelDeletion()
{
    pendingDeletion_.reset();
    Q_EMIT deletionChanged();
}

}  // namespace ploxen
