/*
 * Supplies a file card's texts, decides whether a click opens the path or only reveals it, and
 * keeps the list of files a preview steps through. open() relies on
 * mayOpenWithDefaultApplication() for the choice, while AgentFilePreviewSelection holds the
 * preview's files and the selected one as local file URLs.
 */
#include "ui/agent/AgentFileCard.h"

#include "platform/ByteCountFormatter.h"
#include "ui/theme/RelativeTimeText.h"

#include <QDir>
#include <QFileInfo>

namespace ploxen {

namespace AgentFileCard {

QString kindLabel(AssistantAgentFileEntryKind kind)
{
    return kind == AssistantAgentFileEntryKind::folder ? QStringLiteral("Folder") : QStringLiteral("File");
}

// The size comes before the time, and a value that isn't known is left out, so the list has from
// zero to two entries.
QStringList detailTexts(std::optional<qint64> size, std::optional<Date> modified, Date now, const QLocale& locale)
{
    QStringList texts;
    if (size)
        texts << ByteCountFormatter::format(*size, ByteCountFormatter::CountStyle::file, locale);
    if (modified)
        texts << relativeTimeText(modified->secondsSince(now), locale, RelativeTimeStyle::abbreviatedNumeric);
    return texts;
}

bool mayOpenWithDefaultApplication(const QString& path)
{
    // A relative path would be resolved against the process's working directory, so it is refused.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    // Follows links: what opens is the target.
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // Must come before the last test: folders normally carry the execute permission and are not
    // regular files, so they would be refused there.
    if (info.isDir())
        return true;
    return info.isFile() && !info.isExecutable() && info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) != 0;
}

// Calls exactly one of the two callbacks. A path that is empty, relative or missing goes to reveal
// as well.
OpenOutcome open(const QString& path, const std::function<bool(const QUrl&)>& openUrl,
                 const std::function<void(const QString&)>& reveal)
{
    if (mayOpenWithDefaultApplication(path)) {
        openUrl(QUrl::fromLocalFile(path));
        return OpenOutcome::opened;
    }
    reveal(path);
    return OpenOutcome::revealed;
}

}  // namespace AgentFileCard

void AgentFilePreviewSelection::activate(const QStringList& paths, const QString& selectedPath)
{
    previewUrls_.clear();
    // Without a list, the selected file becomes the only entry, so the preview still has something
    // to step through.
    for (const QString& path : paths.isEmpty() ? QStringList{selectedPath} : paths)
        previewUrls_.append(QUrl::fromLocalFile(path));
    selectedUrl_ = QUrl::fromLocalFile(selectedPath);
}

// With a path, clears only if that file is still the selected one, so closing an earlier file
// leaves a newer selection in place. Without a path it clears whatever is selected.
void AgentFilePreviewSelection::clear(const std::optional<QString>& selectedPath)
{
    if (selectedPath && (!selectedUrl_ || selectedUrl_->toLocalFile() != *selectedPath))
        return;
    previewUrls_.clear();
    selectedUrl_.reset();
}

std::optional<qsizetype> AgentFilePreviewSelection::startIndex() const
{
    if (!selectedUrl_)
        return std::nullopt;
    // The selected file need not be in the list given to activate(); if it isn't, there is no
    // start index.
    const qsizetype index = previewUrls_.indexOf(*selectedUrl_);
    return index >= 0 ? std::optional<qsizetype>(index) : std::nullopt;
}

}  // namespace ploxen
