#pragma once

// Which of the user's own requests to the agent are running now, and which confirmed action each
// carries. The loopback API reads desktop context only while one runs, and performs a write only
// for the action the user confirmed on its card, for the tool that card is about, while the
// request carrying that confirmation runs: a runtime's own say-so ("confirmed": true) is not a
// confirmation. A confirmed move also carries the paths its card showed, a confirmed new folder or
// undo what its card named (the folder's path, the undo record's id), and only those run, each
// once. Whoever sends the user's request to the runtime holds a `Scope` for as long as it runs.
// Main thread.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ploxen {

class AgentLoopbackUserRequests {
public:
    class Scope {
    public:
        Scope() = default;
        Scope(Scope&&) noexcept = default;
        Scope& operator=(Scope&& other) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        // Ends the request early (the destructor does it otherwise).
        void end();

    private:
        friend class AgentLoopbackUserRequests;
        struct Entry;
        std::shared_ptr<Entry> entry_;
    };

    // The move a card showed: what goes where, as the card said it.
    struct ConfirmedMove {
        QString sourcePath;
        QString destinationPath;
        friend bool operator==(const ConfirmedMove&, const ConfirmedMove&) = default;
    };

    AgentLoopbackUserRequests();

    // A user's request begins; `confirmedActionId` is the id of the card the user confirmed for
    // it, when it carries one ("tool:<64 hex>" or "tool:provider:<64 hex>"), with the moves and
    // the other targets that card showed; `question` is what the user asked.
    Scope begin(const std::optional<QString>& confirmedActionId = std::nullopt, QList<ConfirmedMove> moves = {},
                QStringList targets = {}, QString question = {});

    bool isUserRequestRunning() const;
    // What the newest running request asked; empty when none runs or it said nothing.
    QString latestQuestion() const;
    // Whether `actionId` is the confirmed action of a running request and names one of `tools`
    // (and, for a connector's id, `provider`).
    bool confirms(const std::optional<QString>& actionId, const QSet<QString>& tools,
                  const std::optional<QString>& provider = std::nullopt) const;

    // Whether `actionId` confirms (as `confirms` does for `tools`) a move its card showed from
    // `source` to `destination`, the paths compared exactly; true uses that move up.
    bool takeConfirmedMove(const std::optional<QString>& actionId, const QSet<QString>& tools, const QString& source,
                           const QString& destination);

    // Whether `actionId` confirms (as `confirms` does for `tools`) a card that showed `target`,
    // compared exactly; true uses it up.
    bool takeConfirmedTarget(const std::optional<QString>& actionId, const QSet<QString>& tools, const QString& target);

    // The tool an id names (its text before the first ":"); none for an id of another form.
    static std::optional<QString> toolOf(const QString& actionId);

    static AgentLoopbackUserRequests& shared();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace ploxen
