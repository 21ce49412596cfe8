/*
 * Keeps one account's words, scoped terms, corrections, learned-word keys and suggestions in
 * memory and mirrors them to that account's suite. The constructor registers numbered steps that
 * load the collections and swap them on an account change; once the change handlers are in place,
 * a change to a collection requests its own save. Callers' changes run on the main thread and are
 * dropped when the account has changed since they were requested. The hand-entered marks have no
 * handler and are written along with the corrections. Words and corrections that cleaning takes
 * out are kept under quarantine keys.
 */
#include "settings/PersonalDictionaryStore.h"

#include "records/JsonCoding.h"
#include "records/PersonalDictionarySanitizer.h"
#include "settings/SettingsSaveEngine.h"
#include "settings/SettingsStore.h"
#include "settings/StoredCollectionCoding.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "settings/DictionaryLearningPolicy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace ploxen {

const QString PersonalDictionaryStore::kDictionaryQuarantineKey = QStringLiteral("personalDictionaryQuarantine");
const QString PersonalDictionaryStore::kCorrectionsQuarantineKey = QStringLiteral("personalCorrectionsQuarantine");
const QString PersonalDictionaryStore::kManualCorrectionKeysKey = QStringLiteral("manualCorrectionKeys");

namespace {

const QString kPersonalDictionaryStoreTag = QStringLiteral("[SettingsStore]");
// These names are the link to data that is already stored: under a changed name the store would
// find nothing and start empty.
const QString kDictionaryKey = QStringLiteral("personalDictionary");
const QString kCorrectionsKey = QStringLiteral("personalCorrections");
const QString kScopedKey = QStringLiteral("scopedDictionaryEntries");
const QString kAutoKeysKey = QStringLiteral("autoDictionaryWordKeys");
const QString kSuggestionsKey = QStringLiteral("dictionarySuggestions");

// --- Stored JSON ---------------------------------------------------------------------------------

using StoredCollectionCoding::encoded;

QByteArray encodedStrings(const QStringList& strings)
{
    return encoded(QJsonArray::fromStringList(strings));
}

// A set has no order; sorting keeps the stored bytes stable from one save to the next.
QByteArray encodedStringSet(const QSet<QString>& strings)
{
    QStringList list(strings.cbegin(), strings.cend());
    list.sort();
    return encodedStrings(list);
}

// The word lists and record lists of the account, element by element: what decodes loads, the rest
// is kept aside (StoredCollectionCoding::readList).
std::optional<QStringList> readStrings(UserDefaults& suite, const QString& key)
{
    return StoredCollectionCoding::readList<QString>(suite, key, &StoredCollectionCoding::stringElement);
}

// T brings its own reader, fromJson, which is applied to one element at a time.
template <typename T>
std::optional<QList<T>> readRecords(UserDefaults& suite, const QString& key)
{
    return StoredCollectionCoding::readList<T>(suite, key, &T::fromJson);
}

// All or nothing, unlike the lists: a single value that is not a string refuses the whole map. An
// empty object is a valid, empty map and differs from "nothing readable".
std::optional<QMap<QString, QString>> decodeStringMap(const QByteArray& bytes)
{
    const auto document = StoredCollectionCoding::parsed(bytes);
    if (!document || !document.value().isObject())
        return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = document.value().object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

template <typename T>
QByteArray encodedRecords(const QList<T>& records)
{
    return encoded(json::encodeList<T>(records, [](const T& record) { return record.toJson(); }));
}

// Learned keys are looked up by lower-cased word, so stored keys are brought to that form;
// spellings that differ only in case fall together.
QSet<QString> lowerCasedSet(const QStringList& strings)
{
    QSet<QString> set;
    for (const QString& string : strings)
        set.insert(string.toLower());
    return set;
}

// Keeps the log line short; a list below the sample size is shown whole.
QString sampleOf(const QStringList& removed)
{
    return removed.mid(0, PersonalDictionaryStore::kRemovedSampleSize).join(QStringLiteral(", "));
}

// --- Quarantines -----------------------------------------------------------------------------------

void writeDictionaryQuarantine(UserDefaults& suite, const QStringList& removed)
{
    if (removed.isEmpty())
        return;
    // Earlier quarantined words are read back and put in front, so the quarantine grows instead of
    // being replaced by the latest cleaning.
    QStringList combined =
        readStrings(suite, PersonalDictionaryStore::kDictionaryQuarantineKey).value_or(QStringList());
    combined += removed;
    QStringList unique;
    QSet<QString> seen;
    // The first spelling of a word wins: "Foo" already in quarantine plus newly removed "foo" and
    // "Bar" gives "Foo", "Bar".
    for (const QString& word : std::as_const(combined)) {
        const QString key = word.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        unique << word;
    }
    suite.setData(PersonalDictionaryStore::kDictionaryQuarantineKey, encodedStrings(unique));
    suite.synchronize();
}

// Equality compares both sides exactly, so two replacements for the same source count as two pairs
// and both stay recoverable.
struct RemovedCorrection {
    QString source;
    QString replacement;
    friend bool operator==(const RemovedCorrection&, const RemovedCorrection&) = default;
};

// Both sides have to be strings; an element of another shape yields nothing and is left to
// readList's handling of unreadable elements.
std::optional<RemovedCorrection> removedCorrectionOf(const QJsonValue& element)
{
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject object = element.toObject();
    const QJsonValue source = object.value(QStringLiteral("source"));
    const QJsonValue replacement = object.value(QStringLiteral("replacement"));
    if (!source.isString() || !replacement.isString())
        return std::nullopt;
    return RemovedCorrection{source.toString(), replacement.toString()};
}

// Learned corrections taken out by cleaning stay recoverable: a pair that an earlier version
// stored without marking it as entered by hand may still be the user's own.
void writeCorrectionsQuarantine(UserDefaults& suite, const QList<RemovedCorrection>& removed)
{
    if (removed.isEmpty())
        return;
    QList<RemovedCorrection> combined =
        StoredCollectionCoding::readList<RemovedCorrection>(suite, PersonalDictionaryStore::kCorrectionsQuarantineKey,
                                                            &removedCorrectionOf)
            .value_or(QList<RemovedCorrection>());
    // The check runs against the growing list, so it catches pairs from earlier cleanings as well
    // as repeats within this one.
    for (const RemovedCorrection& pair : removed) {
        if (!combined.contains(pair))
            combined.push_back(pair);
    }
    QJsonArray array;
    for (const RemovedCorrection& pair : std::as_const(combined))
        array.append(QJsonObject{{QStringLiteral("source"), pair.source}, {QStringLiteral("replacement"), pair.replacement}});
    suite.setData(PersonalDictionaryStore::kCorrectionsQuarantineKey, encoded(array));
    suite.synchronize();
}

bool containsIgnoringCase(const QStringList& words, const QString& word)
{
    return std::any_of(words.cbegin(), words.cend(),
                       [&](const QString& w) { return QString::compare(w, word, Qt::CaseInsensitive) == 0; });
}

// "source -> target" or "source → target": the two sides, trimmed; nothing for any other text.
std::optional<std::pair<QString, QString>> correctionSides(const QString& text)
{
    // The first arrow that parts the text in exactly two decides: "a -> b => c" is "a" into
    // "b => c", while two arrows of one kind ("a => b => c") make no pair of that kind.
    for (const QString& arrow : {QStringLiteral("->"), QStringLiteral("\u2192"), QStringLiteral("=>")}) {
        // A text without the arrow gives one part and the next arrow is tried. "a ->" does count
        // as a pair, with an empty second side, which correctionRefusal() then turns down.
        const QStringList parts = text.split(arrow);
        if (parts.size() == 2)
            return std::make_pair(parts[0].trimmed(), parts[1].trimmed());
    }
    return std::nullopt;
}

}  // namespace

// --- Construction ----------------------------------------------------------------------------------

PersonalDictionaryStore::PersonalDictionaryStore(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    // Saving is every property's only reaction to a change; installed after loading the
    // preferences so that it is in place when the collections are loaded below.
    store.registerStep(Seq::Construction, 30, [this] { installChangeHandling(); });
    // The automatic keys load after the words because they are cleaned against them.
    store.registerStep(Seq::Construction, 31.2, [this] { loadDictionary(); });
    store.registerStep(Seq::Construction, 31.3, [this] { loadScopedDictionaryEntries(); });
    store.registerStep(Seq::Construction, 31.4, [this] { loadCorrections(); });
    store.registerStep(Seq::Construction, 31.5, [this] { loadAutoDictionaryWords(); });
    store.registerStep(Seq::Construction, 31.6, [this] { loadDictionarySuggestions(); });

    // An account change empties the collections (their saves do nothing while the accounts
    // change, so neither account's suite sees the empty values) and loads the new account's.
    store.registerStep(Seq::AccountSwitch, 6.1, [this] { personalDictionary = {}; });
    // The marks are a plain member that nothing else resets. Since loadCorrections() replaces them
    // only if the new account has stored marks, the previous account's marks would otherwise
    // protect the new account's pairs.
    store.registerStep(Seq::AccountSwitch, 6.2, [this] {
        manualCorrectionKeys_.clear();
        personalCorrections = {};
    });
    store.registerStep(Seq::AccountSwitch, 6.3, [this] { scopedDictionaryEntries = {}; });
    store.registerStep(Seq::AccountSwitch, 6.4, [this] { autoDictionaryWordKeys = {}; });
    store.registerStep(Seq::AccountSwitch, 6.5, [this] { dictionarySuggestions = {}; });
    // Repeats the order used at construction: the words come before the learned keys, which are
    // cleaned against them.
    store.registerStep(Seq::AccountSwitch, 9.2, [this] { loadDictionary(); });
    store.registerStep(Seq::AccountSwitch, 9.3, [this] { loadScopedDictionaryEntries(); });
    store.registerStep(Seq::AccountSwitch, 9.4, [this] { loadCorrections(); });
    store.registerStep(Seq::AccountSwitch, 9.5, [this] { loadAutoDictionaryWords(); });
    store.registerStep(Seq::AccountSwitch, 9.6, [this] { loadDictionarySuggestions(); });
}

// The handlers ignore the value passed to them because the saves read the properties themselves;
// the dictionary's save also needs the learned keys.
void PersonalDictionaryStore::installChangeHandling()
{
    personalDictionary.setDidSet([this](const QStringList&) { saveDictionaryAsync(); });
    personalCorrections.setDidSet([this](const QMap<QString, QString>&) { saveCorrectionsAsync(); });
    scopedDictionaryEntries.setDidSet([this](const QList<ScopedDictionaryEntry>&) { saveScopedDictionaryEntriesAsync(); });
    autoDictionaryWordKeys.setDidSet([this](const QSet<QString>&) { saveAutoDictionaryWordsAsync(); });
    dictionarySuggestions.setDidSet([this](const QList<DictionarySuggestion>&) { saveDictionarySuggestionsAsync(); });
}

// --- Saving ----------------------------------------------------------------------------------------
//
// The suite and the values are taken on the main thread when the save is requested, so a write
// still lands in the account that was current then. Writes hold only the suite and the values:
// one that is queued when the store goes away still completes instead of losing the last change.

std::shared_ptr<UserDefaults> PersonalDictionaryStore::saveDestination() const
{
    // No destination means there is nothing to save to, either because account data is being
    // replaced or because no account is current. Each save method checks for this first.
    if (store_.isReplacingAccountData())
        return nullptr;
    return store_.currentAccountSuite();
}

void PersonalDictionaryStore::saveDictionaryAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    // The shared pointer keeps the suite alive until the write has run, and the copied values shut
    // out later changes. Cleaning happens inside the write, so it affects what is stored, not the
    // words held in memory.
    store_.saveEngine().enqueueWrite([suite, words = personalDictionary(), autoKeys = autoDictionaryWordKeys()] {
        const DictionarySanitizationSnapshot snapshot = PersonalDictionarySanitizer::sanitizedDictionarySnapshot(words, autoKeys);
        // With nothing removed, the learned keys are left alone here; their own handler saves
        // them.
        if (!snapshot.removed.isEmpty()) {
            // The removed words reach the quarantine before the shortened list replaces the stored
            // one, so stopping in between leaves them in at least one place.
            writeDictionaryQuarantine(*suite, snapshot.removed);
            suite->setData(kAutoKeysKey, encodedStringSet(snapshot.cleanedAutoKeys));
            LogLine(kPersonalDictionaryStoreTag, QStringLiteral("🧹"))
                .text(QStringLiteral("Dictionary save sanitized: removed %1 auto-flood term(s), kept %2. Sample removed: %3")
                          .arg(QString::number(snapshot.removed.size()), QString::number(snapshot.kept.size()),
                               sampleOf(snapshot.removed)));
        }
        suite->setData(kDictionaryKey, encodedStrings(snapshot.kept));
        suite->synchronize();
    });
}

