#pragma once

// Twins of the desktop around the capture code: a workspace whose frontmost application and
// running processes a test sets, and a key synthesizer that plays the frontmost application's
// answer to the copy keystroke. The accessible desktop and the clipboard have in-memory forms
// of their own in platform/.

#include "platform/KeySynthesizer.h"
#include "platform/InMemoryWorkspace.h"

#include <QList>
#include <QSet>

#include <functional>
#include <map>

namespace ploxen::test {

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
