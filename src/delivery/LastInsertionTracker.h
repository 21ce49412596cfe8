#pragma once

// The last text this application put into another application, and how many characters the
// spoken edit commands ("delete that", "delete the last word", "delete the last sentence") erase
// with backspaces. The answers rest on the remembered text only, on the assumption that the cursor
// still stands right after it.
//
// What was erased is taken off the remembered text (`noteErased`), so a repeated command never
// reaches past the last insertion into text the user typed before it. The application that
// received the insertion is remembered too: backspaces go there and nowhere else.
//
// Counts are user-perceived characters (grapheme clusters), one backspace each; white space is the
// Unicode set, newlines included. Main thread only; nothing is persisted.

#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ploxen {

class LastInsertionTracker {
public:
    static constexpr int maxDeletableCharacters = 4000;

    explicit LastInsertionTracker(const Clock& clock = Clock::system());

    // Remembers a non-empty text and where it went; an empty text changes nothing.
    void recordInsertion(const QString& text, const std::optional<RunningApplicationInfo>& application = std::nullopt);
    void clear();
    // `count` characters at the end of the insertion were erased: they are no longer there to be
    // erased again. Erasing all of it forgets the insertion.
    void noteErased(int count);

    int deletionCountForLastInsertion() const;
    int deletionCountForLastWord() const;
    // The last `words` words (one at least), each with one space in front as the last word has;
    // the whole insertion when it has no more.
    int deletionCountForLastWords(int words) const;
    int deletionCountForLastSentence() const;
    // What deleting the last sentence erases: the sentence with the blanks before and after it, so
    // that the text before it ends as it did ("One. Two." leaves "One."). The count above keeps
    // the blank in front, where a replacement goes.
    int deletionCountForErasingLastSentence() const;

    std::optional<QString> lastText() const { return lastText_; }
    std::optional<QDateTime> lastUpdatedAt() const { return lastUpdatedAt_; }
    // The application the insertion went into, when it was known.
    std::optional<RunningApplicationInfo> lastApplication() const { return lastApplication_; }

private:
    const Clock& clock_;
    std::optional<QString> lastText_;
    std::optional<QDateTime> lastUpdatedAt_;
    std::optional<RunningApplicationInfo> lastApplication_;
};

}  // namespace ploxen
