#pragma once

// A clipboard that takes nothing: whatever is written, it holds no text afterwards, as a desktop
// clipboard does when its owner fails. For the copies that must not claim success.

#include "platform/Clipboard.h"

namespace ploxen::test {

struct RefusingClipboard final : Clipboard {
    void read(Duration, std::function<void(std::optional<ClipboardSnapshot>)> done) override { done(std::nullopt); }
    std::optional<ClipboardSnapshot> snapshot() const override { return ClipboardSnapshot{}; }
    void restore(const ClipboardSnapshot&) override {}
    void clear() override {}
    std::optional<QString> text() const override { return std::nullopt; }
    void setText(const QString&) override {}
    quint64 changeCount() const override { return 0; }
    quint64 ownCopyCount() const override { return 0; }
    bool ownsContents() const override { return false; }
    quint64 outsideReadCount() const override { return 0; }
};

}  // namespace ploxen::test
