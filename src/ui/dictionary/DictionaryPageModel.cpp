/*
 * Holds the dictionary page's view state and turns it, together with the store's contents, into
 * lists the QML page can bind to. Derived values are computed on each read, and a single changed
 * signal tells the page to read them again. Edits go to the store, whose observers queue a redraw;
 * purely visual changes emit the signal directly. Unsaved search and editor text is mirrored into
 * the drafts once keepDrafts has been called.
 */
#include "ui/dictionary/DictionaryPageModel.h"

#include "ui/window/PageDrafts.h"

#include "records/ManualDictionarySaveOutcome.h"
#include "settings/PersonalDictionaryStore.h"
#include "text/TextTools.h"

#include <QMetaObject>
#include <QUuid>

namespace ploxen {

DictionaryPageModel::DictionaryPageModel(PersonalDictionaryStore& store,
                                         std::function<void(const ManualDictionarySaveOutcome&)> onSaved, QObject* parent)
    : QObject(parent)
    , store_(store)
    , onSaved_(std::move(onSaved))
{
    // The store tells its observers before it stores the value: redraw once it has.
    dictionaryObserver_ = store_.personalDictionary.observe([this](const QStringList&) { storeChanged(); });
    autoKeysObserver_ = store_.autoDictionaryWordKeys.observe([this](const QSet<QString>&) { storeChanged(); });
    suggestionsObserver_ = store_.dictionarySuggestions.observe([this](const QList<DictionarySuggestion>&) { storeChanged(); });
}

// The observers capture this model, so they must be gone before it is. The store is held by
// reference and used here, so it has to outlive the model.
DictionaryPageModel::~DictionaryPageModel()
{
    store_.personalDictionary.removeObserver(dictionaryObserver_);
    store_.autoDictionaryWordKeys.removeObserver(autoKeysObserver_);
    store_.dictionarySuggestions.removeObserver(suggestionsObserver_);
}

void DictionaryPageModel::storeChanged()
{
    // One store operation may change several observed values; they share the redraw already queued
    // instead of emitting once each.
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so that a store change made while the page redraws can
            // queue another refresh.
            refreshQueued_ = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void DictionaryPageModel::setSelectedTab(const QString& raw)
{
    // An unknown raw name leaves the current tab as it is.
    const auto tab = dictionaryFilterTabFromString(raw);
    if (!tab)
        return;
    selectedTab_ = *tab;
    Q_EMIT changed();
}

namespace {

const QString kSearchDraft = QStringLiteral("dictionary.search");
const QString kEditorDraft = QStringLiteral("dictionary.editor");

}  // namespace

// Restores only what the page doesn't have yet: search text already typed or an editor already
// open wins over the draft. The drafts are not owned and must stay alive as long as this model may
// write to them.
void DictionaryPageModel::keepDrafts(PageDrafts& drafts)
{
    drafts_ = &drafts;
    if (searchText_.isEmpty() && !drafts.text(kSearchDraft).isEmpty()) {
        // Expanded as well, so that the restored search is shown as open and not just applied to
        // the rows.
        searchExpanded_ = true;
        setSearchText(drafts.text(kSearchDraft));
    }
    const QVariantMap editor = drafts.value(kEditorDraft).toMap();
    if (!editorOpen_ && !editor.isEmpty()) {
        editorOpen_ = true;
        // The key is present only for drafts of an existing entry. Its presence brings back edit
        // mode; without it the text returns as a new word.
        if (editor.contains(QStringLiteral("original")))
            editedOriginal_ = editor.value(QStringLiteral("original")).toString();
        editorText_ = editor.value(QStringLiteral("text")).toString();
        Q_EMIT changed();
    }
}

// Mirrors the editor into the drafts; call it after the editor fields have changed, since it reads
// them. Does nothing until keepDrafts has supplied a place.
void DictionaryPageModel::keepEditorDraft()
{
    if (!drafts_)
        return;
    // A closed or empty editor is nothing to bring back, so its draft is removed rather than
    // stored empty.
    if (!editorOpen_ || editorText_.isEmpty()) {
        drafts_->drop(this, kEditorDraft);
        return;
    }
    QVariantMap editor{{QStringLiteral("text"), editorText_}};
    // Keeps the entry being edited beside the typed text, so that a restored editor still saves
    // over that entry instead of adding a second one.
    if (editedOriginal_)
        editor.insert(QStringLiteral("original"), *editedOriginal_);
    drafts_->keep(this, kEditorDraft, editor);
}

void DictionaryPageModel::setSearchText(const QString& text)
{
    // Writing back the same value emits nothing, which keeps a two-way binding from going round.
    if (text == searchText_)
        return;
    searchText_ = text;
    if (drafts_)
        drafts_->keep(this, kSearchDraft, text);
    Q_EMIT changed();
}

void DictionaryPageModel::setAvailableWidth(int width)
{
    // The width starts at 0, so until the page reports its own, rows are packed to the minimum
    // limit.
    if (width == availableWidth_)
        return;
    availableWidth_ = width;
    Q_EMIT changed();
}

QVariantList DictionaryPageModel::tabs() const
{
    QVariantList out;
    for (DictionaryFilterTab tab : allDictionaryFilterTabs())
        out << QVariantMap{{QStringLiteral("raw"), toString(tab)}, {QStringLiteral("title"), dictionaryFilterTabTitle(tab)},
                              {QStringLiteral("symbol"), dictionaryFilterTabSymbol(tab)}};
    return out;
}

QStringList DictionaryPageModel::filteredWords() const
{
    return DictionaryPageLayout::filteredWords(store_.personalDictionary(), selectedTab_, searchText_,
                                               [this](const QString& word) { return store_.isAutoDictionaryWord(word); });
}

// Filters and packs on each read. Cards carry the same estimate that the packing used, so drawing
// them at another width could overflow a row.
QVariantList DictionaryPageModel::rows() const
{
    QVariantList out;
    for (const QStringList& row : DictionaryPageLayout::wordRows(filteredWords(), availableWidth_)) {
        QVariantList cards;
        for (const QString& word : row)
            cards << QVariantMap{{QStringLiteral("word"), word},
                                 {QStringLiteral("width"), DictionaryPageLayout::estimatedCardWidth(word)},
                                 {QStringLiteral("isAutoAdded"), store_.isAutoDictionaryWord(word)}};
        out << QVariant(cards);
    }
    return out;
}

QVariantList DictionaryPageModel::suggestions() const
{
    QVariantList out;
    for (const DictionarySuggestion& suggestion : store_.dictionarySuggestions().mid(0, DictionaryPageLayout::kSuggestionsShown))
        out << QVariantMap{{QStringLiteral("id"), suggestion.id.toString()}, {QStringLiteral("text"), suggestion.displayText()}};
    return out;
}

// Looks at the whole dictionary, whatever tab or search is active.
bool DictionaryPageModel::showsClearAutoAdded() const
{
    return !store_.autoDictionaryWordKeys().isEmpty();
}

QString DictionaryPageModel::emptyTitle() const
{
    return DictionaryPageLayout::emptyState(selectedTab_, searchText_).title;
}

QString DictionaryPageModel::emptyHint() const
{
    return DictionaryPageLayout::emptyState(selectedTab_, searchText_).hint;
}

QString DictionaryPageModel::editorTitle() const
{
    // A set original is what marks edit mode, for the titles as well as for the choice of store
    // call in saveEditor.
    return editedOriginal_ ? QStringLiteral("Edit word") : QStringLiteral("Add word");
}

QString DictionaryPageModel::editorConfirmTitle() const
{
    return editedOriginal_ ? QStringLiteral("Save") : QStringLiteral("Add");
}

void DictionaryPageModel::setEditorText(const QString& text)
{
    if (text == editorText_)
        return;
    editorText_ = text;
    // A reason given for the text before no longer speaks of this one.
    editorError_.clear();
    keepEditorDraft();
    Q_EMIT changed();
}

// White space alone does not count as a word.
bool DictionaryPageModel::editorCanConfirm() const
{
    return !TextTools::trimmed(editorText_).isEmpty();
}

void DictionaryPageModel::expandSearch()
{
    searchExpanded_ = true;
    Q_EMIT changed();
}

void DictionaryPageModel::newWord()
{
    editorOpen_ = true;
    // Without an original, saveEditor adds an entry instead of replacing one.
    editedOriginal_.reset();
    editorText_.clear();
    Q_EMIT changed();
}

void DictionaryPageModel::editWord(const QString& word)
{
    editorOpen_ = true;
    // The original stays fixed while editorText_ changes, so the store can find the entry being
    // replaced.
    editedOriginal_ = word;
    editorText_ = word;
    keepEditorDraft();
    Q_EMIT changed();
}

void DictionaryPageModel::deleteWord(const QString& word)
{
    // A word that is not there, ignoring case, is not announced as deleted. The redraw after a
    // removal comes through the store observers.
    if (!store_.personalDictionary().contains(word, Qt::CaseInsensitive))
        return;
    store_.removeFromDictionary(word);
    Q_EMIT announced(QStringLiteral("Deleted word."));
}

// Only raises the question; nothing is removed until answerClearAutoAdded is called with true.
void DictionaryPageModel::requestClearAutoAdded()
{
    showClearAutoConfirm_ = true;
    Q_EMIT changed();
}

void DictionaryPageModel::answerClearAutoAdded(bool clear)
{
    // Either answer takes the question down. The announcement comes last, after the words are
    // cleared and the page told.
    showClearAutoConfirm_ = false;
    if (clear)
        store_.clearAutoLearnedDictionaryTerms();
    Q_EMIT changed();
    if (clear)
        Q_EMIT announced(QStringLiteral("Cleared auto-added words."));
}

void DictionaryPageModel::acceptSuggestion(const QString& id)
{
    // QUuid::fromString turns text that is no UUID into a null id, and that is what the store then
    // receives.
    store_.acceptDictionarySuggestion(QUuid::fromString(id));
}

void DictionaryPageModel::ignoreSuggestion(const QString& id)
{
    store_.ignoreDictionarySuggestion(QUuid::fromString(id));
}

// Ends in one of two ways: the editor stays open with its text and a reason, or it closes and its
// draft is dropped. Sign-in is checked first, then the save is tried, and only a save without an
// outcome asks the store for a refusal.
void DictionaryPageModel::saveEditor()
{
    if (!editorOpen_)
        return;
    if (!store_.canSaveManualDictionaryEntries()) {
        // Closing would drop what the user typed: keep it and say why it was not saved.
        editorError_ = QStringLiteral("Not saved: sign in to keep words in your dictionary.");
        Q_EMIT changed();
        return;
    }
    // Edit mode passes the original along with the new text; add mode passes the text alone.
    const std::optional<ManualDictionarySaveOutcome> outcome =
        editedOriginal_ ? store_.saveManualDictionaryEdit(*editedOriginal_, editorText_) : store_.saveManualDictionaryEntry(editorText_);
    if (!outcome) {
        // What the dictionary refuses stays in the editor, with the reason, for the user to change.
        if (const std::optional<ManualDictionaryRefusal> refusal = store_.manualDictionaryRefusal(editorText_, editedOriginal_)) {
            editorError_ = refusal->message();
            Q_EMIT changed();
            return;
        }
    } else if (onSaved_) {
        // Called while the editor is still open, before its fields are cleared.
        onSaved_(*outcome);
    }
    // Also reached when the store returns neither an outcome nor a refusal: the editor then closes
    // without a message.
    closeEditor();
}

void DictionaryPageModel::closeEditor()
{
    editorOpen_ = false;
    editedOriginal_.reset();
    editorText_.clear();
    editorError_.clear();
    // Comes after the fields are reset: with the editor marked closed, this call drops the draft,
    // so a later page does not reopen it.
    keepEditorDraft();
    Q_EMIT changed();
}

}  // namespace ploxen
