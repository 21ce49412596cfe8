#include "agent/TaskState.h"
#include "records/JsonCoding.h"

#include "platform/AppPaths.h"
#include "platform/FileOps.h"
#include "platform/Log.h"
#include "platform/RawValues.h"
#include "settings/AccountDataScope.h"
#include "settings/StoredCollectionCoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QSet>

#include <qcoro6/qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

namespace ploxen {

namespace {

constexpr std::array<std::pair<TaskLifecycle, const char*>, 9> kTaskLifecycles{{
    {TaskLifecycle::created, "created"},
    {TaskLifecycle::planning, "planning"},
    {TaskLifecycle::searching, "searching"},
    {TaskLifecycle::awaitingConfirmation, "awaitingConfirmation"},
    {TaskLifecycle::acting, "acting"},
    {TaskLifecycle::verifying, "verifying"},
    {TaskLifecycle::done, "done"},
    {TaskLifecycle::failed, "failed"},
    {TaskLifecycle::cancelled, "cancelled"},
}};

// Seconds between 1970-01-01 and 2001-01-01, the epoch of the stored time stamps.
constexpr double kTaskEpochOffsetSeconds = 978307200.0;

double taskSeconds(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0 - kTaskEpochOffsetSeconds;
}

std::optional<QDateTime> taskTime(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((value.toDouble() + kTaskEpochOffsetSeconds) * 1000.0)), Qt::UTC);
}

QJsonArray taskStrings(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

// An optional member: absent or null is none; present with another type fails the record.
template <typename T, typename Read>
bool readOptional(const QJsonObject& object, const char* key, std::optional<T>& into, Read read)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    into = read(value);
    return into.has_value();
}

std::optional<QString> taskString(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<int> taskInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < -2147483648.0 || number > 2147483647.0)
        return std::nullopt;
    return int(number);
}

}  // namespace

QString toString(TaskLifecycle lifecycle) { return rawValue(kTaskLifecycles, lifecycle); }
std::optional<TaskLifecycle> taskLifecycleFromString(const QString& raw) { return caseForRawValue(kTaskLifecycles, raw); }

TaskState TaskState::make(const QString& utterance, const QDateTime& now)
{
    TaskState state;
    state.id = QUuid::createUuid();
    state.utterance = utterance;
    state.createdAt = now;
    state.updatedAt = now;
    return state;
}

void TaskState::advance(TaskLifecycle to, const QDateTime& now)
{
    lifecycle = to;
    updatedAt = now;
}

void TaskState::recordVerification(ToolVerificationMethod method, const ToolVerificationResult& result)
{
    verificationMethod = method;
    verificationSucceeded = result.passed;
    verificationSummary = result.summary;
}

void TaskState::recordUndoAction(const QString& toolName, const QStringList& sourcePaths, const QStringList& targetPaths,
                                 const QDateTime& now, const QStringList& createdFolders)
{
    undoAction = TaskUndoAction{toolName, sourcePaths, targetPaths, {}, createdFolders};
    // What stands at each target now is what undo may move back; a target with nothing there
    // leaves the record without stamps, and its undo is refused.
    for (const QString& path : targetPaths) {
        const auto stamp = TaskUndoItemStamp::of(path);
        if (!stamp) {
            undoAction->targetStamps.clear();
            break;
        }
        undoAction->targetStamps.append(*stamp);
    }
    undoConsumedAt.reset();
    updatedAt = now;
}

std::optional<TaskUndoItemStamp> TaskUndoItemStamp::of(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    TaskUndoItemStamp stamp;
    stamp.kind = S_ISREG(info.st_mode)   ? Kind::file
                 : S_ISDIR(info.st_mode) ? Kind::folder
                 : S_ISLNK(info.st_mode) ? Kind::link
                                         : Kind::other;
    // A folder's own size and time change with what is put in it; it stays the same folder.
    if (stamp.kind != Kind::folder) {
        stamp.size = qint64(info.st_size);
        stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    stamp.inode = QString::number(quint64(info.st_ino));
    stamp.device = QString::number(quint64(info.st_dev));
    return stamp;
}

namespace {

const char* const kTaskStampKinds[] = {"file", "folder", "link", "other"};

}  // namespace

QJsonObject TaskUndoItemStamp::toJson() const
{
    return {{"kind", QLatin1String(kTaskStampKinds[int(kind)])},
            {"size", double(size)},
            {"modifiedNs", QString::number(modifiedNs)},
            {"inode", inode},
            {"device", device}};
}

std::optional<TaskUndoItemStamp> TaskUndoItemStamp::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    TaskUndoItemStamp stamp;
    const QString kind = object.value("kind").toString();
    const auto found = std::find_if(std::begin(kTaskStampKinds), std::end(kTaskStampKinds),
                                    [&kind](const char* name) { return kind == QLatin1String(name); });
    bool modifiedRead = false;
    stamp.modifiedNs = object.value("modifiedNs").toString().toLongLong(&modifiedRead);
    if (!value.isObject() || found == std::end(kTaskStampKinds) || !object.value("size").isDouble() || !modifiedRead
        || !object.value("inode").isString() || !object.value("device").isString())
        return std::nullopt;
    stamp.kind = Kind(found - std::begin(kTaskStampKinds));
    stamp.size = qint64(object.value("size").toDouble());
    stamp.inode = object.value("inode").toString();
    stamp.device = object.value("device").toString();
    return stamp;
}

