#pragma once

#include "records/SetupFailureKind.h"

#include <QString>

#include <optional>
#include <utility>

namespace ploxen {

// Where the local model runtime stands with one model.
struct LocalLLMStatus {
    enum class Kind { loading, warming, error, notLoaded, ready };

    Kind kind = Kind::notLoaded;
    // 0 to 1 while loading or warming.
    double progress = 0.0;
    // What went wrong, for an error.
    QString message;
    // Why, for an error, as the failing component knew it.
    SetupFailureKind failure = SetupFailureKind::unknown;

    static LocalLLMStatus loading(double progress) { return {Kind::loading, progress, {}, SetupFailureKind::unknown}; }
    static LocalLLMStatus warming(double progress) { return {Kind::warming, progress, {}, SetupFailureKind::unknown}; }
    static LocalLLMStatus error(QString message, SetupFailureKind failure = SetupFailureKind::unknown)
    {
        return {Kind::error, 0.0, std::move(message), failure};
    }
    static LocalLLMStatus notLoaded() { return {Kind::notLoaded, 0.0, {}, SetupFailureKind::unknown}; }
    static LocalLLMStatus ready() { return {Kind::ready, 0.0, {}, SetupFailureKind::unknown}; }

    bool isReady() const { return kind == Kind::ready; }
    // The fraction of loading and warming; none for the other states.
    std::optional<double> progressValue() const
    {
        if (kind == Kind::loading || kind == Kind::warming)
            return progress;
        return std::nullopt;
    }

    bool operator==(const LocalLLMStatus&) const = default;
};

}  // namespace ploxen
