/*
 * Translates export actions and document kinds into the strings used outside the program, and
 * document ids into reference strings and back. Actions go both ways through one table, so the
 * text written out and the text accepted cannot drift apart; kinds are only written. A reference
 * is a fixed prefix followed by the id, and the reading side accepts just that layout.
 */
#include "research/SummaryWorkspaceDocument.h"

namespace ploxen {

namespace {

struct ActionEntry {
    EditorDocumentAction action;
    const char* raw;
    const char* label;
};

// Each action needs a row of its own with a distinct raw value, since both lookups stop at the
// first match. The first row doubles as the fallback of entryOf, so its position matters.
constexpr ActionEntry actionTable[] = {
    {EditorDocumentAction::copy, "copy", "Copy"},
    {EditorDocumentAction::googleDocs, "googleDocs", "Google Docs"},
    {EditorDocumentAction::notion, "notion", "Notion"},
    {EditorDocumentAction::slack, "slack", "Slack"},
    {EditorDocumentAction::calendar, "calendar", "Calendar"},
    {EditorDocumentAction::email, "email", "Email"},
};

const ActionEntry& entryOf(EditorDocumentAction action)
{
    for (const auto& entry : actionTable) {
        if (entry.action == action)
            return entry;
    }
    // Reached only by an action without a row, which then reads as "copy" with the label "Copy".
    return actionTable[0];
}

const QString referencePrefix = QStringLiteral("summary_workspace_document:");

}  // namespace

QString rawValue(EditorDocumentAction action) { return QString::fromLatin1(entryOf(action).raw); }

QString label(EditorDocumentAction action) { return QString::fromLatin1(entryOf(action).label); }

std::optional<EditorDocumentAction> editorDocumentActionFromRaw(const QString& raw)
{
    for (const auto& entry : actionTable) {
        // The comparison is case-sensitive: "googleDocs" is found, "googledocs" is not.
        if (raw == QLatin1String(entry.raw))
            return entry.action;
    }
    return std::nullopt;
}

QString rawValue(SummaryWorkspaceDocumentKind kind)
{
    switch (kind) {
    case SummaryWorkspaceDocumentKind::sample: return QStringLiteral("sample");
    case SummaryWorkspaceDocumentKind::researchSummary: return QStringLiteral("researchSummary");
    case SummaryWorkspaceDocumentKind::screenSummary: return QStringLiteral("screenSummary");
    case SummaryWorkspaceDocumentKind::documentSummary: return QStringLiteral("documentSummary");
    case SummaryWorkspaceDocumentKind::assistantReport: return QStringLiteral("assistantReport");
    case SummaryWorkspaceDocumentKind::article: return QStringLiteral("article");
    case SummaryWorkspaceDocumentKind::meetingSummary: return QStringLiteral("meetingSummary");
    case SummaryWorkspaceDocumentKind::meetingKeyPoints: return QStringLiteral("meetingKeyPoints");
    case SummaryWorkspaceDocumentKind::researchResults: return QStringLiteral("researchResults");
    case SummaryWorkspaceDocumentKind::howToGuide: return QStringLiteral("howToGuide");
    case SummaryWorkspaceDocumentKind::factualAnswer: return QStringLiteral("factualAnswer");
    }
    // The switch has no default, so a compiler can warn about a kind left out; this line catches
    // values outside the enumerators.
    return QStringLiteral("researchSummary");
}

// QUuid writes its hex digits in lower case, hence the conversion.
QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

namespace SummaryWorkspaceDocumentReference {

QString sourceRef(const QUuid& id) { return referencePrefix + uuidText(id); }

std::optional<QUuid> documentID(const std::optional<QString>& reference)
{
    if (!reference || !reference->startsWith(referencePrefix))
        return std::nullopt;
    // The prefix has 27 characters, so a full reference has 63; one trailing space makes the rest
    // 37 long and is refused.
    const QString rest = reference->mid(referencePrefix.size());
    // Only the 36-character hyphenated form: QUuid also reads braced text, which no reference holds.
    if (rest.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(rest);
    // fromString reports unreadable text as the null id, so a reference to the null id itself also
    // gives none.
    if (id.isNull())
        return std::nullopt;
    return id;
}

}  // namespace SummaryWorkspaceDocumentReference

}  // namespace ploxen
