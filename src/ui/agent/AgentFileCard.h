#pragma once

// The agent's file rows: their kind badge and detail texts, what the Open action may hand to the
// desktop, and the selection the preview window shows.

#include "agent/AssistantAgentFileFrames.h"
#include "platform/Date.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace ploxen {

namespace AgentFileCard {

// "Folder" or "File".
QString kindLabel(AssistantAgentFileEntryKind kind);
// The size in decimal file units ("1.2 MB") and the age in short units ("2 hr. ago"), each only
// when known.
QStringList detailTexts(std::optional<qint64> size, std::optional<Date> modified, Date now, const QLocale& locale = QLocale());

enum class OpenOutcome { opened, revealed };

// A path from the agent opens with its default application only when it is absolute and names an
// existing folder or a file that cannot run (no execute permission, not a desktop entry): the
// default handler of a script or launcher might run it. Everything else is shown in the file
// manager instead.
bool mayOpenWithDefaultApplication(const QString& path);
OpenOutcome open(const QString& path, const std::function<bool(const QUrl&)>& openUrl,
                 const std::function<void(const QString&)>& reveal);

}  // namespace AgentFileCard

// The file list the preview shows and the file it starts on; one answer's rows set it.
class AgentFilePreviewSelection {
public:
    // The list is `paths`, or `selectedPath` alone when it is empty; nothing is checked on disk.
    void activate(const QStringList& paths, const QString& selectedPath);
    // Clears it, unless a path is given and another answer's file is now selected.
    void clear(const std::optional<QString>& selectedPath = std::nullopt);

    const QList<QUrl>& previewUrls() const { return previewUrls_; }
    const std::optional<QUrl>& selectedUrl() const { return selectedUrl_; }
    // The index to show first: the first entry equal to the selected file, or none.
    std::optional<qsizetype> startIndex() const;

private:
    QList<QUrl> previewUrls_;
    std::optional<QUrl> selectedUrl_;
};

}  // namespace ploxen