void PersonalDictionaryStore::saveCorrectionsAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    // Built before the write is queued, so the queued work holds a finished value and never
    // touches the live map.
    QJsonObject corrections;
    const auto& map = personalCorrections();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        corrections.insert(it.key(), it.value());
    // Pairs and marks go out in one write and so describe the same moment. The marks are copied
    // here, so a new mark has to be set before the change that triggers this save.
    store_.saveEngine().enqueueWrite([suite, corrections, manualKeys = manualCorrectionKeys_] {
        suite->setData(kCorrectionsKey, encoded(corrections));
        suite->setData(kManualCorrectionKeysKey, encodedStringSet(manualKeys));
        suite->synchronize();
    });
}

void PersonalDictionaryStore::saveScopedDictionaryEntriesAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    // Cleaned on the way out only: the entries in memory stay as they are. What is dropped here is
    // not quarantined.
    const auto cleaned = PersonalDictionarySanitizer::sanitizedScopedDictionaryEntries(scopedDictionaryEntries());
    store_.saveEngine().enqueueWrite([suite, cleaned] {
        suite->setData(kScopedKey, encodedRecords(cleaned));
        suite->synchronize();
    });
}

void PersonalDictionaryStore::saveAutoDictionaryWordsAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    // Only the cleaned keys are taken from the snapshot; words it would remove are left to the
    // dictionary's own save.
    const QSet<QString> cleaned =
        PersonalDictionarySanitizer::sanitizedDictionarySnapshot(personalDictionary(), autoDictionaryWordKeys()).cleanedAutoKeys;
    store_.saveEngine().enqueueWrite([suite, cleaned] {
        suite->setData(kAutoKeysKey, encodedStringSet(cleaned));
        suite->synchronize();
    });
}

