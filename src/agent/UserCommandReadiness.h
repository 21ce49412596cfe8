#pragma once

// Whether the managed agent runtime can take a user command now. The runtime manager answers it
// when asked to get ready; it is its own file so that callers need not know the manager.

#include <QString>

#include <utility>

namespace ploxen {

class UserCommandReadiness {
public:
    enum class Kind { notConfigured, failed, ready, starting };

    static UserCommandReadiness notConfigured(QString message) { return {Kind::notConfigured, std::move(message)}; }
    static UserCommandReadiness failed(QString message) { return {Kind::failed, std::move(message)}; }
    static UserCommandReadiness ready() { return {Kind::ready, {}}; }
    static UserCommandReadiness starting() { return {Kind::starting, {}}; }

    Kind kind() const { return kind_; }
    // The carried text for notConfigured and failed; "Agent ready." and "Agent starting..." for
    // the other two.
    QString userMessage() const;

    friend bool operator==(const UserCommandReadiness&, const UserCommandReadiness&) = default;

private:
    UserCommandReadiness(Kind kind, QString message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    QString message_;  // empty for ready and starting, so equality compares the carried text only
};

}  // namespace ploxen
