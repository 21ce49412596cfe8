#include "agent/TaskState.h"
#include "records/JsonCoding.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/RawValues.h"
#include "settings/AccountDataScope.h"
#include "settings/StoredCollectionCoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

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
        && readOptional(object, "undoConsumedAt", state.undoConsumedAt, taskTime);
    if (!optionalsRead)
        return std::nullopt;
    return state;
}

std::shared_ptr<TaskStateStore> TaskStateStore::forAccount(const AccountDataScope& scope)
{
    static std::shared_ptr<TaskStateStore> store;
    const std::optional<QString> folder =
        AccountDataScope::directory(AppPaths::applicationSupport() + QStringLiteral("/TaskStates"), scope.current());
    const std::optional<QString> location = folder ? std::optional<QString>(*folder + QStringLiteral("/tasks.json")) : std::nullopt;
    if (!store || store->storageLocation() != location)
        store = std::make_shared<TaskStateStore>(location);
    return store;
}

TaskStateStore::TaskStateStore(std::optional<QString> storageLocation, std::function<QDateTime()> now)
    : location_(std::move(storageLocation)),
      now_(now ? std::move(now) : std::function<QDateTime()>([] { return QDateTime::currentDateTimeUtc(); })),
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
    recent_ = decoded.value().records.mid(0, maxRetained);
}

TaskStateStore::~TaskStateStore()
{
    waitForWrites();
}

void TaskStateStore::save(const TaskState& state)
{
    recent_.removeIf([&](const TaskState& existing) { return existing.id == state.id; });
    recent_.prepend(state);
    if (recent_.size() > maxRetained)
        recent_.resize(maxRetained);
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

void TaskStateStore::writeFile()
{
    if (!location_)
        return;
    QJsonArray array;
    for (const TaskState& state : recent_)
        if (state.isTerminal())
            array.append(state.toJson());
    const QByteArray bytes = StoredCollectionCoding::encoded(array);
    const QString location = *location_;
    writes_->async([location, bytes] {
        if (auto written = AppPaths::writeFileAtomically(location, bytes); !written)
            LogLine(QStringLiteral("[TaskStates]"), QStringLiteral("⚠️"), LogLevel::Warning).text(written.error());
    });
}

}  // namespace ploxen
