#pragma once

// A key synthesizer that sends nothing and remembers what it was asked to send, in order. It can
// be told to fail, as when no display is reachable.

#include "platform/KeySynthesizer.h"

#include <functional>
#include <variant>
#include <vector>

namespace ploxen {

class RecordingKeySynthesizer final : public KeySynthesizer {
public:
    struct Key {
        long long macKeyCode = 0;
        unsigned long long modifierFlags = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    using Sent = std::variant<Shortcut, Key>;

    bool send(Shortcut shortcut) override
    {
        if (failing_)
            return false;
        sent_.push_back(shortcut);
        ++sendCount_;
        if (onSend_)
            onSend_(shortcut);
        return true;
    }
    bool sendKey(long long macKeyCode, unsigned long long modifierFlags) override
    {
        if (failing_)
            return false;
        const Key key{macKeyCode, modifierFlags};
        sent_.push_back(key);
        ++sendCount_;
        if (onSend_)
            onSend_(key);
        return true;
    }

    // Everything sent successfully, in order.
    const std::vector<Sent>& sent() const { return sent_; }
    std::vector<Shortcut> shortcuts() const
    {
        std::vector<Shortcut> out;
        for (const Sent& item : sent_) {
            if (const auto* shortcut = std::get_if<Shortcut>(&item))
                out.push_back(*shortcut);
        }
        return out;
    }
    void clear() { sent_.clear(); }
    // How many were sent successfully in all, those cleared included.
    quint64 sendCount() const { return sendCount_; }
    void setFailing(bool failing) { failing_ = failing; }
    // Runs after each successful send: lets a test play the application that reacts (a copy that
    // fills the clipboard).
    void setOnSend(std::function<void(const Sent&)> onSend) { onSend_ = std::move(onSend); }

private:
    std::vector<Sent> sent_;
    quint64 sendCount_ = 0;
    bool failing_ = false;
    std::function<void(const Sent&)> onSend_;
};

}  // namespace ploxen
