#pragma once

// Writes a meeting summary as an Office Open XML word-processing document (".docx"): the user
// picks the place, the eight parts are built and every one is checked for UTF-8 and XML
// well-formedness, the package is assembled in memory, reopened with its consistency check and
// read back part by part, and only then does it replace the file at the chosen place, atomically:
// a failed export leaves an existing file whole. The model's texts are written as plain words: a
// word processor would show their Markdown marks as typed. Main thread.

#include "meetings/MeetingPostProcessingCoordinator.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ploxen {

class MeetingDocxExporter final : public MeetingDocumentExporter {
public:
    // Asks where to save, starting from a suggested path; none when the user cancelled.
    using Chooser = std::function<QCoro::Task<std::optional<QString>>(QString suggestedPath)>;

    MeetingDocxExporter(Chooser chooser, std::function<QString()> documentsFolder, std::function<Date()> now);

    QCoro::Task<Result<QString, QString>> exportDocument(MeetingSummaryDocument document, MeetingSession session) override;

    // The archive's entries in order, folder entries included, with their texts (folders empty).
    static QList<std::pair<QString, QByteArray>> packageEntries(const MeetingSummaryDocument& document, const MeetingSession& session,
                                                                Date exportedAt);
    static const QStringList requiredEntries;
    // "Title_Words_yyyy-MM-dd.docx"; "Meeting_Summary_..." for an empty title.
    static QString suggestedFilename(const MeetingSummaryDocument& document, const MeetingSession& session);
    // The chosen name with ".docx" added unless it already ends so (any letter case).
    static QString withDocxExtension(const QString& path);
    static QString documentXML(const MeetingSummaryDocument& document, const MeetingSession& session);
    static QString corePropertiesXML(const MeetingSummaryDocument& document, const MeetingSession& session, Date exportedAt);
    // The archive bytes, or the message of what failed ("DOCX validation failed: ...").
    static Result<QByteArray, QString> buildPackage(const MeetingSummaryDocument& document, const MeetingSession& session, Date exportedAt);

private:
    Chooser chooser_;
    std::function<QString()> documentsFolder_;
    std::function<Date()> now_;
};

}  // namespace ploxen