void PersonalDictionaryStore::saveDictionarySuggestionsAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    // insertSuggestion() puts new entries at the front, so cutting at the maximum drops the
    // oldest. Changes below are made to this copy, not to the queue in memory.
    QList<DictionarySuggestion> stored = dictionarySuggestions().mid(0, kMaximumDictionarySuggestions);
    // JSON has no form for a non-finite time: written as null it would make the whole stored list
    // unreadable at the next load. Such a suggestion is stored as made now.
    const Date now = Date::fromDateTime(store_.scheduler().clock().wallNow());
    for (DictionarySuggestion& suggestion : stored) {
        if (!suggestion.createdAt.isFinite())
            suggestion.createdAt = now;
    }
    store_.saveEngine().enqueueWrite([suite, stored] {
        suite->setData(kSuggestionsKey, encodedRecords(stored));
        suite->synchronize();
    });
}

void PersonalDictionaryStore::persistDictionaryQuarantine(const QStringList& removed,
                                                          std::shared_ptr<UserDefaults> destination) const
{
    if (removed.isEmpty())
        return;
    // A destination given by the caller wins; without one the current account's suite is used, and
    // with neither nothing is written.
    auto suite = destination ? std::move(destination) : store_.currentAccountSuite();
    if (!suite)
        return;
    writeDictionaryQuarantine(*suite, removed);
}

// --- Loading ---------------------------------------------------------------------------------------

