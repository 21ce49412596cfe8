#pragma once

// A modifier probe whose answers tests set. Fn held means the fn bit of the flags.

#include "platform/ModifierProbe.h"

#include <QString>

namespace ploxen {

class InMemoryModifierProbe final : public ModifierProbe {
public:
    unsigned long long currentFlags(bool* ok) const override
    {
        ++queryCount_;
        if (ok)
            *ok = available_;
        return available_ ? flags_ : 0;
    }
    bool isFnHeld(bool* ok) const override { return currentFlags(ok) & kFnFlag; }
    void setFnKeysymName(const QString& name) override { fnKeysymName_ = name; }
    const QString& fnKeysymName() const { return fnKeysymName_; }

    void setFlags(unsigned long long flags) { flags_ = flags; }
    void setFnHeld(bool held) { flags_ = held ? (flags_ | kFnFlag) : (flags_ & ~kFnFlag); }
    // False: every answer is "unknown" (ok = false), as when the keyboard cannot be read.
    void setAvailable(bool available) { available_ = available; }
    int queryCount() const { return queryCount_; }

private:
    static constexpr unsigned long long kFnFlag = 0x800000;
    unsigned long long flags_ = 0;
    bool available_ = true;
    mutable int queryCount_ = 0;
    QString fnKeysymName_;
};

}  // namespace ploxen
