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
    // The user switched the agent off (or never on): nothing starts until they turn it on, and
    // the answer says where.
    static UserCommandReadiness agentOff() { return notConfigured(agentOffHeadline + QLatin1Char(' ') + agentOffRecovery); }
    bool isAgentOff() const { return *this == agentOff(); }

    static const QString agentOffHeadline;
    static const QString agentOffRecovery;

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
