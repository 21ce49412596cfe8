#pragma once

// The note editor card (ModernNoteEditorSheet.qml): one note's text, category and tasks, the
// in-app dictation target "noteEditor", and the save that writes the note into the store. The
// board makes one for each presentation and drops it when the card closes.
//
// The card belongs to the account that was current when it opened: a save after an account
// change, or of a note deleted elsewhere meanwhile, stores nothing and says why. A save of a
// stored note writes only what was edited here over the note as it is stored now, so tags,
// suggestions and ticks made elsewhere meanwhile stay, and a "### Quick Context" block that the
// card does not show is kept after the edited text. Main thread only.

#include "platform/NotificationCenter.h"
#include "records/NoteEntry.h"
#include "settings/AccountDataScope.h"
#include "ui/notes/NoteResearch.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ploxen {

class GroqChatClient;
class SettingsStore;

class NoteEditorModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCreatingNewNote READ isCreatingNewNote NOTIFY storeChanged)
    Q_PROPERTY(QString title READ title NOTIFY storeChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY storeChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY storeChanged)
    Q_PROPERTY(QString createdAtText READ createdAtText CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString charCountText READ charCountText NOTIFY textChanged)
    Q_PROPERTY(QString selectedCategoryName READ selectedCategoryName WRITE setSelectedCategoryName NOTIFY categoryChanged)
    // {name, icon} of every category, built-in first.
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions NOTIFY storeChanged)
    Q_PROPERTY(QString selectedCategoryIcon READ selectedCategoryIcon NOTIFY categoryChanged)
    // {id, text, isDone}
    Q_PROPERTY(QVariantList tasks READ taskRows NOTIFY tasksChanged)
    // {id, text}: the note's suggested tasks, until added or dismissed.
    Q_PROPERTY(QVariantList suggestedTasks READ suggestionRows NOTIFY tasksChanged)
    // Why the last save stored nothing; empty otherwise.
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY statusChanged)
    // The tidy-up: running, and its last outcome ("" before the first).
    Q_PROPERTY(bool isFormattingNote READ isFormattingNote NOTIFY formattingChanged)
    Q_PROPERTY(QString noteFormattingStatusMessage READ noteFormattingStatusMessage NOTIFY formattingChanged)
    // The task generation: running, its status line and its tone ("neutral", "success",
    // "warning").
    Q_PROPERTY(bool isGeneratingTasks READ isGeneratingTasks NOTIFY generationChanged)
    Q_PROPERTY(QString taskGenerationStatusMessage READ taskGenerationStatusMessage NOTIFY generationChanged)
    Q_PROPERTY(QString taskGenerationStatusTone READ taskGenerationStatusTone NOTIFY generationChanged)
    Q_PROPERTY(bool isResearchingNote READ isResearchingNote NOTIFY researchChanged)
    // What is typed into the "Add a task" field and not added yet.
    Q_PROPERTY(QString newTaskText READ newTaskText WRITE setNewTaskText NOTIFY newTaskTextChanged)
    // The category dropdown's panel, and what is typed into its "New topic" field and not added
    // yet: a close from outside keeps the text for the next opening.
    Q_PROPERTY(bool isCategoryDropdownOpen READ isCategoryDropdownOpen WRITE setCategoryDropdownOpen NOTIFY newCategoryNameChanged)
    Q_PROPERTY(QString newCategoryName READ newCategoryName WRITE setNewCategoryName NOTIFY newCategoryNameChanged)

