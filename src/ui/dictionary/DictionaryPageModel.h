#pragma once

// The dictionary page's view state over the account's personal dictionary: the origin tab, the
// search, the editor, the clear confirmation, and what they derive (the cards in rows, the
// suggestions, the empty state). Every change goes through a store operation; store changes
// redraw the page. Main thread.

#include "ui/dictionary/DictionaryPageLayout.h"

#include <QObject>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ploxen {

class PageDrafts;
class PersonalDictionaryStore;
class ManualDictionarySaveOutcome;

class DictionaryPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selectedTab READ selectedTab WRITE setSelectedTab NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(bool searchExpanded READ searchExpanded NOTIFY changed)
    Q_PROPERTY(int availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    // Rows of cards: each a list of {word, width, isAutoAdded}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // The first ten suggestions: {id, text}.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY changed)
    Q_PROPERTY(bool showsClearAutoAdded READ showsClearAutoAdded NOTIFY changed)
    Q_PROPERTY(bool showClearAutoConfirm READ showClearAutoConfirm NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY changed)
    Q_PROPERTY(bool editorOpen READ editorOpen NOTIFY changed)
    Q_PROPERTY(QString editorTitle READ editorTitle NOTIFY changed)
    Q_PROPERTY(QString editorConfirmTitle READ editorConfirmTitle NOTIFY changed)
    Q_PROPERTY(QString editorText READ editorText WRITE setEditorText NOTIFY changed)
    Q_PROPERTY(bool editorCanConfirm READ editorCanConfirm NOTIFY changed)
    // Why the last save kept nothing while the editor stays open with the text; empty: nothing to say.
    Q_PROPERTY(QString editorError READ editorError NOTIFY changed)

public:
    // `onSaved` shows the user what a manual save stored (overlay hint and banner).
    DictionaryPageModel(PersonalDictionaryStore& store, std::function<void(const ManualDictionarySaveOutcome&)> onSaved,
                        QObject* parent = nullptr);
    ~DictionaryPageModel() override;

    // The search and the editor, typed and not saved, are kept in `drafts` from now on, and what
    // an earlier dictionary page kept there comes back: the search, and the editor open on its text.
    void keepDrafts(PageDrafts& drafts);

    QString selectedTab() const { return toString(selectedTab_); }
    void setSelectedTab(const QString& raw);
    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    bool searchExpanded() const { return searchExpanded_; }
    int availableWidth() const { return availableWidth_; }
    void setAvailableWidth(int width);
    QVariantList tabs() const;
    QVariantList rows() const;
    QVariantList suggestions() const;
    bool showsClearAutoAdded() const;
    bool showClearAutoConfirm() const { return showClearAutoConfirm_; }
    QString emptyTitle() const;
    QString emptyHint() const;
    bool editorOpen() const { return editorOpen_; }
    QString editorTitle() const;
    QString editorConfirmTitle() const;
    QString editorText() const { return editorText_; }
    void setEditorText(const QString& text);
    bool editorCanConfirm() const;
    QString editorError() const { return editorError_; }

    QStringList filteredWords() const;

    Q_INVOKABLE void expandSearch();
    Q_INVOKABLE void newWord();
    Q_INVOKABLE void editWord(const QString& word);
    Q_INVOKABLE void deleteWord(const QString& word);
    Q_INVOKABLE void requestClearAutoAdded();
    Q_INVOKABLE void answerClearAutoAdded(bool clear);
    Q_INVOKABLE void acceptSuggestion(const QString& id);
    Q_INVOKABLE void ignoreSuggestion(const QString& id);
    Q_INVOKABLE void saveEditor();
    Q_INVOKABLE void closeEditor();

Q_SIGNALS:
    void changed();
    // Words for a screen reader of what a card's Delete or the clear question did: the card goes
    // where the keyboard was.
    void announced(const QString& words);

private:
    void storeChanged();
    void keepEditorDraft();

    PersonalDictionaryStore& store_;
    std::function<void(const ManualDictionarySaveOutcome&)> onSaved_;
    PageDrafts* drafts_ = nullptr;
    DictionaryFilterTab selectedTab_ = DictionaryFilterTab::all;
    QString searchText_;
    bool searchExpanded_ = false;
    int availableWidth_ = 0;
    bool editorOpen_ = false;
    std::optional<QString> editedOriginal_;  // set while editing an existing entry
    QString editorText_;
    QString editorError_;
    bool showClearAutoConfirm_ = false;
    bool refreshQueued_ = false;
    quint64 dictionaryObserver_ = 0;
    quint64 autoKeysObserver_ = 0;
    quint64 suggestionsObserver_ = 0;
};

}  // namespace ploxen
