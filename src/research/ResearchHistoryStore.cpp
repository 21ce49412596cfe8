/*
 * Holds the history list in memory and writes it through to the account's settings. An edit builds
 * a complete new list, hands it to setHistory, which swaps it in and emits the change signal, and
 * then calls save. Loading goes the other way, through the strict `fromJson` readers. The lease
 * ties the list to one account: it is renewed before each later reload, and save compares it with
 * the scope's current one, so a list loaded for one account is not written into another's
 * settings.
 */
#include "research/ResearchHistoryStore.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"
#include "research/ResearchAnswerPresentationFormatter.h"
#include "settings/StoredCollectionCoding.h"

#include <QJsonArray>

#include <cmath>

namespace ploxen {

namespace {

// The two texts are joined as they are, so `what` has to end with its own colon and space.
void logResearchHistoryProblem(const QString& what, const QString& problem)
{
    LogLine(QStringLiteral("[ResearchHistoryStore]"), QStringLiteral("⚠️"), LogLevel::Warning).text(what + problem);
}

// A missing key and a value of another type both give none, because an absent key reads as an
// undefined value. An empty string is a valid member and is returned.
std::optional<QString> historyStringMember(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

}  // namespace

const QString ResearchHistoryStore::historyKey = QStringLiteral("researchHistory");

QJsonObject ResearchHistorySource::toJson() const
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("url"), url}, {QStringLiteral("snippet"), snippet}};
}

std::optional<ResearchHistorySource> ResearchHistorySource::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto title = historyStringMember(object, QStringLiteral("title"));
    const auto url = historyStringMember(object, QStringLiteral("url"));
    const auto snippet = historyStringMember(object, QStringLiteral("snippet"));
    // The lookups above may run on a value that is no object: it converts to an empty object, so
    // they just find nothing.
    if (!value.isObject() || !title || !url || !snippet)
        return std::nullopt;
    return ResearchHistorySource{*title, *url, *snippet};
}

// Keeping the id lets a retried question replace its old answer in place instead of becoming a
// second entry.
ResearchHistoryEntry ResearchHistoryEntry::updated(QString newAnswer, QList<ResearchHistorySource> newSources, Date newTimestamp) const
{
    return ResearchHistoryEntry{id, question, std::move(newAnswer), std::move(newSources), newTimestamp};
}

QJsonObject ResearchHistoryEntry::toJson() const
{
    QJsonArray sourceArray;
    for (const ResearchHistorySource& source : sources)
        sourceArray.append(source.toJson());
    // Without braces the UUID text is 36 characters long, the exact length `fromJson` insists on;
    // changing the format here would make newly saved entries unreadable.
    return {{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("question"), question},
            {QStringLiteral("answer"), answer},
            {QStringLiteral("sources"), sourceArray},
            {QStringLiteral("timestamp"), timestamp.secondsSinceReferenceDate()}};
}

std::optional<ResearchHistoryEntry> ResearchHistoryEntry::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto idText = historyStringMember(object, QStringLiteral("id"));
    const auto question = historyStringMember(object, QStringLiteral("question"));
    const auto answer = historyStringMember(object, QStringLiteral("answer"));
    const QJsonValue sourcesValue = object.value(QStringLiteral("sources"));
    const QJsonValue timestampValue = object.value(QStringLiteral("timestamp"));
    // The length test narrows what the UUID parser would accept: the same id in braces has 38
    // characters and is refused. A time that is not finite is refused before a Date is made from
    // it.
    if (!idText || idText->size() != 36 || !question || !answer || !sourcesValue.isArray() || !timestampValue.isDouble()
        || !std::isfinite(timestampValue.toDouble()))
        return std::nullopt;
    const QUuid id = QUuid::fromString(*idText);
    // Malformed text of the right length parses to a null id, which could not identify an entry.
    if (id.isNull())
        return std::nullopt;
    QList<ResearchHistorySource> sources;
    for (const QJsonValue& sourceValue : sourcesValue.toArray()) {
        std::optional<ResearchHistorySource> source = ResearchHistorySource::fromJson(sourceValue);
        // One unreadable source refuses the whole entry, so an answer is not shown with part of
        // its sources silently gone.
        if (!source)
            return std::nullopt;
        sources << std::move(*source);
    }
    return ResearchHistoryEntry{id, *question, *answer, std::move(sources), Date(timestampValue.toDouble())};
}

ResearchHistoryStore::ResearchHistoryStore(AccountDataScope& scope, const Clock& clock, QObject* parent)
    : QObject(parent), scope_(scope), clock_(clock), lease_(scope.current())
{
    reload();
    // The lease is renewed before the reload because reload opens the settings belonging to
    // `lease_`; in the other order it would ask for the former account's list again.
    accountObserver_ = scope_.notificationCenter().addObserver(AccountDataScope::kAccountDataDidChange, &scope_, [this](const Notification&) {
        lease_ = scope_.current();
        reload();
    });
}