namespace {

const char* const kPlannedChangeKinds[] = {"move", "copy", "createFolder", "undo", "accountData"};

}  // namespace

std::optional<TaskPlannedChange> TaskPlannedChange::items(Kind kind, const QStringList& from, const QStringList& to)
{
    TaskPlannedChange change;
    change.kind = kind;
    change.fromPaths = from;
    change.toPaths = to;
    for (const QString& path : from) {
        const std::optional<TaskUndoItemStamp> stamp = TaskUndoItemStamp::of(path);
        if (!stamp)
            return std::nullopt;
        change.fromStamps.append(*stamp);
    }
    if (from.size() != to.size())
        return std::nullopt;
    return change;
}

QJsonObject TaskPlannedChange::toJson() const
{
    QJsonArray stamps;
    for (const TaskUndoItemStamp& stamp : fromStamps)
        stamps.append(stamp.toJson());
    QJsonObject object{{"kind", QLatin1String(kPlannedChangeKinds[int(kind)])},
                       {"fromPaths", taskStrings(fromPaths)},
                       {"toPaths", taskStrings(toPaths)},
                       {"fromStamps", stamps},
                       {"folders", taskStrings(folders)}};
    if (!removes.isEmpty())
        object.insert("removes", taskStrings(removes));
    if (undoes)
        object.insert("undoes", undoes->toString(QUuid::WithoutBraces).toUpper());
    if (!details.isEmpty()) {
        QJsonObject said;
        for (auto it = details.cbegin(); it != details.cend(); ++it)
            said.insert(it.key(), it.value());
        object.insert("details", said);
    }
    return object;
}

std::optional<TaskPlannedChange> TaskPlannedChange::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QString kind = object.value("kind").toString();
    const auto found = std::find_if(std::begin(kPlannedChangeKinds), std::end(kPlannedChangeKinds),
                                    [&kind](const char* name) { return kind == QLatin1String(name); });
    const auto from = json::stringList(object.value("fromPaths"));
    const auto to = json::stringList(object.value("toPaths"));
    const auto folders = json::stringList(object.value("folders"));
    if (!value.isObject() || found == std::end(kPlannedChangeKinds) || !from || !to || !folders || from->size() != to->size()
        || !object.value("fromStamps").isArray())
        return std::nullopt;
    TaskPlannedChange change;
    change.kind = Kind(found - std::begin(kPlannedChangeKinds));
    change.fromPaths = *from;
    change.toPaths = *to;
    change.folders = *folders;
    if (object.contains("removes")) {
        const auto removes = json::stringList(object.value("removes"));
        if (!removes)
            return std::nullopt;
        change.removes = *removes;
    }
    for (const QJsonValue& entry : object.value("fromStamps").toArray()) {
        const auto stamp = TaskUndoItemStamp::fromJson(entry);
        if (!stamp)
            return std::nullopt;
        change.fromStamps.append(*stamp);
    }
    if (change.fromStamps.size() != change.fromPaths.size())
        return std::nullopt;
    if (object.contains("undoes")) {
        const QUuid undoes = QUuid::fromString(object.value("undoes").toString());
        if (undoes.isNull())
            return std::nullopt;
        change.undoes = undoes;
    }
    if (object.contains("details")) {
        if (!object.value("details").isObject())
            return std::nullopt;
        const QJsonObject said = object.value("details").toObject();
        for (auto it = said.constBegin(); it != said.constEnd(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            change.details.insert(it.key(), it.value().toString());
        }
    }
    return change;
}

bool TaskState::isUndo() const
{
    return resolvedToolName == QLatin1String("undo_last_action") || (plannedChange && plannedChange->kind == TaskPlannedChange::Kind::undo);
}