void PersonalDictionaryStore::loadDictionary()
{
    const auto suite = store_.currentAccountSuite();
    if (!suite)
        return;
    const auto words = readStrings(*suite, kDictionaryKey);
    // Nothing stored or nothing readable leaves the property as it is, instead of assigning an
    // empty list and having that saved over the stored value.
    if (!words)
        return;
    // Read from the suite because the autoDictionaryWordKeys property is filled by a later step
    // and does not hold this account's keys yet.
    const QSet<QString> autoKeys = lowerCasedSet(
        readStrings(*suite, kAutoKeysKey).value_or(QStringList()));
    const DictionarySanitizationSnapshot snapshot = PersonalDictionarySanitizer::sanitizedDictionarySnapshot(*words, autoKeys);
    personalDictionary = snapshot.kept;
    if (snapshot.removed.isEmpty())
        return;
    // Quarantine first, then the overwrite: the stored list still holds the removed words until
    // they have been kept elsewhere.
    persistDictionaryQuarantine(snapshot.removed);
    // Written directly as well, because a queued save has no destination while account data is
    // being replaced, and the cleaned state should reach the suite in that case too.
    suite->setData(kDictionaryKey, encodedStrings(snapshot.kept));
    suite->setData(kAutoKeysKey, encodedStringSet(snapshot.cleanedAutoKeys));
    suite->synchronize();
    LogLine(kPersonalDictionaryStoreTag, QStringLiteral("🧹"))
        .text(QStringLiteral("Dictionary sanitized: removed %1 auto-flood term(s), kept %2. Removed terms quarantined under "
                             "'personalDictionaryQuarantine'. Sample removed: %3")
                  .arg(QString::number(snapshot.removed.size()), QString::number(snapshot.kept.size()), sampleOf(snapshot.removed)));
    saveDictionaryAsync();
}

void PersonalDictionaryStore::loadScopedDictionaryEntries()
{
    const auto suite = store_.currentAccountSuite();
    if (!suite)
        return;
    const auto entries =
        readRecords<ScopedDictionaryEntry>(*suite, kScopedKey);
    if (!entries)
        return;
    scopedDictionaryEntries = PersonalDictionarySanitizer::sanitizedScopedDictionaryEntries(*entries);
}

void PersonalDictionaryStore::loadCorrections()
{
    const auto suite = store_.currentAccountSuite();
    if (!suite)
        return;
    // Read first and on its own: the marks must survive even while the corrections themselves
    // cannot be read.
    if (const auto manual = readStrings(*suite, kManualCorrectionKeysKey))
        manualCorrectionKeys_ = QSet<QString>(manual->cbegin(), manual->cend());
    const auto stored = SettingsStoreCore::readStored<QMap<QString, QString>>(*suite, kCorrectionsKey, &decodeStringMap);
    if (!stored)
        return;

    // The records only feed the count in the log, while the removed pairs go to quarantine. The
    // two can differ in length: a broken cycle is one record but may remove two pairs.
    QStringList records;
    QList<RemovedCorrection> removed;
    // Pass 1: learned pairs that only add or drop a few letters are junk. Pairs the user entered
    // by hand are the user's decision and stay.
    QMap<QString, QString> cleaned;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        if (manualCorrectionKeys_.contains(it.key())
            || PersonalDictionarySanitizer::isPlausibleLearnedCorrection(it.key(), it.value())) {
            cleaned.insert(it.key(), it.value());
        } else {
            records << it.key() + QStringLiteral("->") + it.value();
            removed.push_back({it.key(), it.value()});
        }
    }
    // Pass 2: two learned pairs that undo each other. A pair entered by hand stays; only its
    // learned partner goes.
    QMap<QString, QString> working = cleaned;
    // Walks one map and edits another, since removing from the map being walked would invalidate
    // the iterator. The first check skips a pair that already went as the partner of an earlier
    // one.
    for (auto it = cleaned.cbegin(); it != cleaned.cend(); ++it) {
        const QString& source = it.key();
        if (!working.contains(source))
            continue;
        const QString target = it.value().toLower();
        // With "bar" → "Foo" and "foo" → "Bar", the source "bar" has the target "foo", whose own
        // replacement lower-cased is "bar" again: a cycle. If neither is marked, both go, and the
        // later turn of "foo" finds nothing left.
        if (!working.contains(target) || working.value(target).toLower() != source)
            continue;
        bool removedAny = false;
        for (const QString& key : {source, target}) {
            if (working.contains(key) && !manualCorrectionKeys_.contains(key)) {
                removed.push_back({key, working.value(key)});
                working.remove(key);
                removedAny = true;
            }
        }
        // Two pairs both entered by hand are left standing, and then there is nothing to record.
        if (removedAny)
            records << QStringLiteral("cycle:") + source + QStringLiteral("<->") + target;
    }

    // Marks of corrections that no longer exist go with them.
    for (auto it = manualCorrectionKeys_.begin(); it != manualCorrectionKeys_.end();) {
        // erase() returns the next position, so the loop advances by hand only when a mark is
        // kept.
        if (working.contains(*it))
            ++it;
        else
            it = manualCorrectionKeys_.erase(it);
    }
    // Assigned after the marks have been pruned, because the save this triggers copies them.
    personalCorrections = working;
    if (records.isEmpty())
        return;
    writeCorrectionsQuarantine(*suite, removed);
    LogLine(kPersonalDictionaryStoreTag, QStringLiteral("🧹"))
        .text(QStringLiteral("Sanitized learned corrections, removed %1 junk pair(s)").arg(records.size()));
    saveCorrectionsAsync();
}

void PersonalDictionaryStore::loadAutoDictionaryWords()
{
    const auto suite = store_.currentAccountSuite();
    if (!suite)
        return;
    const auto keys = readStrings(*suite, kAutoKeysKey);
    if (!keys)
        return;
    // Needs the words to be loaded already: against a list that is still empty, the keys would be
    // judged without the words they belong to.
    autoDictionaryWordKeys =
        PersonalDictionarySanitizer::sanitizedDictionarySnapshot(personalDictionary(), lowerCasedSet(*keys)).cleanedAutoKeys;
}

