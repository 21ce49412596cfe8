#pragma once

// The desktop's wish for less motion: on GNOME and the desktops that share its settings,
// org.gnome.desktop.interface enable-animations turned off (GTK applications follow the same
// key). Views that animate by themselves read it and stand still while it is on. Main thread only.

#include <QObject>

namespace ploxen {

class ReduceMotionSetting : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool reduceMotion() const = 0;

Q_SIGNALS:
    void changed();
};

// Reads the key through GSettings and follows its changes; off where the desktop has no such key.
class DesktopReduceMotionSetting final : public ReduceMotionSetting {
    Q_OBJECT
public:
    DesktopReduceMotionSetting();
    ~DesktopReduceMotionSetting() override;
    bool reduceMotion() const override { return reduce_; }

private:
    static void keyChanged(void* settings, const char* key, void* self);
    void* settings_ = nullptr;
    bool reduce_ = false;
};

class InMemoryReduceMotionSetting final : public ReduceMotionSetting {
    Q_OBJECT
public:
    bool reduceMotion() const override { return reduce_; }
    void set(bool reduce)
    {
        if (reduce_ == reduce)
            return;
        reduce_ = reduce;
        Q_EMIT changed();
    }

private:
    bool reduce_ = false;
};

// The one the views read: the desktop's, made on first use, unless a test put another in place
// (nullptr puts the desktop's back).
ReduceMotionSetting& desktopReduceMotion();
void setDesktopReduceMotionForTesting(ReduceMotionSetting* setting);

}  // namespace ploxen
