#pragma once

// The error by which a clean-up road marks a thought-aware result that must not be delivered:
// whoever receives it blocks the dictation instead of repairing or pasting it.

#include <QString>

namespace ploxen {

class ThoughtAwareDictationResolutionError {
public:
    static ThoughtAwareDictationResolutionError unsafeFallback(QString reason)
    {
        return ThoughtAwareDictationResolutionError(std::move(reason));
    }

    // The guard code that found the result unsafe, e.g. "thought_aware_missing_fact_guard".
    const QString& reason() const { return reason_; }
    QString description() const
    {
        return QStringLiteral("Thought-aware dictation could not be resolved safely (") + reason_ + QStringLiteral(").");
    }

    friend bool operator==(const ThoughtAwareDictationResolutionError&,
                           const ThoughtAwareDictationResolutionError&) = default;

private:
    explicit ThoughtAwareDictationResolutionError(QString reason) : reason_(std::move(reason)) {}

    QString reason_;
};

}  // namespace ploxen
