#include "support/HelperServers.h"

#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/ProcessSignals.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ploxen::test {

namespace {

// A bound, not a wait: a server that is up answers at once, but on a machine running many test
// binaries at once a server's start can take well over ten seconds.
constexpr int kStartTimeoutMs = 30000;

// The null sink's sample format. The microphone's clock reader asks for the same, so the sound
// server only copies its audio: read at parec's default 44.1 kHz, the sink resampled every period,
// about 1.7 % of a core for as long as a desktop ran.
constexpr int kSinkRate = 48000;
constexpr int kSinkChannels = 2;

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}

}  // namespace

HelperServer::~HelperServer() { stop(); }

bool HelperServer::launch(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        fail(program + QStringLiteral(" is not installed (scripts/bootstrap installs it)"));
        return false;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(path, arguments);
    if (!process_->waitForStarted(kStartTimeoutMs)) {
        fail(program + QStringLiteral(" did not start: ") + process_->errorString());
        process_.reset();
        return false;
    }
    return true;
}

void HelperServer::stop()
{
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(3000)) {
            process_->kill();
            process_->waitForFinished(3000);
        }
    }
    process_.reset();
}

PrivateSessionBus::PrivateSessionBus(const QProcessEnvironment& environment)
{
    if (!launch(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
                environment))
        return;
    QByteArray out;
    const bool printed = waitFor(
        [&] {
            process_->waitForReadyRead(50);
            out += process_->readAllStandardOutput();
            return out.contains('\n') || process_->state() == QProcess::NotRunning;
        },
        kStartTimeoutMs);
    address_ = QString::fromUtf8(out).trimmed();
    if (!printed || address_.isEmpty()) {
        fail(QStringLiteral("dbus-daemon printed no address: ") + QString::fromUtf8(process_->readAllStandardError()));
        stop();
    }
}

PrivateSessionBus::~PrivateSessionBus() = default;

IsolatedSessionBus::IsolatedSessionBus(const QProcessEnvironment& environment, const QMap<QString, QString>& activatable)
{
    if (!folder_.isValid()) {
        fail(QStringLiteral("no temporary folder for the bus"));
        return;
    }
    const QString services = folder_.filePath(QStringLiteral("services"));
    QDir().mkpath(services);
    for (auto it = activatable.cbegin(); it != activatable.cend(); ++it) {
        QFile file(services + QLatin1Char('/') + it.key() + QStringLiteral(".service"));
        if (!file.open(QIODevice::WriteOnly)) {
            fail(QStringLiteral("cannot write the service file of ") + it.key());
            return;
        }
        file.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(it.key(), it.value()).toUtf8());
    }
    QFile config(folder_.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("cannot write the bus configuration"));
        return;
    }
    config.write(QStringLiteral(
                     "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                     "<servicedir>%2</servicedir>"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                     .arg(folder_.path(), services)
                     .toUtf8());
    config.close();
    if (!launch(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
                environment))
        return;
    QByteArray out;
    const bool printed = waitFor(
        [&] {
            process_->waitForReadyRead(50);
            out += process_->readAllStandardOutput();
            return out.contains('\n') || process_->state() == QProcess::NotRunning;
        },
        kStartTimeoutMs);
    address_ = QString::fromUtf8(out).trimmed();
    if (!printed || address_.isEmpty()) {
        fail(QStringLiteral("dbus-daemon printed no address: ") + QString::fromUtf8(process_->readAllStandardError()));
        stop();
    }
}

IsolatedSessionBus::~IsolatedSessionBus() = default;

QString DunstServer::commandLine()
{
    return QStringLiteral("/usr/bin/dunst -config /etc/xdg/dunst/dunstrc");
}

