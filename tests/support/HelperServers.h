#pragma once

// Real servers started by a test for its own use: a private D-Bus session bus, a headless X
// server and a PulseAudio server. Each is stopped when its object goes away. When a server cannot
// be started here, `available()` is false and `whyUnavailable()` says why, so the test can skip
// with that reason, or fail with it under CI (support/RealComponents.h).

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace ploxen::test {

class HelperServer {
public:
    virtual ~HelperServer();
    bool available() const { return error_.isEmpty(); }
    const QString& whyUnavailable() const { return error_; }

protected:
    // Starts `program` with `arguments`; false (with the reason kept) when it cannot run.
    bool launch(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    void fail(const QString& reason) { error_ = reason.isEmpty() ? QStringLiteral("unavailable") : reason; }
    void stop();

    std::unique_ptr<QProcess> process_;
    QString error_;
};

// `dbus-daemon --session` on a private address. `address()` is what DBUS_SESSION_BUS_ADDRESS
// should hold for programs started against it; connect in-process with
// QDBusConnection::connectToBus(address(), name). The services it starts (the accessibility bus,
// dconf) run in `environment`: give it a home of its own to keep their settings there.
class PrivateSessionBus : public HelperServer {
public:
    explicit PrivateSessionBus(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~PrivateSessionBus() override;
    const QString& address() const { return address_; }

private:
    QString address_;
};

// `dbus-daemon --session` that starts services only from a folder of its own, never the system's:
// with `activatable` (bus name -> command line) it can start those, with `environment` (a display,
// a home), and nothing else starts behind a test's back.
class IsolatedSessionBus : public HelperServer {
public:
    explicit IsolatedSessionBus(const QProcessEnvironment& environment, const QMap<QString, QString>& activatable = {});
    ~IsolatedSessionBus() override;
    const QString& address() const { return address_; }

private:
    QTemporaryDir folder_;
    QString address_;
};

// dunst with the settings Debian ships (/etc/xdg/dunst/dunstrc) on `display`, serving the bus at
// `busAddress`: ready once it owns org.freedesktop.Notifications.
class DunstServer : public HelperServer {
public:
    DunstServer(const QString& busAddress, const QString& display);
    ~DunstServer() override;
    // The command that starts it so, for a bus that starts it on demand.
    static QString commandLine();
};

// Runs `dunstctl` with `arguments` against the bus at `busAddress`; its standard output, or an
// empty text when it failed.
QString dunstctl(const QString& busAddress, const QStringList& arguments);

// This process's environment for a keyring's user living in `home` (its data in `home`/data):
// no desktop a library could reach instead, and the session bus at `busAddress` when one is given.
QProcessEnvironment keyringUserEnvironment(const QString& home, const QString& busAddress = {});

// `gnome-keyring-daemon` offering the Secret Service on `busAddress`. `environment` gives its
// home and data folders (HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR); the bus address is set here.
// Ready once the service is on the bus. `unlocked`: the login keyring is made (password
// `kPassword`) and unlocked at start; otherwise the keyrings found in the data folder stay as
// they are: a login keyring made earlier is locked, and with none there is no keyring yet.
class GnomeKeyring : public HelperServer {
public:
    static constexpr const char* kPassword = "keyring-test-password";
    GnomeKeyring(const QString& busAddress, QProcessEnvironment environment, bool unlocked = true);
    ~GnomeKeyring() override;
};

// The Secret Service on the bus at `busAddress`, asked without a window.
// Items carrying the attributes qtkeychain gives an item of `service` (locked ones too); -1 when
// the service did not answer.
int keyringItemCount(const QString& busAddress, const QString& service);
// Unlocks the login keyring with `password`, as the user's login (or another program) does while
// an application runs: the application sees it only through the service's signals. Empty when
// it was unlocked, else why not.
QString unlockLoginKeyring(const QString& busAddress, const QByteArray& password);

// `Xvfb` on a display number it chooses itself; `display()` is e.g. ":93".
class XvfbServer : public HelperServer {
public:
    explicit XvfbServer(int width = 1280, int height = 800);
    ~XvfbServer() override;
    const QString& display() const { return display_; }

private:
    QString display_;
};

// `openbox` managing the X server on `display`, as a desktop session has it: ready once it has
// announced itself on the root window (_NET_SUPPORTING_WM_CHECK).
class OpenboxWindowManager : public HelperServer {
public:
    explicit OpenboxWindowManager(const QString& display);
    ~OpenboxWindowManager() override;

private:
    QTemporaryDir home_;
};

// Whether some client owns the X selection `name` (e.g. "CLIPBOARD_MANAGER") on `display`.
bool isSelectionOwned(const QString& display, const QByteArray& name);

// `trayer`, a system tray on the top edge of `display`, as a desktop panel has one: ready once it
// owns the tray selection (_NET_SYSTEM_TRAY_S0), so a status icon made afterwards docks into it.
class SystemTray : public HelperServer {
public:
    explicit SystemTray(const QString& display);
    ~SystemTray() override;
};

// The desktop's clipboard manager (xfsettingsd, which speaks the clipboard-manager protocol): ready
// once it owns the CLIPBOARD_MANAGER selection. An application that quits owning the clipboard
// asks it to keep the contents (SAVE_TARGETS); it then serves them itself. `environment` gives
// its display, session bus (its settings service is started there) and home.
class ClipboardManager : public HelperServer {
public:
    explicit ClipboardManager(QProcessEnvironment environment);
    ~ClipboardManager() override;

private:
    qint64 settingsDaemon_ = 0;
};

// A PulseAudio server of this test only (its own runtime and state folders), with a null sink
// "ploxen_test_sink" whose monitor "ploxen_test_sink.monitor" is the default source. A test that
// records through Qt adds the microphone (`addMicrophone`). `serverAddress()` is what
// PULSE_SERVER should hold for clients.
class PulseAudioServer : public HelperServer {
public:
    PulseAudioServer();
    ~PulseAudioServer() override;
    const QString& serverAddress() const { return serverAddress_; }
    // Runs `pactl` against this server; its standard output, or an empty text on failure.
    QString pactl(const QStringList& arguments) const;
    // The null sink's monitor as the default input "ploxen_test_mic", as Qt Multimedia can record
    // it (it lists no monitor sources), and ticking like a sound card's: an idle null sink renders
    // 2 s ahead of time, so a stream opened on its monitor would wait up to 2 s for its first
    // audio, where capture hardware delivers a period (tens of milliseconds) after the stream
    // opens. A reader kept on the monitor makes the sink render in steps of `period`: 10 ms, as a
    // sound card's, where the time to the first audio is measured; a longer period costs the sound
    // server less (at 50 ms about a quarter of the processor time of 10 ms) where nothing waits on
    // that time. False (with the reason in `whyUnavailable`) when the source or the reader cannot
    // be set up.
    bool addMicrophone(std::chrono::milliseconds period = std::chrono::milliseconds(10));

private:
    QTemporaryDir folder_;
    QString serverAddress_;
    QProcess clockReader_;
};

// The accessible line-edit window the desktop tests drive: a real Qt program on `xvfb`, reached
// over the accessibility bus of the private session `bus`. False when it did not come up.
bool startAtspiLineEditHelper(QProcess& helper, const XvfbServer& xvfb, const PrivateSessionBus& bus,
                              const QStringList& arguments);
// Ends it: first as asked (closing its input), then by force.
void stopAtspiLineEditHelper(QProcess& helper);

}  // namespace ploxen::test
