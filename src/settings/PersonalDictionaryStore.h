#pragma once

#include "settings/AccountDataScope.h"
#include "records/DictationVocabularyResolutionContext.h"
#include "records/DictionarySuggestion.h"
#include "records/ManualDictionarySaveOutcome.h"
#include "records/ScopedDictionaryEntry.h"
#include "settings/Published.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class SettingsStore;
class UserDefaults;

// The signed-in account's personal dictionary: its words, the corrections from a recognised form
// to its replacement, the vocabulary of single applications, projects and contacts, the keys of
// the words learning added on its own, and the suggestions waiting for the user. Each collection
// lives in the account's own suite as JSON bytes under its property's name, is loaded (and
// cleaned) when the store is built and when the account changes, and is written whole on the save
// queue after every assignment, into the suite of the account current when it was assigned.
//
// All properties are read and assigned on the main thread. The entry points that other threads
// may call (the suggestion queue, learning, `performDictionaryMutation`) take the account lease at
// the call and drop their change once that account is no longer current.
//
// Stored data is never thrown away unseen: an element of a stored list that does not decode is
// kept under "<key>.undecodableElements" while the rest loads, a stored collection that does not
// decode at all is copied aside under "<key>.undecodable" before anything can overwrite it, the
// words and the learned corrections that cleaning takes out are quarantined, and corrections the
// user entered by hand ("manualCorrectionKeys") are not subject to the cleaning meant for learned
// ones.
class PersonalDictionaryStore {
public:
    Published<QStringList> personalDictionary{QStringLiteral("personalDictionary"), {}};
    // Recognised form (trimmed, lower-cased by learning) to replacement.
    Published<QMap<QString, QString>> personalCorrections{QStringLiteral("personalCorrections"), {}};
    Published<QList<ScopedDictionaryEntry>> scopedDictionaryEntries{QStringLiteral("scopedDictionaryEntries"), {}};
    // Lower-cased forms of the words learning added on its own.
    Published<QSet<QString>> autoDictionaryWordKeys{QStringLiteral("autoDictionaryWordKeys"), {}};
    // Newest first.
    Published<QList<DictionarySuggestion>> dictionarySuggestions{QStringLiteral("dictionarySuggestions"), {}};

    static constexpr int kMaximumDictionarySuggestions = 100;
    // Most removed words named in a cleaning log line.
    static constexpr int kRemovedSampleSize = 12;
    static const QString kDictionaryQuarantineKey;         // "personalDictionaryQuarantine"
    static const QString kCorrectionsQuarantineKey;        // "personalCorrectionsQuarantine"
    static const QString kManualCorrectionKeysKey;         // "manualCorrectionKeys"

    // The recognised forms of the corrections the user entered by hand.
    const QSet<QString>& manualCorrectionKeys() const { return manualCorrectionKeys_; }

    // Appends `removed` to the quarantined words in `destination` (else the current account's
    // suite; nothing without one), dropping case-insensitive repeats. Any thread.
    void persistDictionaryQuarantine(const QStringList& removed, std::shared_ptr<UserDefaults> destination = nullptr) const;

    // Queues a suggestion for the user, on the main thread later, for the account current now:
    // skipped when the dictionary or the corrections already hold it or an equal one is queued;
    // the queue keeps the newest 100. Any thread.
    void enqueueDictionarySuggestion(const DictionarySuggestion& suggestion);

    // Runs `change` on the main thread for the account current now (or for `lease`), and drops it
    // when that account is no longer current by then. On the main thread it runs at once; from
    // another thread the call blocks until the main thread has run (or dropped) it.
    void performDictionaryMutation(const std::function<void()>& change);
    void performDictionaryMutation(const AccountDataLease& lease, const std::function<void()>& change);

    // Learns `from` (trimmed, lower-cased) -> `correctedWord` (trimmed). Ignores empty words and
    // case-only changes, rejects a replacement made only of symbols, and for a learned pair
    // (`autoLearned`) requires a plausible correction and never replaces a correction the user
    // entered by hand. A pair not learned automatically counts as entered by hand. Any thread.
    // Learning a pair removes its inverse. Returns whether the pair was stored: a refused pair is
    // reported as refused, never as learned.
    bool learnCorrection(const QString& from, const QString& correctedWord, bool autoLearned);
    // A correction seen by learning: queued as a suggestion when `autoLearned`; else learned, its
    // target added as a word when it is one distinctive token, and its source dropped from the
    // words when learning had added it. Returns whether the pair was queued or learned.
    bool registerLearnedCorrection(const QString& from, const QString& correctedWord, bool autoLearned);
    // Queues the candidate terms of a finished dictation's text as term suggestions.
    void autoLearnDictionaryTerms(const QString& text,
                                  const DictionarySuggestionOrigin& origin = DictionarySuggestionOrigin::finalizedDictation());

    // The dictionary words in effect for a dictation: the words (trimmed, empty ones and
    // case-insensitive repeats dropped), then the words of the scoped entries that apply to
    // `context`. Main thread.
    QStringList effectivePersonalDictionary(const std::optional<DictationVocabularyResolutionContext>& context = std::nullopt) const;

