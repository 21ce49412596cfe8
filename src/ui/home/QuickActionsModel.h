#pragma once

// The overview column's "QUICK ACTIONS" panel, for QuickActionsPanel.qml: closed on every visit;
// opened, three switches: cloud transcription (usable once signed in or with an own key ready),
// paste into the active application or only copy, and the light look. Main thread only.

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace ploxen {

class SettingsStore;

class QuickActionsModel final : public QObject {
public:
    struct StoredKeys {
        bool byok = false;
        bool openai = false;
    };

    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(bool cloudOn READ cloudOn NOTIFY changed)
    Q_PROPERTY(bool cloudEnabled READ cloudEnabled NOTIFY changed)
    Q_PROPERTY(QString cloudSubtitle READ cloudSubtitle NOTIFY changed)
    Q_PROPERTY(bool autoInject READ autoInject NOTIFY changed)
    Q_PROPERTY(QString autoInjectSubtitle READ autoInjectSubtitle NOTIFY changed)
    Q_PROPERTY(bool lightMode READ lightMode NOTIFY changed)
    Q_PROPERTY(QString lightModeSubtitle READ lightModeSubtitle NOTIFY changed)

public:
    struct Services {
        SettingsStore& settings;
        std::function<bool()> signedIn = [] { return false; };
        std::function<bool()> lightMode = [] { return false; };
        std::function<void(bool)> setLightMode = [](bool) {};
        // Which own keys the secret store holds (not blank); asked off the main thread, the
        // answer comes back on it. None: the store is not asked.
        std::function<void(std::function<void(StoredKeys)>)> askStoredKeys;
    };

    explicit QuickActionsModel(Services services, QObject* parent = nullptr);
    ~QuickActionsModel() override;

    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    bool cloudOn() const;
    bool cloudEnabled() const;
    QString cloudSubtitle() const;
    bool autoInject() const;
    QString autoInjectSubtitle() const;
    bool lightMode() const { return s_.lightMode(); }
    QString lightModeSubtitle() const;

    Q_INVOKABLE void toggleExpanded() { setExpanded(!expanded_); }
    // A flip of the cloud switch; ignored while it may not be used.
    Q_INVOKABLE void setCloudOn(bool on);
    Q_INVOKABLE void setAutoInject(bool on);
    Q_INVOKABLE void setLightMode(bool on);
    // Something the switches read changed elsewhere (the sign-in, the look).
    void refresh();

Q_SIGNALS:
    void changed();

private:
    bool byokReady() const;
    void askStoredKeys();

    Services s_;
    StoredKeys stored_;
    quint64 storedAsk_ = 0;
    bool expanded_ = false;
    std::vector<std::function<void()>> removers_;
};

}  // namespace ploxen