void PersonalDictionaryStore::loadDictionarySuggestions()
{
    const auto suite = store_.currentAccountSuite();
    if (!suite)
        return;
    const auto stored = readRecords<DictionarySuggestion>(*suite, kSuggestionsKey);
    if (!stored)
        return;
    // The queue is stored newest first, so keeping the first entry of each key keeps the most
    // recent one.
    QList<DictionarySuggestion> unique;
    QSet<QString> seen;
    for (const DictionarySuggestion& suggestion : *stored) {
        const QString key = suggestion.deduplicationKey();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        unique.push_back(suggestion);
        // Tested after the entry is added, so exactly the maximum is kept and the rest of the
        // stored list is not looked at.
        if (unique.size() == kMaximumDictionarySuggestions)
            break;
    }
    dictionarySuggestions = unique;
}

// --- The suggestion queue and the mutation wrapper -------------------------------------------------

void PersonalDictionaryStore::enqueueDictionarySuggestion(const DictionarySuggestion& suggestion)
{
    // The lease is taken when the suggestion is made, not when the posted work runs: one found
    // under the previous account must not land in the next account's queue.
    const AccountDataLease lease = store_.accountScope().current();
    QPointer<SettingsStore> guard(&store_);
    postToMainThread([this, guard, lease, suggestion] {
        // The guard turns null when the settings store is destroyed, so it has to be tested before
        // anything else is touched.
        if (!guard || !guard->accountScope().isCurrent(lease))
            return;
        insertSuggestion(suggestion);
    });
}

// Drops what would tell the user nothing new: a term already in the dictionary, a correction that
// already gives this replacement, or an entry already queued. A correction that would change an
// existing replacement is still offered.
void PersonalDictionaryStore::insertSuggestion(const DictionarySuggestion& suggestion)
{
    if (suggestion.kind == DictionarySuggestionKind::term && containsIgnoringCase(personalDictionary(), suggestion.replacement))
        return;
    if (suggestion.kind == DictionarySuggestionKind::correction && suggestion.source) {
        const auto existing = personalCorrections().constFind(suggestion.source->toLower());
        if (existing != personalCorrections().constEnd()
            && QString::compare(*existing, suggestion.replacement, Qt::CaseInsensitive) == 0)
            return;
    }
    const QString key = suggestion.deduplicationKey();
    const auto& queued = dictionarySuggestions();
    if (std::any_of(queued.cbegin(), queued.cend(), [&](const DictionarySuggestion& s) { return s.deduplicationKey() == key; }))
        return;
    // The front holds the newest entry, so the cut below takes the oldest off the end.
    dictionarySuggestions.mutate([&](QList<DictionarySuggestion>& list) { list.prepend(suggestion); });
    if (dictionarySuggestions().size() > kMaximumDictionarySuggestions)
        dictionarySuggestions = dictionarySuggestions().mid(0, kMaximumDictionarySuggestions);
    // Only the kind: suggestions hold the user's words and addresses.
    LogLine(kPersonalDictionaryStoreTag, QStringLiteral("📖"))
        .text(QStringLiteral("Dictionary suggestion queued (%1)").arg(toString(suggestion.kind)));
}

// Binds the change to the account that is current at the time of the call.
void PersonalDictionaryStore::performDictionaryMutation(const std::function<void()>& change)
{
    performDictionaryMutation(store_.accountScope().current(), change);
}

void PersonalDictionaryStore::performDictionaryMutation(const AccountDataLease& lease, const std::function<void()>& change)
{
    // On the main thread the change runs at once, since waiting for that thread from itself would
    // never end. This also lets a change call other methods that start a mutation of their own, as
    // applyRegistrationEffects() does.
    if (isMainThread()) {
        if (store_.accountScope().isCurrent(lease))
            change();
        return;
    }
    QPointer<SettingsStore> guard(&store_);
    // Blocks until the change has run or been dropped, which is what makes captures by reference
    // sound here and in the callers. A dropped change reports nothing, so callers set their result
    // to "nothing done" beforehand.
    runOnMainThreadAndWait([&] {
        if (guard && guard->accountScope().isCurrent(lease))
            change();
    });
}

// --- Learning --------------------------------------------------------------------------------------

std::optional<PersonalDictionaryStore::CorrectionPair> PersonalDictionaryStore::validCorrection(const QString& from,
                                                                                                const QString& correctedWord)
{
    // Checks with the same rules that manualDictionaryRefusal() uses for pairs, so the reason
    // shown and the decision to save cannot drift apart.
    if (const std::optional<ManualDictionaryRefusal> refusal = correctionRefusal(from, correctedWord)) {
        // The pair itself stays out of the log: corrections are the user's own words.
        if (refusal->kind == ManualDictionaryRefusal::Kind::symbolsOnlyTarget)
            LogLine(kPersonalDictionaryStoreTag, QStringLiteral("🛡️")).text(QStringLiteral("Rejected global word-to-symbol correction"));
        return std::nullopt;
    }
    // The stored form of a pair: the source is a lookup key and is lower-cased, the target is what
    // gets written and keeps its case. " Foo " and " Bar " become "foo" and "Bar".
    return CorrectionPair{from.trimmed().toLower(), correctedWord.trimmed()};
}

