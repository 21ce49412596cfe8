#pragma once

#include "records/LocalLLMModel.h"

#include <QString>

#include <optional>
#include <variant>

namespace ploxen {

// What a stored local-model id comes to: a current model (with the raw id to keep stored), or an
// id of no current model that the user has to replace by choosing again.
class LocalLLMSelectionResolution {
public:
    struct Resolved {
        LocalLLMModel model;
        QString persistedRawValue;
        bool operator==(const Resolved&) const = default;
    };
    struct NeedsReselection {
        std::optional<QString> previousRawValue;
        bool operator==(const NeedsReselection&) const = default;
    };

    static LocalLLMSelectionResolution resolved(LocalLLMModel model, QString persistedRawValue);
    static LocalLLMSelectionResolution needsReselection(std::optional<QString> previousRawValue);

    bool isResolved() const { return std::holds_alternative<Resolved>(value_); }
    bool needsReselection() const { return !isResolved(); }
    // The model, or none when the user has to choose again.
    std::optional<LocalLLMModel> resolvedModel() const;
    // The raw id to keep stored, or the unmatched previous one.
    std::optional<QString> savedRawValue() const;
    // What the model settings show while the user has to choose again; none otherwise.
    std::optional<QString> warningText() const;
    // "resolved=<display name> raw=<raw id>" or "needs_reselection raw=<previous id or nil>".
    QString logDescription() const;

    const std::variant<Resolved, NeedsReselection>& value() const { return value_; }
    bool operator==(const LocalLLMSelectionResolution&) const = default;

private:
    explicit LocalLLMSelectionResolution(std::variant<Resolved, NeedsReselection> value)
        : value_(std::move(value))
    {
    }

    std::variant<Resolved, NeedsReselection> value_;
};

}  // namespace ploxen