bool TaskState::madeAChange() const
{
    const bool did = lifecycle == TaskLifecycle::done
                     || (lifecycle == TaskLifecycle::failed && (successCount > 0 || undoLetGo || (undoAction && undoAction->isValid())));
    if (!did || isUndo())
        return false;
    const std::optional<ToolDefinition> tool = resolvedToolName ? ToolRegistry::shared().definition(*resolvedToolName) : std::nullopt;
    return !(tool && tool->isReadOnly);
}

void TaskState::markUndoConsumed(const QDateTime& at)
{
    undoConsumedAt = at;
    updatedAt = at;
}

QJsonObject TaskState::toJson() const
{
    QJsonObject object{
        {"id", id.toString(QUuid::WithoutBraces).toUpper()},
        {"utterance", utterance},
        {"createdAt", taskSeconds(createdAt)},
        {"updatedAt", taskSeconds(updatedAt)},
        {"resolvedPaths", taskStrings(resolvedPaths)},
        {"lifecycle", toString(lifecycle)},
        {"successCount", successCount},
        {"failCount", failCount},
    };
    if (voicePlan)
        object.insert("voicePlan", ploxen::toJson(*voicePlan));
    if (resolvedToolName)
        object.insert("resolvedToolName", *resolvedToolName);
    if (riskLevel)
        object.insert("riskLevel", int(*riskLevel));
    if (confirmationPrompt)
        object.insert("confirmationPrompt", *confirmationPrompt);
    if (errorMessage)
        object.insert("errorMessage", *errorMessage);
    if (voiceResponse)
        object.insert("voiceResponse", *voiceResponse);
    if (verificationMethod)
        object.insert("verificationMethod", toString(*verificationMethod));
    if (verificationSucceeded)
        object.insert("verificationSucceeded", *verificationSucceeded);
    if (verificationSummary)
        object.insert("verificationSummary", *verificationSummary);
    if (undoAction) {
        QJsonObject undo{{"toolName", undoAction->toolName},
                         {"sourcePaths", taskStrings(undoAction->sourcePaths)},
                         {"targetPaths", taskStrings(undoAction->targetPaths)}};
        if (!undoAction->targetStamps.isEmpty()) {
            QJsonArray stamps;
            for (const TaskUndoItemStamp& stamp : undoAction->targetStamps)
                stamps.append(stamp.toJson());
            undo.insert("targetStamps", stamps);
        }
        if (!undoAction->createdFolders.isEmpty())
            undo.insert("createdFolders", taskStrings(undoAction->createdFolders));
        object.insert("undoAction", undo);
    }
    if (undoConsumedAt)
        object.insert("undoConsumedAt", taskSeconds(*undoConsumedAt));
    if (plannedChange)
        object.insert("plannedChange", plannedChange->toJson());
    if (cardActionId)
        object.insert("cardActionId", *cardActionId);
    if (undoLetGo)
        object.insert("undoLetGo", true);
    return object;
}

