#pragma once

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

    static LocalLLMStatus loading(double progress) { return {Kind::loading, progress, {}}; }
    static LocalLLMStatus warming(double progress) { return {Kind::warming, progress, {}}; }
    static LocalLLMStatus error(QString message) { return {Kind::error, 0.0, std::move(message)}; }
    static LocalLLMStatus notLoaded() { return {Kind::notLoaded, 0.0, {}}; }
    static LocalLLMStatus ready() { return {Kind::ready, 0.0, {}}; }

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
