#pragma once

// The notes page of the main window (NotesView.qml): the header with the count of all notes, the
// debounced search and the add button; the category chips that filter; the board, whose cards
// come from a pipeline that filters the stored notes, keeps a window of the first 24 matches
// (18 more each time a card near its end comes on screen), caches each note's shown text and
// date, and deals the cards into three columns by estimated height; the editor card over the
// page, the saved and copied toasts, and the deep link the main window hands over.
//
// Notes change only through the store. A note is deleted only after the user confirms it. Made
// anew on every entry to the page; main thread only.

#include "platform/Date.h"
#include "platform/Scheduler.h"
#include "records/NoteEntry.h"
#include "ui/notes/NoteConnectorActionSheetModel.h"
#include "ui/notes/NoteResearch.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QHash>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QSet>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class Clipboard;
class ConnectorManager;
class GroqChatClient;
class NoteEditorModel;
class NoteReminderManager;
class NotificationCenter;
class PageDrafts;
class ReminderAuroraPopupController;
class SettingsStore;

// One card on the board.
struct NoteCardDisplayModel {
    QUuid id;
    NoteEntry note;
    QString cleanedText;
    QString formattedDate;
};

// The cached shown texts of one note, valid while its text and creation time are these.
struct NoteDisplayPayload {
    QString rawText;
    Date createdAt;
    QString cleanedText;
    QString formattedDate;
    QString foldedText;  // for the search
};

class NotesViewModel final : public QObject {
    Q_OBJECT
    // "4 total", or "1 of 4" while a search or a category narrows the board.
    Q_PROPERTY(QString totalText READ totalText NOTIFY boardChanged)
    // What the board says when a search or a category leaves no card ("No notes match “boat”.");
    // empty otherwise.
    Q_PROPERTY(QString emptyResultText READ emptyResultText NOTIFY boardChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(QStringList howToSteps READ howToSteps CONSTANT)
    // {title, icon, categoryName, selected}: "All", the sections, the custom categories.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    // The card menu's entries {name, icon, firstCustom}: the sections, then the custom categories.
    Q_PROPERTY(QVariantList menuCategories READ menuCategories NOTIFY chipsChanged)
    Q_PROPERTY(QString selectedCategoryFilter READ selectedCategoryFilterText WRITE setSelectedCategoryFilterText NOTIFY chipsChanged)
    // Three columns of cards: {id, text, date, categoryName, categoryIcon, tasks: [{id, text,
    // isDone}], moreTasks, tags: [{label, type}]}.
    Q_PROPERTY(QVariantList columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY boardChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY boardChanged)
    Q_PROPERTY(bool isLoadingMoreNotes READ isLoadingMoreNotes NOTIFY boardChanged)
    Q_PROPERTY(QObject* editor READ editor NOTIFY editorChanged)
    Q_PROPERTY(bool showNoteSavedToast READ showNoteSavedToast NOTIFY toastsChanged)
    Q_PROPERTY(QString copiedToast READ copiedToast NOTIFY toastsChanged)
    Q_PROPERTY(bool showCategoryQuickAddPopover READ showCategoryQuickAddPopover WRITE setShowCategoryQuickAddPopover NOTIFY chipsChanged)
    // The quick-add field as typed; a close from outside (a click, a page switch) keeps it for the
    // next opening.
    Q_PROPERTY(QString quickAddCategoryName READ quickAddCategoryName WRITE setQuickAddCategoryName NOTIFY chipsChanged)
    // The selection: ids as the cards carry them, the bar's texts, and the bulk-delete question
    // ({title, message}; empty for none). Only stored notes count.
    Q_PROPERTY(QStringList selectedIds READ selectedIdTexts NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap bulkDeletion READ bulkDeletion NOTIFY selectionChanged)
    // Dragging a card onto a chip: the state ("idle", "free", "hovering", "dropping"), the chip
    // it concerns, the dragged note and its ghost ({shown, x, y, width, scale, opacity, text,
    // categoryName, categoryIcon}), and the chip that pulses after a drop.
    Q_PROPERTY(QString dragState READ dragState NOTIFY dragChanged)
    // The desktop asks for less motion: the drag's ghost and chips change without animation.
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QString dragTargetName READ dragTargetName NOTIFY dragChanged)
    Q_PROPERTY(QString draggingNoteId READ draggingNoteId NOTIFY dragChanged)
    Q_PROPERTY(QVariantMap ghost READ ghost NOTIFY dragChanged)
    Q_PROPERTY(QString committedDropCategoryName READ committedDropCategoryName NOTIFY dragChanged)
    // The due reminder of the banner: {text, dueText}; empty while none is due.
    Q_PROPERTY(QVariantMap dueReminder READ dueReminder NOTIFY dueReminderChanged)
    // Where the due reminder's own card lies on the screen, over the window, in screen
    // coordinates; empty while it does not show. The banner keeps clear of it.
    Q_PROPERTY(QRectF dueAlertCardArea READ dueAlertCardArea NOTIFY dueAlertCardAreaChanged)
    // The note waiting for the user's yes before it is deleted: {id, preview}; empty for none.
    Q_PROPERTY(QVariantMap pendingDeletion READ pendingDeletion NOTIFY deletionChanged)
    // The connector sheet of the pending connector request (a NoteConnectorActionSheetModel);
    // null for none.
    Q_PROPERTY(QObject* connectorSheet READ connectorSheet NOTIFY connectorSheetChanged)

public:
    static constexpr Duration kSearchDebounce = std::chrono::milliseconds(220);
    static constexpr Duration kLoadMoreDelay = std::chrono::milliseconds(50);
    static constexpr Duration kSavedToastTime = std::chrono::seconds(4);
    static constexpr Duration kCopiedToastTime = std::chrono::milliseconds(1500);