std::optional<TaskState> TaskState::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    TaskState state;
    const QString idText = object.value("id").toString();
    state.id = QUuid::fromString(idText);
    if (idText.size() != 36 || state.id.isNull())
        return std::nullopt;
    const auto utterance = taskString(object.value("utterance"));
    const auto created = taskTime(object.value("createdAt"));
    const auto updated = taskTime(object.value("updatedAt"));
    const auto paths = json::stringList(object.value("resolvedPaths"));
    const auto lifecycle = taskLifecycleFromString(object.value("lifecycle").toString());
    const auto successes = taskInteger(object.value("successCount"));
    const auto failures = taskInteger(object.value("failCount"));
    if (!utterance || !created || !updated || !paths || !lifecycle || !successes || !failures)
        return std::nullopt;
    state.utterance = *utterance;
    state.createdAt = *created;
    state.updatedAt = *updated;
    state.resolvedPaths = *paths;
    state.lifecycle = *lifecycle;
    state.successCount = *successes;
    state.failCount = *failures;
    // A plan that no longer reads (another version's intent, say) costs only the plan, never the
    // record of what was done and how to undo it.
    state.voicePlan = agentVoiceControlPlanFromJson(object.value("voicePlan"));
    const bool optionalsRead =
        readOptional(object, "resolvedToolName", state.resolvedToolName, taskString)
        && readOptional(object, "riskLevel", state.riskLevel,
                        [](const QJsonValue& v) {
                            const auto raw = taskInteger(v);
                            return raw ? riskLevelFromRawValue(*raw) : std::nullopt;
                        })
        && readOptional(object, "confirmationPrompt", state.confirmationPrompt, taskString)
        && readOptional(object, "errorMessage", state.errorMessage, taskString)
        && readOptional(object, "voiceResponse", state.voiceResponse, taskString)
        && readOptional(object, "verificationMethod", state.verificationMethod,
                        [](const QJsonValue& v) { return toolVerificationMethodFromString(v.toString()); })
        && readOptional(object, "verificationSucceeded", state.verificationSucceeded,
                        [](const QJsonValue& v) { return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt; })
        && readOptional(object, "verificationSummary", state.verificationSummary, taskString)
        && readOptional(object, "undoAction", state.undoAction,
                        [](const QJsonValue& v) -> std::optional<TaskUndoAction> {
                            const QJsonObject undo = v.toObject();
                            const auto tool = taskString(undo.value("toolName"));
                            const auto sources = json::stringList(undo.value("sourcePaths"));
                            const auto targets = json::stringList(undo.value("targetPaths"));
                            if (!v.isObject() || !tool || !sources || !targets)
                                return std::nullopt;
                            // Unreadable stamps leave none: such an undo is refused, not guessed at.
                            QList<TaskUndoItemStamp> stamps;
                            for (const QJsonValue& entry : undo.value("targetStamps").toArray()) {
                                const auto stamp = TaskUndoItemStamp::fromJson(entry);
                                if (!stamp) {
                                    stamps.clear();
                                    break;
                                }
                                stamps.append(*stamp);
                            }
                            const auto created = json::stringList(undo.value("createdFolders"));
                            return TaskUndoAction{*tool, *sources, *targets, stamps, created.value_or(QStringList())};
                        })
        && readOptional(object, "undoConsumedAt", state.undoConsumedAt, taskTime)
        && readOptional(object, "plannedChange", state.plannedChange, &TaskPlannedChange::fromJson)
        && readOptional(object, "cardActionId", state.cardActionId, taskString);
    if (!optionalsRead)
        return std::nullopt;
    state.undoLetGo = object.value("undoLetGo").toBool(false);
    return state;
}

namespace {

std::shared_ptr<TaskStateStore>& sharedTaskStore()
{
    static std::shared_ptr<TaskStateStore> store;
    return store;
}

TaskStateStore::FileWriter& sharedTaskWriter()
{
    static TaskStateStore::FileWriter writer;
    return writer;
}

}  // namespace

std::shared_ptr<TaskStateStore> TaskStateStore::forAccount(const AccountDataScope& scope)
{
    std::shared_ptr<TaskStateStore>& store = sharedTaskStore();
    const std::optional<QString> folder =
        AccountDataScope::directory(AppPaths::applicationSupport() + QStringLiteral("/TaskStates"), scope.current());
    const std::optional<QString> location = folder ? std::optional<QString>(*folder + QStringLiteral("/tasks.json")) : std::nullopt;
    if (!store || store->storageLocation() != location)
        store = std::make_shared<TaskStateStore>(location, std::function<QDateTime()>(), sharedTaskWriter());
    return store;
}

void TaskStateStore::useFileWriter(FileWriter writer)
{
    sharedTaskWriter() = std::move(writer);
    sharedTaskStore().reset();
}

