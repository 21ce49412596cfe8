/*
 * Keeps a searchable index of knowledge records for one account at a time, in memory and in a JSON
 * file in that account's folder. Inserting, removing and searching first pass through
 * selectAccount, which on a change of lease waits for queued writes and then replaces the members
 * with what that account's file holds. A change updates records_, rebuilds graph_ from it and
 * queues a write of the whole state; search scores the records in memory and writes nothing.
 * graph_ is derived data, so code that changes records_ has to rebuild it before the next search.
 */
#include "assistant/AssistantLocalMemoryIndex.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/SerialQueue.h"
#include "settings/StoredCollectionCoding.h"
#include "text/TextTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ploxen {

const QString AssistantLocalMemoryIndex::kFileName = QStringLiteral("AssistantLocalMemoryIndex.json");

namespace {

const QString kIndexTag = QStringLiteral("[AssistantMemoryIndex]");
const QString kRecordsKey = QStringLiteral("records");
const QString kGraphKey = QStringLiteral("entityGraph");
const QString kUpdatedAtKey = QStringLiteral("updatedAt");
// Sits beside the records in the same JSON object, so elements that could not be decoded survive
// the next save, which writes the record list anew.
const QString kKeptAsideKey = QStringLiteral("records") + StoredCollectionCoding::kUndecodableElementsSuffix;

// Marks count as part of a word, so a letter followed by a combining accent does not split it in
// two.
bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

QJsonObject indexedRecordJson(const AssistantLocalMemoryIndex::IndexedRecord& indexed)
{
    const AssistantKnowledgeRecord& r = indexed.record;
    QJsonObject object{
        {QStringLiteral("sourceType"), rawValueOf(r.sourceType)},
        {QStringLiteral("title"), r.title},
        {QStringLiteral("snippet"), r.snippet},
        {QStringLiteral("timestamp"), r.timestamp.secondsSinceReferenceDate()},
        {QStringLiteral("confidence"), r.confidence},
        {QStringLiteral("sourceRef"), r.sourceRef},
        {QStringLiteral("sourceDomain"), rawValueOf(r.sourceDomain)},
        {QStringLiteral("freshnessScore"), r.freshnessScore},
        {QStringLiteral("syncState"), rawValueOf(r.syncState)},
        {QStringLiteral("entities"), QJsonArray::fromStringList(indexed.entities)},
    };
    // The key is left out when there is no provider, because the reader takes a key that is
    // present as one whose value must decode.
    if (r.provider)
        object.insert(QStringLiteral("provider"), rawValueOf(*r.provider));
    return object;
}

// Every key is required except "provider"; a provider that is there must be known.
std::optional<AssistantLocalMemoryIndex::IndexedRecord> indexedRecordFromJson(const QJsonValue& value)
{
    // A value that is no object gives an empty object here, so the lookups below are harmless; the
    // isObject test further down then rejects it.
    const QJsonObject o = value.toObject();
    const auto text = [&o](const char* key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    // The type is checked without conversion: a timestamp stored as the string "12" makes the
    // record undecodable instead of turning into a number.
    const auto number = [&o](const char* key) -> std::optional<double> {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
    };
    const auto sourceType = caseOfRawValue<AssistantKnowledgeSourceType>(text("sourceType").value_or(QString()));
    const auto domain = caseOfRawValue<AssistantKnowledgeDomain>(text("sourceDomain").value_or(QString()));
    const auto state = caseOfRawValue<AssistantKnowledgeSyncState>(text("syncState").value_or(QString()));
    const auto title = text("title");
    const auto snippet = text("snippet");
    const auto sourceRef = text("sourceRef");
    const auto timestamp = number("timestamp");
    const auto confidence = number("confidence");
    const auto freshness = number("freshnessScore");
    const QJsonValue entities = o.value(QStringLiteral("entities"));
    if (!value.isObject() || !sourceType || !domain || !state || !title || !snippet || !sourceRef || !timestamp || !confidence
        || !freshness || !entities.isArray())
        return std::nullopt;
    std::optional<AssistantConnectorProvider> provider;
    if (o.contains(QStringLiteral("provider"))) {
        provider = caseOfRawValue<AssistantConnectorProvider>(text("provider").value_or(QString()));
        if (!provider)
            return std::nullopt;
    }
    AssistantLocalMemoryIndex::IndexedRecord indexed;
    indexed.record = AssistantKnowledgeRecord::make(*sourceType, *title, *snippet, Date(*timestamp), *confidence, *sourceRef, provider,
                                                    *domain, *freshness, *state);
    // One entity that is not a string rejects the whole record. The stored order is kept, and
    // search relies on it being the sorted order that extractEntities produced when the record was
    // inserted.
    for (const QJsonValue& entity : entities.toArray()) {
        if (!entity.isString())
            return std::nullopt;
        indexed.entities.append(entity.toString());
    }
    return indexed;
}

// The newest first; the sort keeps the order of equal timestamps.
void sortAndTrim(QList<AssistantLocalMemoryIndex::IndexedRecord>& records)
{
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return a.record.timestamp.secondsSinceReferenceDate() > b.record.timestamp.secondsSinceReferenceDate();
    });
    // Trimming after the sort makes the oldest records the ones that go. Callers build the graph
    // afterwards, so it holds no reference to a dropped record.
    if (records.size() > AssistantLocalMemoryIndex::maxRecords)
        records.resize(AssistantLocalMemoryIndex::maxRecords);
}

}  // namespace

