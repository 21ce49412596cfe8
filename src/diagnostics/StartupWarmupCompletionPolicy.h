#pragma once

namespace ploxen {

// When the start-up loading state of the recording pill may end with its ready signal.
namespace StartupWarmupCompletionPolicy {

// The loading state never shows longer than this (plus at most one poll).
inline constexpr double visualDeadlineSeconds = 5.0;

inline bool shouldComplete(bool providerReady, bool localModelIsPreparing)
{
    return providerReady && !localModelIsPreparing;
}

}  // namespace StartupWarmupCompletionPolicy
}  // namespace ploxen
