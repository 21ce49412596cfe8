/*
 * Keeps one account's assistant chat, events, action cards, summary and thread metadata in memory
 * and mirrors them to a JSON file in that account's folder. load() fills the fields through
 * AssistantMemoryFileValues; methods that change them emit signals and call save(), which after a
 * delay lets writePending() copy the state into a Snapshot. writeSnapshot() then encodes and
 * writes that copy on the save queue, and WriteState is what both sides share. lease_ ties
 * everything to one account: a switch flushes under the old lease before loading under the new
 * one, and coroutines check the lease again after waiting.
 */
#include "assistant/AssistantMemoryStore.h"

#include "agent/AgentPendingProposals.h"
#include "agent/AssistantPayloadCoding.h"
#include "assistant/AssistantForgetRequests.h"
#include "assistant/AssistantResponseSanitizer.h"
#include "platform/AppPaths.h"
#include "platform/DefaultsMap.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/QueueTask.h"
#include "platform/SerialQueue.h"
#include "settings/SettingsStoreCore.h"
#include "settings/StoredCollectionCoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace ploxen {

const QString AssistantMemoryStore::kFileName = QStringLiteral("AssistantMemory.json");

namespace {

const QString kTag = QStringLiteral("[Assistant]");
// These key names are the file format. With a renamed key, the value in an existing file would no
// longer be read and would only be carried along as an unowned one.
const QString kMessagesKey = QStringLiteral("assistantChatMessages");
const QString kEventsKey = QStringLiteral("assistantMemoryEvents");
const QString kProposalsKey = QStringLiteral("assistantActionProposals");
const QString kSummaryKey = QStringLiteral("assistantCompactedSummary");
const QString kThreadKey = QStringLiteral("assistantThreadMetadata");
const QString kHeartbeatKey = QStringLiteral("assistantLastHeartbeatAt");
const QString kNameKey = QStringLiteral("assistantPreferredUserName");

// Tells the store's own keys from foreign ones. A key that Snapshot::encoded() writes must be
// listed here, or unownedValues() would also carry its old value along as foreign data.
bool isOwnedKey(const QString& key)
{
    static const std::set<QString> owned{kMessagesKey, kEventsKey, kProposalsKey, kSummaryKey, kThreadKey, kHeartbeatKey, kNameKey};
    return owned.count(key) > 0;
}

// The file's values as a suite, so the lists load through the shared element-by-element reading:
// arrays and objects become JSON data, as the suites hold them. The store's own lists stay parsed:
// they are most of the file, and written out only to be parsed again they would triple the cost
// of loading it.
class AssistantMemoryFileValues final : public DefaultsMap {
public:
    explicit AssistantMemoryFileValues(const QJsonObject& file) : DefaultsMap(QStringLiteral("assistant-memory"))
    {
        // Sorts each entry by shape: the three owned lists stay parsed in ownedLists_, other
        // arrays and objects become JSON bytes, and plain values become variants. A null is taken
        // as no value, so a later read finds nothing under that key.
        for (auto it = file.constBegin(); it != file.constEnd(); ++it) {
            const QJsonValue value = it.value();
            if (value.isArray() && (it.key() == kMessagesKey || it.key() == kEventsKey || it.key() == kProposalsKey))
                ownedLists_.insert(it.key(), value.toArray());
            else if (value.isArray())
                setData(it.key(), StoredCollectionCoding::encoded(value.toArray()));
            else if (value.isObject())
                setData(it.key(), StoredCollectionCoding::encoded(value.toObject()));
            else if (!value.isNull() && !value.isUndefined())
                setValue(it.key(), value.toVariant());
        }
    }
    // The suite is only a view of a file already read. What reaches the disk goes through
    // Snapshot, so there is nothing to synchronize here.
    bool synchronize() override { return true; }

    // The list the store keeps under `key`, each element that decodes; the others are kept aside
    // beside it. A value that is no list is kept aside whole.
    template <typename T>
    QList<T> readOwnedList(const QString& key, const StoredCollectionCoding::ElementDecoder<T>& decode, QString* problem)
    {
        // An owned key is missing from ownedLists_ when the file has no such entry or holds
        // something other than an array there. Both cases fall through to readList(), and the
        // caller gets an empty list if that yields none.
        if (const auto found = ownedLists_.constFind(key); found != ownedLists_.constEnd())
            return StoredCollectionCoding::decodeStoredArray(*this, key, *found, decode, problem);
        return StoredCollectionCoding::readList(*this, key, decode, problem).value_or(QList<T>());
    }

    // The keys the store does not own, as JSON again.
    QJsonObject unownedValues() const
    {
        QJsonObject object;
        for (const QString& key : keys()) {
            if (isOwnedKey(key))
                continue;
            const QVariant stored = value(key);
            // Undoes the constructor's conversion: bytes that parse as an array or object go back
            // as that JSON. Other bytes have no JSON form and are written as base64 text; on the
            // next load that text is an ordinary string and is written back unchanged.
            if (stored.typeId() == QMetaType::QByteArray) {
                const auto document = StoredCollectionCoding::parsed(stored.toByteArray());
                if (document && document.value().isArray())
                    object.insert(key, document.value().array());
                else if (document && document.value().isObject())
                    object.insert(key, document.value().object());
                else
                    object.insert(key, QString::fromLatin1(stored.toByteArray().toBase64()));
            } else {
                object.insert(key, QJsonValue::fromVariant(stored));
            }
        }
        return object;
    }

private:
    QHash<QString, QJsonArray> ownedLists_;
};

// The fields run from year to second in UTC, so stamps sort by time as plain text, and without
// colons the result fits into a file name.
QString utcStamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// The file's object; empty when there is none. A file that is no JSON object is renamed aside
// first, so the next write cannot replace what it held.
QJsonObject readMemoryFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    // An empty problem at the end means success. Each failing branch sets a reason instead of
    // returning, so the renaming and the log entry below cover all of them; a file of zero bytes
    // counts too, since it is a JSON parse error.
    QString problem;
    QJsonObject object;
    if (!QFileInfo(path).isFile()) {
        problem = QStringLiteral("not a regular file");
    } else if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // Closed before the rename below, because some platforms refuse to rename a file that is
        // still open.
        file.close();
        if (error.error != QJsonParseError::NoError)
            problem = error.errorString();
        else if (!document.isObject())
            problem = QStringLiteral("not a JSON object");
        else
            object = document.object();
    }
    if (problem.isEmpty())
        return object;
    const QString aside = path + QStringLiteral(".corrupt-") + utcStamp();
    const bool moved = QFile::rename(path, aside);
    LogLine(kTag, QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Assistant memory file cannot be read; starting empty"))
        .kv(QStringLiteral("reason"), problem)
        .kv(QStringLiteral("keptAs"), moved ? aside : QStringLiteral("(could not be moved)"));
    return {};
}

