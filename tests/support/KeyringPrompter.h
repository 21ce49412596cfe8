#pragma once

// The desktop's keyring window, played on a private bus: gnome-keyring asks whoever owns
// "org.gnome.keyring.SystemPrompter" to show its unlock and new-keyring windows (the prompter
// protocol of gcr, whose own prompter takes the keyboard and the pointer of the whole screen).
// This one shows nothing and takes nothing: it counts the windows gnome-keyring asked for, keeps
// each one open until the test, as the user, cancels it or types the password into it, and says
// what each asked. A password goes back as gcr's prompters send it: sealed with a key agreed for
// the window (KeyringSecretExchange).
//
// It answers on this process's event loop: wait with test::waitUntil, never with a blocking wait.

#include "support/KeyringSecretExchange.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace ploxen::test {

class KeyringPrompter final : public QDBusVirtualObject {
public:
    // `dismissAtOnce`: every window is closed with Cancel as soon as it is shown.
    explicit KeyringPrompter(const QString& busAddress, bool dismissAtOnce = false);
    ~KeyringPrompter() override;

    bool available() const { return error_.isEmpty(); }
    const QString& whyUnavailable() const { return error_; }

    // Windows shown so far (gnome-keyring's PerformPrompt calls), and the texts of each: its
    // title, message and description joined.
    int shown() const { return int(texts_.size()); }
    const QStringList& texts() const { return texts_; }
    bool windowOpen() const { return !openCallback_.isEmpty(); }
    // Cancel on the open window.
    void dismiss();
    // The user types `password` into the open window and confirms it (Unlock, Continue): false
    // when no window is open or it cannot be sent.
    bool answer(const QString& password);
    // From now on, every window is closed with Cancel as soon as it is shown (and an open one now).
    void dismissEveryWindow();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void callBack(const QString& member, const QVariantList& arguments, const QString& callback);

    QString connectionName_;
    QDBusConnection connection_;
    bool dismissAtOnce_;
    QString error_;
    QString caller_;  // gnome-keyring's unique name
    QString openCallback_;
    QStringList texts_;
    std::unique_ptr<KeyringSecretExchange> exchange_;
    QString peerExchange_;  // the caller's exchange text for the open window
};

}  // namespace ploxen::test