public:
    static inline const QString kQuickContextMarker = QStringLiteral("### Quick Context");

    struct Callbacks {
        std::function<void()> onSendToNotion = [] {};
        std::function<void()> onShareToSlack = [] {};
        std::function<void()> onCreateCalendarEvent = [] {};
        std::function<void()> onSave = [] {};
        std::function<void()> onDelete = [] {};
        std::function<void()> onDismiss = [] {};
    };
    struct Services {
        SettingsStore& settings;
        NotificationCenter& notifications;
        // Arms the learning of corrections the user makes to dictated text.
        std::function<void(const QString& insertedText)> beginCorrectionMonitoring = [](const QString&) {};
        // The note formatter's tidy-up of a trimmed text: its trimmed result, empty for none.
        std::function<QCoro::Task<QString>(QString text)> formatNote;
        QLocale locale = QLocale();
        // The chat client the task generation asks; none: only the rule-based tasks.
        GroqChatClient* chat = nullptr;
        NoteResearch::Services research;
        // The local time the rule-based tasks read day words from.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    // What the card holds that is not saved: the note as it was opened and the edits made to it.
    struct Draft {
        NoteEntry opened;
        QString text;
        QString categoryName;
        QList<NoteTaskItem> tasks;
        QList<NoteTaskItem> suggested;
        QString newTaskText;
        QString newCategoryName;
        bool categoryDropdownOpen = false;
        bool textEdited = false;
        bool categoryEdited = false;
        bool tasksEdited = false;
    };

    NoteEditorModel(NoteEntry note, Services services, Callbacks callbacks, QObject* parent = nullptr);
    ~NoteEditorModel() override;

    // The text shown in the editor and on the board's cards: everything before the first
    // "### Quick Context" (any case), trimmed; the text unchanged when it has no such block.
    static QString cleanNoteText(const QString& text);
    // The trailing preview `previousPreviewText` (trimmed) replaced by `replacement`, or the
    // replacement added after one space; counts grapheme clusters.
    static QString replacingTrailingPreview(const QString& text, const QString& previousPreviewText, const QString& replacement);
    static qsizetype characterCount(const QString& text);

    const NoteEntry& note() const { return note_; }
    bool isCreatingNewNote() const;
    QString title() const;
    QString subtitle() const;
    QString primaryTitle() const;
    QString createdAtText() const;
    QString text() const { return text_; }
    void setText(const QString& text);
    QString charCountText() const;
    QString selectedCategoryName() const { return selectedCategoryName_; }
    void setSelectedCategoryName(const QString& name);
    QString selectedCategoryIcon() const;
    QVariantList categoryOptions() const;
    QVariantList taskRows() const;
    QString statusMessage() const { return status_; }
    bool confirmingDelete() const { return confirmingDelete_; }
    bool isFormattingNote() const { return formatting_; }
    QString noteFormattingStatusMessage() const { return formattingStatus_; }
    bool isGeneratingTasks() const { return generating_; }
    QString taskGenerationStatusMessage() const { return generationStatus_; }
    QString taskGenerationStatusTone() const { return generationTone_; }
    bool isResearchingNote() const { return researching_; }
    QString newTaskText() const { return newTaskText_; }
    void setNewTaskText(const QString& text);
    bool isCategoryDropdownOpen() const { return categoryDropdownOpen_; }
    void setCategoryDropdownOpen(bool open);
    QString newCategoryName() const { return newCategoryName_; }
    void setNewCategoryName(const QString& name);
    // Escape in the dropdown: the panel closes and the new topic typed is not kept for later.
    Q_INVOKABLE void cancelCategoryDropdown();

    // The edits not saved yet; none while the card holds nothing the user typed or changed.
    std::optional<Draft> draft() const;
    // Takes back the edits of a card of the same note that an earlier page showed.
    void restore(const Draft& draft);

    // The tidy button. The result replaces the text only while the text is still the one that was
    // sent: typing or dictation meanwhile wins, and the card says so.
    Q_INVOKABLE void formatNoteWithAI();
    // Up to three tasks from the note's text, appended when the run ends; suggestions they
    // duplicate go. A run outlived by a closed card changes nothing.
    Q_INVOKABLE void generateTasksWithAI();
    // The note's topic researched into the workspace; the note stays as it is.
    Q_INVOKABLE void researchCurrentNote();
    // The text area tells its focus and its selection (cursor positions in `text`).
    Q_INVOKABLE void setEditorFocused(bool focused);
    Q_INVOKABLE void setSelection(int start, int end);

    // The dropdown's new topic: stored as a category at once (unless it names one already) and
    // selected as typed, and the field empties and the panel closes; false for a blank name, which
    // changes nothing.
    Q_INVOKABLE bool addInlineCategory(const QString& name);
    Q_INVOKABLE void toggleTask(const QString& taskId);
    Q_INVOKABLE void addTask(const QString& text);
    Q_INVOKABLE void removeTask(const QString& taskId);
    // A suggestion becomes a task with its normalised text, unless a task of the same key exists.
    Q_INVOKABLE void addSuggestedTask(const QString& suggestionId);
    Q_INVOKABLE void addAllSuggestedTasks();
    Q_INVOKABLE void dismissSuggestedTasks();
    QVariantList suggestionRows() const;

    Q_INVOKABLE void saveNote();
    Q_INVOKABLE void dismiss();
    // The trash button asks first; the answer deletes through the board.
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void sendToNotion() { callbacks_.onSendToNotion(); }
    Q_INVOKABLE void shareToSlack() { callbacks_.onShareToSlack(); }
    Q_INVOKABLE void createCalendarEvent() { callbacks_.onCreateCalendarEvent(); }

    // One text injection (its user info); public for tests.
    void handleInjection(const QVariantMap& userInfo);

Q_SIGNALS:
    void storeChanged();
    void textChanged();
    void categoryChanged();
    void tasksChanged();
    void statusChanged();
    void formattingChanged();
    void generationChanged();
    void researchChanged();
    void newTaskTextChanged();
    void newCategoryNameChanged();
    // The editor should take the keyboard focus (after dictated text arrived).
    void focusEditorRequested();

private:
    void postFocus(bool focused);
    void setStatus(const QString& status);
    void setFormatting(bool formatting, const QString& status);
    QCoro::Task<void> runFormatting(QString input, QString sent);
    QCoro::Task<void> runTaskGeneration(QString noteText);
    QCoro::Task<void> runResearch(QString noteText);
    void setGeneration(bool generating, const QString& status, const QString& tone);

    NoteEntry note_;
    Services s_;
    Callbacks callbacks_;
    AccountDataLease lease_;
    bool storedAtOpen_ = false;
    QString text_;
    QString selectedCategoryName_;
    QList<NoteTaskItem> tasks_;
    QList<NoteTaskItem> suggested_;
    bool textEdited_ = false;
    bool categoryEdited_ = false;
    bool tasksEdited_ = false;
    QString newTaskText_;
    QString newCategoryName_;
    bool categoryDropdownOpen_ = false;
    bool focused_ = false;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
    QString status_;
    bool confirmingDelete_ = false;
    bool formatting_ = false;
    QString formattingStatus_;
    bool generating_ = false;
    QString generationStatus_;
    QString generationTone_ = QStringLiteral("neutral");
    bool researching_ = false;
    quint64 notesObserver_ = 0;
    quint64 categoriesObserver_ = 0;
    NotificationCenter::Token injectionObserver_;
};

}  // namespace ploxen
