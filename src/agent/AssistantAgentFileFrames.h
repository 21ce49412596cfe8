#pragma once

// The small frames of an agent answer beside its text: progress steps, the trace of the tools it
// called, the files and folders it found (flat and grouped), the plan of a file organisation it
// proposes and the receipt of one it carried out. Plain values; JSON form in
// agent/AssistantPayloadCoding.h.

#include "agent/AssistantFileOperationContext.h"
#include "platform/Date.h"
#include "platform/RawValues.h"
#include "platform/RecordIdentifier.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>

namespace ploxen {

enum class AssistantAgentProgressStepState { active, completed, failed };
enum class AssistantAgentFileEntryKind { file, folder };

template <>
struct RawValueTable<AssistantAgentProgressStepState> {
    using E = AssistantAgentProgressStepState;
    static constexpr std::array<std::pair<E, const char*>, 3> table{{{E::active, "active"}, {E::completed, "completed"}, {E::failed, "failed"}}};
};
template <>
struct RawValueTable<AssistantAgentFileEntryKind> {
    using E = AssistantAgentFileEntryKind;
    static constexpr std::array<std::pair<E, const char*>, 2> table{{{E::file, "file"}, {E::folder, "folder"}}};
};

struct AssistantAgentProgressStep {
    QUuid id = freshRecordIdentifier();
    QString title;
    std::optional<QString> detail;
    AssistantAgentProgressStepState state = AssistantAgentProgressStepState::active;
    friend bool operator==(const AssistantAgentProgressStep&, const AssistantAgentProgressStep&) = default;
};

struct AssistantAgentToolTracePayload {
    QUuid id = freshRecordIdentifier();
    QString toolName;      // as the runtime reported it
    QString friendlyName;  // the label shown for it
    std::optional<QString> args;
    std::optional<QString> result;
    bool isError = false;
    friend bool operator==(const AssistantAgentToolTracePayload&, const AssistantAgentToolTracePayload&) = default;
};

// One file or folder inside a group.
struct AssistantAgentFileEntryPayload {
    QUuid id = freshRecordIdentifier();
    QString name;
    QString path;
    AssistantAgentFileEntryKind kind = AssistantAgentFileEntryKind::file;
    std::optional<qint64> size;
    std::optional<Date> modified;
    friend bool operator==(const AssistantAgentFileEntryPayload&, const AssistantAgentFileEntryPayload&) = default;
};

// One file or folder of the flat result list: an entry's fields, read as a file when the kind is
// missing.
struct AssistantAgentFileResultPayload {
    QUuid id = freshRecordIdentifier();
    QString name;
    QString path;
    AssistantAgentFileEntryKind kind = AssistantAgentFileEntryKind::file;
    std::optional<qint64> size;
    std::optional<Date> modified;

    // The same file as a result, field by field (the id kept).
    static AssistantAgentFileResultPayload from(const AssistantAgentFileEntryPayload& entry)
    {
        return {entry.id, entry.name, entry.path, entry.kind, entry.size, entry.modified};
    }
    friend bool operator==(const AssistantAgentFileResultPayload&, const AssistantAgentFileResultPayload&) = default;
};

struct AssistantAgentFileGroupPayload {
    QUuid id = freshRecordIdentifier();
    QString title;
    std::optional<QString> subtitle;
    qint64 totalCount = 0;  // the entries the group stands for
    std::optional<qint64> combinedSize;
    QList<AssistantAgentFileEntryPayload> items;  // the entries shown, in display order
    qint64 truncatedCount = 0;                    // entries not in `items`
    friend bool operator==(const AssistantAgentFileGroupPayload&, const AssistantAgentFileGroupPayload&) = default;
};

struct AssistantAgentFilePlanDestinationPayload {
    QUuid id = freshRecordIdentifier();
    QString title;
    QString destinationPath;
    qint64 itemCount = 0;
    QStringList sampleItems;
    friend bool operator==(const AssistantAgentFilePlanDestinationPayload&, const AssistantAgentFilePlanDestinationPayload&) = default;
};

struct AssistantAgentFilePlanPayload {
    QString targetRootPath;
    AssistantFileOrganizationStrategy strategy = AssistantFileOrganizationStrategy::hybridTopicType;
    qint64 itemCount = 0;
    qint64 skippedCount = 0;
    QList<AssistantAgentFilePlanDestinationPayload> destinations;
    friend bool operator==(const AssistantAgentFilePlanPayload&, const AssistantAgentFilePlanPayload&) = default;
};

struct AssistantAgentFileExecutionReceiptPayload {
    QString targetRootPath;
    std::optional<AssistantFileOrganizationStrategy> strategy;
    qint64 movedCount = 0;
    QStringList createdFolders;
    QStringList renamedItems;
    QStringList skippedItems;
    QStringList needsAttention;
    // Items given a new name in their own folder, counted apart from the moves; absent (and not
    // written) when there were none.
    std::optional<qint64> renamedCount;
    friend bool operator==(const AssistantAgentFileExecutionReceiptPayload&, const AssistantAgentFileExecutionReceiptPayload&) = default;
};

}  // namespace ploxen