TaskStateStore::TaskStateStore(std::optional<QString> storageLocation, std::function<QDateTime()> now, FileWriter writeFile)
    : location_(std::move(storageLocation)),
      now_(now ? std::move(now) : std::function<QDateTime()>([] { return QDateTime::currentDateTimeUtc(); })),
      writeFile_(writeFile ? std::move(writeFile)
                           : FileWriter([](const QString& path, const QByteArray& content) { return AppPaths::writeFileAtomically(path, content); })),
      writes_(std::make_shared<ThreadSerialQueue>(QStringLiteral("task-state-writes")))
{
    if (!location_)
        return;
    AppPaths::ensurePrivateFolder(QFileInfo(*location_).absolutePath());
    QFile file(*location_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const auto decoded = StoredCollectionCoding::decodeList<TaskState>(file.readAll(), &TaskState::fromJson);
    if (!decoded) {
        LogLine(QStringLiteral("[TaskStates]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("tasks.json cannot be read; a copy is kept in tasks.json.undecodable"))
            .kv(QStringLiteral("reason"), decoded.error());
        // Kept aside whole, so the next write does not lose what could not be read.
        QFile::copy(*location_, *location_ + QStringLiteral(".undecodable"));
        return;
    }
    if (!decoded.value().undecodable.isEmpty()) {
        LogLine(QStringLiteral("[TaskStates]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Task records cannot be read; kept in tasks.json.undecodable"))
            .kv(QStringLiteral("count"), int(decoded.value().undecodable.size()));
        AppPaths::writeFileAtomically(*location_ + QStringLiteral(".undecodable"),
                                      StoredCollectionCoding::encoded(decoded.value().undecodable));
    }
    recent_ = decoded.value().records;
    dropWhatUndoCannotReach();
    settleInterrupted();
}

TaskStateStore::~TaskStateStore()
{
    waitForWrites();
}

namespace {

// The records whose change runs in this process now: a store made meanwhile for the same file
// (the account shown again) leaves them to the store that runs them. Main thread.
QSet<QUuid>& changesRunning()
{
    static QSet<QUuid> running;
    return running;
}

}  // namespace

void TaskStateStore::save(const TaskState& state)
{
    if (state.isTerminal())
        changesRunning().remove(state.id);
    recent_.removeIf([&](const TaskState& existing) { return existing.id == state.id; });
    recent_.prepend(state);
    dropWhatUndoCannotReach();
    if (state.isTerminal())
        writeFile();
}

QStringList TaskStateStore::lastResolvedPaths() const
{
    for (const TaskState& state : recent_)
        if (!state.resolvedPaths.isEmpty())
            return state.resolvedPaths;
    return {};
}

std::optional<TaskState> TaskStateStore::lastTerminalState() const
{
    for (const TaskState& state : recent_)
        if (state.isTerminal())
            return state;
    return std::nullopt;
}

std::optional<TaskState> TaskStateStore::lastUndoable() const
{
    for (const TaskState& state : recent_)
        if (state.hasUnconsumedUndoAction())
            return state;
    return std::nullopt;
}

std::optional<TaskState> TaskStateStore::newestChange() const
{
    for (const TaskState& state : recent_)
        if (state.madeAChange() && !state.undoConsumedAt)
            return state;
    return std::nullopt;
}

namespace {

qsizetype encodedSize(const TaskState& state)
{
    return QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact).size() + 1;
}

// What undo needs of a change goes; what the user was told of it stays.
void letGoOfUndo(TaskState& state)
{
    state.undoAction.reset();
    state.resolvedPaths.clear();
    state.plannedChange.reset();
    state.undoLetGo = true;
}

}  // namespace

void TaskStateStore::dropWhatUndoCannotReach()
{
    // The bounds of undo's reach, from the newest record down: the change that falls beyond them
    // is where undo stops and says so; every change older than it lets go of its undo as well,
    // as none can be reached past it.
    qsizetype bytes = 0;
    int reached = 0;
    bool beyond = false;
    for (TaskState& state : recent_) {
        if (beyond) {
            const bool fileChange = state.undoAction || (state.plannedChange && state.plannedChange->kind != TaskPlannedChange::Kind::accountData);
            if (state.isTerminal() && fileChange)
                letGoOfUndo(state);
            continue;
        }
        bytes += encodedSize(state);
        if (!state.madeAChange() || state.undoConsumedAt)
            continue;
        // The first change that cannot be undone ends the reach.
        if (!state.hasUnconsumedUndoAction())
            break;
        ++reached;
        if (reached > 1 && (reached > maxUndoReach || bytes > maxUndoBytes)) {
            letGoOfUndo(state);
            beyond = true;
        }
    }
    if (recent_.size() <= maxRetained)
        return;
    // What "undo that" reaches, one undo after another: the newest change, and while each can be
    // undone, the change before it; the first that cannot be undone is what it says so of, and
    // nothing older is ever reached. Those stay, as does the newest record and every change being
    // made (what it did is told from it after a crash); the others go, oldest first, down to the
    // limit.
    QSet<QUuid> kept{recent_.constFirst().id};
    for (const TaskState& state : std::as_const(recent_)) {
        if (!state.isTerminal() && state.plannedChange)
            kept.insert(state.id);
    }
    for (const TaskState& state : std::as_const(recent_)) {
        if (!state.madeAChange() || state.undoConsumedAt)
            continue;
        kept.insert(state.id);
        if (!state.hasUnconsumedUndoAction())
            break;
    }
    for (qsizetype i = recent_.size() - 1; i >= 0 && recent_.size() > maxRetained; --i) {
        if (!kept.contains(recent_.at(i).id))
            recent_.removeAt(i);
    }
}

void TaskStateStore::markUndoConsumed(const QUuid& taskID)
{
    for (TaskState& state : recent_) {
        if (state.id == taskID) {
            state.markUndoConsumed(now_());
            writeFile();
            return;
        }
    }
}

QList<TaskState> TaskStateStore::recent(int limit) const
{
    return recent_.mid(0, qMax(0, limit));
}

void TaskStateStore::clear()
{
    recent_.clear();
    writeFile();
}

void TaskStateStore::waitForWrites()
{
    writes_->sync([] {});
}

QByteArray TaskStateStore::encodedFile() const
{
    QJsonArray array;
    for (const TaskState& state : recent_)
        if (state.isTerminal() || state.plannedChange)
            array.append(state.toJson());
    return StoredCollectionCoding::encoded(array);
}

QCoro::Task<bool> TaskStateStore::keepBeforeActing(TaskState state)
{
    save(state);
    changesRunning().insert(state.id);
    if (!location_)
        co_return true;
    const QByteArray bytes = encodedFile();
    const QString location = *location_;
    const auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> written = promise->future();
    promise->start();
    writes_->async([location, bytes, promise, write = writeFile_] {
        const auto result = write(location, bytes);
        if (!result)
            LogLine(QStringLiteral("[TaskStates]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("A file change was not started: its record could not be written"))
                .kv(QStringLiteral("reason"), result.error());
        promise->addResult(result.ok());
        promise->finish();
    });
    const bool kept = co_await written;
    if (!kept)
        changesRunning().remove(state.id);
    co_return kept;
}

std::optional<TaskState> TaskStateStore::withId(const QUuid& id) const
{
    for (const TaskState& state : recent_)
        if (state.id == id)
            return state;
    return std::nullopt;
}

bool TaskStateStore::isBeingMade(const QUuid& id)
{
    return changesRunning().contains(id);
}

std::optional<TaskState> TaskStateStore::forCard(const QString& cardActionId) const
{
    if (cardActionId.isEmpty())
        return std::nullopt;
    for (const TaskState& state : recent_)
        if (state.cardActionId == cardActionId)
            return state;
    return std::nullopt;
}

namespace {

// What stood at an origin just before the change (`before`) stands at `now`'s path: the same
// kind, size and time of change and, on one file system, the same file (a move to another one
// copies, which keeps the time but not the file).
bool isTheItem(const TaskUndoItemStamp& before, const std::optional<TaskUndoItemStamp>& now)
{
    return now && now->kind == before.kind && now->size == before.size && now->modifiedNs == before.modifiedNs
           && (now->device != before.device || now->inode == before.inode);
}

// Nanoseconds of the last change, links not followed; none when nothing stands there.
std::optional<qint64> modifiedNsOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// A whole copy of what stood at `from` stands at `to`: a copy ends by giving its copy the
// original's time of change (a folder's once everything in it is copied), so a copy cut off
// midway has a later one.
bool isWholeCopy(const QString& from, const TaskUndoItemStamp& before, const QString& to)
{
    const std::optional<TaskUndoItemStamp> copy = TaskUndoItemStamp::of(to);
    if (!copy || copy->kind != before.kind || (copy->device == before.device && copy->inode == before.inode))
        return false;
    if (before.kind != TaskUndoItemStamp::Kind::folder)
        return copy->size == before.size && copy->modifiedNs == before.modifiedNs;
    const std::optional<qint64> original = modifiedNsOf(from);
    return original && modifiedNsOf(to) == original;
}

bool isMadeFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// "a", "a and b", "a, b and c".
QString joinedFolderNames(const QStringList& names)
{
    if (names.size() <= 1)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

// "a.pdf", "a.pdf and b.pdf", "3 files".
QString settledNames(const QStringList& paths)
{
    if (paths.size() == 1)
        return QFileInfo(paths.first()).fileName();
    if (paths.size() == 2)
        return QFileInfo(paths.first()).fileName() + QStringLiteral(" and ") + QFileInfo(paths.last()).fileName();
    return QStringLiteral("%1 files").arg(paths.size());
}

// The one folder all of `paths` lie in, by its name; empty when they lie in several.
QString sharedFolderName(const QStringList& paths)
{
    QString folder;
    for (const QString& path : paths) {
        const QString parent = QFileInfo(path).absolutePath();
        if (!folder.isEmpty() && parent != folder)
            return QString();
        folder = parent;
    }
    return QFileInfo(folder).fileName();
}

// "<verb> the copy a.pdf from Desktop<end>", "<verb> the copies a.pdf and b.pdf from Desktop<end>".
QString copiesFrom(const QStringList& copies, const char* verb, const char* end)
{
    const QString from = sharedFolderName(copies);
    const QString what = (copies.size() == 1 ? QStringLiteral("the copy ") : QStringLiteral("the copies ")) + settledNames(copies);
    return QString::fromLatin1(verb) + QLatin1Char(' ') + what + (from.isEmpty() ? QString() : QStringLiteral(" from ") + from)
           + QString::fromLatin1(end);
}

}  // namespace

QString removedCopiesSentence(const QStringList& copies)
{
    return copiesFrom(copies, "Removed", ".");
}

QString removeCopiesQuestion(const QStringList& copies)
{
    return copiesFrom(copies, "Remove", "?");
}

QString cannotUndoSentence(const TaskState& change)
{
    QString said = change.voiceResponse.value_or(QString()).simplified();
    while (said.endsWith(QLatin1Char('.')))
        said.chop(1);
    if (said.isEmpty())
        said = QStringLiteral("\"%1\"").arg(change.utterance.simplified());
    if (change.undoLetGo)
        return QStringLiteral("Nothing was undone: the last change (%1) can no longer be undone; Ploxen keeps the undo of its newest changes only.")
            .arg(said);
    return QStringLiteral("Nothing was undone: the last change (%1) cannot be undone.").arg(said);
}

TaskState TaskStateStore::settledFromDisk(TaskState interrupted, std::optional<QUuid>* undone)
{
    TaskState state = std::move(interrupted);
    if (undone)
        undone->reset();
    if (!state.plannedChange || state.isTerminal() || state.plannedChange->kind == TaskPlannedChange::Kind::accountData)
        return state;
    const TaskPlannedChange change = *state.plannedChange;
    using Kind = TaskPlannedChange::Kind;
    QStringList landedFrom;
    QStringList landedTo;
    for (qsizetype i = 0; i < change.fromPaths.size(); ++i) {
        const QString& from = change.fromPaths.at(i);
        const QString& to = change.toPaths.at(i);
        const TaskUndoItemStamp& before = change.fromStamps.at(i);
        const bool landed = change.kind == Kind::copy
                                ? isWholeCopy(from, before, to)
                                : isTheItem(before, TaskUndoItemStamp::of(to)) && !(TaskUndoItemStamp::of(from) == before);
        if (landed) {
            landedFrom.append(from);
            landedTo.append(to);
        }
    }
    // Copies an undo takes away are gone once it landed.
    QStringList removed;
    for (const QString& copy : change.removes)
        if (!FileOps::exists(copy))
            removed.append(copy);
    const qsizetype planned = change.fromPaths.size() + change.removes.size();
    const qsizetype landedCount = landedFrom.size() + removed.size();
    QStringList folders;
    for (const QString& folder : change.folders)
        if (change.kind == Kind::undo ? !FileOps::exists(folder) : isMadeFolder(folder))
            folders.append(folder);
    const bool allLanded = landedCount == planned && (planned > 0 || folders.size() == change.folders.size());
    const bool someLanded = landedCount > 0 || (planned == 0 && !folders.isEmpty());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    state.resolvedPaths = landedTo;
    state.successCount = int(planned > 0 ? landedCount : folders.size());
    state.failCount = int(planned > 0 ? planned - landedCount : change.folders.size() - folders.size());
    QString sentence;
    switch (change.kind) {
    case Kind::move: {
        const QString into = sharedFolderName(landedTo);
        const bool renamed = landedFrom.size() == 1 && QFileInfo(landedFrom.first()).absolutePath() == QFileInfo(landedTo.first()).absolutePath();
        if (renamed)
            sentence = QStringLiteral("Renamed %1 to %2.").arg(QFileInfo(landedFrom.first()).fileName(), QFileInfo(landedTo.first()).fileName());
        else if (!landedTo.isEmpty())
            sentence = into.isEmpty() ? QStringLiteral("Moved %1.").arg(settledNames(landedTo))
                                      : QStringLiteral("Moved %1 to %2.").arg(settledNames(landedTo), into);
        // What landed goes back with undo, also after a partial run; the folders made for it stay
        // until an undo finds them empty.
        if (!landedFrom.isEmpty())
            state.recordUndoAction(state.resolvedToolName.value_or(QStringLiteral("move_files")), landedFrom, landedTo, now, folders);
        break;
    }
    case Kind::copy: {
        const QString into = sharedFolderName(landedTo);
        if (!landedTo.isEmpty())
            sentence = into.isEmpty() ? QStringLiteral("Copied %1.").arg(settledNames(landedTo))
                                      : QStringLiteral("Copied %1 to %2.").arg(settledNames(landedTo), into);
        // Its undo takes the whole copies away again.
        if (!landedFrom.isEmpty())
            state.recordUndoAction(QStringLiteral("copy_file"), landedFrom, landedTo, now);
        break;
    }
    case Kind::createFolder:
        if (!folders.isEmpty()) {
            const QFileInfo made(folders.first());
            sentence = QStringLiteral("Created the folder %1 in %2.").arg(made.fileName(), QFileInfo(made.absolutePath()).fileName());
            state.recordUndoAction(state.resolvedToolName.value_or(QStringLiteral("create_folder")), {}, {}, now, folders);
        }
        break;
    case Kind::undo: {
        QStringList said;
        // A rename taken back gives the item its old name in its own folder: told as a rename.
        QStringList putBack;
        for (qsizetype i = 0; i < landedTo.size(); ++i) {
            if (QFileInfo(landedFrom.at(i)).absolutePath() == QFileInfo(landedTo.at(i)).absolutePath())
                said.append(QStringLiteral("Renamed %1 back to %2.").arg(QFileInfo(landedFrom.at(i)).fileName(), QFileInfo(landedTo.at(i)).fileName()));
            else
                putBack.append(landedTo.at(i));
        }
        if (!putBack.isEmpty()) {
            const QString back = sharedFolderName(putBack);
            said.append(back.isEmpty() ? QStringLiteral("Put %1 back.").arg(settledNames(putBack))
                                       : QStringLiteral("Put %1 back in %2.").arg(settledNames(putBack), back));
        }
        if (!removed.isEmpty())
            said.append(removedCopiesSentence(removed));
        if (!folders.isEmpty() && (planned == 0 || allLanded)) {
            QStringList names;
            for (const QString& folder : folders)
                names.append(QFileInfo(folder).fileName());
            said.append((names.size() == 1 ? QStringLiteral("Removed the folder %1.") : QStringLiteral("Removed the folders %1."))
                            .arg(joinedFolderNames(names)));
        }
        sentence = said.join(QLatin1Char(' '));
        if (allLanded && undone)
            *undone = change.undoes;
        break;
    }
    }
    // A copy cut off while it was written leaves part of one where it was going.
    QStringList partial;
    if (change.kind == Kind::copy)
        for (const QString& to : change.toPaths)
            if (!landedTo.contains(to) && FileOps::exists(to))
                partial.append(to);
    const QString partialSaid =
        partial.isEmpty() ? QString()
                          : QStringLiteral("%1%2 %3 not a whole copy.")
                                .arg(settledNames(partial), sharedFolderName(partial).isEmpty() ? QString() : QStringLiteral(" in ") + sharedFolderName(partial),
                                     partial.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    if (allLanded) {
        state.voiceResponse = sentence;
        state.errorMessage.reset();
        state.advance(TaskLifecycle::done, now);
    } else if (someLanded) {
        state.voiceResponse = sentence + (partial.isEmpty() ? QStringLiteral(" Ploxen closed before the rest was done; it stayed as it was.")
                                                            : QStringLiteral(" Ploxen closed before the rest was done; ") + partialSaid);
        state.errorMessage = QStringLiteral("Interrupted: %1 of %2 done.").arg(state.successCount).arg(state.successCount + state.failCount);
        state.advance(TaskLifecycle::failed, now);
    } else {
        // The disk is as it was before the change: whether nothing was done, or another program
        // took it back since, is not told from it.
        state.undoAction.reset();
        state.voiceResponse = partial.isEmpty() ? QStringLiteral("Ploxen closed before this change was finished; everything is as it was before it.")
                                                : QStringLiteral("Ploxen closed before this copy was finished; ") + partialSaid;
        state.errorMessage = QStringLiteral("Interrupted; nothing of it was finished.");
        state.advance(TaskLifecycle::failed, now);
    }
    return state;
}

void TaskStateStore::settleInterrupted()
{
    bool settled = false;
    for (TaskState& state : recent_) {
        if (state.isTerminal() || !state.plannedChange || changesRunning().contains(state.id)
            || state.plannedChange->kind == TaskPlannedChange::Kind::accountData)
            continue;
        std::optional<QUuid> undone;
        state = settledFromDisk(state, &undone);
        settled = true;
        LogLine(QStringLiteral("[TaskStates]"))
            .text(QStringLiteral("A file change the application stopped in the middle of is settled from the disk"))
            .kv(QStringLiteral("lifecycle"), toString(state.lifecycle))
            .kv(QStringLiteral("done"), state.successCount)
            .kv(QStringLiteral("notDone"), state.failCount);
        if (undone) {
            for (TaskState& other : recent_)
                if (other.id == *undone && !other.undoConsumedAt)
                    other.markUndoConsumed(now_());
        }
    }
    if (settled)
        writeFile();
}

void TaskStateStore::writeFile()
{
    if (!location_)
        return;
    const QByteArray bytes = encodedFile();
    const QString location = *location_;
    writes_->async([location, bytes, write = writeFile_] {
        if (auto written = write(location, bytes); !written)
            LogLine(QStringLiteral("[TaskStates]"), QStringLiteral("⚠️"), LogLevel::Warning).text(written.error());
    });
}

}  // namespace ploxen