// Runs on the save queue as part of Snapshot::encoded(). A record whose toJson() gives nothing is
// left out rather than failing the whole write, and one log entry per list reports how many were
// skipped.
template <typename T>
QJsonArray encodedArray(const QList<T>& records, const QString& key)
{
    QJsonArray array;
    qsizetype skipped = 0;
    for (const T& record : records) {
        if (auto object = record.toJson())
            array.append(*object);
        else
            ++skipped;
    }
    if (skipped > 0)
        LogLine(kTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Some assistant memory records cannot be written and were left out"))
            .kv(QStringLiteral("key"), key)
            .kv(QStringLiteral("count"), qint64(skipped));
    return array;
}

AssistantThreadMetadata freshThread()
{
    return AssistantThreadMetadata{};
}

// The preview addresses the person reading it, so their lines say "You"; text meant for a summary
// says "User". Messages of the other role read the same in both cases.
QString speakerName(const AssistantChatMessage& message, bool preview)
{
    if (message.role == AssistantMessageRole::user)
        return preview ? QStringLiteral("You") : QStringLiteral("User");
    return QStringLiteral("Ploxen");
}

}  // namespace

// A full copy of what goes into the file, taken on the store's side and then only read on the save
// queue. The Qt containers share their data until one side changes it, so taking the copy is cheap
// and later edits in the store do not reach a write in progress.
struct AssistantMemoryStore::Snapshot {
    QString folder;
    QString path;
    // Numbers the write within WriteState. Zero means not yet numbered, as real sequences start at
    // 1.
    quint64 sequence = 0;
    QList<AssistantChatMessage> messages;
    QList<AssistantMemoryEvent> events;
    QList<AssistantActionProposal> proposals;
    QString compactedSummary;
    AssistantThreadMetadata threadMetadata;
    std::optional<Date> lastHeartbeatAt;
    QString preferredUserName;
    QJsonObject preserved;

    QByteArray encoded() const
    {
        // Starts from the foreign values and puts the store's own on top, so an owned key wins and
        // whatever else the file held survives the rewrite.
        QJsonObject object = preserved;
        object.insert(kMessagesKey, encodedArray(messages, kMessagesKey));
        object.insert(kEventsKey, encodedArray(events, kEventsKey));
        object.insert(kProposalsKey, encodedArray(proposals, kProposalsKey));
        object.insert(kSummaryKey, compactedSummary);
        if (auto thread = payload::encode(threadMetadata))
            object.insert(kThreadKey, thread.value());
        if (lastHeartbeatAt)
            object.insert(kHeartbeatKey, lastHeartbeatAt->secondsSinceReferenceDate());
        else
            object.remove(kHeartbeatKey);
        object.insert(kNameKey, preferredUserName);
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
};

// Shared by the store and its queued writes: the newest snapshot queued per file, so a retry of a
// failed write never replaces a newer one.
struct AssistantMemoryStore::WriteState {
    std::mutex mutex;
    QHash<QString, quint64> newestQueued;
    quint64 nextSequence = 1;
    std::atomic<bool> lastFailed{false};

