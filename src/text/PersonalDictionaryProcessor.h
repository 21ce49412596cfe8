#pragma once

// The dictionary stage of a transcript draft. Every exact occurrence of a dictionary term is
// protected first, so the near-miss step can never alter a term that was recognised correctly;
// in near-miss mode single words that are close misspellings or sound-alikes of a term (Cologne
// phonetics, consonant skeletons) are then replaced by the term as stored, keeping the word's
// surrounding punctuation.
//
// Stateless as far as callers can tell: the compiled index of the last dictionary is kept and
// reused while the next call brings an equal dictionary (the personal dictionary rarely changes
// between dictations, and compiling 500 terms costs more than applying them). Calls may run on any
// thread at once; the callbacks run synchronously inside the call.

#include "platform/Clock.h"
#include "records/PolishRequest.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ploxen {

class PersonalDictionaryProcessor {
public:
    using TimingCallback = std::function<void(const QString& step, const QDateTime& start, const QDateTime& end)>;
    using Dictionary = std::optional<QMap<QString, QString>>;

    // Near misses are looked for only while the dictionary has at most this many entries, and only
    // among the first `kNearMissTokenLimit` non-empty tokens of a text.
    static constexpr int kNearMissEntryLimit = 500;
    static constexpr int kNearMissTokenLimit = 100;

    // `clock` stamps the two timing steps; it must outlive the processor.
    explicit PersonalDictionaryProcessor(const Clock& clock = Clock::system());

    // Reports "dictionary_compile" and "dictionary_apply" once the index is built; calls
    // `onNearMissSkipped` each time the near-miss step does not run.
    QString apply(const QString& text, const Dictionary& dictionary, DictionaryMode mode, const TimingCallback& onTiming = {},
                  const std::function<void()>& onNearMissSkipped = {}) const;

    // Kölner Phonetik of the letters of `text` (umlauts code as vowels, "ß" as "s", letters the
    // rule does not list get no code); empty without a coded letter.
    static QString colognePhoneticKey(const QString& text);
    // The letters normalised to one spelling of each sound, vowels after the first letter and
    // repeats dropped ("Philipp" and "filip" give "flp"); empty without a letter.
    static QString consonantSkeletonKey(const QString& text);
    // 64-bit FNV-1a over the pairs in index order: equal dictionaries give equal values in every
    // run, whatever order the map yields them in.
    static std::uint64_t stableDictionarySignature(const QMap<QString, QString>& dictionary);

    // Whether a token may be replaced at all: no URL, address, hashtag, mention, identifier with
    // "_", amount or pure number; at least one letter.
    static bool isWordLikeToken(const QString& token);

    // The terms in index order with their phonetic buckets (defined with the processor).
    struct CompiledIndex;

private:
    std::shared_ptr<const CompiledIndex> compiledIndex(const QMap<QString, QString>& dictionary) const;

    const Clock& clock_;
    mutable std::mutex cacheMutex_;
    mutable QMap<QString, QString> cachedDictionary_;
    mutable std::shared_ptr<const CompiledIndex> cachedIndex_;
};

}  // namespace ploxen
