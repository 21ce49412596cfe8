#include "agent/AgentLoopbackUserRequests.h"

namespace ploxen {

struct AgentLoopbackUserRequests::State {
    QList<AgentLoopbackUserRequests::Scope::Entry*> running;
};

struct AgentLoopbackUserRequests::Scope::Entry {
    std::weak_ptr<State> owner;
    std::optional<QString> confirmedActionId;
    QList<AgentLoopbackUserRequests::ConfirmedMove> moves;  // not yet run
    QStringList targets;                                    // not yet used
    QString question;
};

AgentLoopbackUserRequests::AgentLoopbackUserRequests() : state_(std::make_shared<State>()) {}

AgentLoopbackUserRequests::Scope& AgentLoopbackUserRequests::Scope::operator=(Scope&& other) noexcept
{
    if (this != &other) {
        end();
        entry_ = std::move(other.entry_);
    }
    return *this;
}

AgentLoopbackUserRequests::Scope::~Scope() { end(); }

void AgentLoopbackUserRequests::Scope::end()
{
    if (!entry_)
        return;
    if (const auto owner = entry_->owner.lock())
        owner->running.removeOne(entry_.get());
    entry_.reset();
}

AgentLoopbackUserRequests::Scope AgentLoopbackUserRequests::begin(const std::optional<QString>& confirmedActionId,
                                                                   QList<ConfirmedMove> moves, QStringList targets,
                                                                   QString question)
{
    Scope scope;
    scope.entry_ = std::make_shared<Scope::Entry>();
    scope.entry_->owner = state_;
    if (confirmedActionId && !confirmedActionId->trimmed().isEmpty())
        scope.entry_->confirmedActionId = confirmedActionId->trimmed();
    scope.entry_->moves = std::move(moves);
    scope.entry_->targets = std::move(targets);
    scope.entry_->question = std::move(question);
    state_->running.append(scope.entry_.get());
    return scope;
}

bool AgentLoopbackUserRequests::isUserRequestRunning() const { return !state_->running.isEmpty(); }

QString AgentLoopbackUserRequests::latestQuestion() const
{
    return state_->running.isEmpty() ? QString() : state_->running.last()->question;
}

std::optional<QString> AgentLoopbackUserRequests::toolOf(const QString& actionId)
{
    const QStringList parts = actionId.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3 || parts.front().isEmpty())
        return std::nullopt;
    const QString& token = parts.back();
    if (token.size() != 64)
        return std::nullopt;
    for (const QChar c : token) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                         || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex)
            return std::nullopt;
    }
    return parts.front();
}

bool AgentLoopbackUserRequests::confirms(const std::optional<QString>& actionId, const QSet<QString>& tools,
                                         const std::optional<QString>& provider) const
{
    if (!actionId)
        return false;
    const QString id = actionId->trimmed();
    const std::optional<QString> tool = toolOf(id);
    if (!tool || !tools.contains(*tool))
        return false;
    const QStringList parts = id.split(QLatin1Char(':'));
    if (provider ? parts.size() != 3 || parts[1] != *provider : parts.size() != 2)
        return false;
    for (const Scope::Entry* entry : state_->running) {
        if (entry->confirmedActionId == id)
            return true;
    }
    return false;
}

bool AgentLoopbackUserRequests::takeConfirmedMove(const std::optional<QString>& actionId, const QSet<QString>& tools,
                                                  const QString& source, const QString& destination)
{
    if (!confirms(actionId, tools))
        return false;
    const QString id = actionId->trimmed();
    const ConfirmedMove wanted{source, destination};
    for (Scope::Entry* entry : state_->running) {
        if (entry->confirmedActionId == id && entry->moves.removeOne(wanted))
            return true;
    }
    return false;
}

bool AgentLoopbackUserRequests::takeConfirmedTarget(const std::optional<QString>& actionId, const QSet<QString>& tools,
                                                    const QString& target)
{
    if (!confirms(actionId, tools) || target.isEmpty())
        return false;
    const QString id = actionId->trimmed();
    for (Scope::Entry* entry : state_->running) {
        if (entry->confirmedActionId == id && entry->targets.removeOne(target))
            return true;
    }
    return false;
}

AgentLoopbackUserRequests& AgentLoopbackUserRequests::shared()
{
    static AgentLoopbackUserRequests instance;
    return instance;
}

}  // namespace ploxen
