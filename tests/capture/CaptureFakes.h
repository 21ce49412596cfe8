#pragma once

// Twins of the desktop around the capture code: a workspace whose frontmost application and
// running processes a test sets, and a key synthesizer that plays the frontmost application's
// answer to the copy keystroke. The accessible desktop and the clipboard have in-memory forms
// of their own in platform/.

#include "platform/KeySynthesizer.h"
#include "platform/Workspace.h"

#include <QList>
#include <QSet>

#include <functional>
#include <map>

namespace ploxen::test {

class FakeWorkspace final : public Workspace {
public:
    std::optional<RunningApplicationInfo> frontmostApplication() const override { return frontmost; }
    bool activate(qint64 processIdentifier) override
    {
        activations << processIdentifier;
        return true;
    }
    Token onDidActivateApplication(std::function<void(const RunningApplicationInfo&)> handler) override
    {
        const Token token = next_++;
        activationHandlers_[token] = std::move(handler);
        return token;
    }
    Token onWillSleep(std::function<void()>) override { return next_++; }
    Token onDidWake(std::function<void()>) override { return next_++; }
    void removeObserver(Token token) override { activationHandlers_.erase(token); }

    // Makes `app` frontmost and tells the observers.
    void activateApplication(const RunningApplicationInfo& app)
    {
        frontmost = app;
        const auto handlers = activationHandlers_;
        for (const auto& [token, handler] : handlers)
            handler(app);
    }
    int observerCount() const { return int(activationHandlers_.size()); }

    // Running processes, for the "is it still running" questions.
    std::optional<RunningApplicationInfo> runningApplication(qint64 pid) const
    {
        for (const RunningApplicationInfo& app : running) {
            if (app.processIdentifier == pid)
                return app;
        }
        return std::nullopt;
    }
    bool isRunning(qint64 pid) const { return runningApplication(pid).has_value(); }

    std::optional<RunningApplicationInfo> frontmost;
    QList<RunningApplicationInfo> running;
    QList<qint64> activations;

private:
    Token next_ = 1;
    std::map<Token, std::function<void(const RunningApplicationInfo&)>> activationHandlers_;
};

class FakeKeySynthesizer final : public KeySynthesizer {
public:
    bool send(Shortcut shortcut) override
    {
        sent << shortcut;
        if (!works)
            return false;
        if (shortcut == Shortcut::copy && onCopy)
            onCopy();
        return true;
    }
    bool sendKey(long long, unsigned long long) override { return works; }

    bool works = true;
    // The frontmost application's answer to the copy keystroke.
    std::function<void()> onCopy;
    QList<Shortcut> sent;
};

inline RunningApplicationInfo app(const QString& id, const QString& name, qint64 pid)
{
    return RunningApplicationInfo{id, name, pid};
}

}  // namespace ploxen::test