DunstServer::DunstServer(const QString& busAddress, const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!launch(QStringLiteral("dunst"), {QStringLiteral("-config"), QStringLiteral("/etc/xdg/dunst/dunstrc")}, environment))
        return;
    const QString connectionName = QStringLiteral("dunst-ready-") + QString::number(reinterpret_cast<quintptr>(this));
    QDBusConnection connection = QDBusConnection::connectToBus(busAddress, connectionName);
    const bool serving = waitFor(
        [&] {
            return process_->state() == QProcess::NotRunning
                   || (connection.isConnected()
                       && connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")));
        },
        kStartTimeoutMs);
    const bool ready = serving && process_->state() != QProcess::NotRunning;
    QDBusConnection::disconnectFromBus(connectionName);
    if (!ready) {
        fail(QStringLiteral("dunst did not offer notifications: ") + QString::fromUtf8(process_->readAllStandardError()));
        stop();
    }
}

DunstServer::~DunstServer() = default;

QProcessEnvironment keyringUserEnvironment(const QString& home, const QString& busAddress)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"})
        environment.remove(QString::fromLatin1(name));
    if (!busAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    return environment;
}

QString dunstctl(const QString& busAddress, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("dunstctl"), arguments);
    if (!process.waitForFinished(kStartTimeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

GnomeKeyring::GnomeKeyring(const QString& busAddress, QProcessEnvironment environment, bool unlocked)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    QStringList arguments{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
    if (unlocked)
        arguments.insert(1, QStringLiteral("--unlock"));
    if (!launch(QStringLiteral("gnome-keyring-daemon"), arguments, environment))
        return;
    // The login keyring's password, on standard input.
    if (unlocked)
        process_->write(kPassword);
    process_->waitForBytesWritten(kStartTimeoutMs);  // no event loop runs here to flush it
    process_->closeWriteChannel();
    const QString connectionName = QStringLiteral("gnome-keyring-ready-") + QString::number(reinterpret_cast<quintptr>(this));
    QDBusConnection connection = QDBusConnection::connectToBus(busAddress, connectionName);
    const bool serving = waitFor(
        [&] {
            return process_->state() == QProcess::NotRunning
                   || (connection.isConnected() && connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")));
        },
        kStartTimeoutMs);
    const bool ready = serving && process_->state() != QProcess::NotRunning;
    QDBusConnection::disconnectFromBus(connectionName);
    if (!ready) {
        fail(QStringLiteral("gnome-keyring did not offer the Secret Service: ") + QString::fromUtf8(process_->readAllStandardError()));
        stop();
    }
}

GnomeKeyring::~GnomeKeyring() = default;

namespace {

// A secret as the Secret Service carries it: (session, parameters, value, content type).
struct KeyringSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

}  // namespace
}  // namespace ploxen::test

Q_DECLARE_METATYPE(ploxen::test::KeyringSecret)

namespace ploxen::test {
namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const KeyringSecret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, KeyringSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

QList<QDBusObjectPath> keyringPaths(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    return value.value<QList<QDBusObjectPath>>();
}

// One connection per question, closed after it: the caller's event loop owes it nothing.
template <typename Ask>
auto onKeyringBus(const QString& busAddress, Ask ask)
{
    static int next = 0;
    const QString name = QStringLiteral("keyring-question-") + QString::number(++next);
    struct Closer {
        QString name;
        ~Closer() { QDBusConnection::disconnectFromBus(name); }
    } closer{name};
    return ask(QDBusConnection::connectToBus(busAddress, name));
}

}  // namespace

int keyringItemCount(const QString& busAddress, const QString& service)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    return onKeyringBus(busAddress, [&](QDBusConnection bus) {
        QDBusMessage search = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                                                             QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
        search << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("server"), service}});
        const QDBusMessage reply = bus.call(search, QDBus::Block, 10000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
            return -1;
        return int(keyringPaths(reply.arguments().at(0)).size() + keyringPaths(reply.arguments().at(1)).size());
    });
}

