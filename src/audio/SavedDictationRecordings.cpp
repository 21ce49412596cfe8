#include "audio/SavedDictationRecordings.h"

#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"
#include "platform/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace ploxen {

namespace {

const QString kSavedDictationRecordingsTag = QStringLiteral("[AudioEngine]");
const QString kRecordingsFolder = QStringLiteral("/Ploxen/Recordings");
// More saves in one second than this is not a dictation any more.
constexpr int kMaxNameAttempts = 1000;

void savedDictationRecordingsLog(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kSavedDictationRecordingsTag, QString(), level).text(text);
}

}  // namespace

SavedDictationRecordings::SavedDictationRecordings(AccountDataScope& scope, const Clock& clock,
                                                   std::function<QString()> documentsFolder)
    : scope_(scope)
    , clock_(clock)
    , documentsFolder_(documentsFolder ? std::move(documentsFolder) : std::function<QString()>(&AppPaths::documents))
{
}

std::optional<QString> SavedDictationRecordings::folder(const AccountDataLease& lease) const
{
    const QString documents = documentsFolder_();
    if (documents.isEmpty())
        return std::nullopt;
    return AccountDataScope::directory(documents + kRecordingsFolder, lease);
}

std::optional<QString> SavedDictationRecordings::save(const QByteArray& wav, const AccountDataLease& owner)
{
    if (!scope_.isCurrent(owner))
        return std::nullopt;
    if (documentsFolder_().isEmpty()) {
        savedDictationRecordingsLog(QStringLiteral("Failed to get documents directory"), LogLevel::Error);
        return std::nullopt;
    }
    const std::optional<QString> accountFolder = folder(owner);
    if (!accountFolder)
        return std::nullopt;
    purgeExpired(retentionSeconds);
    if (!AppPaths::ensurePrivateFolder(*accountFolder)) {
        savedDictationRecordingsLog(QStringLiteral("Failed to create recordings directory: %1").arg(*accountFolder), LogLevel::Error);
        return std::nullopt;
    }

    const QString stamp = clock_.wallNow().toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QDir dir(*accountFolder);
    QString name;
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString candidate = attempt == 1 ? QStringLiteral("recording_%1.wav").arg(stamp)
                                               : QStringLiteral("recording_%1_%2.wav").arg(stamp).arg(attempt);
        if (!QFileInfo::exists(dir.filePath(candidate))) {
            name = candidate;
            break;
        }
    }
    if (name.isEmpty()) {
        savedDictationRecordingsLog(QStringLiteral("Failed to save audio: no free file name for %1").arg(stamp), LogLevel::Error);
        return std::nullopt;
    }
    const QString path = dir.filePath(name);
    if (const auto written = AppPaths::writeFileAtomically(path, wav); !written) {
        savedDictationRecordingsLog(QStringLiteral("Failed to save audio: %1").arg(written.error()), LogLevel::Error);
        return std::nullopt;
    }
    savedDictationRecordingsLog(QStringLiteral("Audio saved to: %1").arg(path));
    return name;
}

int SavedDictationRecordings::purgeExpired(double maxAgeSeconds)
{
    const std::optional<QString> accountFolder = folder(scope_.current());
    if (!accountFolder || !QFileInfo(*accountFolder).isDir())
        return 0;
    const QDateTime cutoff = clock_.wallNow().addMSecs(-qint64(maxAgeSeconds * 1000.0));
    const QFileInfoList entries = QDir(*accountFolder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    int removed = 0;
    for (const QFileInfo& entry : entries) {
        if (entry.suffix().toLower() != QLatin1String("wav"))
            continue;
        const QDateTime modified = entry.lastModified();
        // An unreadable date counts as long ago.
        if (modified.isValid() && modified >= cutoff)
            continue;
        if (const auto done = FileRemoval::removeFile(documentsFolder_() + kRecordingsFolder, entry.absoluteFilePath()); done)
            ++removed;
        else
            savedDictationRecordingsLog(QStringLiteral("Failed to remove expired recording: ") + done.error(), LogLevel::Warning);
    }
    if (removed > 0)
        savedDictationRecordingsLog(QString::asprintf("Purged %d saved recordings older than %.0f hours", removed, maxAgeSeconds / 3600.0));
    return removed;
}

void SavedDictationRecordings::clear()
{
    const std::optional<QString> accountFolder = folder(scope_.current());
    if (!accountFolder || (!QFileInfo::exists(*accountFolder) && !QFileInfo(*accountFolder).isSymLink()))
        return;
    if (const auto removed = FileRemoval::remove(documentsFolder_() + kRecordingsFolder, *accountFolder); removed)
        savedDictationRecordingsLog(QStringLiteral("Cleared saved recordings"));
    else
        savedDictationRecordingsLog(QStringLiteral("Failed to clear recordings: ") + removed.error(), LogLevel::Error);
}

qint64 SavedDictationRecordings::totalSize() const
{
    const std::optional<QString> accountFolder = folder(scope_.current());
    if (!accountFolder || !QFileInfo(*accountFolder).isDir())
        return 0;
    qint64 total = 0;
    QDirIterator it(*accountFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += std::max<qint64>(0, it.fileInfo().size());
    }
    return total;
}

}  // namespace ploxen