    struct Services {
        SettingsStore& settings;
        Scheduler& scheduler;
        NotificationCenter& notifications;
        Clipboard* clipboard = nullptr;
        // The main window's pending note id: read it, and clear it once the page opened it.
        std::function<std::optional<QUuid>()> pendingDeepLink = [] { return std::nullopt; };
        std::function<void()> clearPendingDeepLink = [] {};
        // The frontmost application's id, the source of a new note.
        std::function<std::optional<QString>()> frontmostApplicationId = [] { return std::nullopt; };
        std::function<void(const QString& insertedText)> beginCorrectionMonitoring = [](const QString&) {};
        // The due alerts, whose active reminder the banner shows; none: no banner.
        NoteReminderManager* reminders = nullptr;
        // The due reminder's own card on the screen; none: the banner keeps its place.
        ReminderAuroraPopupController* dueAlertCard = nullptr;
        // The note formatter's tidy-up (none: the editor says it could not tidy).
        std::function<QCoro::Task<QString>(QString text)> formatNote;
        // The editor's task generation and research.
        GroqChatClient* chat = nullptr;
        NoteResearch::Services research;
        // The connector sheet's calls; none: this build's connector manager, which connects
        // nothing.
        std::optional<NoteConnectorActionSheetModel::Operations> connectorOperations;
        // Opens a web address in the default browser.
        std::function<void(const QUrl&)> openUrl = [](const QUrl&) {};
        QLocale locale = QLocale::system();
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    explicit NotesViewModel(Services services, QObject* parent = nullptr);
    ~NotesViewModel() override;

    // The card date: "MMM d, h:mm a" as the locale orders and writes it.
    static QString formattedCardDate(Date date, const QLocale& locale, const QTimeZone& zone);

    QString totalText() const;
    // The search, the quick-add field and the editor card's edits not saved are kept in `drafts` from now on, and what
    // an earlier notes page kept there comes back: the search, and the card open on its note with
    // its edits.
    void keepDrafts(PageDrafts& drafts);

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    QString debouncedSearchText() const { return debouncedSearchText_; }
    QStringList howToSteps() const;
    QVariantList chips() const;
    QVariantList menuCategories() const;
    std::optional<QString> selectedCategoryFilter() const { return selectedCategoryFilter_; }
    QString selectedCategoryFilterText() const { return selectedCategoryFilter_.value_or(QString()); }
    void setSelectedCategoryFilter(const std::optional<QString>& name);
    void setSelectedCategoryFilterText(const QString& name);
    QVariantList columns() const { return columnsVariant_; }
    const QList<QList<NoteCardDisplayModel>>& masonryBuckets() const { return buckets_; }
    const QList<QUuid>& filteredNoteIds() const { return filteredIds_; }
    const QList<QUuid>& visibleNoteIds() const { return visibleIds_; }
    const QHash<QUuid, NoteDisplayPayload>& displayCache() const { return cache_; }
    int visibleCount() const { return visibleCount_; }
    int filteredCount() const { return static_cast<int>(filteredIds_.size()); }
    QString emptyResultText() const;
    // A reminder chip's words from the reminder as it stands now: its time today, "tomorrow" and
    // the time, or the date and time further on.
    QString reminderChipLabel(const NoteEnrichmentTag& tag) const;
    bool isLoadingMoreNotes() const { return isLoadingMore_; }
    QObject* editor() const;
    NoteEditorModel* editorModel() const;
    bool showNoteSavedToast() const { return savedToast_; }
    QString copiedToast() const { return copiedToast_; }
    bool showCategoryQuickAddPopover() const { return quickAddShown_; }
    void setShowCategoryQuickAddPopover(bool shown);
    QString quickAddCategoryName() const { return quickAddName_; }
    void setQuickAddCategoryName(const QString& name);
    QVariantMap pendingDeletion() const;
    QObject* connectorSheet() const;
    NoteConnectorActionSheetModel* connectorSheetModel() const { return connectorSheet_.data(); }
    const std::optional<NoteConnectorActionRequest>& connectorActionRequest() const { return connectorRequest_; }
    // The editor's connector buttons: a new request for the note as it was opened, replacing any
    // earlier one.
    void requestConnectorAction(NoteConnectorActionKind kind, const NoteEntry& note);
    // The reason of every pipeline run so far, in order (for tests and the log).
    const QStringList& pipelineRuns() const { return runs_; }