AssistantLocalMemoryIndex::AssistantLocalMemoryIndex(Dependencies dependencies) : d_(std::move(dependencies))
{
    // Fills in the atomic file writer when the caller supplied none; save copies this function
    // into its job and calls it without a check.
    if (!d_.writeFile)
        d_.writeFile = [](const QString& path, const QByteArray& content) { return AppPaths::writeFileAtomically(path, content); };
    updatedAt_ = Date::fromDateTime(now());
}

AssistantLocalMemoryIndex::~AssistantLocalMemoryIndex()
{
    // Waits for queued saves, so a change made just before destruction still reaches the writer.
    flush();
}

QDateTime AssistantLocalMemoryIndex::now() const
{
    return (d_.clock ? *d_.clock : Clock::system()).wallNow();
}

// Cuts the lower-cased text at anything that is no letter, digit or mark and returns the distinct
// words of at least three graphemes that are no stop words, sorted. "The launch, launch of X-ray"
// gives "launch" and "ray": "the" is a stop word, "of" and "x" are too short. Records and queries
// both go through here, which is what makes their words comparable.
QStringList AssistantLocalMemoryIndex::extractEntities(const QString& text)
{
    static const QSet<QString> stopWords{
        QStringLiteral("the"),  QStringLiteral("and"),  QStringLiteral("for"),  QStringLiteral("with"),   QStringLiteral("that"),
        QStringLiteral("this"), QStringLiteral("from"), QStringLiteral("into"), QStringLiteral("your"),   QStringLiteral("what"),
        QStringLiteral("ist"),  QStringLiteral("und"),  QStringLiteral("der"),  QStringLiteral("die"),    QStringLiteral("das"),
        QStringLiteral("mit"),  QStringLiteral("ein"),  QStringLiteral("eine"), QStringLiteral("oder"),   QStringLiteral("notion"),
        QStringLiteral("ploxen"), QStringLiteral("tuskel"),
    };
    QSet<QString> found;
    const QString lower = text.toLower();
    QString piece;
    const auto take = [&] {
        if (!piece.isEmpty() && !stopWords.contains(piece) && TextTools::hasAtLeastGraphemes(piece, 3))
            found.insert(piece);
        piece.clear();
    };
    // Walks code points rather than UTF-16 units, so a letter stored as a surrogate pair is
    // classified as one character.
    for (const uint code : lower.toUcs4()) {
        const char32_t c = code;
        if (isWordCharacter(c))
            piece.append(QString::fromUcs4(&c, 1));
        else
            take();
    }
    // The last word has no separator after it and would be lost without this call.
    take();
    QStringList entities(found.begin(), found.end());
    // A QSet has no defined order, and the binary search in search needs a sorted list.
    std::sort(entities.begin(), entities.end());
    return entities;
}

