#pragma once

// The text of a finished agent answer: file lists that only repeat the cards dropped, offers the
// application settles itself dropped, the model's running commentary moved aside, a structured
// payload's summary and sections as Markdown, and the answer compacted to one sentence when cards
// already say the rest. Pure functions over values; any thread.

#include "agent/AssistantAgentFileFrames.h"
#include "agent/AssistantAgentRunFrames.h"
#include "agent/AssistantAgentStructuredPayload.h"
#include "agent/AssistantFileOperationContext.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct AgentSeparatedMarkdown {
    QString markdown;
    std::optional<QString> reasoningDetails;
    friend bool operator==(const AgentSeparatedMarkdown&, const AgentSeparatedMarkdown&) = default;
};

namespace AgentResultParser {

bool isFileListHeadingLine(const QString& line);
bool isFilenameOnlyLine(const QString& line, const QSet<QString>& knownFileNames);
bool isRedundantFileListSection(const QString& section, const QSet<QString>& knownFileNames);
bool isFileListHeadingSection(const QString& section);
// Each part without the sections that only list the cards' files (and the heading before one).
QStringList sanitizedMarkdownParts(const QStringList& parts, const QList<AssistantAgentFileResultPayload>& fileResults);
bool isListSection(const QString& section);
bool isReasoningDetailsSection(const QString& section);
bool shouldSuppressActionOptions(const QString& section, const std::optional<AssistantFileOperationContext>& fileOperation,
                                 bool hasStructuredFileContext);
AgentSeparatedMarkdown separatedMarkdownContent(const QStringList& parts, const std::optional<AssistantFileOperationContext>& fileOperation,
                                                bool hasStructuredFileContext, bool hasOperationalTrace);

std::optional<QString> formattedStructuredSection(const AssistantAgentStructuredSectionPayload& section);
std::optional<QString> markdownFromStructuredPayload(const AssistantAgentStructuredPayload& payload, bool includeOptions);
// The first sentence of a long text (found in one pass), else its first 140 characters and "…".
QString shortenedSummary(const QString& text);
bool isFailureLikeSummary(const QString& text);
// "your Desktop", "your Documents folder", "your Downloads folder", a quoted folder name, or
// "the folder".
QString humanFolderLabel(const std::optional<QString>& path, const std::optional<QString>& fallback);
std::optional<QString> inferredFolderPath(const QList<AssistantAgentFileResultPayload>& fileResults);
QString compactMarkdownIfNeeded(const QString& markdown, const std::optional<AssistantFileOperationContext>& fileOperation,
                                const QList<AssistantAgentFileResultPayload>& fileResults,
                                const QList<AssistantAgentFileGroupPayload>& fileGroups,
                                const std::optional<AssistantAgentFilePlanPayload>& filePlan,
                                const std::optional<AssistantAgentFileExecutionReceiptPayload>& fileExecutionReceipt, bool hasErrors);
QList<AssistantAgentErrorPayload> errorsForHiddenOutOfScopeResults(bool hidOutOfScopeFileResults,
                                                                   const std::optional<AssistantFileOperationContext>& fileOperation);

}  // namespace AgentResultParser

}  // namespace ploxen
