#pragma once

// The short sentences native tools answer with.

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace ploxen::AssistantResponseFormatter {

// A failure as the user reads it: the reason as a sentence of its own. It never names the tool
// that failed ("find_files failed: ..."): those names are the program's, not the user's.
inline QString failed(const QString& reason)
{
    const QString said = reason.trimmed();
    return said.isEmpty() ? said : said.left(1).toUpper() + said.mid(1);
}
inline QString cancelled() { return QStringLiteral("Cancelled."); }
inline QString fileOpen(const QString& name) { return QStringLiteral("Opened ") + name + QLatin1Char('.'); }
inline QString fileSaved(const QString& name) { return QStringLiteral("Saved ") + name + QLatin1Char('.'); }
inline QString undoCompleted(int count)
{
    return count == 1 ? QStringLiteral("Undid last file action.")
                      : QStringLiteral("Undid last file action for %1 files.").arg(count);
}
// The time of day only, in the user's locale and time zone, never the date.
inline QString reminderCreated(const QString& title, const std::optional<QDateTime>& at = std::nullopt)
{
    if (!at)
        return QStringLiteral("Reminder set: ") + title + QLatin1Char('.');
    return QStringLiteral("Reminder set: ") + title + QStringLiteral(" at ")
        + QLocale().toString(at->toLocalTime().time(), QLocale::ShortFormat) + QLatin1Char('.');
}
inline QString noteCreated(const QString& title) { return QStringLiteral("Note created: ") + title + QLatin1Char('.'); }
inline QString shortcutLaunched() { return QStringLiteral("Shortcut launched."); }
inline QString searchResult(int count, const QString& query)
{
    if (count > 0)
        return QStringLiteral("Found %1 %2 matching \"%3\".").arg(count).arg(count == 1 ? "file" : "files", query);
    return QStringLiteral("No files found matching \"%1\".").arg(query);
}
inline QString fileRenamed(const QString& name) { return QStringLiteral("Renamed to ") + name + QLatin1Char('.'); }
inline QString fileCopied(const QString& name) { return QStringLiteral("Copied to ") + name + QLatin1Char('.'); }
inline QString fileEdited(const QString& name) { return QStringLiteral("Edited ") + name + QStringLiteral(". Backup kept."); }
inline QString fileMove(int found, int moved, int failedCount)
{
    return QStringLiteral("Found %1. Moved %2. Failed %3.").arg(found).arg(moved).arg(failedCount);
}

}  // namespace ploxen::AssistantResponseFormatter
