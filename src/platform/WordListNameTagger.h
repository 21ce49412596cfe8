#pragma once

// The name tagger of this desktop, which has no trained tagging model: it finds the names it
// knows from lists.
//
// - The system's word lists (Debian's "wamerican" and "wngerman"): a word that the English list
//   holds only with a capital initial, and with its possessive ("Anna", "Anna's"), and that
//   neither list holds in lower case, is a name. So "will", "mark", "bill", "turkey" or "china"
//   (English words too) and "ob" or "die" (German words) never are, and nor are abbreviations and
//   adjectives such as "Ltd" or "Calvinistic" (the list declines no possessive for them). Days,
//   months and a few abbreviations and prefixes that the list does decline are left out by hand.
//   These names count only in English or German text, or text of no recognised language: the
//   lists cannot tell which words of another language are everyday words.
// - A few well-known names of several words ("New York", "United Nations", "Rio de Janeiro"), so
//   that such a name is found whole; only names none of whose lower-case readings is an everyday
//   phrase.
// - The user's names, given at run time. One that the lists hold as an everyday word in lower
//   case ("Apple", "Rust", "Will") is left alone: capitalising it in every sentence would do more
//   harm than good. They are judged so as they are given (`namesFromWrittenForms`).
//
// A name is found as a whole word of letters, matched ignoring case, at least three letters long;
// a name of several words only where single spaces stand between its words. Hyphens split a word
// into parts, each found on its own ("jean-paul"); an apostrophe ends the part that counts
// ("anna's"). Words of code-like text (with a digit, "_", "@", "/", a dot inside, a capital after
// a small letter) are never names. A word list does not say what a name names: single words are
// tagged as personal names.
//
// The lists are read once, off the main thread, and handed in when ready; until then the tagger
// finds what it has. Thread-safe: the lists may be replaced while other threads tag.

#include "platform/NameTagger.h"
#include "platform/Result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace ploxen {

class WordListNameTagger final : public NameTagger {
public:
    // A set of names, only read once built.
    class Names {
    public:
        // Adds a name as written: words with single spaces between them, each of letters with
        // hyphens and apostrophes inside, the first with a capital initial and nothing else in
        // capitals, later ones that way too or all in small letters ("de" in "Rio de Janeiro").
        // A single word needs three letters. Returns whether the name was taken.
        bool add(const QString& writtenForm, NameKind kind);
        qsizetype size() const { return singleWords_.size() + multiWordCount_; }
        bool isEmpty() const { return size() == 0; }

    private:
        friend class WordListNameTagger;
        struct MultiWord {
            QStringList words;              // all words, lower-cased
            QList<bool> capitalised;        // per word: written with a capital initial
            NameKind kind;
        };
        QHash<QString, NameKind> singleWords_;        // lower-cased
        QHash<QString, QList<MultiWord>> multiWord_;  // by the first word; longest first
        qsizetype multiWordCount_ = 0;
    };

    // What the system's word lists say: their names, and which words they hold in lower case.
    // Both are kept as sorted hashes, not as the words: the lists' some 320,000 everyday words and
    // 8,000 names in 1.3 MB, where the words themselves took 2 MB and their reading left twice that
    // behind in the allocator (see bench/IdleFootprintBench.cpp). The everyday words are only
    // needed to judge the user's names (`namesFromWrittenForms`); a lexicon of the names alone
    // (64 KB) tags as well.
    class Lexicon {
    public:
        // Whether the lists name the lower-cased word (a personal name).
        bool isName(const QString& lowered) const;
        qsizetype nameCount() const { return qsizetype(nameHashes_.size()); }
        // Whether either list holds the lower-cased word in lower case; false without them.
        bool isEverydayWord(const QString& lowered) const;
        bool hasEverydayWords() const { return !everydayWordHashes_.empty(); }
        // The same names without the everyday words.
        std::shared_ptr<const Lexicon> namesOnly() const;

    private:
        friend class WordListNameTagger;
        // 64-bit hashes of the lower-cased names, sorted: a collision would give an everyday word
        // a capital, so it must be out of reach.
        std::vector<quint64> nameHashes_;
        // 32-bit hashes of the lower-case words, sorted: a quarter of the memory of the words. A
        // rare collision only leaves a name alone.
        std::vector<quint32> everydayWordHashes_;
    };

    struct WordListFiles {
        QString english;
        QString german;
        // The files of Debian's "wamerican" and "wngerman" packages.
        static WordListFiles system();
    };

    // Reads the two lists; an error says which one cannot be read.
    static Result<std::shared_ptr<const Lexicon>, QString> lexiconFromWordLists(const WordListFiles& files);
    // The well-known names of several words.
    static const Names& wellKnownNames();
    // The forms that `Names::add` takes ("Jonas", "Ploxen", "Jonas Weber"); others ("OpenAI",
    // "ploxen") are no names the tagger could write. With a lexicon that has its everyday words,
    // a single word the lists hold as an everyday word is left out too ("Will", "Apple").
    static Names namesFromWrittenForms(const QStringList& forms, const Lexicon* everydayWords = nullptr);

    void setLexicon(std::shared_ptr<const Lexicon> lexicon);
    // The user's names. Those a lexicon with its everyday words holds as everyday words are left
    // out as names are found; with the names alone, give them as `namesFromWrittenForms` judged
    // them with the everyday words.
    void setUserNames(std::shared_ptr<const Names> names);
    bool hasLexicon() const;

    QList<TaggedName> taggedNames(const QString& text, const std::optional<QString>& language) const override;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Lexicon> lexicon_;
    std::shared_ptr<const Names> userNames_;
};

}  // namespace ploxen
