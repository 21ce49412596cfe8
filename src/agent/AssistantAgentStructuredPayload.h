/*
 * Models one workflow turn as a tree of plain values: the payload owns its results, sections and
 * next actions and may hold a receipt, while enums classify these parts and tables pair the
 * enumerators with their text forms. The next actions lead back to the agent: a helper picks the
 * preferred confirmation action from a list, and the confirmation id is then read from that one
 * action. The rest is data without cross-checks, so a kind does not guarantee that the optional
 * fields one would expect with it are set.
 */
#pragma once

// The structured UI payload: the machine-readable outcome of an agent workflow turn that the
// runtime emits as the result of its "tuskel_ui_payload" tool (result cards, titled lists,
// next-action buttons, a receipt), and the confirmations of actions the agent reports as done.
// It comes into being by reading JSON (agent/AssistantPayloadCoding.h): the runtime's tool result
// or a stored render payload. The `id` fields are the runtime's own strings.

#include "agent/AssistantAgentFileFrames.h"
#include "agent/AssistantFileOperationContext.h"
#include "platform/RawValues.h"
#include "platform/RecordIdentifier.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>

namespace ploxen {

// A new enumerator in one of these enums also needs a pair in its table below, or it has no text
// form there.
enum class AssistantAgentStructuredWorkflow { file, document, research, connector, macOSAutomation, generic };
enum class AssistantAgentStructuredExecutionMode { inspect, plan, confirm, execute, receipt, draft };
enum class AssistantAgentStructuredPrimaryResultKind { file, folder, fileGroup, documentDraft, webSource, executionReceipt, shortcut };
enum class AssistantAgentStructuredSectionKind { steps, keyPoints, options, sources };
enum class AssistantAgentStructuredNextActionKind { automatic, finder, terminal, confirm, openDocs, openNotion, openLink };
enum class AssistantAgentStructuredNextActionStyle { primary, secondary };

// An explicit specialisation has to be declared before the first use that would instantiate the
// template for this enum, so it belongs here beside the enum rather than in a source file.
template <>
struct RawValueTable<AssistantAgentStructuredWorkflow> {
    using E = AssistantAgentStructuredWorkflow;
    // The array size is written by hand. More pairs than the size fail to compile, but raising it
    // to 7 without adding a pair compiles and leaves a last entry of the first enumerator with a
    // null text pointer. Change the size and the pairs together.
    static constexpr std::array<std::pair<E, const char*>, 6> table{{{E::file, "file"},
                                                                     {E::document, "document"},
                                                                     {E::research, "research"},
                                                                     {E::connector, "connector"},
                                                                     {E::macOSAutomation, "macos_automation"},
                                                                     {E::generic, "generic"}}};
};
template <>
struct RawValueTable<AssistantAgentStructuredExecutionMode> {
    using E = AssistantAgentStructuredExecutionMode;
    static constexpr std::array<std::pair<E, const char*>, 6> table{{{E::inspect, "inspect"},
                                                                     {E::plan, "plan"},
                                                                     {E::confirm, "confirm"},
                                                                     {E::execute, "execute"},
                                                                     {E::receipt, "receipt"},
                                                                     {E::draft, "draft"}}};
};
template <>
struct RawValueTable<AssistantAgentStructuredPrimaryResultKind> {
    using E = AssistantAgentStructuredPrimaryResultKind;
    // The text is not the enumerator's name: fileGroup is "file_group". Renaming an enumerator
    // therefore leaves the text form alone, while editing a string means that text written earlier
    // no longer matches the table.
    static constexpr std::array<std::pair<E, const char*>, 7> table{{{E::file, "file"},
                                                                     {E::folder, "folder"},
                                                                     {E::fileGroup, "file_group"},
                                                                     {E::documentDraft, "document_draft"},
                                                                     {E::webSource, "web_source"},
                                                                     {E::executionReceipt, "execution_receipt"},
                                                                     {E::shortcut, "shortcut"}}};
};
template <>
struct RawValueTable<AssistantAgentStructuredSectionKind> {
    using E = AssistantAgentStructuredSectionKind;
    static constexpr std::array<std::pair<E, const char*>, 4> table{
        {{E::steps, "steps"}, {E::keyPoints, "key_points"}, {E::options, "options"}, {E::sources, "sources"}}};
};
template <>
struct RawValueTable<AssistantAgentStructuredNextActionKind> {
    using E = AssistantAgentStructuredNextActionKind;
    static constexpr std::array<std::pair<E, const char*>, 7> table{{{E::automatic, "automatic"},
                                                                     {E::finder, "finder"},
                                                                     {E::terminal, "terminal"},
                                                                     {E::confirm, "confirm"},
                                                                     {E::openDocs, "open_docs"},
                                                                     {E::openNotion, "open_notion"},
                                                                     {E::openLink, "open_link"}}};
};
template <>
struct RawValueTable<AssistantAgentStructuredNextActionStyle> {
    using E = AssistantAgentStructuredNextActionStyle;
    static constexpr std::array<std::pair<E, const char*>, 2> table{{{E::primary, "primary"}, {E::secondary, "secondary"}}};
};

// Carries no id, unlike the entry type of the file frames, so two entries with the same fields
// compare equal; tell them apart by path or list position.
struct AssistantAgentStructuredFileEntryPayload {
    QString name;
    QString path;
    AssistantAgentFileEntryKind kind = AssistantAgentFileEntryKind::file;
    std::optional<qint64> size;
    // Being text, it compares by spelling: 10:00Z and 11:00+01:00 name the same moment but are
    // unequal. Parse it before sorting by time or comparing with a Date.
    std::optional<QString> modifiedAt;  // exactly as the runtime wrote it
    friend bool operator==(const AssistantAgentStructuredFileEntryPayload&, const AssistantAgentStructuredFileEntryPayload&) = default;
};

// One struct serves the seven kinds, with the details as optionals. Nothing ties `kind` to them: a
// webSource may lack a url and a file may lack a path, so test the field itself and not the kind.
struct AssistantAgentStructuredPrimaryResultPayload {
    QString id;
    AssistantAgentStructuredPrimaryResultKind kind = AssistantAgentStructuredPrimaryResultKind::file;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> body;
    std::optional<QString> path;
    std::optional<QString> url;
    std::optional<qint64> size;
    std::optional<QString> modifiedAt;
    std::optional<qint64> totalCount;
    std::optional<qint64> combinedSize;
    QList<AssistantAgentStructuredFileEntryPayload> items;
    // Not derived from the other counts. With a totalCount of 12 and 3 items one would expect 9
    // here, but code that trims `items` has to update this number itself.
    qint64 truncatedCount = 0;
    friend bool operator==(const AssistantAgentStructuredPrimaryResultPayload&, const AssistantAgentStructuredPrimaryResultPayload&) = default;
};

struct AssistantAgentStructuredSectionPayload {
    QString id;
    std::optional<QString> title;
    AssistantAgentStructuredSectionKind kind = AssistantAgentStructuredSectionKind::steps;
    QStringList items;
    friend bool operator==(const AssistantAgentStructuredSectionPayload&, const AssistantAgentStructuredSectionPayload&) = default;
};

struct AssistantAgentStructuredNextActionPayload {
    QString id;  // may itself be a runtime confirmation action id
    QString label;
    // A default-built action is thus already a runtime confirmation action; code that builds
    // another sort of action has to set the kind explicitly, or the confirmation helpers will
    // consider it.
    AssistantAgentStructuredNextActionKind kind = AssistantAgentStructuredNextActionKind::confirm;
    // The style affects which action is picked, not just its look: given a secondary confirm
    // followed by a primary automatic, the helper below chooses the automatic one, although it
    // comes second.
    AssistantAgentStructuredNextActionStyle style = AssistantAgentStructuredNextActionStyle::secondary;
    QString followUpText;  // sent to the agent when the user picks the action
    // One value per key, held in key order, so the order of insertion does not affect equality.
    // Reading a missing key with value() gives an empty string, the same as a key stored with
    // empty text; use contains() where that difference matters.
    QMap<QString, QString> payload;

