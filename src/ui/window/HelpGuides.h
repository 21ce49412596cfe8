#pragma once

// The getting-started guides the help popover offers, one at a time over the main window: the
// microphone page, what the application does, and the "how to start" card. Which one shows, and
// what the microphone page needs (whether a microphone is there, where to set one up); it lives
// as long as the window, as the guides outlast the popover that opened them. Main thread.

#include <QObject>
#include <QString>

#include <functional>

namespace ploxen {

class HelpGuides final : public QObject {
    Q_OBJECT
    // "" (none), "microphone", "features" or "howToStart".
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    Q_PROPERTY(bool microphonePresent READ microphonePresent NOTIFY microphoneChanged)
    // "Hold fn to dictate, release to apply", with this keyboard's key.
    Q_PROPERTY(QString dictationHint READ dictationHint NOTIFY currentChanged)

public:
    struct Services {
        std::function<bool()> microphonePresent = [] { return false; };
        std::function<void()> openSoundSettings = [] {};
        std::function<QString()> dictationHint = [] { return QString(); };
    };

    explicit HelpGuides(Services services, QObject* parent = nullptr);

    QString current() const { return current_; }
    bool microphonePresent() const { return microphonePresent_; }
    QString dictationHint() const { return s_.dictationHint(); }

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
