#pragma once

#include "diagnostics/LocalFeedbackSink.h"
#include "diagnostics/SharedJsonRecordFile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

namespace ploxen {

class SerialQueue;

// The local feedback file ("feedback.json" in the application's support folder): a pretty-printed
// JSON array of entries, oldest first, with ISO 8601 dates. Entries are added off the main thread
// under the shared-file lock, so entries of other running copies are kept, and the file stays
// bounded: at most `maximumLatencyEntries` automatic latency entries (the oldest go first) and at
// most `maximumEntries` in all.
class LocalFeedbackStore final : public LocalFeedbackSink {
public:
    static constexpr int maximumLatencyEntries = 500;
    static constexpr int maximumEntries = 2000;

    struct Dependencies {
        QString path;
        SerialQueue& queue;
        std::function<QDateTime()> wallNow = [] { return QDateTime::currentDateTimeUtc(); };
        // Empty: the build information current when an entry is submitted.
        QString appVersion;
        QString osVersion;
    };

    explicit LocalFeedbackStore(Dependencies dependencies);
    ~LocalFeedbackStore() override;

    // The process's store over the support folder, written on its own queue.
    static LocalFeedbackStore& shared();
    static QString defaultPath();

    void submitLocal(const FeedbackSubmission& entry) override;
    SharedJsonRecordFile& file() { return file_; }

    // One stored entry: id (upper-case UUID), timestamp, rating, comment, transcriptText (never set
    // here), appVersion, osVersion, feedbackType and the three diagnostics texts when present.
    static QJsonObject entryJson(const FeedbackSubmission& entry, const QUuid& id, const QDateTime& timestamp,
                                 const QString& appVersion, const QString& osVersion);
    static SharedJsonRecordFile::Format fileFormat(const QString& path);

private:
    Dependencies d_;
    SharedJsonRecordFile file_;
};

}  // namespace ploxen
