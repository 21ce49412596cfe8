#pragma once

// Why trigger-key capture or recording cannot work, as the recording pill explains it.

namespace ploxen {

enum class PermissionIssueKind {
    accessibilityMissing,  // "accessibilityMissing"
    inputMonitoringLikelyMissing,  // "inputMonitoringLikelyMissing"
    fnConflictLikely,  // "fnConflictLikely"
    fnSystemActionConflict,  // "fnSystemActionConflict"
    microphoneMissing,  // "microphoneMissing"
    unknown,  // "unknown"
};

}  // namespace ploxen
