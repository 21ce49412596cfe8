/*
 * Defines three enums, the fixed strings that stand for their values, and the record that combines
 * them. The strings are a contract with stored and exchanged data, so an enumerator may be renamed
 * freely while its string must stay.
 */
#pragma once

// The file-operation vocabulary that requests, proposals, agent frames and the thread state share:
// the stage of a file operation, how files are grouped and listed, and the operation itself.

#include "platform/RawValues.h"

#include <QString>

#include <array>
#include <optional>

namespace ploxen {

enum class AssistantFileOperationMode { inspect, plan, execute };
enum class AssistantFileOrganizationStrategy { hybridTopicType, byTopic, byType };
enum class AssistantFileSortMode { alphabetical, fileType, size, dateModified };

// A new enumerator needs its own row and a larger array size. Too many rows fail to compile, but
// too few do not: the spare entry becomes the first enumerator paired with a null string.
template <>
struct RawValueTable<AssistantFileOperationMode> {
    using E = AssistantFileOperationMode;
    static constexpr std::array<std::pair<E, const char*>, 3> table{{{E::inspect, "inspect"}, {E::plan, "plan"}, {E::execute, "execute"}}};
};
template <>
struct RawValueTable<AssistantFileOrganizationStrategy> {
    using E = AssistantFileOrganizationStrategy;
    static constexpr std::array<std::pair<E, const char*>, 3> table{
        {{E::hybridTopicType, "hybrid_topic_type"}, {E::byTopic, "by_topic"}, {E::byType, "by_type"}}};
};
template <>
struct RawValueTable<AssistantFileSortMode> {
    using E = AssistantFileSortMode;
    static constexpr std::array<std::pair<E, const char*>, 4> table{
        {{E::alphabetical, "alphabetical"}, {E::fileType, "file_type"}, {E::size, "size"}, {E::dateModified, "date_modified"}}};
};

// A default-built context is an inspection with no target, strategy or sort; an absent strategy or
// sort means none was chosen, which differs from the first enumerator.
struct AssistantFileOperationContext {
    AssistantFileOperationMode mode = AssistantFileOperationMode::inspect;
    std::optional<QString> targetRootPath;
    std::optional<AssistantFileOrganizationStrategy> organizationStrategy;
    std::optional<AssistantFileSortMode> requestedSort;
    bool requiresConfirmation = false;

    friend bool operator==(const AssistantFileOperationContext&, const AssistantFileOperationContext&) = default;
};

}  // namespace ploxen