// Maps each entity to the records and source types it occurs in. References follow the order of
// the input, so sorted records give the newest reference first: with "launch" in records A and B,
// A being newer, the node holds A, B.
QHash<QString, AssistantLocalMemoryIndex::EntityNode> AssistantLocalMemoryIndex::buildEntityGraph(const QList<IndexedRecord>& records)
{
    QHash<QString, EntityNode> graph;
    for (const IndexedRecord& indexed : records) {
        for (const QString& entity : indexed.entities) {
            EntityNode& node = graph[entity];
            if (!node.refs.contains(indexed.record.sourceRef))
                node.refs.append(indexed.record.sourceRef);
            if (!node.sourceTypes.contains(indexed.record.sourceType))
                node.sourceTypes.append(indexed.record.sourceType);
        }
    }
    return graph;
}

bool AssistantLocalMemoryIndex::selectAccount(const AccountDataLease& lease)
{
    // A lease that is no longer current, or one without an account, is refused before anything
    // changes; the members then still belong to the lease selected earlier.
    if (!d_.scope.isCurrent(lease) || !lease.accountID)
        return false;
    // The file is read once per selection; further calls with the same lease work on the members.
    if (lease_ && *lease_ == lease)
        return true;
    // The previous account's records were written at their last insertion.
    flush();
    lease_ = lease;
    // Comes after the flush and the new lease_: load dereferences lease_, and a queued write to
    // the same file, as when switching from A to B and back to A, has to land before it is read.
    load();
    return true;
}