QString unlockLoginKeyring(const QString& busAddress, const QByteArray& password)
{
    qDBusRegisterMetaType<KeyringSecret>();
    return onKeyringBus(busAddress, [&](QDBusConnection bus) -> QString {
        const QString service = QStringLiteral("org.freedesktop.secrets");
        const QString path = QStringLiteral("/org/freedesktop/secrets");
        QDBusMessage open = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
        open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage opened = bus.call(open, QDBus::Block, 10000);
        if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
            return QStringLiteral("no session with the Secret Service: ") + opened.errorMessage();
        // The session lives as long as this connection, which the unlock below uses too.
        const KeyringSecret secret{opened.arguments().at(1).value<QDBusObjectPath>(), {}, password, QStringLiteral("text/plain")};
        QDBusMessage unlock = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                                                             QStringLiteral("UnlockWithMasterPassword"));
        unlock << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))) << QVariant::fromValue(secret);
        const QDBusMessage unlocked = bus.call(unlock, QDBus::Block, 10000);
        return unlocked.type() == QDBusMessage::ReplyMessage ? QString() : QStringLiteral("the unlock failed: ") + unlocked.errorMessage();
    });
}

XvfbServer::XvfbServer(int width, int height)
{
    // The server picks a free display number itself and writes it to the given descriptor
    // (standard output here); choosing one by looking at lock files races with tests starting
    // their own servers in parallel.
    const QString geometry = QStringLiteral("%1x%2x24").arg(width).arg(height);
    if (!launch(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                 geometry, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("+extension"),
                 QStringLiteral("XInputExtension"), QStringLiteral("+extension"), QStringLiteral("XTEST")},
                QProcessEnvironment::systemEnvironment()))
        return;
    QByteArray out;
    const bool printed = waitFor(
        [&] {
            process_->waitForReadyRead(50);
            out += process_->readAllStandardOutput();
            return out.contains('\n') || process_->state() == QProcess::NotRunning;
        },
        kStartTimeoutMs);
    bool ok = false;
    const int number = QString::fromUtf8(out).trimmed().toInt(&ok);
    if (!printed || !ok || process_->state() != QProcess::Running) {
        fail(QStringLiteral("Xvfb did not report a display: ") +
             QString::fromUtf8(process_->readAllStandardError()).right(400));
        stop();
        return;
    }
    display_ = QStringLiteral(":%1").arg(number);
}

XvfbServer::~XvfbServer() = default;

namespace {

bool hasWindowManagerCheck(Display* connection)
{
    const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

}  // namespace

OpenboxWindowManager::OpenboxWindowManager(const QString& display)
{
    if (!home_.isValid()) {
        fail(QStringLiteral("no temporary folder"));
        return;
    }
    // Held open while openbox starts: an X server whose last client leaves resets itself, and
    // refuses the connections that arrive meanwhile (openbox's among them).
    Display* watcher = XOpenDisplay(display.toLocal8Bit().constData());
    if (!watcher) {
        fail(QStringLiteral("cannot open X display ") + display);
        return;
    }
    // Its own home: openbox writes its session and cache files there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    if (launch(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, environment)) {
        const bool managing = waitFor(
            [&] { return process_->state() != QProcess::Running || hasWindowManagerCheck(watcher); }, kStartTimeoutMs);
        if (!managing || process_->state() != QProcess::Running) {
            process_->waitForFinished(1000);
            fail(QStringLiteral("openbox did not start managing ") + display + QStringLiteral(": ") +
                 QString::fromUtf8(process_->readAllStandardOutput() + process_->readAllStandardError()).right(400));
            stop();
        }
    }
    XCloseDisplay(watcher);
}

OpenboxWindowManager::~OpenboxWindowManager() = default;

bool isSelectionOwned(const QString& display, const QByteArray& name)
{
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection) return false;
    const bool owned = XGetSelectionOwner(connection, XInternAtom(connection, name.constData(), False)) != None;
    XCloseDisplay(connection);
    return owned;
}

