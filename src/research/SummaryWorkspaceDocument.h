#pragma once

// One document of the summary workspace (a summary, report, article, result list, guide or
// answer) with its export buttons and sources, and the reference strings the assistant keeps to
// open it again.

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

// The export buttons; the raw values are what the page posts back.
enum class EditorDocumentAction { copy, googleDocs, notion, slack, calendar, email };

QString rawValue(EditorDocumentAction action);
QString label(EditorDocumentAction action);
// Exactly one of the six raw values, else none.
std::optional<EditorDocumentAction> editorDocumentActionFromRaw(const QString& raw);

enum class SummaryWorkspaceDocumentKind {
    sample,
    researchSummary,
    screenSummary,
    documentSummary,
    assistantReport,
    article,
    meetingSummary,
    meetingKeyPoints,
    researchResults,
    howToGuide,
    factualAnswer,
};

QString rawValue(SummaryWorkspaceDocumentKind kind);

struct SummaryWorkspaceSource {
    QString title;
    std::optional<QString> detail;
    std::optional<QString> url;

    friend bool operator==(const SummaryWorkspaceSource&, const SummaryWorkspaceSource&) = default;
};

struct SummaryWorkspaceDocument {
    QUuid id = QUuid::createUuid();
    SummaryWorkspaceDocumentKind kind = SummaryWorkspaceDocumentKind::researchSummary;
    QString title;
    QString metaLine;
    QString markdown;
    std::optional<QString> primaryAction;
    QList<EditorDocumentAction> actions;
    QList<SummaryWorkspaceSource> sources;

    friend bool operator==(const SummaryWorkspaceDocument&, const SummaryWorkspaceDocument&) = default;
};

// The upper-case hyphenated form the page and the assistant's references carry.
QString uuidText(const QUuid& id);

namespace SummaryWorkspaceDocumentReference {
QString sourceRef(const QUuid& id);
// The id after the exact prefix "summary_workspace_document:", else none.
std::optional<QUuid> documentID(const std::optional<QString>& reference);
}  // namespace SummaryWorkspaceDocumentReference

}  // namespace ploxen
