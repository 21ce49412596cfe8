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
// Stored data is never thrown away unseen: a stored collection that does not decode is copied
// aside under "<key>.undecodable" before anything can overwrite it, the words and the learned
// corrections that cleaning takes out are quarantined, and corrections the user entered by hand
// ("manualCorrectionKeys") are not subject to the cleaning meant for learned ones.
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
    void learnCorrection(const QString& from, const QString& correctedWord, bool autoLearned);
    // A correction seen by learning: queued as a suggestion when `autoLearned`, else learned.
    void registerLearnedCorrection(const QString& from, const QString& correctedWord, bool autoLearned);
    // Queues the candidate terms of a finished dictation's text as term suggestions.
    void autoLearnDictionaryTerms(const QString& text,
                                  const DictionarySuggestionOrigin& origin = DictionarySuggestionOrigin::finalizedDictation());

    // The dictionary words in effect for a dictation: the words (trimmed, empty ones and
    // case-insensitive repeats dropped), then the words of the scoped entries that apply to
    // `context`. Main thread.
    QStringList effectivePersonalDictionary(const std::optional<DictationVocabularyResolutionContext>& context = std::nullopt) const;

    // What the user typed on the dictionary screen: "source -> target" (or "→") saves a
    // correction, anything else a word. A word typed by hand stops counting as learned. Nothing
    // is saved, and nothing is returned, for empty or rejected input or with nobody signed in.
    std::optional<ManualDictionarySaveOutcome> saveManualDictionaryEntry(const QString& entry);
    // The user's edit of the existing word or correction `oldWord` into `newValue` (same forms as
    // above); the old entry is replaced in place. An `oldWord` that matches nothing saves
    // `newValue` as a new entry.
    std::optional<ManualDictionarySaveOutcome> saveManualDictionaryEdit(const QString& oldWord, const QString& newValue);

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
    enum class CorrectionResult { keptManual, added, updated };
    // Main thread, inside a mutation.
    CorrectionResult applyCorrection(const QString& source, const QString& corrected, bool byHand);
    std::optional<ManualDictionarySaveOutcome> saveManualWord(const QString& word, const std::optional<QString>& replacing);

    SettingsStore& store_;
    QSet<QString> manualCorrectionKeys_;
};

}  // namespace ploxen