// The checks go from the plainest reason to the most specific and the first hit is reported, with
// both sides trimmed. "iphone" into "iPhone" is refused as the same word, because sources are
// matched without regard to case.
std::optional<ManualDictionaryRefusal> PersonalDictionaryStore::correctionRefusal(const QString& from, const QString& correctedWord)
{
    using Kind = ManualDictionaryRefusal::Kind;
    const QString source = from.trimmed();
    const QString target = correctedWord.trimmed();
    if (source.isEmpty() || target.isEmpty())
        return ManualDictionaryRefusal{Kind::emptySide, source, target};
    if (source.toLower() == target.toLower())
        return ManualDictionaryRefusal{Kind::sameWordBothSides, source, target};
    if (DictionaryLearningPolicy::isSymbolsOnly(target))
        return ManualDictionaryRefusal{Kind::symbolsOnlyTarget, source, target};
    return std::nullopt;
}

// Expects a pair in the form validCorrection() returns and has to run inside a mutation. By hand
// it always stores the pair, so those callers only tell added from updated; keptManual can come
// back for learned pairs only.
PersonalDictionaryStore::CorrectionResult PersonalDictionaryStore::applyCorrection(const QString& source,
                                                                                   const QString& corrected, bool byHand)
{
    // Learning never overrides what the user set by hand.
    if (!byHand && manualCorrectionKeys_.contains(source))
        return CorrectionResult::keptManual;
    // A pair never stands beside its inverse. Learning does not undo an inverse entered by hand.
    const QString targetKey = corrected.toLower();
    const auto inverse = personalCorrections().constFind(targetKey);
    // Storing "foo" → "Bar" while "bar" → "Foo" exists makes the latter the inverse. The finding
    // is kept as a flag because the iterator may not outlive the change to the map below.
    const bool hasInverse = inverse != personalCorrections().constEnd() && inverse->toLower() == source;
    if (hasInverse && !byHand && manualCorrectionKeys_.contains(targetKey))
        return CorrectionResult::keptManual;
    // Asked before the change; afterwards the source is present in either case.
    const bool existed = personalCorrections().contains(source);
    // Marked before the map changes, so that the save triggered by the change already includes the
    // mark.
    if (byHand)
        manualCorrectionKeys_.insert(source);
    // Removing the inverse and adding the pair are one change: one save, and no stored state in
    // which both stand or both are gone.
    personalCorrections.mutate([&](QMap<QString, QString>& map) {
        if (hasInverse)
            map.remove(targetKey);
        map.insert(source, corrected);
    });
    if (hasInverse) {
        manualCorrectionKeys_.remove(targetKey);
        LogLine(kPersonalDictionaryStoreTag, QStringLiteral("🛡️")).text(QStringLiteral("Removed inverse correction to break a cycle"));
    }
    return existed ? CorrectionResult::updated : CorrectionResult::added;
}

// False covers four outcomes: the pair is refused, a learned pair is implausible, a hand-entered
// pair stands in its way, or the account changed before the mutation ran.
bool PersonalDictionaryStore::learnCorrection(const QString& from, const QString& correctedWord, bool autoLearned)
{
    const auto pair = validCorrection(from, correctedWord);
    if (!pair)
        return false;
    // Only learned pairs are measured for plausibility; what the user enters is taken as meant.
    if (autoLearned && !PersonalDictionarySanitizer::isPlausibleLearnedCorrection(pair->source, pair->target)) {
        LogLine(kPersonalDictionaryStoreTag, QStringLiteral("🛡️")).text(QStringLiteral("Rejected implausible auto-learned correction (mid-edit artifact)"));
        return false;
    }
    bool learned = false;
    // The result is captured by reference, which works because the mutation has finished or been
    // dropped by the time the call returns.
    performDictionaryMutation([this, &learned, pair = *pair, autoLearned] {
        learned = applyCorrection(pair.source, pair.target, !autoLearned) != CorrectionResult::keptManual;
    });
    return learned;
}

void PersonalDictionaryStore::applyRegistrationEffects(const QString& source, const QString& target)
{
    // A distinctive single-word target (a capital inside, digits, a hyphen) is worth keeping as a
    // dictionary word too; a word learning added and the user then corrected away is not.
    const bool singleToken = target.size() > 1 && std::all_of(target.cbegin(), target.cend(), [](QChar c) {
        return c.isLetterOrNumber() || c.isMark() || c == u'-' || c == u'_' || c == u'\'';
    });
    // The one-token test keeps phrases out, since a space fails it. Adding the word this way also
    // clears a learned mark it may have had.
    if (singleToken && PersonalDictionarySanitizer::isHighSignalDictionaryTerm(target))
        addToDictionary(target);
    // The source is already lower-cased and can be looked up directly. Words the user added stay,
    // even when they are corrected into something else.
    if (autoDictionaryWordKeys().contains(source))
        removeFromDictionary(source);
}

// A learned pair is only offered as a suggestion; it takes effect once
// acceptDictionarySuggestion() sends it back with autoLearned false. For such a pair, true means
// it was valid and handed on, not that it is in force or was queued.
bool PersonalDictionaryStore::registerLearnedCorrection(const QString& from, const QString& correctedWord, bool autoLearned)
{
    const auto pair = validCorrection(from, correctedWord);
    if (!pair)
        return false;
    if (autoLearned) {
        enqueueDictionarySuggestion(DictionarySuggestion{.kind = DictionarySuggestionKind::correction,
                                                         .source = pair->source,
                                                         .replacement = pair->target,
                                                         .origin = DictionarySuggestionOrigin::correctionMonitor(),
                                                         .createdAt = Date::fromDateTime(store_.scheduler().clock().wallNow())});
        return true;
    }
    if (!learnCorrection(pair->source, pair->target, false))
        return false;
    // Follows only a pair that was really stored, so a refused correction neither adds nor removes
    // words.
    performDictionaryMutation([this, pair = *pair] { applyRegistrationEffects(pair.source, pair.target); });
    return true;
}