ResearchHistoryStore& ResearchHistoryStore::shared()
{
    // Created at the first call and not deleted, so it is not torn down among other static objects
    // at exit.
    static ResearchHistoryStore* store = new ResearchHistoryStore(AccountDataScope::shared(), Clock::system());
    return *store;
}

QList<ResearchHistorySource> ResearchHistoryStore::historySources(const QList<PaperResult>& results)
{
    QList<ResearchHistorySource> sources;
    // Addresses are stored percent-encoded, so a space in a path is kept as %20.
    for (const PaperResult& result : results)
        sources << ResearchHistorySource{result.title, result.url.toString(QUrl::FullyEncoded), result.snippet};
    return sources;
}

// The signal follows the swap, so a directly connected listener already reads the new list. In the
// edit methods it also runs before save.
void ResearchHistoryStore::setHistory(QList<ResearchHistoryEntry> history)
{
    history_ = std::move(history);
    Q_EMIT historyChanged();
}

void ResearchHistoryStore::reload()
{
    const std::shared_ptr<UserDefaults> suite = scope_.defaults(lease_);
    // With no settings to read, the list is emptied, so entries of the previous account do not
    // stay visible.
    if (!suite) {
        setHistory({});
        return;
    }
    QString problem;
    std::optional<QList<ResearchHistoryEntry>> loaded =
        StoredCollectionCoding::readList<ResearchHistoryEntry>(*suite, historyKey, &ResearchHistoryEntry::fromJson, &problem);
    if (!problem.isEmpty())
        logResearchHistoryProblem(QStringLiteral("Failed to load history: "), problem);
    // A list that could not be read at all shows as empty. There is no save here, so loading alone
    // does not write that empty list back.
    setHistory(loaded.value_or(QList<ResearchHistoryEntry>{}));
}

void ResearchHistoryStore::save()
{
    // Between an account change and the reload, `history_` still holds the former account's
    // entries; this check keeps them from being written.
    if (!scope_.isCurrent(lease_))
        return;
    const std::shared_ptr<UserDefaults> suite = scope_.defaults(lease_);
    if (!suite)
        return;
    // The whole list is written each time. A refused write is only logged, and the change stays in
    // memory.
    if (!suite->setData(historyKey, StoredCollectionCoding::encodedList(history_)))
        logResearchHistoryProblem(QStringLiteral("Failed to save history: "), QStringLiteral("the account's settings refused the list"));
}

void ResearchHistoryStore::addEntry(const QString& question, const QString& answer, const QList<PaperResult>& sources,
                                    const AccountDataLease& lease)
{
    assertMainThread("ResearchHistoryStore::addEntry");
    // Being current is not enough: right after an account change a fresh lease is current while
    // `lease_` and the list are still the old ones, so the lease must equal the store's own too.
    if (!lease.accountID || !scope_.isCurrent(lease) || lease != lease_)
        return;
    QList<ResearchHistoryEntry> history = history_;
    history.prepend(ResearchHistoryEntry{QUuid::createUuid(), question, ResearchAnswerPresentationFormatter::canonicalMarkdown(answer),
                                         historySources(sources), Date::fromDateTime(clock_.wallNow())});
    // Entries are prepended, so shrinking drops the oldest: with 100 stored, the new one makes 101
    // and the last is cut.
    if (history.size() > maxHistoryItems)
        history.resize(maxHistoryItems);
    setHistory(std::move(history));
    save();
}

void ResearchHistoryStore::updateEntry(const QUuid& id, const QString& answer, const QList<PaperResult>& sources, Date timestamp)
{
    updateEntry(id, answer, historySources(sources), timestamp);
}

void ResearchHistoryStore::updateEntry(const QUuid& id, const QString& answer, const QList<ResearchHistorySource>& sources, Date timestamp)
{
    assertMainThread("ResearchHistoryStore::updateEntry");
    const QString canonical = ResearchAnswerPresentationFormatter::canonicalMarkdown(answer);
    // The entry keeps its position even with a newer timestamp. An unknown id changes nothing and
    // emits no signal.
    for (qsizetype i = 0; i < history_.size(); ++i) {
        if (history_[i].id != id)
            continue;
        QList<ResearchHistoryEntry> history = history_;
        history[i] = history[i].updated(canonical, sources, timestamp);
        setHistory(std::move(history));
        save();
        return;
    }
}

void ResearchHistoryStore::deleteEntry(const QUuid& id)
{
    assertMainThread("ResearchHistoryStore::deleteEntry");
    QList<ResearchHistoryEntry> history = history_;
    // An unknown id leaves the list as it was, but the signal and the save still follow.
    history.removeIf([&id](const ResearchHistoryEntry& entry) { return entry.id == id; });
    setHistory(std::move(history));
    save();
}

void ResearchHistoryStore::clearAll()
{
    assertMainThread("ResearchHistoryStore::clearAll");
    setHistory({});
    save();
}

}  // namespace ploxen