    // The page came on screen: the first pipeline run, then the deep link.
    Q_INVOKABLE void pageAppeared();
    Q_INVOKABLE void pageDisappeared();
    // A card came into view (or near it).
    Q_INVOKABLE void noteAppeared(const QString& id);
    Q_INVOKABLE void consumePendingDeepLinkIfPossible();

    Q_INVOKABLE void openNote(const QString& id);
    Q_INVOKABLE void newNote();
    Q_INVOKABLE void closeEditor();
    Q_INVOKABLE void copyNote(const QString& id);
    Q_INVOKABLE void toggleTask(const QString& noteId, const QString& taskId);
    Q_INVOKABLE void moveNote(const QString& id, const QString& categoryName);
    // A click on a card (after the double-click time): plain selects it alone, command toggles it,
    // shift adds the range from the last selected in the board's order.
    Q_INVOKABLE void handleSelectionClick(const QString& id, bool shift, bool command);
    Q_INVOKABLE void clearSelection();
    // The bar's delete: asks, naming the selected notes the filter hides; the answer deletes.
    Q_INVOKABLE void requestDeleteSelection();
    Q_INVOKABLE void confirmDeleteSelection();
    Q_INVOKABLE void cancelDeleteSelection();
    QStringList selectedIdTexts() const;
    int selectedCount() const;
    QVariantMap bulkDeletion() const;
    // The chips report where they are on the page, and the page its size.
    Q_INVOKABLE void setChipFrame(const QString& categoryName, qreal x, qreal y, qreal width, qreal height);
    Q_INVOKABLE void removeChipFrame(const QString& categoryName);
    Q_INVOKABLE void setDragContainerSize(qreal width, qreal height);
    // A card's drag, the point on the page.
    Q_INVOKABLE void handleNoteDragChanged(const QString& noteId, qreal x, qreal y);
    Q_INVOKABLE void handleNoteDragEnded(const QString& noteId, qreal x, qreal y);
    QString dragState() const { return dragState_; }
    bool reduceMotion() const;
    QString dragTargetName() const { return dragTarget_.value_or(QString()); }
    QString draggingNoteId() const;
    QVariantMap ghost() const;
    QString committedDropCategoryName() const { return committedDrop_.value_or(QString()); }
    // The banner's buttons.
    Q_INVOKABLE void reminderDone();
    Q_INVOKABLE void reminderSnooze();
    Q_INVOKABLE void reminderOpen();
    Q_INVOKABLE void reminderClose();
    QVariantMap dueReminder() const;
    QRectF dueAlertCardArea() const;
    // A tag on a card: a reminder tag shows its reminder on the reminders page (as it is: a
    // past-due one is not reopened, which would alert at once); a tag with a web address opens
    // it, over http or https only (enrichment data never opens files or the application's own
    // links); others do nothing.
    Q_INVOKABLE void openTag(const QString& noteId, const QString& tagId);
    // Whether a tag's address may open.
    static std::optional<QUrl> openableTagUrl(const std::optional<QString>& url);
    Q_INVOKABLE void requestDelete(const QString& id);
    Q_INVOKABLE void confirmDeletion();
    Q_INVOKABLE void cancelDeletion();
    // The quick-add popover's "Add".
    Q_INVOKABLE void addCategory(const QString& name);
    // Its Cancel and Escape: the popover closes and what it held is not kept for later.
    Q_INVOKABLE void cancelCategoryQuickAdd();