namespace {

// Waits until `selection` is owned on `display` while `process` runs; false with the reason kept.
bool waitForSelectionOwner(QProcess& process, const QString& display, const QByteArray& selection, QString* reason,
                           int limitMs = kStartTimeoutMs)
{
    const bool owned = waitFor(
        [&] { return process.state() != QProcess::Running || isSelectionOwned(display, selection); }, limitMs);
    if (owned && process.state() == QProcess::Running) return true;
    *reason = QString::fromLatin1(selection) + QStringLiteral(" was never taken: ") +
              QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).right(400);
    return false;
}

}  // namespace

SystemTray::SystemTray(const QString& display)
{
    Display* watcher = XOpenDisplay(display.toLocal8Bit().constData());
    if (!watcher) {
        fail(QStringLiteral("cannot open X display ") + display);
        return;
    }
    const Atom selection = XInternAtom(watcher, "_NET_SYSTEM_TRAY_S0", False);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    if (launch(QStringLiteral("trayer"),
               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24"),
                QStringLiteral("--SetDockType"), QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false")},
               environment)) {
        const bool owned = waitFor(
            [&] { return process_->state() != QProcess::Running || XGetSelectionOwner(watcher, selection) != None; }, kStartTimeoutMs);
        if (!owned || process_->state() != QProcess::Running) {
            process_->waitForFinished(1000);
            fail(QStringLiteral("trayer did not take the tray selection: ") +
                 QString::fromUtf8(process_->readAllStandardOutput() + process_->readAllStandardError()).right(400));
            stop();
        }
    }
    XCloseDisplay(watcher);
}

SystemTray::~SystemTray() = default;

ClipboardManager::ClipboardManager(QProcessEnvironment environment)
{
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    if (!launch(QStringLiteral("xfsettingsd"), {QStringLiteral("--disable-wm-check")}, environment))
        return;
    QString reason;
    // xfsettingsd takes the role only after its settings daemon has been started over the session
    // bus and its other plugins are up: well over the usual start limit on a busy machine.
    constexpr int kClipboardManagerStartTimeoutMs = 30000;
    if (!waitForSelectionOwner(*process_, display, "CLIPBOARD_MANAGER", &reason, kClipboardManagerStartTimeoutMs)) {
        fail(QStringLiteral("xfsettingsd: ") + reason);
        stop();
        return;
    }
    // Its settings daemon, started by the session bus, outlives xfsettingsd and writes its
    // settings into the home when it ends: it is ended with this, while that home is still there.
    const QString address = environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const QString connectionName = QStringLiteral("ploxen-clipboard-manager-%1").arg(quintptr(this));
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
        if (bus.isConnected() && bus.interface()) {
            const QDBusReply<uint> pid = bus.interface()->servicePid(QStringLiteral("org.xfce.Xfconf"));
            if (pid.isValid())
                settingsDaemon_ = static_cast<qint64>(pid.value());
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

ClipboardManager::~ClipboardManager()
{
    stop();
    if (settingsDaemon_ <= 0)
        return;
    test::signalProcess(settingsDaemon_, SIGTERM);
    const QString alive = QStringLiteral("/proc/%1").arg(settingsDaemon_);
    if (!waitFor([&] { return !QFileInfo::exists(alive); }, 10000))
        test::signalProcess(settingsDaemon_, SIGKILL);
}

PulseAudioServer::PulseAudioServer()
{
    if (!folder_.isValid()) {
        fail(QStringLiteral("no temporary folder"));
        return;
    }
    const QString runtime = folder_.filePath(QStringLiteral("runtime"));
    const QString state = folder_.filePath(QStringLiteral("state"));
    QDir().mkpath(runtime);
    QDir().mkpath(state);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString socket = runtime + QStringLiteral("/native");
    serverAddress_ = QStringLiteral("unix:") + socket;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime);
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), state);
    environment.insert(QStringLiteral("HOME"), folder_.path());
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!launch(QStringLiteral("pulseaudio"),
                {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                 QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                 QStringLiteral("--system=false"), QStringLiteral("--log-target=stderr"),
                 QStringLiteral("--load=module-native-protocol-unix socket=") + socket + QStringLiteral(" auth-anonymous=1"),
                 QStringLiteral("--load=module-null-sink sink_name=ploxen_test_sink format=s16le rate=%1 channels=%2").arg(kSinkRate).arg(kSinkChannels),
                 QStringLiteral("--load=module-always-sink")},
                environment))
        return;
    const bool up = waitFor(
        [&] { return QFileInfo::exists(socket) || process_->state() == QProcess::NotRunning; }, kStartTimeoutMs);
    if (!up || process_->state() != QProcess::Running) {
        fail(QStringLiteral("pulseaudio did not start: ") + QString::fromUtf8(process_->readAllStandardError()).right(400));
        stop();
        return;
    }
    pactl({QStringLiteral("set-default-sink"), QStringLiteral("ploxen_test_sink")});
    pactl({QStringLiteral("set-default-source"), QStringLiteral("ploxen_test_sink.monitor")});
}