// Nothing enters the dictionary here: each candidate becomes a suggestion, and all from one text
// share a single creation time.
void PersonalDictionaryStore::autoLearnDictionaryTerms(const QString& text, const DictionarySuggestionOrigin& origin)
{
    const Date now = Date::fromDateTime(store_.scheduler().clock().wallNow());
    for (const QString& term : DictionaryLearningPolicy::candidateTerms(text)) {
        enqueueDictionarySuggestion(DictionarySuggestion{
            .kind = DictionarySuggestionKind::term, .source = std::nullopt, .replacement = term, .origin = origin, .createdAt = now});
    }
}

// --- Reading ---------------------------------------------------------------------------------------

QStringList PersonalDictionaryStore::effectivePersonalDictionary(
    const std::optional<DictationVocabularyResolutionContext>& context) const
{
    QStringList words;
    QSet<QString> seen;
    // The first spelling met wins, and the general words come first: with "Qt" in the dictionary,
    // "QT" from a scope is left out.
    const auto add = [&](const QString& word) {
        const QString trimmed = word.trimmed();
        const QString key = trimmed.toLower();
        if (trimmed.isEmpty() || seen.contains(key))
            return;
        seen.insert(key);
        words << trimmed;
    };
    for (const QString& word : personalDictionary())
        add(word);
    // Without a context no scope can be judged, so only the general words are returned.
    if (context) {
        for (const ScopedDictionaryEntry& entry : scopedDictionaryEntries()) {
            if (!DictionaryLearningPolicy::scopeApplies(entry.scope(), *context))
                continue;
            for (const QString& word : entry.words)
                add(word);
        }
    }
    return words;
}

// --- Manual entries --------------------------------------------------------------------------------

std::optional<ManualDictionarySaveOutcome> PersonalDictionaryStore::saveManualWord(const QString& word,
                                                                                  const std::optional<QString>& replacing)
{
    // Main thread, inside a mutation. The word takes the place of the entry it replaces (or of
    // an equal word in another case), and stops counting as learned so cleaning leaves it alone.
    QStringList words = personalDictionary();
    QSet<QString> autoKeys = autoDictionaryWordKeys();
    qsizetype position = -1;
    // Walking backwards keeps the indexes still to come valid after a removal, and the last
    // position noted is the lowest one. Replacing "old" by "new" in [A, old, B, New] removes index
    // 3, then index 1, and the insert gives [A, new, B].
    for (qsizetype i = words.size() - 1; i >= 0; --i) {
        const bool isReplaced = replacing && QString::compare(words[i], *replacing, Qt::CaseInsensitive) == 0;
        if (isReplaced || QString::compare(words[i], word, Qt::CaseInsensitive) == 0) {
            words.removeAt(i);
            position = i;
        }
    }
    if (position < 0)
        words.append(word);
    else
        words.insert(position, word);
    // Both spellings lose the learned mark: the new one because the user typed it, the old one
    // because its word is gone.
    autoKeys.remove(word.toLower());
    if (replacing)
        autoKeys.remove(replacing->toLower());
    // The keys first: the dictionary's save cleans against them.
    if (autoKeys != autoDictionaryWordKeys())
        autoDictionaryWordKeys = autoKeys;
    personalDictionary = words;
    return ManualDictionarySaveOutcome::addedWord(word);
}

// Changes nothing; it only names the reason why an entry would not be saved. A blank entry has no
// reason to show and gives none.
std::optional<ManualDictionaryRefusal> PersonalDictionaryStore::manualDictionaryRefusal(const QString& entry,
                                                                                       const std::optional<QString>& editing) const
{
    const QString text = entry.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Text in pair form is judged as a pair alone, whether it is new or an edit; the word checks
    // below do not apply to it.
    if (const auto sides = correctionSides(text))
        return correctionRefusal(sides->first, sides->second);
    if (!editing) {
        const QStringList words = personalDictionary();
        const auto held = std::find_if(words.begin(), words.end(), [&](const QString& w) { return QString::compare(w, text, Qt::CaseInsensitive) == 0; });
        if (held != words.end())
            return ManualDictionaryRefusal{ManualDictionaryRefusal::Kind::alreadyInDictionary, text, *held};
        return std::nullopt;
    }
    // An edit of a word into another form of itself; the same word as it was changes nothing.
    const auto oldSides = correctionSides(*editing);
    const QString oldText = oldSides ? oldSides->first : editing->trimmed();
    const bool oldIsWord = !oldText.isEmpty() && containsIgnoringCase(personalDictionary(), oldText);
    // "github" edited into "GitHub" is reported, matching saveManualDictionaryEdit(), which saves
    // nothing for it. Text left exactly as it was is not reported.
    if (oldIsWord && oldText.toLower() == text.toLower() && oldText != text)
        return ManualDictionaryRefusal{ManualDictionaryRefusal::Kind::letterCaseOnly, oldText, text};
    return std::nullopt;
}

// A current account suite stands for being signed in; both manual save methods make the same check
// before they change anything.
bool PersonalDictionaryStore::canSaveManualDictionaryEntries() const
{
    return store_.currentAccountSuite() != nullptr;
}