void AssistantLocalMemoryIndex::load()
{
    // Cleared before the first early return, so an account without a folder or file starts empty
    // instead of showing the previous account's records.
    records_.clear();
    graph_.clear();
    keptAside_ = {};
    updatedAt_ = Date::fromDateTime(now());
    const std::optional<QString> folder = AccountDataScope::directory(d_.baseFolder, *lease_);
    if (!folder)
        return;
    const QString path = QDir(*folder).filePath(kFileName);
    QFile file(path);
    if (!file.exists())
        return;
    // A file that cannot be opened becomes a failed result and takes the same path as one that
    // does not parse.
    const auto document = file.open(QIODevice::ReadOnly) ? StoredCollectionCoding::parsed(file.readAll())
                                                          : Result<QJsonDocument, QString>(failure(file.errorString()));
    if (!document || !document.value().isObject() || !document.value().object().value(kRecordsKey).isArray()) {
        LogLine(kIndexTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("The assistant's memory index cannot be read; it starts empty and the file is kept aside"));
        // QFile::rename does not replace an existing file, so an older copy has to go first; the
        // latest unreadable file is the one that stays.
        QFile::remove(path + QStringLiteral(".undecodable"));
        QFile::rename(path, path + QStringLiteral(".undecodable"));
        return;
    }
    const QJsonObject object = document.value().object();
    auto decoded = StoredCollectionCoding::decodeElements<IndexedRecord>(object.value(kRecordsKey).toArray(), &indexedRecordFromJson);
    // Elements set aside by earlier loads are carried along as they are; newly undecodable ones
    // join them below unless an equal element is already there.
    keptAside_ = object.value(kKeptAsideKey).toArray();
    for (const QJsonValue& element : decoded.undecodable) {
        if (!keptAside_.contains(element))
            keptAside_.append(element);
    }
    if (!decoded.undecodable.isEmpty())
        LogLine(kIndexTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Some records of the assistant's memory index cannot be read; the rest is loaded"))
            .kv(QStringLiteral("unreadable"), QString::number(decoded.undecodable.size()));
    // Only one record per source reference, the newest first, whatever the file held.
    QSet<QString> seen;
    for (IndexedRecord& indexed : decoded.records) {
        if (!seen.contains(indexed.record.sourceRef)) {
            // The reference is noted before the move, which leaves the record's strings unusable.
            seen.insert(indexed.record.sourceRef);
            records_.append(std::move(indexed));
        }
    }
    sortAndTrim(records_);
    // The graph is computed from the loaded records; the copy stored in the file is not read.
    graph_ = buildEntityGraph(records_);
    if (const QJsonValue at = object.value(kUpdatedAtKey); at.isDouble())
        updatedAt_ = Date(at.toDouble());
}

// Queues a write of the complete state. The job gets copies and does not touch this object, so
// later changes to the members do not affect a write still waiting; Qt's implicit sharing keeps
// the copies cheap until one side changes.
void AssistantLocalMemoryIndex::save()
{
    const std::optional<QString> folder = lease_ ? AccountDataScope::directory(d_.baseFolder, *lease_) : std::nullopt;
    if (!folder)
        return;
    const QString path = QDir(*folder).filePath(kFileName);
    d_.saveQueue.async([folder = *folder, path, records = records_, graph = graph_, updatedAt = updatedAt_, keptAside = keptAside_,
                        writer = d_.writeFile] {
        QJsonArray stored;
        for (const IndexedRecord& indexed : records)
            stored.append(indexedRecordJson(indexed));
        QJsonObject nodes;
        for (auto it = graph.cbegin(); it != graph.cend(); ++it) {
            QJsonArray types;
            for (AssistantKnowledgeSourceType type : it->sourceTypes)
                types.append(rawValueOf(type));
            nodes.insert(it.key(), QJsonObject{{QStringLiteral("entity"), it.key()},
                                               {QStringLiteral("refs"), QJsonArray::fromStringList(it->refs)},
                                               {QStringLiteral("sourceTypes"), types},
                                               {kUpdatedAtKey, updatedAt.secondsSinceReferenceDate()}});
        }
        QJsonObject object{{kRecordsKey, stored}, {kGraphKey, nodes}, {kUpdatedAtKey, updatedAt.secondsSinceReferenceDate()}};
        if (!keptAside.isEmpty())
            object.insert(kKeptAsideKey, keptAside);
        // The folder has to exist before the writer runs. A failure is logged and not reported to
        // the caller; the next change writes the full state again.
        const Result<void, QString> written = AppPaths::ensurePrivateFolder(folder)
            ? writer(path, StoredCollectionCoding::encoded(object))
            : Result<void, QString>(failure(QStringLiteral("cannot create the private folder ") + folder));
        if (!written)
            LogLine(kIndexTag, QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("Saving the assistant's memory index failed; it stays in memory"))
                .kv(QStringLiteral("reason"), written.error());
    });
}

void AssistantLocalMemoryIndex::flush()
{
    // Queues an empty job and waits for it, which means the saves queued earlier have finished.
    d_.saveQueue.sync([] {});
}

// Inserts records or replaces those with the same source reference. Within one call the later
// duplicate wins: an index of A, B given B2, C, C2 ends as A, B2, C2 before sorting. When the
// index is full, a new record older than all others is dropped again by the trim.
void AssistantLocalMemoryIndex::upsert(const QList<AssistantKnowledgeRecord>& records, const AccountDataLease& lease)
{
    if (!selectAccount(lease))
        return;
    QHash<QString, qsizetype> position;
    QList<IndexedRecord> merged = records_;
    for (qsizetype i = 0; i < merged.size(); ++i)
        position.insert(merged[i].record.sourceRef, i);
    for (const AssistantKnowledgeRecord& record : records) {
        IndexedRecord indexed{record, extractEntities(record.title + QLatin1Char(' ') + record.snippet)};
        if (const auto it = position.constFind(record.sourceRef); it != position.cend()) {
            merged[*it] = std::move(indexed);
        } else {
            // The current size is the index the append below fills, so the position is stored
            // first. These positions hold until sortAndTrim reorders the list.
            position.insert(record.sourceRef, merged.size());
            merged.append(std::move(indexed));
        }
    }
    sortAndTrim(merged);
    records_ = std::move(merged);
    graph_ = buildEntityGraph(records_);
    updatedAt_ = Date::fromDateTime(now());
    save();
}

void AssistantLocalMemoryIndex::removeRecords(const std::function<bool(const AssistantKnowledgeRecord&)>& gone,
                                              const AccountDataLease& lease)
{
    if (!selectAccount(lease))
        return;
    const qsizetype removed = records_.removeIf([&gone](const IndexedRecord& indexed) { return gone(indexed.record); });
    // Without a match the file is not rewritten and updatedAt_ stays. Removal keeps the order, so
    // no new sort is needed.
    if (removed == 0)
        return;
    graph_ = buildEntityGraph(records_);
    updatedAt_ = Date::fromDateTime(now());
    save();
}

// Ranks the records against the words of the query. With confidence 0.8, an age of 4 days and one
// query word among its entities, a record scores 0.28 + 2.1 + 1.1 + 0.8 + 0.85 = 5.13. A record
// without a shared word can still appear through its confidence and recency.
QList<AssistantKnowledgeRecord> AssistantLocalMemoryIndex::search(const QString& query, qint64 limit, const AccountDataLease& lease)
{
    if (!selectAccount(lease))
        return {};
    const QStringList queryEntities = extractEntities(query);
    // A query of stop words and short words, such as "what is the", has nothing to match and
    // returns no records.
    if (queryEntities.isEmpty())
        return {};
    QSet<QString> graphRefs;
    for (const QString& entity : queryEntities) {
        if (const auto node = graph_.constFind(entity); node != graph_.cend())
            graphRefs.unite(QSet<QString>(node->refs.begin(), node->refs.end()));
    }
    const double nowSeconds = Date::fromDateTime(now()).secondsSinceReferenceDate();
    struct Scored {
        AssistantKnowledgeRecord record;
        double score;
    };
    QList<Scored> scored;
    for (const IndexedRecord& indexed : records_) {
        const AssistantKnowledgeRecord& r = indexed.record;
        double score = 0.35 * r.confidence;
        const QString haystack = (r.title + QLatin1Char(' ') + r.snippet).toLower();
        bool shares = false;
        for (const QString& entity : queryEntities) {
            // A substring test, counted once per query word: "plan" also earns 2.1 from
            // "planning", but not the two bonuses below, which need the whole word as an entity.
            if (haystack.contains(entity))
                score += 2.1;
            // Both lists are sorted.
            shares = shares || std::binary_search(indexed.entities.cbegin(), indexed.entities.cend(), entity);
        }
        if (graphRefs.contains(r.sourceRef))
            score += 1.1;
        if (shares)
            score += 0.8;
        // A timestamp in the future counts as age zero. The recency bonus falls from 1.1 by 0.0625
        // a day and is used up after 17.6 days.
        const double days = std::max(0.0, (nowSeconds - r.timestamp.secondsSinceReferenceDate()) / 86400.0);
        score += std::max(0.0, 1.1 - 0.0625 * days);
        if (score <= 0)
            continue;
        // The score is passed in the place of the confidence. The sort reads the separate score
        // field, so the ranking does not depend on what make does with that number.
        AssistantKnowledgeRecord found = AssistantKnowledgeRecord::make(r.sourceType, r.title, r.snippet, r.timestamp, score, r.sourceRef,
                                                                        r.provider, r.sourceDomain, r.freshnessScore, r.syncState);
        scored.append({std::move(found), score});
    }
    // The lease is checked again after scoring, so results are not handed out for an account that
    // stopped being current meanwhile.
    if (!d_.scope.isCurrent(lease))
        return {};
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.record.timestamp.secondsSinceReferenceDate() > b.record.timestamp.secondsSinceReferenceDate();
    });
    // A limit of zero or below is treated as one, so a search with hits returns at least the best
    // of them.
    const qsizetype count = std::min<qsizetype>(scored.size(), std::max<qint64>(1, limit));
    QList<AssistantKnowledgeRecord> results;
    results.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        results.append(std::move(scored[i].record));
    return results;
}

}  // namespace ploxen