    // Pipeline steps, public for tests and benchmarks.
    void recomputeNotesPipeline(const QString& reason, bool forceVisibleReset);
    void resetVisibleWindowAndRecompute(const QString& reason);

Q_SIGNALS:
    void notesChanged();
    void searchChanged();
    void chipsChanged();
    void boardChanged();
    // Only a pipeline run changes the cards (never a card coming into view while the grid builds).
    void columnsChanged();
    void editorChanged();
    void toastsChanged();
    void deletionChanged();
    void selectionChanged();
    void dueReminderChanged();
    void dueAlertCardAreaChanged();
    void dragChanged();
    void reduceMotionChanged();
    void connectorSheetChanged();
    // Words a screen reader is told of a change it does not see happen (a note moved to a drawer).
    void announced(const QString& words);
    // The notes of `ids` are about to be deleted at the user's word, their cards still there:
    // the page decides where the keyboard goes once they have gone. Then, once the board holds
    // the cards as they stand without them and before the question or the editor of the deletion
    // closes: notesDeleted.
    void notesAboutToBeDeleted(const QStringList& ids);
    void notesDeleted();

private:
    // Moves the note to the drawer named `categoryName` and, when it truly moves, says so.
    void moveAndSay(const QUuid& id, const QString& categoryName);
    // Deletes the notes of `ids` the user chose to delete and says so; `closing` closes what
    // asked (the question, the editor) once the board is without them (finishDeletion).
    void deleteAndSay(const QList<QUuid>& ids, std::function<void()> closing);
    void finishDeletion();
    void bootstrapNotesPipelineIfNeeded();
    void loadMoreVisibleNotesIfNeeded(const QUuid& appeared);
    QList<NoteCardDisplayModel> buildCardDisplayModels(const QList<QUuid>& ids, const QHash<QUuid, const NoteEntry*>& byId);
    void openEditor(const NoteEntry& note);
    void keepEditorDraft();
    void showSavedToast();
    void copy(const QString& text);
    Date now() const;
    QVariantMap cardVariant(const NoteCardDisplayModel& card) const;

    Services s_;
    PageDrafts* drafts_ = nullptr;
    QString searchText_;
    QString debouncedSearchText_;
    TimerHandle searchDebounce_;
    std::optional<QString> selectedCategoryFilter_;
    bool bootstrapped_ = false;
    int visibleCount_ = 24;
    bool isLoadingMore_ = false;
    std::optional<QUuid> pendingLoadMore_;
    std::optional<QUuid> mostRecentlyAppeared_;
    // A deletion the user confirmed, until the board is without its notes (deleteAndSay): its
    // notes, what closes then, and its question (a card's or the selection's) as it was asked.
    QList<QUuid> deleting_;
    std::function<void()> deletionClosing_;
    QVariantMap questionWhileDeleting_;
    QList<QUuid> filteredIds_;
    QList<QUuid> visibleIds_;
    QList<QList<NoteCardDisplayModel>> buckets_{{}, {}, {}};
    QVariantList columnsVariant_;
    QHash<QUuid, NoteDisplayPayload> cache_;
    QPointer<NoteEditorModel> editor_;
    std::unique_ptr<ConnectorManager> ownConnectors_;
    std::optional<NoteConnectorActionRequest> connectorRequest_;
    QPointer<NoteConnectorActionSheetModel> connectorSheet_;
    void dismissConnectorSheet(const QUuid& requestId);
    bool savedToast_ = false;
    QString copiedToast_;
    bool quickAddShown_ = false;
    QString quickAddName_;
    void keepQuickAddDraft();
    void keepConnectorDraft();
    std::optional<QUuid> pendingDeletion_;
    QSet<QUuid> selected_;
    std::optional<QUuid> lastSelected_;
    bool confirmingBulkDelete_ = false;
    QMap<QString, QRectF> chipFrames_;
    QSizeF dragContainer_;
    std::optional<QUuid> dragNote_;
    QString dragState_ = QStringLiteral("idle");
    std::optional<QString> dragTarget_;
    std::optional<QPointF> ghostPointer_;
    std::optional<QString> committedDrop_;
    quint64 dragSession_ = 0;
    void clearDragPreview();
    QStringList runs_;
    std::optional<SteadyTime> firstRenderStart_;
    quint64 notesObserver_ = 0;
    quint64 remindersObserver_ = 0;
    quint64 categoriesObserver_ = 0;
};

}  // namespace ploxen
