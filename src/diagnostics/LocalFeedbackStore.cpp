/*
 * Turns feedback submissions into JSON records and appends them to a bounded file through a serial
 * queue. A submission is completed on the calling thread with a new id, the time and the version
 * texts, then handed to the record file, which is set up here with a record check and a trimming
 * function. The queue is held by reference, so it must outlive the store, whose destructor flushes
 * the file.
 */
#include "diagnostics/LocalFeedbackStore.h"

#include "diagnostics/DiagnosticsBuildInfo.h"
#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/SerialQueue.h"
#include "records/JsonCoding.h"

#include <QJsonArray>

#include <algorithm>

namespace ploxen {

namespace {

const QString kLocalFeedbackLatencyType = QStringLiteral("dictation_latency");

// Drops the oldest latency entries beyond their own cap, then the oldest entries beyond the cap of
// the whole file. Entries a person wrote are never dropped for automatic ones.
void boundFeedbackEntries(QJsonArray& entries)
{
    // Counting first tells the next loop how many to take from the front: with 503 latency entries
    // the first three go. An element that is not an object reads as an empty object and is not
    // counted.
    int latency = 0;
    for (const QJsonValue& entry : entries)
        latency += entry.toObject().value(QStringLiteral("feedbackType")).toString() == kLocalFeedbackLatencyType ? 1 : 0;
    for (qsizetype i = 0; i < entries.size() && latency > LocalFeedbackStore::maximumLatencyEntries;) {
        if (entries.at(i).toObject().value(QStringLiteral("feedbackType")).toString() == kLocalFeedbackLatencyType) {
            // The index stays put after a removal, because the next entry has moved into this
            // position.
            entries.removeAt(i);
            --latency;
        } else {
            ++i;
        }
    }
    while (entries.size() > LocalFeedbackStore::maximumEntries)
        entries.removeFirst();
}

}  // namespace

LocalFeedbackStore::LocalFeedbackStore(Dependencies dependencies)
    : d_(std::move(dependencies))
    , file_(fileFormat(d_.path), d_.queue)
{
}

LocalFeedbackStore::~LocalFeedbackStore()
{
    file_.flush();
}

LocalFeedbackStore& LocalFeedbackStore::shared()
{
    // Function statics are destroyed in reverse order of construction, so the queue, declared
    // first, still exists when the store's destructor flushes.
    static ThreadSerialQueue queue(QStringLiteral("app.ploxen.feedback"));
    static LocalFeedbackStore store(Dependencies{defaultPath(), queue, [] { return QDateTime::currentDateTimeUtc(); }, {}, {}});
    return store;
}

QString LocalFeedbackStore::defaultPath()
{
    return AppPaths::applicationSupport() + QStringLiteral("/feedback.json");
}

SharedJsonRecordFile::Format LocalFeedbackStore::fileFormat(const QString& path)
{
    SharedJsonRecordFile::Format format;
    format.path = path;
    format.indented = true;
    // Both fields must be strings; the trimming reads the type to tell latency entries from the
    // others.
    format.isValidRecord = [](const QJsonObject& object) {
        return object.value(QStringLiteral("id")).isString() && object.value(QStringLiteral("feedbackType")).isString();
    };
    format.bound = boundFeedbackEntries;
    return format;
}

QJsonObject LocalFeedbackStore::entryJson(const FeedbackSubmission& entry, const QUuid& id, const QDateTime& timestamp,
                                          const QString& appVersion, const QString& osVersion)
{
    // Times are stored in UTC whatever zone the caller used, and a rating outside the range is
    // pulled in: 0 becomes 1 and 9 becomes 5.
    QJsonObject object{
        {QStringLiteral("id"), json::uuidString(id)},
        {QStringLiteral("timestamp"), timestamp.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("rating"), std::clamp(entry.rating, 1, 5)},
        {QStringLiteral("comment"), entry.comment},
        {QStringLiteral("appVersion"), appVersion},
        {QStringLiteral("osVersion"), osVersion},
        {QStringLiteral("feedbackType"), entry.feedbackType},
    };
    json::putOptional(object, QStringLiteral("diagnosticsPayload"), entry.diagnosticsPayload);
    json::putOptional(object, QStringLiteral("diagnosticsVersion"), entry.diagnosticsVersion);
    json::putOptional(object, QStringLiteral("diagnosticsScope"), entry.diagnosticsScope);
    return object;
}

void LocalFeedbackStore::submitLocal(const FeedbackSubmission& entry)
{
    const DiagnosticsBuildInfo build = DiagnosticsBuildInfo::current();
    const QString appVersion = d_.appVersion.isEmpty() ? build.appVersion : d_.appVersion;
    const QString osVersion = d_.osVersion.isEmpty() ? build.osVersion : d_.osVersion;
    // The id and the time are fixed here, at the call, and not when the queue gets round to
    // writing.
    file_.append(entryJson(entry, QUuid::createUuid(), d_.wallNow(), appVersion, osVersion), [](const QJsonArray& all) {
        LogLine(QStringLiteral("[FeedbackManager]")).text(QStringLiteral("Feedback saved locally (total: %1)").arg(all.size()));
    });
}

}  // namespace ploxen
