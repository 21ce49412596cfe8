#pragma once

// The running application's name tagger for dictation: the system's word lists, read once in the
// background from the start (a dictation before they are ready finds the names already known),
// and the names in the signed-in user's personal dictionary, followed as it changes.

#include "platform/WordListNameTagger.h"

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

private:
    struct Loading;

    PersonalDictionaryStore& dictionary_;
    std::shared_ptr<WordListNameTagger> tagger_;
    std::shared_ptr<Loading> loading_;
    quint64 dictionaryObserver_ = 0;
};

}  // namespace ploxen
