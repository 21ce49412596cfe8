#pragma once

// The window of the summary workspace lives in a library of its own, loaded when it is first
// needed (its web view runs in a process the window starts); the library exports one function of
// this type under `kSummaryWorkspaceEntryPoint`, and the caller owns the window it makes.

#include "research/SummaryWorkspaceSurface.h"

#include <QUrl>

#include <functional>

namespace ploxen {

using SummaryWorkspaceEntryPoint = SummaryWorkspaceSurface* (*)(AccountDataScope& scope, std::function<void(const QUrl&)> openURL);
inline constexpr char kSummaryWorkspaceEntryPoint[] = "ploxenCreateSummaryWorkspace";

}  // namespace ploxen