PulseAudioServer::~PulseAudioServer()
{
    if (clockReader_.state() != QProcess::NotRunning) {
        clockReader_.kill();
        clockReader_.waitForFinished(5000);
    }
}

bool PulseAudioServer::addMicrophone(std::chrono::milliseconds period)
{
    if (!available())
        return false;
    if (pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"), QStringLiteral("master=ploxen_test_sink.monitor"),
               QStringLiteral("source_name=ploxen_test_mic")})
            .trimmed()
            .isEmpty()) {
        fail(QStringLiteral("the sound server cannot remap its null sink's monitor"));
        return false;
    }
    pactl({QStringLiteral("set-default-source"), QStringLiteral("ploxen_test_mic")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), serverAddress_);
    clockReader_.setProcessEnvironment(environment);
    clockReader_.setStandardOutputFile(QProcess::nullDevice());
    clockReader_.start(QStringLiteral("parec"), {QStringLiteral("--latency-msec=%1").arg(period.count()), QStringLiteral("--device=ploxen_test_sink.monitor"),
                                                 QStringLiteral("--client-name=ploxen-test-clock"), QStringLiteral("--format=s16le"),
                                                 QStringLiteral("--rate=%1").arg(kSinkRate), QStringLiteral("--channels=%1").arg(kSinkChannels)});
    const bool reading = clockReader_.waitForStarted(5000) && waitFor([&] {
        return pactl({QStringLiteral("list"), QStringLiteral("source-outputs")}).contains(QStringLiteral("ploxen-test-clock"))
               || clockReader_.state() == QProcess::NotRunning;
    }, kStartTimeoutMs) && clockReader_.state() == QProcess::Running;
    if (!reading) {
        fail(QStringLiteral("parec could not keep the null sink ticking"));
        return false;
    }
    return true;
}

QString PulseAudioServer::pactl(const QStringList& arguments) const
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), serverAddress_);
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral("pactl"), arguments);
    if (!client.waitForFinished(5000) || client.exitCode() != 0) return {};
    return QString::fromUtf8(client.readAllStandardOutput());
}

bool startAtspiLineEditHelper(QProcess& helper, const XvfbServer& xvfb, const PrivateSessionBus& bus,
                              const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), xvfb.display());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.start(atspiLineEditHelperPath(), arguments);
    return waitUntil([&] { return helper.readAllStandardOutput().contains("ready") || helper.state() == QProcess::NotRunning; },
                     std::chrono::seconds(20))
           && helper.state() == QProcess::Running;
}

void stopAtspiLineEditHelper(QProcess& helper)
{
    if (helper.state() == QProcess::NotRunning)
        return;
    helper.closeWriteChannel();
    if (!helper.waitForFinished(3000))
        helper.kill();
    helper.waitForFinished(3000);
}

}  // namespace ploxen::test