    // --- Word operations. Each checks and trims its input on the caller's thread and runs its
    // change as a dictionary mutation (see `performDictionaryMutation`); empty input is ignored.

    // Appends the trimmed word unless a word with its key (lower-cased form) is there, and in any
    // case stops counting it as learned. With a scope the word becomes a scoped term instead.
    void addToDictionary(const QString& word, const std::optional<DictationVocabularyScope>& scope = std::nullopt);
    // Adds the term to the first entry of the scope (kind and normalised identifier), or appends a
    // new entry with the scope as given; a term already there ignoring case changes nothing.
    void addScopedDictionaryTerm(const QString& term, const DictationVocabularyScope& scope);
    // Removes the term (ignoring case) from the scope's first entry, and the entry once it is empty.
    void removeScopedDictionaryTerm(const QString& term, const DictationVocabularyScope& scope);
    // The words of the scope's first entry as stored; empty for an unusable scope. Main thread.
    QStringList scopedDictionaryTerms(const DictationVocabularyScope& scope) const;
    // Every word in effect for `context` mapped to itself; nothing (not an empty map) without
    // words. Main thread.
    std::optional<QMap<QString, QString>> personalDictionaryMap(
        const std::optional<DictationVocabularyResolutionContext>& context = std::nullopt) const;
    bool isAutoDictionaryWord(const QString& word) const;
    // Removes every word with the key of `word` (lower-cased, not trimmed) and its learned mark.
    void removeFromDictionary(const QString& word);
    // Renames the first word with the old key in place; a learned word stays learned under its new
    // form. A rename onto another existing word removes the old word instead.
    void updateDictionaryWord(const QString& oldWord, const QString& newWord);
    // Removes every word learning added on its own; words entered by hand stay.
    void clearAutoLearnedDictionaryTerms();
    // Forgets the correction of `source` (trimmed, lower-cased), and its hand-entered mark.
    void removeCorrection(const QString& source);
    // Applies the queued suggestion with `id` (a term is added, a correction registered as if
    // entered by hand) and removes it from the queue; a correction without a source stays queued.
    // Main thread.
    void acceptDictionarySuggestion(const QUuid& id);
    // Removes the suggestion with `id` from the queue. Main thread.
    void ignoreDictionarySuggestion(const QUuid& id);

    // What the user typed on the dictionary screen: "source -> target" (or "→") saves a
    // correction, anything else a word. A word typed by hand stops counting as learned. Nothing
    // is saved, and nothing is returned, for empty or rejected input or with nobody signed in.
    std::optional<ManualDictionarySaveOutcome> saveManualDictionaryEntry(const QString& entry);
    // The user's edit of the existing word or correction `oldWord` into `newValue` (same forms as
    // above); the old entry is replaced in place. An `oldWord` that matches nothing saves
    // `newValue` as a new entry.
    std::optional<ManualDictionarySaveOutcome> saveManualDictionaryEdit(const QString& oldWord, const QString& newValue);
    // Whether a manual save can be kept at all: someone is signed in.
    bool canSaveManualDictionaryEntries() const;
    // Why the manual save of `entry` (or, with `editing`, the edit of that entry into `entry`)
    // keeps nothing, by the same rules; none when it saves something, or when there is nothing to
    // save (empty text, an edit that changes nothing).
    std::optional<ManualDictionaryRefusal> manualDictionaryRefusal(const QString& entry,
                                                                   const std::optional<QString>& editing = std::nullopt) const;

protected:
    explicit PersonalDictionaryStore(SettingsStore& store);

private:
    void installChangeHandling();

    void loadDictionary();
    void loadScopedDictionaryEntries();
    void loadCorrections();
    void loadAutoDictionaryWords();
    void loadDictionarySuggestions();

    void saveDictionaryAsync();
    void saveCorrectionsAsync();
    void saveScopedDictionaryEntriesAsync();
    void saveAutoDictionaryWordsAsync();
    void saveDictionarySuggestionsAsync();
    // The suite a saver writes to now: none with nobody signed in or while accounts change.
    std::shared_ptr<UserDefaults> saveDestination() const;

    void insertSuggestion(const DictionarySuggestion& suggestion);

    struct CorrectionPair {
        QString source;
        QString target;
    };
    // Trimmed and lower-cased source, trimmed target; nothing when either is empty or they differ
    // only in case, or (logged) when the target is only symbols.
    static std::optional<CorrectionPair> validCorrection(const QString& from, const QString& correctedWord);
    // Why `validCorrection` gives nothing for the pair; none when it gives the pair.
    static std::optional<ManualDictionaryRefusal> correctionRefusal(const QString& from, const QString& correctedWord);
    enum class CorrectionResult { keptManual, added, updated };
    // Main thread, inside a mutation.
    CorrectionResult applyCorrection(const QString& source, const QString& corrected, bool byHand);
    // The word side effects of a correction entered or accepted by the user. Main thread.
    void applyRegistrationEffects(const QString& source, const QString& target);
    std::optional<ManualDictionarySaveOutcome> saveManualWord(const QString& word, const std::optional<QString>& replacing);

    SettingsStore& store_;
    QSet<QString> manualCorrectionKeys_;
};

}  // namespace ploxen