    // Asked on the save queue while writePending() may be numbering a newer snapshot, hence the
    // lock. If sequences 4 and 5 were queued for one path, 4 answers false and 5 true; a snapshot
    // for another path does not affect either.
    bool isNewest(const Snapshot& snapshot)
    {
        std::lock_guard lock(mutex);
        return newestQueued.value(snapshot.path) == snapshot.sequence;
    }
};

namespace {

void writeSnapshot(std::shared_ptr<const AssistantMemoryStore::Snapshot> snapshot,
                   std::shared_ptr<AssistantMemoryStore::WriteState> state, AssistantMemoryStore::FileWriter writer,
                   SerialQueue* queue, Duration retryDelay);

}  // namespace

// The order matters: load() needs the lease to find the file, and a save it schedules needs the
// writer in place. The account observer is added last, once there is loaded state that a switch
// could flush.
AssistantMemoryStore::AssistantMemoryStore(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(std::move(dependencies)), writeState_(std::make_shared<WriteState>())
{
    if (!d_.writeFile)
        d_.writeFile = [](const QString& path, const QByteArray& content) { return AppPaths::writeFileAtomically(path, content); };
    lease_ = d_.scope.current();
    load();
    accountObserver_ = d_.scope.notificationCenter().addObserver(
        AccountDataScope::kAccountDataDidChange, &d_.scope, [this](const Notification&) { onAccountChanged(); }, this);
}

// Writes a change whose delay has not run out yet and waits for the queue. If that write fails,
// its retry needs only the snapshot and the shared WriteState, not this object.
AssistantMemoryStore::~AssistantMemoryStore()
{
    flush();
}

// Built from lease_, not from the account current at the moment. During a switch the two differ,
// and flush() must still reach the old account's file.
std::optional<QString> AssistantMemoryStore::filePath() const
{
    const std::optional<QString> folder = AccountDataScope::directory(d_.baseFolder, lease_);
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(kFileName);
}

Date AssistantMemoryStore::now() const
{
    return Date::fromDateTime(d_.scheduler.clock().wallNow());
}

// Resets every stored field first, so with no account, or with a file that lacks some keys,
// nothing of the previous account remains. The signals go out at the end in either case, when all
// fields already agree with each other.
void AssistantMemoryStore::load()
{
    messages_.clear();
    heardAlready_.clear();
    events_.clear();
    actionProposals_.clear();
    compactedSummary_.clear();
    threadMetadata_ = freshThread();
    lastHeartbeatAt_.reset();
    preferredUserName_.clear();
    preserved_ = {};
    dirty_ = false;

    if (const std::optional<QString> path = filePath()) {
        AppPaths::removeLeftoverWrites(*path);
        AssistantMemoryFileValues suite(readMemoryFile(*path));
        const auto logProblem = [](const QString& key, const QString& problem) {
            if (!problem.isEmpty())
                LogLine(kTag, QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("Part of the assistant memory cannot be read; the rest is loaded"))
                    .kv(QStringLiteral("key"), key)
                    .kv(QStringLiteral("problem"), problem);
        };
        QString problem;
        QList<AssistantChatMessage> storedMessages =
            suite.readOwnedList<AssistantChatMessage>(kMessagesKey, &AssistantChatMessage::fromJson, &problem);
        logProblem(kMessagesKey, problem);
        // Remembers whether the list differs from the file. If so, a save is scheduled at the end
        // of the load, so the dropped replies leave the file too.
        bool droppedPending = false;
        messages_.reserve(storedMessages.size());
        for (AssistantChatMessage& message : storedMessages) {
            // A reply still being produced when the last run ended never gets its answer.
            if (message.role == AssistantMessageRole::assistant && message.pending()) {
                droppedPending = true;
                continue;
            }
            messages_.append(std::move(message));
        }
        problem.clear();
        events_ = suite.readOwnedList<AssistantMemoryEvent>(kEventsKey, &AssistantMemoryEvent::fromJson, &problem);
        logProblem(kEventsKey, problem);
        problem.clear();
        // One clock reading serves the whole list, so all cards are decoded against the same
        // moment.
        const Date loadedAt = now();
        actionProposals_ = suite.readOwnedList<AssistantActionProposal>(
            kProposalsKey, [loadedAt](const QJsonValue& value) { return AssistantActionProposal::fromJson(value, loadedAt); }, &problem);
        logProblem(kProposalsKey, problem);
        compactedSummary_ = suite.stringValue(kSummaryKey).value_or(QString());
        std::optional<AssistantThreadMetadata> thread;
        if (const auto bytes = SettingsStoreCore::readStoredData(suite, kThreadKey)) {
            auto decoded = StoredCollectionCoding::decodeObject<AssistantThreadMetadata>(
                *bytes, [](const QJsonValue& value) { return payload::decoded<AssistantThreadMetadata>(value); });
            // Metadata that does not decode is set aside in the suite before unownedValues() runs
            // below, and the thread then starts fresh.
            if (decoded)
                thread = decoded.value();
            else
                SettingsStoreCore::keepUndecodableAside(suite, kThreadKey, decoded.error());
        }
        // The summary is stored twice, under its own key and inside the thread metadata. Without
        // readable metadata, the fresh thread takes the separate copy; metadata with an empty
        // summary is filled from it as well. A non-empty summary in the metadata is left as it is.
        threadMetadata_ = thread.value_or(freshThread());
        if (!thread)
            threadMetadata_.rollingSummary = compactedSummary_;
        if (threadMetadata_.rollingSummary.isEmpty() && !compactedSummary_.isEmpty())
            threadMetadata_.rollingSummary = compactedSummary_;
        if (const auto seconds = suite.doubleValue(kHeartbeatKey))
            lastHeartbeatAt_ = Date(*seconds);
        preferredUserName_ = suite.stringValue(kNameKey).value_or(QString());
        preserved_ = suite.unownedValues();
        if (droppedPending)
            save();
    }
    Q_EMIT messagesChanged();
    Q_EMIT eventsChanged();
    Q_EMIT actionProposalsChanged();
    Q_EMIT threadMetadataChanged();
}

// Marks the state as changed and starts one timer. Further calls while it runs only keep dirty_
// set, so a burst of changes becomes one write, timed from the first of them. The snapshot is
// taken when the timer fires and therefore includes the later changes.
void AssistantMemoryStore::save()
{
    // Signed out, or the account changed and this store has not reloaded yet: nothing is written.
    if (!hasAccount() || !d_.scope.isCurrent(lease_))
        return;
    dirty_ = true;
    if (savesHeld_ > 0 || saveTimer_.isValid())
        return;
    // The timer may outlive the store, so the callback holds a guarded pointer instead of this.
    QPointer<AssistantMemoryStore> guard(this);
    saveTimer_ = d_.scheduler.schedule(d_.saveDelay, [guard] {
        if (!guard)
            return;
        // The handle is cleared even when a hold stops the write, because save() takes a valid
        // handle to mean that a timer is still running. dirty_ stays set, and releasing the hold
        // schedules the write again.
        guard->saveTimer_ = {};
        if (guard->savesHeld_ == 0)
            guard->writePending();
    });
}

// Holds nest by count, and delayed saving resumes when the last one is released. A flush() or
// keepNow() in between still writes, as writePending() does not look at the count.
std::shared_ptr<void> AssistantMemoryStore::holdSaves()
{
    ++savesHeld_;
    QPointer<AssistantMemoryStore> guard(this);
    // The pointer itself is null and only its deleter matters: shared_ptr runs a custom deleter
    // even for null when the last copy goes. The returned handle therefore tests as false while
    // the hold is active; keep it, do not test it.
    return std::shared_ptr<void>(nullptr, [guard](void*) {
        if (guard && --guard->savesHeld_ == 0 && guard->dirty_)
            guard->save();
    });
}

// Takes the place of a timer still running, so the same change is not written twice. Without
// changes it queues nothing, which lets flush() and keepNow() call it at any time.
void AssistantMemoryStore::writePending()
{
    saveTimer_.cancel();
    saveTimer_ = {};
    if (!dirty_)
        return;
    dirty_ = false;
    const std::optional<QString> path = filePath();
    if (!path)
        return;
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->folder = QFileInfo(*path).absolutePath();
    snapshot->path = *path;
    snapshot->messages = messages_;
    snapshot->events = events_;
    snapshot->proposals = actionProposals_;
    snapshot->compactedSummary = compactedSummary_;
    snapshot->threadMetadata = threadMetadata_;
    snapshot->lastHeartbeatAt = lastHeartbeatAt_;
    snapshot->preferredUserName = preferredUserName_;
    snapshot->preserved = preserved_;
    {
        // Number and newest entry change under one lock, so isNewest() cannot see one without the
        // other. From here on, an older snapshot of this path, including one waiting for its
        // retry, gives up when its turn comes.
        std::lock_guard lock(writeState_->mutex);
        snapshot->sequence = writeState_->nextSequence++;
        writeState_->newestQueued.insert(snapshot->path, snapshot->sequence);
    }
    SerialQueue* queue = &d_.saveQueue;
    // The task captures the snapshot, the shared state and the writer by value and never the
    // store. The queue is a plain pointer for the retry, so it has to outlive the writes queued on
    // it.
    d_.saveQueue.async([snapshot, state = writeState_, writer = d_.writeFile, queue, retry = d_.retryDelay] {
        writeSnapshot(snapshot, state, writer, queue, retry);
    });
}

namespace {

// Runs on the save queue. Each failure queues the same snapshot again after retryDelay, without a
// limit on attempts; the chain ends when a write succeeds or a newer snapshot for the same path
// has been queued.
void writeSnapshot(std::shared_ptr<const AssistantMemoryStore::Snapshot> snapshot,
                   std::shared_ptr<AssistantMemoryStore::WriteState> state, AssistantMemoryStore::FileWriter writer,
                   SerialQueue* queue, Duration retryDelay)
{
    // Returning here leaves lastFailed alone: the newer snapshot, which sits on the same queue,
    // reports its own result.
    if (!state->isNewest(*snapshot))
        return;
    // The folder is ensured before each attempt, so a retry also covers a folder that could not be
    // created the first time. The content is encoded only once the folder is there.
    Result<void, QString> written = AppPaths::ensurePrivateFolder(snapshot->folder)
        ? writer(snapshot->path, snapshot->encoded())
        : Result<void, QString>(failure(QStringLiteral("cannot create the private folder ") + snapshot->folder));
    if (written) {
        state->lastFailed = false;
        return;
    }
    state->lastFailed = true;
    LogLine(kTag, QStringLiteral("❌"), LogLevel::Error)
        .text(QStringLiteral("Saving the assistant memory failed; it stays in memory and is tried again"))
        .kv(QStringLiteral("reason"), written.error());
    queue->asyncAfter(retryDelay, [snapshot, state, writer, queue, retryDelay] { writeSnapshot(snapshot, state, writer, queue, retryDelay); });
}

}  // namespace

// The empty task waits behind whatever was already queued, so on return the write has had its
// first attempt. A delayed retry is not waited for. Must not be called from the save queue itself,
// which would then wait for its own task.
void AssistantMemoryStore::flush()
{
    writePending();
    d_.saveQueue.sync([] {});
}

// Gives true when the latest write attempt succeeded. With nothing changed it queues no write and
// reports the outcome of the previous one, or true if none has failed so far.
QCoro::Task<bool> AssistantMemoryStore::keepNow()
{
    if (!hasAccount() || !d_.scope.isCurrent(lease_))
        co_return false;
    writePending();
    // Behind the write just queued (or the one still in flight) on the same queue.
    std::function<bool()> written = [state = writeState_] { return !state->lastFailed.load(); };
    // The task is started and held in a local before the wait, and its check captures only the
    // shared state. Nothing after the wait touches a member, so the store may be gone by then.
    QCoro::Task<bool> waiting = runOnQueue<bool>(d_.saveQueue, std::move(written));
    const bool kept = co_await std::move(waiting);
    co_return kept;
}

// The callback form of the same check. Without a usable account, `then` runs at once inside this
// call; otherwise it runs later on the main thread, so callers must cope with both.
void AssistantMemoryStore::keepNow(std::function<void(bool kept)> then)
{
    if (!hasAccount() || !d_.scope.isCurrent(lease_)) {
        then(false);
        return;
    }
    writePending();
    // Behind the write just queued (or the one still in flight) on the same queue.
    d_.saveQueue.async([state = writeState_, then = std::move(then)]() mutable {
        const bool kept = !state->lastFailed.load();
        postToMainThread([then = std::move(then), kept] { then(kept); });
    });
}

bool AssistantMemoryStore::lastWriteFailed() const
{
    return writeState_->lastFailed;
}

void AssistantMemoryStore::onAccountChanged()
{
    // What the old account changed goes to its own file, and is on disk before any file is read.
    flush();
    lease_ = d_.scope.current();
    // Reset here because the request is not part of the file and load() leaves it alone. Kept, it
    // would carry a question from the old account into the new one.
    pendingClarification_.reset();
    load();
    Q_EMIT accountChanged();
}

void AssistantMemoryStore::setPreferredUserName(const QString& name)
{
    if (preferredUserName_ == name)
        return;
    preferredUserName_ = name;
    save();
}

void AssistantMemoryStore::setLastHeartbeatAt(std::optional<Date> at)
{
    lastHeartbeatAt_ = at;
    save();
}

void AssistantMemoryStore::setPendingClarificationRequest(std::optional<AssistantActionRequest> request)
{
    pendingClarification_ = std::move(request);
}

void AssistantMemoryStore::setActiveAgentConversationID(std::optional<QString> id)
{
    threadMetadata_.activeAgentConversationID = std::move(id);
    // Here and in the other metadata changes, the thread's rolling summary is the leading copy and
    // compactedSummary_ follows it. Code that sets a new summary has to set it in the metadata, or
    // the next such call replaces it.
    compactedSummary_ = threadMetadata_.rollingSummary;
    Q_EMIT threadMetadataChanged();
    save();
}

void AssistantMemoryStore::setThreadMetadata(const AssistantThreadMetadata& metadata)
{
    threadMetadata_ = metadata;
    compactedSummary_ = threadMetadata_.rollingSummary;
    Q_EMIT threadMetadataChanged();
    save();
}

// The shared end of adding or resolving a message: callers change messages_ first, and this trims
// the list, emits and saves. Values that are absent leave the earlier ones in place, so a reply
// without a conversation id does not clear the active one. `reply` is null for user messages.
void AssistantMemoryStore::threadBookkeeping(const QString& text, const AssistantReply* reply,
                                             std::optional<AssistantConversationRoutingMode> mode)
{
    if (mode)
        threadMetadata_.lastRoutingMode = mode;
    if (const auto anchor = AssistantResponseSanitizer::topicAnchorCandidate(text); anchor && !anchor->isEmpty())
        threadMetadata_.lastTopicAnchor = anchor;
    if (reply) {
        if (reply->toolBackedTurn)
            threadMetadata_.lastToolBackedTurn = reply->toolBackedTurn;
        if (reply->activeAgentConversationID)
            threadMetadata_.activeAgentConversationID = reply->activeAgentConversationID;
    }
    compactedSummary_ = threadMetadata_.rollingSummary;
    trimMessages();
    Q_EMIT messagesChanged();
    Q_EMIT threadMetadataChanged();
    save();
}

// Messages are kept oldest first, so the excess goes from the front: with a limit of 100 and 103
// messages, the first 3 are removed. Indexes and iterators into messages_ taken earlier are no
// longer good afterwards.
void AssistantMemoryStore::trimMessages()
{
    if (messages_.size() > maxMessages)
        messages_.remove(0, messages_.size() - maxMessages);
}

namespace {

// Points each report suggestion at the message that carries it, replacing whatever reference the
// reply had. The id is written without braces and in upper case, so code comparing these
// references must use the same form. Other suggestion types pass unchanged, and no list stays no
// list.
std::optional<QList<AssistantActionSuggestion>> contextualizedSuggestions(const std::optional<QList<AssistantActionSuggestion>>& suggestions,
                                                                          const QUuid& messageID)
{
    if (!suggestions)
        return std::nullopt;
    QList<AssistantActionSuggestion> result = *suggestions;
    for (AssistantActionSuggestion& suggestion : result) {
        if (suggestion.type == AssistantActionSuggestionType::createReport)
            suggestion.sourceRef = QStringLiteral("assistant_message:") + messageID.toString(QUuid::WithoutBraces).toUpper();
    }
    return result;
}

}  // namespace

// Returns the new message's id, under which a reply can be placed later. Blank text or a missing
// account adds nothing and returns no id.
std::optional<QUuid> AssistantMemoryStore::appendUserMessage(const QString& text, std::optional<AssistantConversationRoutingMode> routingMode)
{
    if (!hasAccount())
        return std::nullopt;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    AssistantChatMessage message;
    message.role = AssistantMessageRole::user;
    message.content = trimmed;
    message.createdAt = now();
    messages_.append(message);
    threadBookkeeping(trimmed, nullptr, routingMode);
    return message.id;
}

// Adds a message under an id the caller already has. An id that is in the chat is refused, so
// repeating the call cannot add the message twice. The message goes to the end with the present
// time.
bool AssistantMemoryStore::appendLostUserMessage(const QUuid& id, const QString& text,
                                                 std::optional<AssistantConversationRoutingMode> routingMode)
{
    const QString trimmed = text.trimmed();
    if (!hasAccount() || id.isNull() || trimmed.isEmpty()
        || std::any_of(messages_.cbegin(), messages_.cend(), [&id](const AssistantChatMessage& m) { return m.id == id; }))
        return false;
    AssistantChatMessage message;
    message.id = id;
    message.role = AssistantMessageRole::user;
    message.content = trimmed;
    message.createdAt = now();
    messages_.append(message);
    threadBookkeeping(trimmed, nullptr, routingMode);
    return true;
}

std::optional<QUuid> AssistantMemoryStore::appendAssistantMessage(const AssistantReply& reply)
{
    return insertAssistantMessageAfter(QUuid(), reply);
}

// Places a finished reply under the request it answers; a null `after` means the end of the chat.
// A verbatim reply skips the sanitizer and is only trimmed. If no text is left, nothing is added
// and no id comes back.
std::optional<QUuid> AssistantMemoryStore::insertAssistantMessageAfter(const QUuid& after, const AssistantReply& reply)
{
    if (!hasAccount())
        return std::nullopt;
    const QString text = (reply.verbatim ? reply.content : AssistantResponseSanitizer::sanitizeForUserFacingOutput(reply.content)).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    AssistantChatMessage message;
    message.role = AssistantMessageRole::assistant;
    message.content = text;
    message.createdAt = now();
    message.structuredResult = reply.structuredResult;
    message.sourceRefs = reply.sourceRefs;
    // Uses the id the message received when it was made, so the suggestions refer to it before it
    // is in the list.
    message.actionSuggestions = contextualizedSuggestions(reply.actionSuggestions, message.id);
    message.agentPayload = reply.agentPayload;
    message.usedLocalContext = reply.usedLocalContext;
    if (reply.heardAlready)
        heardAlready_.insert(message.id);
    messages_.insert(replyPlace(after), message);
    threadBookkeeping(text, &reply, reply.routingMode);
    return message.id;
}

// The place is just before the next user message after the request, so several replies to one
// request stay in order. With user A, reply, user B in the chat, a further reply to A goes to
// index 2, before B. A null or no longer present request gives the end.
qsizetype AssistantMemoryStore::replyPlace(const QUuid& request) const
{
    if (request.isNull())
        return messages_.size();
    const auto asked = std::find_if(messages_.cbegin(), messages_.cend(), [&request](const AssistantChatMessage& m) { return m.id == request; });
    if (asked == messages_.cend())
        return messages_.size();
    // Starts one past the request, which is itself a user message and would otherwise be found at
    // once.
    const auto next = std::find_if(std::next(asked), messages_.cend(), [](const AssistantChatMessage& m) { return m.role == AssistantMessageRole::user; });
    return std::distance(messages_.cbegin(), next);
}

// Puts a placeholder where the reply will stand; its id is what updatePendingAssistantMessage()
// and resolvePendingAssistantMessage() take. The progress text goes into both content and
// pendingProgressText, and blank text becomes a default, so the bubble is never empty.
QUuid AssistantMemoryStore::appendPendingAssistantMessage(const QString& progressText, AssistantPendingMessageKind kind,
                                                          std::optional<AssistantAgentRenderPayload> agentPayload, const QUuid& under)
{
    QString text = AssistantResponseSanitizer::sanitizeForUserFacingOutput(progressText).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Working…");
    AssistantChatMessage message;
    message.role = AssistantMessageRole::assistant;
    message.content = text;
    message.createdAt = now();
    message.sourceRefs = QList<AssistantSourceReference>();
    message.actionSuggestions = QList<AssistantActionSuggestion>();
    message.agentPayload = std::move(agentPayload);
    message.usedLocalContext = false;
    message.isPending = true;
    message.pendingKind = kind;
    message.pendingProgressText = text;
    messages_.insert(replyPlace(under), message);
    trimMessages();
    Q_EMIT messagesChanged();
    save();
    return message.id;
}

void AssistantMemoryStore::updatePendingAssistantMessage(const QUuid& id, const QString& progressText,
                                                         std::optional<AssistantAgentRenderPayload> agentPayload)
{
    // An update can arrive after its message was resolved, removed or cleared. It is then ignored,
    // so late progress cannot overwrite a finished reply.
    const auto found = std::find_if(messages_.begin(), messages_.end(), [&](const AssistantChatMessage& m) { return m.id == id; });
    if (found == messages_.end() || found->role != AssistantMessageRole::assistant || !found->pending())
        return;
    QString text = AssistantResponseSanitizer::sanitizeForUserFacingOutput(progressText).trimmed();
    // Blank progress keeps the text shown so far; the call can still deliver a new payload.
    if (text.isEmpty())
        text = found->pendingProgressText.value_or(found->content);
    AssistantChatMessage updated = *found;
    if (agentPayload)
        updated.agentPayload = std::move(agentPayload);
    updated.isPending = true;
    updated.pendingKind = found->pendingKind.value_or(AssistantPendingMessageKind::generic);
    updated.content = text;
    updated.pendingProgressText = text;
    *found = std::move(updated);
    Q_EMIT messagesChanged();
    save();
}

// Turns the placeholder into the final reply in place, keeping its id, time and position, so
// references to the id stay good.
void AssistantMemoryStore::resolvePendingAssistantMessage(const QUuid& id, const AssistantReply& reply)
{
    const QString text = AssistantResponseSanitizer::sanitizeForUserFacingOutput(reply.content).trimmed();
    if (text.isEmpty())
        return;
    const auto found = std::find_if(messages_.begin(), messages_.end(), [&](const AssistantChatMessage& m) { return m.id == id; });
    // The placeholder may have been trimmed or cleared in the meantime. The reply is then added at
    // the end as a new message instead of being lost.
    if (found == messages_.end() || found->role == AssistantMessageRole::user) {
        AssistantReply cleaned = reply;
        cleaned.content = text;
        appendAssistantMessage(cleaned);
        return;
    }
    // Built new rather than edited, so the pending kind and progress text do not carry over. The
    // structured result and payload fall back to the placeholder's when the reply has none; the
    // sources and suggestions come from the reply alone.
    AssistantChatMessage resolved;
    resolved.id = found->id;
    resolved.createdAt = found->createdAt;
    resolved.role = AssistantMessageRole::assistant;
    resolved.content = text;
    resolved.structuredResult = reply.structuredResult ? reply.structuredResult : found->structuredResult;
    resolved.sourceRefs = reply.sourceRefs;
    resolved.actionSuggestions = contextualizedSuggestions(reply.actionSuggestions, found->id);
    if (reply.agentPayload)
        resolved.agentPayload = *reply.agentPayload;
    else
        resolved.agentPayload = found->agentPayload;
    resolved.usedLocalContext = reply.usedLocalContext;
    resolved.isPending = false;
    if (reply.heardAlready)
        heardAlready_.insert(found->id);
    *found = std::move(resolved);
    // Trimming in here may shift the list, so `found` must not be used after this call.
    threadBookkeeping(text, &reply, reply.routingMode);
}

void AssistantMemoryStore::removeMessage(const QUuid& id)
{
    if (messages_.removeIf([&](const AssistantChatMessage& m) { return m.id == id; }) == 0)
        return;
    Q_EMIT messagesChanged();
    save();
}

// Events are kept newest first. A blank body records nothing.
void AssistantMemoryStore::recordEvent(const QString& source, const QString& title, const QString& body,
                                       const QMap<QString, QString>& metadata)
{
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return;
    events_.prepend(AssistantMemoryEvent{QUuid::createUuid(), source, title, trimmed, now(), metadata});
    // Walks from the oldest event and removes those that are not remembered facts until the list
    // fits. With a limit of 3 and new, fact, other, fact, only "other" goes. If all the rest are
    // facts, the new event itself is removed; if everything is a fact, the resize below drops the
    // oldest.
    for (qsizetype i = events_.size() - 1; events_.size() > maxEvents && i >= 0; --i)
        if (events_.at(i).source != kRememberedSource)
            events_.removeAt(i);
    if (events_.size() > maxEvents)
        events_.resize(maxEvents);
    Q_EMIT eventsChanged();
    save();
}

void AssistantMemoryStore::rememberFact(const QString& fact)
{
    recordEvent(kRememberedSource, QStringLiteral("Remembered"), fact, {});
}

// Gives the newest facts first, each cut to 300 characters. The cut text is for reading only:
// forgetFacts() tests and returns the full body.
QStringList AssistantMemoryStore::rememberedFacts(qsizetype limit) const
{
    QStringList facts;
    for (const AssistantMemoryEvent& event : events_) {
        if (facts.size() >= limit)
            break;
        if (event.source == kRememberedSource)
            facts.append(event.body.left(300));
    }
    return facts;
}

// The predicate sees remembered facts only, so other events are never forgotten here. Returns the
// removed texts, newest first; when nothing matched, there is neither a signal nor a save.
QStringList AssistantMemoryStore::forgetFacts(const std::function<bool(const QString& fact)>& forget)
{
    QStringList forgotten;
    events_.removeIf([&](const AssistantMemoryEvent& event) {
        if (event.source != kRememberedSource || !forget(event.body))
            return false;
        forgotten.append(event.body);
        return true;
    });
    if (forgotten.isEmpty())
        return forgotten;
    Q_EMIT eventsChanged();
    save();
    return forgotten;
}

// Removes matching lines from the rolling summary and keeps the others, so one match does not cost
// the whole summary.
void AssistantMemoryStore::forgetFromSummary(const std::function<bool(const QString& text)>& quotes)
{
    bool changed = false;
    QStringList lines = threadMetadata_.rollingSummary.split(QLatin1Char('\n'));
    if (lines.removeIf(quotes) > 0) {
        threadMetadata_.rollingSummary = lines.join(QLatin1Char('\n')).trimmed();
        compactedSummary_ = threadMetadata_.rollingSummary;
        changed = true;
        Q_EMIT threadMetadataChanged();
    }
    // Each compaction also recorded its summary as an event, so the same text may live on there.
    // Such an event is removed whole if its body matches.
    if (events_.removeIf([&](const AssistantMemoryEvent& event) { return event.source == kCompactionSource && quotes(event.body); }) > 0) {
        changed = true;
        Q_EMIT eventsChanged();
    }
    if (changed)
        save();
}

// Makes a card from an agent's proposal and returns a copy of it. Later changes have to go through
// the card's id, since editing the copy does not reach the list. sourceMessageID links the card to
// the reply that setActionProposalStatus() rewrites.
AssistantActionProposal AssistantMemoryStore::registerPendingProposal(const AssistantAgentPendingProposalPayload& proposal,
                                                                      const std::optional<QUuid>& sourceMessageID)
{
    AssistantActionProposal card;
    card.type = AssistantActionType::agentWorkflow;
    card.title = proposal.title;
    card.details = proposal.details;
    card.payload = proposal.payload;
    card.nextActions = proposal.nextActions;
    card.fileOperation = proposal.fileOperation;
    card.sourceMessageID = sourceMessageID;
    card.createdAt = now();
    insertActionProposal(card);
    return card;
}

void AssistantMemoryStore::insertActionProposal(const AssistantActionProposal& proposal)
{
    actionProposals_.prepend(proposal);
    trimActionProposals();
    Q_EMIT actionProposalsChanged();
    save();
}

void AssistantMemoryStore::trimActionProposals()
{
    // The oldest processed cards go first: a card still waiting for the user is dropped only when
    // the list holds nothing else, and then it is logged.
    for (qsizetype i = actionProposals_.size() - 1; i >= 0 && actionProposals_.size() > maxActionProposals; --i) {
        if (actionProposals_[i].status != AssistantActionStatus::pending)
            actionProposals_.remove(i);
    }
    if (actionProposals_.size() > maxActionProposals) {
        const qsizetype dropped = actionProposals_.size() - maxActionProposals;
        actionProposals_.resize(maxActionProposals);
        LogLine(kTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Too many pending action cards; the oldest were dropped"))
            .kv(QStringLiteral("dropped"), qint64(dropped));
    }
}

QList<AssistantActionProposal> AssistantMemoryStore::pendingActionProposals() const
{
    QList<AssistantActionProposal> pending;
    for (const AssistantActionProposal& card : actionProposals_) {
        if (card.status == AssistantActionStatus::pending)
            pending.append(card);
    }
    // Newest first by creation time; the stable sort leaves cards of the same moment in list
    // order.
    std::stable_sort(pending.begin(), pending.end(), [](const AssistantActionProposal& a, const AssistantActionProposal& b) {
        return a.createdAt.secondsSinceReferenceDate() > b.createdAt.secondsSinceReferenceDate();
    });
    return pending;
}

std::optional<AssistantActionProposal> AssistantMemoryStore::actionProposal(const QUuid& id) const
{
    for (const AssistantActionProposal& card : actionProposals_) {
        if (card.id == id)
            return card;
    }
    return std::nullopt;
}

// Also serves as a marker: setActionProposalStatus() recognises an unsettled draft by this exact
// text. After a change of wording, replies already stored with the old text would no longer be
// rewritten.
QString AssistantMemoryStore::draftReadyText()
{
    return QStringLiteral("Draft ready to run. Edit it inline if you want to tweak it first.");
}

// A completed and a failed card read the same, since both were run. A title "Send mail" gives "You
// ran this draft: Send mail."; a blank title leaves out the colon too.
QString AssistantMemoryStore::draftSettledText(AssistantActionStatus status, const QString& title)
{
    const QString what = title.trimmed().isEmpty() ? QString() : QStringLiteral(": ") + title.trimmed();
    switch (status) {
    case AssistantActionStatus::pending:
        return draftReadyText();
    case AssistantActionStatus::rejected:
        return QStringLiteral("You dismissed this draft") + what + QLatin1Char('.');
    case AssistantActionStatus::completed:
    case AssistantActionStatus::failed:
        break;
    }
    return QStringLiteral("You ran this draft") + what + QLatin1Char('.');
}

bool AssistantMemoryStore::setActionProposalStatus(const QUuid& id, AssistantActionStatus status)
{
    for (AssistantActionProposal& card : actionProposals_) {
        if (card.id != id)
            continue;
        // A card leaves the pending state once and never returns to it. The false result is what
        // stops a second click from processing the same card again; an unknown id gives false as
        // well.
        if (card.status != AssistantActionStatus::pending || status == AssistantActionStatus::pending)
            return false;
        card.status = status;
        // The card leaves the chat with its Run button: its reply no longer offers it to run, and
        // the answer of a move that was made shows the file where it is now.
        bool repliesChanged = false;
        if (card.sourceMessageID) {
            for (AssistantChatMessage& message : messages_) {
                if (message.id != *card.sourceMessageID)
                    continue;
                // Only a reply that is exactly the ready text is replaced. A reply with wording of
                // its own keeps it.
                if (message.content == draftReadyText()) {
                    message.content = draftSettledText(status, card.title);
                    repliesChanged = true;
                }
                if (status == AssistantActionStatus::completed && message.agentPayload) {
                    AssistantAgentRenderPayload moved = AgentPendingProposals::afterTheMove(*message.agentPayload, card.payload);
                    // Compared before the assignment below, which moves the new payload away. An
                    // unchanged payload then causes no messagesChanged by itself.
                    repliesChanged = repliesChanged || moved != *message.agentPayload;
                    message.agentPayload = std::move(moved);
                }
                break;
            }
        }
        Q_EMIT actionProposalsChanged();
        if (repliesChanged)
            Q_EMIT messagesChanged();
        save();
        return true;
    }
    return false;
}

// Only a pending card can be edited; a processed one keeps the text it was run or dismissed with.
// The general signal comes first, so listeners to actionProposalRevised can already read the new
// values.
bool AssistantMemoryStore::reviseActionProposal(const QUuid& id, const QString& title, const QString& details,
                                                const QMap<QString, QString>& payload)
{
    for (AssistantActionProposal& card : actionProposals_) {
        if (card.id != id)
            continue;
        if (card.status != AssistantActionStatus::pending)
            return false;
        card.title = title;
        card.details = details;
        card.payload = payload;
        Q_EMIT actionProposalsChanged();
        Q_EMIT actionProposalRevised(id);
        save();
        return true;
    }
    return false;
}

QString AssistantMemoryStore::rejectActionProposal(const QUuid& id)
{
    // Looked up first because setActionProposalStatus() returns false both for an unknown and for
    // a processed card, and the answers differ. The copy is also what the signal below carries,
    // still with its pending status.
    const auto card = actionProposal(id);
    if (!card)
        return QStringLiteral("Action not found.");
    if (!setActionProposalStatus(id, AssistantActionStatus::rejected))
        return QStringLiteral("This action is already processed.");
    Q_EMIT actionProposalDismissed(*card);
    AssistantReply reply;
    reply.content = QStringLiteral("Action dismissed.");
    reply.routingMode = AssistantConversationRoutingMode::explicitAction;
    appendAssistantMessage(reply);
    return reply.content;
}

void AssistantMemoryStore::resetUnifiedThread()
{
    threadMetadata_ = freshThread();
    Q_EMIT threadMetadataChanged();
    save();
}

// Ends the chat but keeps events, remembered facts and action cards, which clearAllMemory()
// removes as well.
void AssistantMemoryStore::resetConversation()
{
    messages_.clear();
    heardAlready_.clear();
    pendingClarification_.reset();
    threadMetadata_ = freshThread();
    Q_EMIT messagesChanged();
    Q_EMIT threadMetadataChanged();
    save();
}

// The preferred name and the heartbeat time are left as they are.
void AssistantMemoryStore::clearAllMemory()
{
    messages_.clear();
    heardAlready_.clear();
    events_.clear();
    actionProposals_.clear();
    compactedSummary_.clear();
    pendingClarification_.reset();
    threadMetadata_ = freshThread();
    Q_EMIT messagesChanged();
    Q_EMIT eventsChanged();
    Q_EMIT actionProposalsChanged();
    Q_EMIT threadMetadataChanged();
    save();
}

// The counts in the first line cover everything stored, while the lines below come from the
// filtered chat, so the two need not match.
QString AssistantMemoryStore::historyPreviewText() const
{
    QStringList lines{QStringLiteral("Messages: %1, Events: %2, Pending actions: %3")
                          .arg(messages_.size())
                          .arg(events_.size())
                          .arg(pendingActionProposals().size())};
    // The preview is posted as a reply, which later turns hand to a model.
    const QList<AssistantChatMessage> shown = AssistantForgetRequests::withoutForgetTurns(messages_);
    // Shows at most the last 8 messages, 100 characters of each. With 12 messages it starts at
    // index 4; with 3, the difference is -5 and the maximum makes it 0.
    for (qsizetype i = std::max<qsizetype>(0, shown.size() - 8); i < shown.size(); ++i)
        lines.append(QStringLiteral("- ") + speakerName(shown[i], true) + QStringLiteral(": ") + shown[i].content.left(100));
    return lines.join(QLatin1Char('\n'));
}

// Asks the local model for a summary and falls back to a plain excerpt if there is no model, it
// fails or its answer is blank. The list is taken by value because it must last across the wait;
// after the wait only locals are used, so the store may be gone.
QCoro::Task<QString> AssistantMemoryStore::summarizeMessages(QList<AssistantChatMessage> older)
{
    if (older.isEmpty())
        co_return QString(compactedSummary_);  // a copy: returning a member would move it out
    // The earlier summary goes in too, so a second compaction extends it instead of losing it.
    const QString earlier = compactedSummary_.trimmed();
    QStringList lines;
    if (!earlier.isEmpty())
        lines.append(QStringLiteral("Earlier summary: ") + earlier);
    // The model gets at most the last 80 messages, in full. Older ones in the list are not passed
    // on.
    for (qsizetype i = std::max<qsizetype>(0, older.size() - 80); i < older.size(); ++i)
        lines.append(speakerName(older[i], false) + QStringLiteral(": ") + older[i].content);
    if (d_.localModel) {
        LocalLLMPolishRequest request;
        request.text = lines.join(QLatin1Char('\n'));
        request.task = LLMTaskType::summarize;
        request.systemPrompt = QStringLiteral(
            "Summarize the conversation memory in compact bullet points.\nKeep key goals, constraints, and open tasks.\nUse at most 8 bullets.");
        request.reasoningMode = LocalLLMReasoningMode::fast;
        const Result<QString, QString> answer = co_await d_.localModel(request);
        if (answer && !answer.value().trimmed().isEmpty())
            co_return answer.value().trimmed();
    }
    // The excerpt keeps the earlier summary whole and adds at most the last 10 messages, cut to
    // 110 characters each.
    QStringList fallback;
    if (!earlier.isEmpty())
        fallback.append(earlier);
    for (qsizetype i = std::max<qsizetype>(0, older.size() - 10); i < older.size(); ++i)
        fallback.append(QStringLiteral("- ") + speakerName(older[i], false) + QStringLiteral(": ") + older[i].content.left(110));
    co_return fallback.join(QLatin1Char('\n'));
}

// Replaces all but the newest messages with a summary. The chat can change while the summary is
// made, so what to fold is fixed before the wait and applied after it. The returned text is the
// notice or the reason nothing was done.
QCoro::Task<QString> AssistantMemoryStore::compactConversation(QString trigger, bool postNotice)
{
    const AccountDataLease lease = lease_;
    if (!lease.accountID)
        co_return QStringLiteral("Sign in to use the assistant.");
    if (messages_.size() <= postCompactRecentMessageCount)
        co_return QStringLiteral("Nothing to compact yet.");
    // With 20 messages and 6 to keep, the first 14 are folded. The check above ensures that the
    // count is at least 1.
    const QList<AssistantChatMessage> older = messages_.mid(0, messages_.size() - postCompactRecentMessageCount);
    // By id: messages that arrived while the summary was made stay.
    std::set<QUuid> folded;
    for (const AssistantChatMessage& message : older)
        folded.insert(message.id);
    // Told over the whole chat: a request folded away may have its reply among the newest.
    QList<AssistantChatMessage> summarized = AssistantForgetRequests::withoutForgetTurns(messages_);
    // The filtered messages are left out of the summary, but their ids stay in `folded`, so the
    // old ones still leave the chat below.
    summarized.removeIf([&](const AssistantChatMessage& m) { return folded.count(m.id) == 0; });
    QPointer<AssistantMemoryStore> guard(this);
    const QString summary = co_await summarizeMessages(summarized);
    // The guard has to be tested first, as d_ belongs to the store and may be gone. The lease is
    // compared both with the scope and with the store's own, because for a moment during a switch
    // only one of them has changed.
    if (!guard || !d_.scope.isCurrent(lease) || guard->lease_ != lease)
        co_return QStringLiteral("Account changed. Please try again.");
    compactedSummary_ = summary;
    // Set before the notice is added: threadBookkeeping() copies the rolling summary over
    // compactedSummary_, and an old one here would undo the new summary.
    threadMetadata_.rollingSummary = summary;
    messages_.removeIf([&](const AssistantChatMessage& m) { return folded.count(m.id) > 0; });
    const QString notice = QStringLiteral("Memory compacted (") + trigger + QStringLiteral(").");
    if (postNotice) {
        AssistantReply reply;
        reply.content = notice;
        // Said before the question that brought it on, never between that question and its
        // answer.
        const qsizetype count = messages_.size();
        // With 5 messages the notice lands at index 5 and the question at 4, and the swap turns
        // them round. If trimming removed a message during the append, the size is not count + 1
        // and the indexes no longer fit, so nothing is swapped.
        if (appendAssistantMessage(reply) && count > 0 && messages_.size() == count + 1
            && messages_.at(count - 1).role == AssistantMessageRole::user)
            messages_.swapItemsAt(count - 1, count);
    }
    recordEvent(kCompactionSource, QStringLiteral("Conversation compacted"), summary,
                {{QStringLiteral("trigger"), trigger}, {QStringLiteral("messagesCompacted"), QString::number(older.size())}});
    // Needed even after a notice was added, since the swap came after that signal; without a
    // notice, the folded messages have not been announced at all.
    Q_EMIT messagesChanged();
    save();
    co_return notice;
}

// Runs a chat command and adds its answer to the chat. Text without a leading slash returns
// nothing, which tells the caller to treat it as an ordinary message. An unknown command is still
// answered here.
QCoro::Task<std::optional<QString>> AssistantMemoryStore::runSlashCommand(QString text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('/')))
        co_return std::nullopt;
    // The command's own message: its answer goes under it, whatever came while it ran.
    const auto newest = std::find_if(messages_.crbegin(), messages_.crend(), [](const AssistantChatMessage& m) { return m.role == AssistantMessageRole::user; });
    const QUuid asked = newest == messages_.crend() ? QUuid() : newest->id;
    // The word ends at the first space only: "/clear" with a line break after it is no command.
    const QStringList pieces = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Case does not matter and further words are ignored, so "/CLEAR now" runs /clear.
    const QString command = (pieces.isEmpty() ? trimmed : pieces.first()).toLower();
    QString answer;
    if (command == QLatin1String("/new")) {
        resetConversation();
        answer = QStringLiteral("Started a new conversation. Connected memory remains available.");
    } else if (command == QLatin1String("/clear")) {
        clearAllMemory();
        answer = QStringLiteral("Cleared assistant conversation, events, action cards, and compacted summary.");
    } else if (command == QLatin1String("/history")) {
        answer = historyPreviewText();
    } else if (command == QLatin1String("/compact") || command == QLatin1String("/compact_str")) {
        const AccountDataLease lease = lease_;
        QPointer<AssistantMemoryStore> guard(this);
        // One reply says what the compaction did: it posts no note of its own.
        answer = co_await compactConversation(QStringLiteral("manual"), false);
        // The account changed while the summary was written: nothing of this command goes into
        // the chat shown now, nor into its file.
        if (!guard || !d_.scope.isCurrent(lease) || guard->lease_ != lease)
            co_return QStringLiteral("Account changed. Please try again.");
        answer += QStringLiteral(" Use /history to inspect the current state.");
    } else if (command == QLatin1String("/audit") || command == QLatin1String("/audit_connectivity")) {
        // No build of Ploxen has connectivity audit toggles; the reply says so and changes nothing.
        answer = QStringLiteral("Connectivity audit toggles are not available in this version of Ploxen.");
    } else {
        answer = QStringLiteral("Unknown command. Supported: /new, /clear, /history, /compact.");
    }
    AssistantReply reply;
    reply.content = answer;
    insertAssistantMessageAfter(asked, reply);
    co_return answer;
}

}  // namespace ploxen
