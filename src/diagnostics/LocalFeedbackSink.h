#pragma once

#include <QString>

#include <optional>

namespace ploxen {

// One entry for the local feedback file. The store fills in the entry's id, time and the
// application and system versions.
struct FeedbackSubmission {
    int rating = 5;  // clamped into 1...5 by the store
    QString comment;
    QString feedbackType;
    std::optional<QString> diagnosticsPayload;
    std::optional<QString> diagnosticsVersion;
    std::optional<QString> diagnosticsScope;

    bool operator==(const FeedbackSubmission&) const = default;
};

// Where diagnostics hand the entries they keep locally (never uploaded). Returns at once; the
// entry is written later, off the caller's thread.
class LocalFeedbackSink {
public:
    virtual ~LocalFeedbackSink() = default;
    virtual void submitLocal(const FeedbackSubmission& entry) = 0;
};

}  // namespace ploxen