// No outcome means nothing was saved: the entry is blank or refused, no account is current, the
// word is already there, or the account changed before the mutation ran.
std::optional<ManualDictionarySaveOutcome> PersonalDictionaryStore::saveManualDictionaryEntry(const QString& entry)
{
    const QString text = entry.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!store_.currentAccountSuite()) {
        LogLine(kPersonalDictionaryStoreTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Dictionary entry not saved: nobody is signed in"));
        return std::nullopt;
    }
    std::optional<ManualDictionarySaveOutcome> outcome;
    if (const auto sides = correctionSides(text)) {
        const auto pair = validCorrection(sides->first, sides->second);
        if (!pair)
            return std::nullopt;
        performDictionaryMutation([&] {
            // Applied by hand, so the result is either added or updated and the two-way choice
            // below covers it.
            const CorrectionResult result = applyCorrection(pair->source, pair->target, true);
            outcome = result == CorrectionResult::added ? ManualDictionarySaveOutcome::addedCorrection(pair->source, pair->target)
                                                        : ManualDictionarySaveOutcome::updatedCorrection(pair->source, pair->target);
            applyRegistrationEffects(pair->source, pair->target);
        });
        return outcome;
    }
    performDictionaryMutation([&] {
        // A word already there (in any letter case) is not saved again.
        if (!containsIgnoringCase(personalDictionary(), text))
            outcome = saveManualWord(text, std::nullopt);
    });
    return outcome;
}

std::optional<ManualDictionarySaveOutcome> PersonalDictionaryStore::saveManualDictionaryEdit(const QString& oldWord,
                                                                                            const QString& newValue)
{
    const QString text = newValue.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!store_.currentAccountSuite()) {
        LogLine(kPersonalDictionaryStoreTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Dictionary edit not saved: nobody is signed in"));
        return std::nullopt;
    }
    // The old entry is named by its word or by its correction's recognised form (alone or as
    // "source -> target").
    const auto oldSides = correctionSides(oldWord);
    // "foo -> Bar" and plain "foo" name the same old entry, since corrections are stored under
    // their source.
    const QString oldText = oldSides ? oldSides->first : oldWord.trimmed();
    const auto newSides = correctionSides(text);
    std::optional<CorrectionPair> newPair;
    if (newSides) {
        // Validated before the mutation starts, so a refused pair leaves the old entry untouched
        // instead of removing it with nothing to take its place.
        newPair = validCorrection(newSides->first, newSides->second);
        if (!newPair)
            return std::nullopt;
    }

    std::optional<ManualDictionarySaveOutcome> outcome;
    performDictionaryMutation([&] {
        // Looked up inside the mutation, as the entry may have gone since the edit was opened. One
        // text can be a word and the source of a correction at once, so both flags may be true.
        const bool oldIsWord = !oldText.isEmpty() && containsIgnoringCase(personalDictionary(), oldText);
        const QString oldKey = oldText.toLower();
        const bool oldIsCorrection = !oldKey.isEmpty() && personalCorrections().contains(oldKey);
        if (!oldIsWord && !oldIsCorrection) {
            // Nothing to replace (removed meanwhile, or never there): the new value is kept.
            if (newPair) {
                const CorrectionResult result = applyCorrection(newPair->source, newPair->target, true);
                outcome = result == CorrectionResult::added
                    ? ManualDictionarySaveOutcome::addedCorrection(newPair->source, newPair->target)
                    : ManualDictionarySaveOutcome::updatedCorrection(newPair->source, newPair->target);
            } else {
                outcome = saveManualWord(text, std::nullopt);
            }
            return;
        }

        if (newPair) {
            // The old correction gives way to the new one; the pair is then learned as any pair
            // typed by hand (its inverse goes, a distinctive target becomes a word too).
            if (oldIsCorrection && oldKey != newPair->source) {
                // With an unchanged source this step is not needed, because the new pair
                // overwrites the old one under the same key.
                manualCorrectionKeys_.remove(oldKey);
                personalCorrections.mutate([&](QMap<QString, QString>& map) { map.remove(oldKey); });
            }
            const CorrectionResult result = applyCorrection(newPair->source, newPair->target, true);
            applyRegistrationEffects(newPair->source, newPair->target);
            // The edited word goes unless it is the word the correction now writes.
            if (oldIsWord && oldKey != newPair->target.toLower())
                removeFromDictionary(oldText);
            // Replacing an old correction counts as an update even when the new pair has another
            // source and was technically added.
            outcome = oldIsCorrection || result == CorrectionResult::updated
                ? ManualDictionarySaveOutcome::updatedCorrection(newPair->source, newPair->target)
                : ManualDictionarySaveOutcome::addedCorrection(newPair->source, newPair->target);
            return;
        }

        // A correction turned into a plain word: there is no old word whose place it could take,
        // so the word is saved without one to replace.
        if (oldIsCorrection && !oldIsWord) {
            manualCorrectionKeys_.remove(oldKey);
            personalCorrections.mutate([&](QMap<QString, QString>& map) { map.remove(oldKey); });
            outcome = saveManualWord(text, std::nullopt);
            return;
        }
        // A change of letter case alone is not saved. Otherwise the word is renamed in place and
        // the old form is learned as a correction into the new one; a pair the dictionary refuses
        // (a target of symbols only) leaves just the rename, and the outcome says so.
        if (oldKey == text.toLower())
            return;
        // Editing "foo" into "Bar" renames the word and also stores "foo" → "Bar", so the old form
        // is corrected from then on.
        const auto pair = validCorrection(oldText, text);
        // Set before the pair is looked at, so a refused pair still reports the rename as a saved
        // word.
        outcome = saveManualWord(text, oldText);
        if (!pair)
            return;
        applyCorrection(pair->source, pair->target, true);
        // Runs after the rename, so a distinctive new form is found in the list already and is not
        // added a second time.
        applyRegistrationEffects(pair->source, pair->target);
        outcome = ManualDictionarySaveOutcome::updatedCorrection(oldText, text);
    });
    return outcome;
}

}  // namespace ploxen
