#pragma once

// The getting-started guides the help popover offers, one at a time over the main window: the
// microphone page, what the application does, and the "how to start" card. Which one shows, and
// what the microphone page needs (whether a microphone is there, where to set one up); it lives
// as long as the window, as the guides outlast the popover that opened them. Main thread.

#include "settings/ShortcutAction.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace ploxen {

class HelpGuides final : public QObject {
    Q_OBJECT
    // "" (none), "microphone", "features" or "howToStart".
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    Q_PROPERTY(bool microphonePresent READ microphonePresent NOTIFY microphoneChanged)
    // "Hold fn to dictate, release to apply", with this keyboard's key.
    Q_PROPERTY(QString dictationHint READ dictationHint NOTIFY currentChanged)
    // The "how to start" card's chords as this keyboard's keys, the user's own bindings: each
    // {keys: ["Right Ctrl", "Shift"], text: "Toggle Meetings"}.
    Q_PROPERTY(QVariantList hotkeys READ hotkeys NOTIFY currentChanged)

public:
    struct Services {
        std::function<bool()> microphonePresent = [] { return false; };
        std::function<void()> openSoundSettings = [] {};
        std::function<QString()> dictationHint = [] { return QString(); };
        // The caption of the binding of `action`, its keys joined by "+": "Right Ctrl+Shift".
        std::function<QString(ShortcutAction)> shortcutCaption = [](ShortcutAction) { return QString(); };
    };

    explicit HelpGuides(Services services, QObject* parent = nullptr);

    QString current() const { return current_; }
    bool microphonePresent() const { return microphonePresent_; }
    QString dictationHint() const { return s_.dictationHint(); }
    QVariantList hotkeys() const;

    // An unknown name shows nothing.
    Q_INVOKABLE void show(const QString& name);
    Q_INVOKABLE void close();
    Q_INVOKABLE void openSoundSettings();
    // The microphones changed: the page follows.
    void refreshMicrophone();

Q_SIGNALS:
    void currentChanged();
    void microphoneChanged();

private:
    Services s_;
    QString current_;
    bool microphonePresent_ = false;
};

}  // namespace ploxen
