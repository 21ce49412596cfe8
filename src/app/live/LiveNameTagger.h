#pragma once

// The running application's name tagger for dictation: the system's word lists, read once in the
// background from the start (a dictation before they are ready finds the names already known),
// and the names in the signed-in user's personal dictionary, followed as it changes.
//
// The lists' everyday words (1.3 MB) only tell which of the user's names are everyday words; at
// rest they are let go and the names stay (64 KB). A dictionary that changes while they are gone
// keeps the names judged before at once and has the new ones judged once the lists are read again
// in the background.

#include "platform/WordListNameTagger.h"

#include <QStringList>

#include <memory>

namespace ploxen {

class PersonalDictionaryStore;

class LiveNameTagger {
public:
    // `dictionary` must outlive this object; main thread.
    explicit LiveNameTagger(PersonalDictionaryStore& dictionary,
                            WordListNameTagger::WordListFiles files = WordListNameTagger::WordListFiles::system());
    ~LiveNameTagger();
    LiveNameTagger(const LiveNameTagger&) = delete;
    LiveNameTagger& operator=(const LiveNameTagger&) = delete;

    std::shared_ptr<const NameTagger> tagger() const { return tagger_; }
    // Whether the word lists have been read (or found unreadable).
    bool wordListsSettled() const;
    // At rest: lets go of the lists' everyday words; true when there were any to let go of (not
    // while the lists are being read). Main thread.
    bool letGoOfEverydayWords();
    // Whether the everyday words are held now (the lists read and not let go since).
    bool holdsEverydayWords() const;

private:
    struct State;

    void followDictionary(const QStringList& words);
    void readWordLists();

    PersonalDictionaryStore& dictionary_;
    std::shared_ptr<WordListNameTagger> tagger_;
    std::shared_ptr<State> state_;
    quint64 dictionaryObserver_ = 0;
};

}  // namespace ploxen