    // Automatic and confirm actions are what a pending proposal confirms.
    bool isRuntimeConfirmationAction() const
    {
        // Tests the kind alone. A true result does not promise a usable confirmation id, so
        // callers still have to check the optional that runtimeConfirmedActionId() returns.
        return kind == AssistantAgentStructuredNextActionKind::automatic || kind == AssistantAgentStructuredNextActionKind::confirm;
    }
    // The valid confirmation id the action carries: its payload's "confirmedActionId", else its
    // own `id`, each trimmed; none when neither is valid.
    std::optional<QString> runtimeConfirmedActionId() const;

    friend bool operator==(const AssistantAgentStructuredNextActionPayload&, const AssistantAgentStructuredNextActionPayload&) = default;
};

// Operations on a list of next actions (a payload's or a proposal's).
namespace AssistantAgentStructuredNextActions {
// The first primary runtime confirmation action, else the first of any style, else none.
std::optional<AssistantAgentStructuredNextActionPayload> primaryRuntimeConfirmationAction(
    const QList<AssistantAgentStructuredNextActionPayload>& actions);
// The confirmation id of that one action only.
std::optional<QString> runtimeConfirmedActionId(const QList<AssistantAgentStructuredNextActionPayload>& actions);
}  // namespace AssistantAgentStructuredNextActions

// Close to the receipt of the file frames but looser: the root path and moved count may be absent
// here, and it has no renamedCount. A conversion between the two has to decide what an absent
// value becomes.
struct AssistantAgentStructuredExecutionReceiptPayload {
    std::optional<QString> title;
    std::optional<QString> summary;
    std::optional<QString> targetRootPath;
    std::optional<AssistantFileOrganizationStrategy> strategy;
    // Absent means that no count is held, which differs from a count of 0; filling in 0 during a
    // conversion loses that difference.
    std::optional<qint64> movedCount;
    QStringList createdFolders;
    QStringList renamedItems;
    QStringList skippedItems;
    QStringList needsAttention;
    friend bool operator==(const AssistantAgentStructuredExecutionReceiptPayload&, const AssistantAgentStructuredExecutionReceiptPayload&) = default;
};

struct AssistantAgentStructuredPayload {
    qint64 version = 1;  // carried unchanged; nothing branches on it
    AssistantAgentStructuredWorkflow workflow = AssistantAgentStructuredWorkflow::generic;
    // Independent of executionReceipt below: the mode may be `receipt` with no receipt held, or a
    // receipt may be held under another mode.
    AssistantAgentStructuredExecutionMode executionMode = AssistantAgentStructuredExecutionMode::inspect;
    QString summary;
    // Separate from the render payload's field of the same name; that payload's content check
    // looks at its own reasoning text and at whether this struct is present, not at this text.
    std::optional<QString> reasoningDetails;
    QList<AssistantAgentStructuredPrimaryResultPayload> primaryResults;
    QList<AssistantAgentStructuredSectionPayload> sections;
    QList<AssistantAgentStructuredNextActionPayload> nextActions;
    std::optional<AssistantAgentStructuredExecutionReceiptPayload> executionReceipt;
    friend bool operator==(const AssistantAgentStructuredPayload&, const AssistantAgentStructuredPayload&) = default;
};

// One action the agent reports as done.
struct AssistantAgentActionConfirmationPayload {
    // A QUuid filled in on construction, unlike the string ids of the structured types above. It
    // takes part in equality, so two reports of the same action with different ids are unequal.
    QUuid id = freshRecordIdentifier();
    QString action;
    QString detail;
    // Starts false, so an undo is not announced unless whoever fills the record sets this.
    bool undoAvailable = false;
    friend bool operator==(const AssistantAgentActionConfirmationPayload&, const AssistantAgentActionConfirmationPayload&) = default;
};

}  // namespace ploxen
