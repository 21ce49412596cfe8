#include "support/PloxenOnDesktop.h"

#include "support/BusAnnouncements.h"
#include "support/BusTextChanges.h"

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "diagnostics/QAAutomationHooks.h"
#include "diagnostics/QAAutomationRequests.h"
#include "diagnostics/RuntimeHealthReporter.h"
#include "input/capture/AXTextInputDetector.h"
#include "platform/AtspiAccessibility.h"
#include "platform/Scheduler.h"
#include "platform/TesseractTextRecognizer.h"
#include "platform/WavFile.h"
#include "support/BuildPaths.h"
#include "support/BuildSlowdown.h"
#include "support/DescendantProcesses.h"
#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/KeyringPrompter.h"
#include "support/ReservedLoopbackPorts.h"
#include "support/SpokenWords.h"
#include "support/FakeModelHub.h"
#include "support/LoopbackPublicData.h"
#include "support/ProcessSignals.h"
#include "support/RealExecutable.h"
#include "support/StoredHistory.h"
#include "support/TaskResult.h"
#include "support/TinyGgufModel.h"
#include "support/TinyTransducerModel.h"
#include "support/XTestKeys.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <thread>
#include <functional>
#include <numbers>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace ploxen::test {

namespace {

// The on-device model's hub folder as the speech stack looks it up.
const QString kDesktopTargetTitle = QStringLiteral("Target");

QString desktopRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool desktopWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// How a process ended: "crashed (signal 11)" or "exited with code 1".
QString endingOf(const QProcess& process)
{
    return process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed (signal %1)").arg(process.exitCode())
                                                       : QStringLiteral("exited with code %1").arg(process.exitCode());
}

QString lastLines(const QString& text, qsizetype count)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(QLatin1Char('\n'));
}

}  // namespace

QByteArray speechLikeWav(int rate, double seconds)
{
    WavAudio audio;
    audio.sampleRate = rate;
    const int frames = int(seconds * rate);
    std::vector<float> samples(size_t(frames), 0.0f);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / double(rate);
        const double envelope = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * 3.0 * t);
        double value = 0;
        for (const auto& [frequency, weight] : {std::pair{140.0, 0.5}, {280.0, 0.3}, {700.0, 0.25}, {1200.0, 0.15}})
            value += weight * std::sin(2.0 * std::numbers::pi * frequency * t);
        samples[size_t(i)] = float(0.3 * envelope * value);
    }
    audio.channels.assign(1, samples);
    return WavFile::encodePcm16(audio);
}

PloxenOnDesktop::PloxenOnDesktop(QSize screen, DesktopParts parts)
    : screenSize_(screen)
    , multiLineField_(parts.multiLineField)
    , fieldParentNeverCollects_(parts.fieldParentNeverCollects)
    , busName_(QStringLiteral("ploxen-on-desktop-") + QUuid::createUuid().toString(QUuid::Id128))
{
    for (const char* program : {"zenity", "xdotool", "xclip", "paplay"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            fail(QString::fromLatin1(program) + QStringLiteral(" is not installed (scripts/bootstrap installs it)"));
            return;
        }
    }
    xvfb_ = std::make_unique<XvfbServer>(screen.width(), screen.height());
    if (!xvfb_->available()) {
        fail(QStringLiteral("Xvfb: ") + xvfb_->whyUnavailable());
        return;
    }
    windowManager_ = std::make_unique<OpenboxWindowManager>(xvfb_->display());
    if (!windowManager_->available()) {
        fail(QStringLiteral("window manager: ") + windowManager_->whyUnavailable());
        return;
    }
    if (!home_.isValid() || !work_.isValid()) {
        fail(QStringLiteral("no temporary folder"));
        return;
    }
    environment_ = isolatedPloxenEnvironment(home_.path());
    if (environment_.isEmpty()) {
        fail(QStringLiteral("cannot make the isolated home folder"));
        return;
    }
    // The bus's services share the user's home, as in a session: the accessibility switch is kept
    // in its dconf, so each desktop starts with it off and never changes the test runner's.
    bus_ = std::make_unique<PrivateSessionBus>(environment_);
    if (!bus_->available()) {
        fail(QStringLiteral("session bus: ") + bus_->whyUnavailable());
        return;
    }
    if (parts.soundServer) {
        sound_ = std::make_unique<PulseAudioServer>();
        if (!sound_->available()) {
            fail(QStringLiteral("sound server: ") + sound_->whyUnavailable());
            return;
        }
        if (!sound_->addMicrophone(parts.microphonePeriod)) {
            fail(sound_->whyUnavailable());
            return;
        }
    }

    session_ = QDBusConnection::connectToBus(bus_->address(), busName_);
    QString reason;
    ax_ = session_.isConnected() ? AtspiAccessibility::create(session_, &reason) : nullptr;
    if (!ax_) {
        fail(QStringLiteral("the accessibility bus could not be started: ") + reason);
        return;
    }
    // The user's eyes keep looking at a window that is slow to draw: a sanitized or busy Ploxen
    // that let one call wait out its timeout is asked again at the next look.
    ax_->setBacksOffFromSlowApplications(false);
    if (!switchAccessibilityBus(parts.accessibilityOn))
        return;

    // The helper programs (the worker, the file search's walk) are found beside the executable.
    binary_ = ploxenUnderOwnPath(work_.path());
    if (binary_.isEmpty() || !QFile::link(inferenceWorkerPath(), workPath(QStringLiteral("ploxen-inference")))
        || !QFile::link(searchfsPath(), workPath(QStringLiteral("ploxen-searchfs")))) {
        fail(QStringLiteral("build the ploxen, ploxen-inference and ploxen-searchfs targets first"));
        return;
    }
    environment_.insert(QStringLiteral("DISPLAY"), xvfb_->display());
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());
    environment_.insert(QStringLiteral("PULSE_SERVER"), soundServerAddress());
    environment_.remove(QStringLiteral("NO_AT_BRIDGE"));
    if (!researchHosts_.start()) {
        fail(QStringLiteral("research router: ") + researchHosts_.errorString());
        return;
    }
    // Every public data service (research sources, market data, weather) on the one router: a
    // test serves the replies it wants, and any other path is refused there.
    pointPublicDataAt(environment_, researchHosts_.baseUrl());
    available_ = true;
}

PloxenOnDesktop::~PloxenOnDesktop()
{
    if (frozenHolder_.state() != QProcess::NotRunning)
        signalProcess(frozenHolder_.processId(), SIGCONT);
    const auto end = [](QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    };
    // A field's application its parent never collects ends with it, and init collects it.
    if (uncollectedTarget_ > 0)
        signalProcess(uncollectedTarget_, SIGKILL);
    for (QProcess* process : {&ploxen_, &target_, &terminal_, &notice_, &slowField_, &keyring_, &frozenHolder_})
        end(*process);
    for (const std::unique_ptr<QProcess>& application : applications_)
        end(*application);
    // The tmux server outlives the terminal that showed its session.
    if (!tmuxSocket_.isEmpty())
        QProcess::execute(QStringLiteral("tmux"), {QStringLiteral("-S"), tmuxSocket_, QStringLiteral("kill-server")});
    textChanges_.reset();
    announcements_.reset();
    ax_.reset();
    // An automation run's health file stands in the shared temporary folder, one per process.
    for (const qint64 pid : launched_)
        QFile::remove(RuntimeHealthReporter::defaultFileURL(true, pid));
    // Before the home goes: its settings daemon writes there as it ends.
    clipboardManager_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("role-reader-") + busName_);
    QDBusConnection::disconnectFromBus(busName_);
}

bool PloxenOnDesktop::fail(const QString& reason)
{
    error_ = reason;
    return false;
}

QString PloxenOnDesktop::soundServerAddress() const
{
    // Without a server, an address where none listens: a client must not find another one.
    return sound_ ? sound_->serverAddress() : QStringLiteral("unix:") + workPath(QStringLiteral("no-sound-server"));
}

void PloxenOnDesktop::useLocale(const QString& lang)
{
    for (const QString& name : environment_.keys()) {
        if (name.startsWith(QStringLiteral("LC_")) || name == QStringLiteral("LANGUAGE"))
            environment_.remove(name);
    }
    environment_.insert(QStringLiteral("LANG"), lang);
}

QTimeZone PloxenOnDesktop::useClockShowing(int hour)
{
    // POSIX writes the offset west of Greenwich, so UTC+3 is "-3".
    const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
    const int offset = (hour - utcHour + 36) % 24 - 12;
    environment_.insert(QStringLiteral("TZ"), QStringLiteral("PLX%1%2").arg(offset > 0 ? QStringLiteral("-") : QStringLiteral("+")).arg(std::abs(offset)));
    return QTimeZone(offset * 3600);
}

QProcessEnvironment PloxenOnDesktop::desktopEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), xvfb_->display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());
    env.insert(QStringLiteral("PULSE_SERVER"), soundServerAddress());
    env.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("atspi"));
    env.remove(QStringLiteral("NO_AT_BRIDGE"));
    return env;
}

bool PloxenOnDesktop::run(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.setProcessEnvironment(desktopEnvironment());
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return fail(program + QStringLiteral(" did not start"));
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed: ")
                    + QString::fromUtf8(process.readAllStandardError()));
    return true;
}

bool PloxenOnDesktop::onVisibleWindow(const QStringList& search, const QStringList& command, const std::function<bool()>& settled)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (run(QStringLiteral("xdotool"), QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + search + command)
            && (!settled || settled()))
            return true;
        waitUntil([] { return false; }, 500ms);
    }
    return false;
}

bool PloxenOnDesktop::setDesktopSetting(const QString& schema, const QString& key, const QString& value)
{
    // The bus starts dconf's writer with the desktop's home, where every program of it reads.
    QProcess gsettings;
    gsettings.setProcessEnvironment(environment_);
    gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value});
    if (!gsettings.waitForFinished(30000) || gsettings.exitStatus() != QProcess::NormalExit || gsettings.exitCode() != 0)
        return fail(QStringLiteral("gsettings set %1 %2 %3 failed: %4").arg(schema, key, value, QString::fromUtf8(gsettings.readAllStandardError())));
    return true;
}

bool PloxenOnDesktop::startTarget()
{
    field_.reset();
    target_.setProcessEnvironment(desktopEnvironment());
    const QStringList field = multiLineField_ ? QStringList{QStringLiteral("--text-info"), QStringLiteral("--editable"),
                                                            QStringLiteral("--title=") + kDesktopTargetTitle}
                                              : QStringList{QStringLiteral("--entry"), QStringLiteral("--title=") + kDesktopTargetTitle,
                                                            QStringLiteral("--text=Message")};
    if (fieldParentNeverCollects_) {
        // The shell becomes a sleep that never waits for the zenity it started.
        target_.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), QStringLiteral("zenity \"$@\" & echo $!; exec sleep infinity"),
                                                        QStringLiteral("sh")} + field);
        if (!target_.waitForStarted(10000) || !waitUntil([&] { return target_.canReadLine(); }, 10s))
            return fail(QStringLiteral("zenity did not start"));
        uncollectedTarget_ = target_.readLine().trimmed().toLongLong();
    } else {
        target_.start(QStringLiteral("zenity"), field);
        if (!target_.waitForStarted(10000))
            return fail(QStringLiteral("zenity did not start"));
    }
    if (!waitUntil([&] { return ax_->focusedElement(targetProcessId()).has_value(); }, 30s))
        return fail(QStringLiteral("the GTK field never got the focus"));
    return true;
}

bool PloxenOnDesktop::startSlowAccessibleField(const QString& text, std::chrono::milliseconds delay)
{
    const QStringList arguments{QStringLiteral("--answer-accessibility-after=%1").arg(delay.count()), text, QStringLiteral("0"),
                                QString::number(text.size())};
    if (!startAtspiLineEditHelper(slowField_, *xvfb_, *bus_, arguments))
        return fail(QStringLiteral("the slow accessibility helper did not start: ") + QString::fromUtf8(slowField_.readAllStandardError()));
    const QString title = QStringLiteral("Accessibility helper");
    return waitUntil([&] { return activeWindowTitle() == title; }, 20s) || fail(QStringLiteral("the slow field did not come to the front"));
}

QString PloxenOnDesktop::slowFieldText()
{
    if (slowField_.state() != QProcess::Running)
        return QString();
    slowField_.readAllStandardOutput();
    slowField_.write("dump\n");
    QByteArray answer;
    waitUntil([&] {
        answer += slowField_.readAllStandardOutput();
        return answer.contains('\n');
    }, 10s);
    const qsizetype start = answer.indexOf("text=");
    const qsizetype end = answer.indexOf("|password=");
    return start >= 0 && end > start ? QString::fromUtf8(answer.mid(start + 5, end - start - 5)) : QString();
}

bool PloxenOnDesktop::showNotice(const QString& text)
{
    const QString title = QStringLiteral("Notice");
    notice_.setProcessEnvironment(desktopEnvironment());
    notice_.start(QStringLiteral("zenity"), {QStringLiteral("--info"), QStringLiteral("--title=") + title,
                                             QStringLiteral("--text=<span font=\"28\">%1</span>").arg(text.toHtmlEscaped())});
    if (!notice_.waitForStarted(10000))
        return fail(QStringLiteral("zenity did not start"));
    if (!waitUntil([&] { return windowFrame(title).has_value(); }, 30s))
        return fail(QStringLiteral("the notice never showed"));
    // The window manager centres dialogs, where the field is: the notice goes to the lower left.
    if (!onVisibleWindow({QStringLiteral("--pid"), QString::number(notice_.processId()), QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')},
                         {QStringLiteral("windowmove"), QStringLiteral("--sync"), QStringLiteral("20"), QString::number(screenSize_.height() - 260)}))
        return fail(QStringLiteral("the notice could not be moved"));
    return focusTarget();
}

bool PloxenOnDesktop::moveWindow(const QString& title, QPoint topLeft)
{
    if (!onVisibleWindow({QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')},
                         {QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(topLeft.x()), QString::number(topLeft.y())}))
        return fail(QStringLiteral("the window %1 could not be moved").arg(title));
    return true;
}

bool PloxenOnDesktop::startTerminal(const QString& output, bool askingForPassword, TerminalLayer layer)
{
    const QString title = QStringLiteral("Terminal");
    terminal_.setProcessEnvironment(desktopEnvironment());
    const QString program = askingForPassword
                                ? QStringLiteral("printf '[sudo] password: '; stty -echo; exec cat > '%1'").arg(output)
                                : QStringLiteral("printf '\\033[?2004h'; stty raw -echo; exec cat > '%1'").arg(output);
    QStringList command{QStringLiteral("sh"), QStringLiteral("-c"), program};
    if (layer == TerminalLayer::script) {
        command = {QStringLiteral("script"), QStringLiteral("-q"), QStringLiteral("-c"), program, QStringLiteral("/dev/null")};
    } else if (layer == TerminalLayer::tmux) {
        // A server of its own, without the user's settings, stopped with this desktop.
        tmuxSocket_ = workPath(QStringLiteral("tmux-socket"));
        command = {QStringLiteral("tmux"), QStringLiteral("-S"), tmuxSocket_, QStringLiteral("-f"), QStringLiteral("/dev/null"),
                   QStringLiteral("new-session"), program};
    }
    // xterm drops control characters from a paste by itself; here it passes them on, as terminals
    // that do not filter do, and Shift+Insert pastes the clipboard.
    terminal_.start(QStringLiteral("xterm"),
                    QStringList{QStringLiteral("-title"), title, QStringLiteral("-xrm"), QStringLiteral("XTerm*allowPasteControls: true"),
                                QStringLiteral("-xrm"),
                                QStringLiteral("XTerm*VT100.translations: #override Shift <Key>Insert: insert-selection(CLIPBOARD)"),
                                QStringLiteral("-e")}
                        + command);
    if (!terminal_.waitForStarted(10000))
        return fail(QStringLiteral("xterm did not start"));
    // The file exists once the program reads; only then is the terminal brought to the front.
    if (!waitUntil([&] { return QFileInfo::exists(output); }, 30s))
        return fail(QStringLiteral("the terminal's program never started"));
    return focusTerminal();
}

bool PloxenOnDesktop::startApplication(const QString& program, const QStringList& arguments, const QString& title)
{
    auto application = std::make_unique<QProcess>();
    // The user's own home, as Ploxen's: the files it shows and the settings it keeps are there.
    QProcessEnvironment environment = environment_;
    environment.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("atspi"));
    // A browser ended with the desktop leaves its sockets in its temporary folder: one of this
    // desktop's, so they go with it.
    const QString temporary = workPath(QStringLiteral("applications-tmp"));
    QDir().mkpath(temporary);
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    application->setProcessEnvironment(environment);
    application->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    application->setStandardOutputFile(QProcess::nullDevice());
    application->start(program, arguments);
    if (!application->waitForStarted(10000))
        return fail(program + QStringLiteral(" did not start"));
    applications_.push_back(std::move(application));
    if (!waitUntil([&] { return windowFrame(title).has_value(); }, 60s))
        return fail(QStringLiteral("%1 showed no window titled \"%2\"").arg(program, title));
    return focusWindow(title);
}

bool PloxenOnDesktop::focusWindow(const QString& title)
{
    if (onVisibleWindow({QStringLiteral("--name"), QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')},
                        {QStringLiteral("windowactivate"), QStringLiteral("--sync")},
                        [&] { return waitUntil([&] { return activeWindowTitle() == title; }, 5s); }))
        return true;
    return fail(QStringLiteral("\"%1\" never came to the front; the active window is \"%2\"").arg(title, activeWindowTitle()));
}

bool PloxenOnDesktop::focusTerminal()
{
    const QString title = QStringLiteral("Terminal");
    if (terminal_.state() == QProcess::NotRunning)
        return fail(QStringLiteral("the terminal is gone"));
    // A key pressed before the window manager hands the terminal the keyboard lands on whichever
    // window had it last, such as our own result panel.
    if (onVisibleWindow({QStringLiteral("--pid"), QString::number(terminal_.processId()), QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')},
                        {QStringLiteral("windowactivate"), QStringLiteral("--sync")},
                        [&] { return waitUntil([&] { return activeWindowTitle() == title; }, 5s); }))
        return true;
    return fail(QStringLiteral("the terminal never came to the front; the active window is \"%1\"").arg(activeWindowTitle()));
}

bool PloxenOnDesktop::closeTerminal()
{
    if (terminal_.state() == QProcess::NotRunning)
        return true;
    // xterm ends on SIGTERM as on its close button, taking its program with it.
    terminal_.terminate();
    return terminal_.waitForFinished(15000) || fail(QStringLiteral("the terminal did not close"));
}

std::optional<AccessibleElement> PloxenOnDesktop::targetField() const
{
    if (field_ && ax_->role(*field_))
        return field_;
    field_.reset();
    for (const AccessibleElement& root : ax_->applications()) {
        if (ax_->processIdentifier(root) != targetProcessId())
            continue;
        if (const auto field = AXTextInputDetector::bestEditableDescendant(*ax_, root)) {
            field_ = *field;
            return field_;
        }
    }
    return std::nullopt;
}

QString PloxenOnDesktop::fieldText() const
{
    // The field found once is read directly: finding it walks the accessibility trees of every
    // application, dozens of round trips that a poll for a paste's arrival would count as latency.
    if (field_) {
        if (const auto text = AXTextInputDetector::valueText(*ax_, *field_))
            return *text;
        field_.reset();
    }
    const std::optional<AccessibleElement> field = targetField();
    return field ? AXTextInputDetector::valueText(*ax_, *field).value_or(QString()) : QString();
}

std::optional<QRect> PloxenOnDesktop::fieldFrame() const
{
    const std::optional<AccessibleElement> field = targetField();
    return field ? ax_->screenFrame(*field) : std::nullopt;
}

bool PloxenOnDesktop::focusTarget()
{
    // zenity ends on Escape (cancel) or Return (confirm): a key meant for one of our windows
    // reached the field instead.
    if (target_.state() == QProcess::NotRunning)
        return fail(QStringLiteral("the GTK field is gone: zenity ended with code %1").arg(target_.exitCode()));
    if (onVisibleWindow({QStringLiteral("--pid"), QString::number(targetProcessId()), QStringLiteral("--name"),
                         QLatin1Char('^') + kDesktopTargetTitle + QLatin1Char('$')},
                        {QStringLiteral("windowactivate"), QStringLiteral("--sync")},
                        [&] { return waitUntil([&] { return ax_->focusedElement(targetProcessId()).has_value(); }, 5s); }))
        return waitUntilPloxenInactive();
    return fail(QStringLiteral("the GTK field did not take the focus back: ") + error_);
}

bool PloxenOnDesktop::switchAccessibilityBus(bool on)
{
    QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(on))});
    return session_.call(set).type() == QDBusMessage::ReplyMessage || fail(QStringLiteral("the accessibility bus did not switch"));
}

QList<qint64> PloxenOnDesktop::ownProcesses() const
{
    const qint64 pid = ploxen_.processId();
    QList<qint64> own;
    if (pid <= 0 || ploxen_.state() == QProcess::NotRunning)
        return own;
    own << pid;
    for (const DescendantProcess& view : runningDescendantsNamed({QStringLiteral("ploxen-workspace")}, pid))
        own << view.pid;
    return own;
}

QList<AccessibleElement> PloxenOnDesktop::ownApplications() const
{
    const QList<qint64> own = ownProcesses();
    QList<AccessibleElement> roots;
    if (own.isEmpty())
        return roots;
    for (const AccessibleElement& root : ax_->applications()) {
        if (own.contains(ax_->processIdentifier(root).value_or(0)))
            roots << root;
    }
    return roots;
}

QStringList PloxenOnDesktop::ownServices() const
{
    QStringList services;
    for (const AccessibleElement& root : ownApplications())
        services << root.service;
    return services;
}

QStringList PloxenOnDesktop::ownActiveWindows() const
{
    QStringList active;
    for (const AccessibleElement& root : ownApplications()) {
        for (const AccessibleElement& window : ax_->children(root).value_or(QList<AccessibleElement>{})) {
            const auto states = ax_->states(window);
            if (states && states->has(AccessibleState::active))
                active << ax_->name(window).value_or(QStringLiteral("?"));
        }
    }
    return active;
}

bool PloxenOnDesktop::waitUntilPloxenInactive()
{
    // Qt tells the application it lost the focus a moment after the window manager moved it
    // (400 ms, longer on a busy machine); a trigger key pressed before that would be followed by
    // the application resigning active in the middle of the dictation.
    if (ploxen_.processId() <= 0)
        return true;
    QStringList active;
    return waitUntil([&] { return (active = ownActiveWindows()).isEmpty(); }, 10s)
           || fail(QStringLiteral("ploxen kept a window active (\"") + active.join(QStringLiteral("\", \""))
                   + QStringLiteral("\"; the window manager's active window is \"") + activeWindowTitle() + QStringLiteral("\")"));
}

bool PloxenOnDesktop::clearField()
{
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a"),
                                         QStringLiteral("BackSpace")}))
        return false;
    if (!waitUntil([&] { return fieldText().isEmpty(); }, 10s))
        return fail(QStringLiteral("the field did not empty"));
    return true;
}

bool PloxenOnDesktop::startClipboardManager()
{
    QProcessEnvironment env = desktopEnvironment();
    // Its settings service keeps what it writes in this desktop's own home.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(name), environment_.value(QString::fromLatin1(name)));
    clipboardManager_ = std::make_unique<ClipboardManager>(env);
    return clipboardManager_->available() || fail(QStringLiteral("clipboard manager: ") + clipboardManager_->whyUnavailable());
}

bool PloxenOnDesktop::setClipboard(const QString& text)
{
    // xclip keeps serving the selection in the background.
    if (!run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, text.toUtf8()))
        return false;
    // The background xclip takes the selection a moment after the command returns.
    return waitUntil([&] { return clipboard() == text; }, 5s) || fail(QStringLiteral("the clipboard did not take the text"));
}

bool PloxenOnDesktop::holdClipboardFrozen(const QString& text)
{
    frozenHolder_.setProcessEnvironment(desktopEnvironment());
    // In the foreground, so that it can be stopped.
    frozenHolder_.start(QStringLiteral("xclip"),
                        {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    if (!frozenHolder_.waitForStarted(5000))
        return fail(QStringLiteral("xclip did not start"));
    frozenHolder_.write(text.toUtf8());
    frozenHolder_.closeWriteChannel();
    if (!waitUntil([&] { return clipboard() == text; }, 5s))
        return fail(QStringLiteral("the clipboard did not take the text"));
    if (!signalProcess(frozenHolder_.processId(), SIGSTOP))
        return fail(QStringLiteral("xclip could not be stopped"));
    return true;
}

QString PloxenOnDesktop::clipboard() const
{
    QProcess xclip;
    xclip.setProcessEnvironment(desktopEnvironment());
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    return xclip.waitForFinished(10000) ? QString::fromUtf8(xclip.readAllStandardOutput()) : QStringLiteral("<xclip failed>");
}

bool PloxenOnDesktop::installTinyModel()
{
    const QString hub = workPath(QStringLiteral("hub"));
    if (installVerifiedTinyTransducerModel(hub).isEmpty())
        return fail(tinyModelUnavailableReason());
    environment_.insert(QStringLiteral("HF_HUB_CACHE"), hub);
    return true;
}

bool PloxenOnDesktop::waitForOnDeviceModel(std::chrono::milliseconds limit)
{
    return waitForLog(QStringLiteral("Background local transcription preparation completed"), limit);
}

QString PloxenOnDesktop::pillWordsOnScreen() const
{
    // The window cut from the screen, enlarged and turned dark on light for the recogniser.
    const std::optional<QRect> frame = windowFrame(QStringLiteral("Ploxen recording pill"));
    if (!frame)
        return QString();
    QImage pill = screenshot().copy(*frame).convertToFormat(QImage::Format_RGB32);
    pill.invertPixels();
    pill = pill.scaled(pill.size() * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    TesseractTextRecognizer recognizer(Scheduler::main());
    const auto lines = finishOnEventLoop(recognizer.recognizeLines(pill), std::chrono::seconds(30));
    return lines ? lines.value().join(QLatin1Char(' ')).toLower().simplified() : QString();
}

bool PloxenOnDesktop::holdBackInferenceWorker()
{
    const QString script = workPath(QStringLiteral("held-inference"));
    QFile program(script);
    if (!program.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write the held-back worker"));
    program.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.05; done\nexec '%2' \"$@\"\n")
                      .arg(workPath(QStringLiteral("inference-worker-may-run")), workPath(QStringLiteral("ploxen-inference")))
                      .toUtf8());
    program.close();
    if (!program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return fail(QStringLiteral("cannot make the held-back worker executable"));
    environment_.insert(QStringLiteral("PLOXEN_INFERENCE_WORKER"), script);
    return true;
}

bool PloxenOnDesktop::letInferenceWorkerGo()
{
    QFile gate(workPath(QStringLiteral("inference-worker-may-run")));
    return gate.open(QIODevice::WriteOnly) || fail(QStringLiteral("cannot let the held-back worker go"));
}

namespace {
const QString kTinyLocalModelRepository = QStringLiteral("test-org/Tiny-Instruct-GGUF");
const QString kTinyLocalModelFile = QStringLiteral("tiny-q4_k_m.gguf");
}  // namespace

bool PloxenOnDesktop::setLocalModelStatus(int status)
{
    if (!modelHub_)
        return fail(QStringLiteral("no local model is served"));
    modelHub_->setDownloadStatus(kTinyLocalModelRepository, kTinyLocalModelFile, status);
    return true;
}

bool PloxenOnDesktop::cutOffNextLocalModelDownload()
{
    if (!modelHub_)
        return fail(QStringLiteral("no local model is served"));
    modelHub_->cutOffNextDownload(kTinyLocalModelRepository, kTinyLocalModelFile);
    return true;
}

bool PloxenOnDesktop::throttleLocalModel(int pieces, std::chrono::milliseconds interval)
{
    if (!modelHub_)
        return fail(QStringLiteral("no local model is served"));
    modelHub_->throttle(kTinyLocalModelRepository, kTinyLocalModelFile, pieces, interval);
    return true;
}

QStringList PloxenOnDesktop::localModelDownloads() const
{
    return modelHub_ ? modelHub_->downloads() : QStringList();
}

bool PloxenOnDesktop::serveTinyLocalModel()
{
    if (!llamaCppInstalled())
        return fail(llamaCppUnavailableReason());
    const QString tinyPath = workPath(QStringLiteral("tiny.gguf"));
    QFile tinyFile(tinyPath);
    if (!writeTinyGgufModel(tinyPath) || !tinyFile.open(QIODevice::ReadOnly))
        return fail(tinyGgufUnavailableReason());
    const QByteArray tiny = tinyFile.readAll();
    const QString& repository = kTinyLocalModelRepository;
    const QString& fileName = kTinyLocalModelFile;
    modelHub_ = std::make_unique<FakeModelHub>();
    modelHub_->addFile(repository, fileName, tiny);
    modelHub_->setRedirectsDownloads(true);
    if (!modelHub_->start())
        return fail(QStringLiteral("the loopback model hub did not start"));
    const QString catalogue = workPath(QStringLiteral("catalogue"));
    if (!QDir().mkpath(catalogue))
        return fail(QStringLiteral("cannot make the model catalogue's folder"));
    for (const QString& tier : {QStringLiteral("Kettrin"), QStringLiteral("Obrasel")}) {
        const QJsonObject file{{QStringLiteral("path"), QStringLiteral("model.gguf")},
                               {QStringLiteral("sizeBytes"), double(tiny.size())},
                               {QStringLiteral("sha256"), FakeModelHub::sha256Hex(tiny)},
                               {QStringLiteral("url"), modelHub_->relativeFileUrl(repository, fileName)}};
        const QJsonObject manifest{{QStringLiteral("schemaVersion"), 1},
                                   {QStringLiteral("modelID"), QStringLiteral("tuskel-trained/") + tier},
                                   {QStringLiteral("revision"), modelHub_->revision()},
                                   {QStringLiteral("files"), QJsonArray{file}}};
        if (!desktopWrite(QDir(catalogue).filePath(tier + QStringLiteral(".json")), QJsonDocument(manifest).toJson()))
            return fail(QStringLiteral("cannot write the model catalogue"));
    }
    environment_.insert(QStringLiteral("HF_ENDPOINT"), modelHub_->endpoint().toString());
    environment_.insert(QStringLiteral("PLOXEN_TRAINED_MODELS_CATALOGUE"), catalogue);
    return true;
}

bool PloxenOnDesktop::completeOnboarding()
{
    return setPreference(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("bool"), true);
}

bool PloxenOnDesktop::dismissFirstRunSetup(std::chrono::milliseconds limit)
{
    if (!waitForLog(QStringLiteral("Onboarding now owns permission prompting"), limit))
        return fail(QStringLiteral("the first-run setup did not come up"));
    if (!pressKey(QStringLiteral("Escape")))
        return false;
    if (!waitForLog(QStringLiteral("Onboarding released permission prompting"), limit))
        return fail(QStringLiteral("Escape did not close the first-run setup"));
    return true;
}

bool PloxenOnDesktop::setPreference(const QString& key, const QString& type, const QJsonValue& value)
{
    // The standard defaults file, in its typed form.
    const QString folder = QDir(environment_.value(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Ploxen"));
    const QString path = QDir(folder).filePath(QStringLiteral("defaults.json"));
    QJsonObject defaults = QJsonDocument::fromJson(desktopRead(path).toUtf8()).object();
    defaults.insert(key, QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("value"), value}});
    if (!QDir().mkpath(folder) || !desktopWrite(path, QJsonDocument(defaults).toJson()))
        return fail(QStringLiteral("cannot write the defaults file"));
    return true;
}

void PloxenOnDesktop::enableAutomation()
{
    using namespace QAAutomationAutorunPolicy;
    environment_.insert(kMasterSwitch, QStringLiteral("1"));
    environment_.insert(kSkipAudioPrewarm, QStringLiteral("1"));
    environment_.insert(kStatusFile, statusPath());
    environment_.insert(kCaptureOutputFile, capturePath());
    environment_.insert(QAAutomationHooks::kURLTokenFileVariable, automationTokenPath());
}

bool PloxenOnDesktop::sayReminder(const QString& what, int seconds)
{
    const QString confirmed = QStringLiteral("Time command ran presentation=reminder_preview");
    const qsizetype before = logText().count(confirmed);
    const QString words = QStringLiteral("remind me in %1 seconds to %2").arg(seconds).arg(what);
    if (!sayAsAiCommand(words))
        return false;
    if (waitUntil([&] { return logText().count(confirmed) > before; }, 30s))
        return true;
    // What the commands said of it.
    const QStringList said = logText().split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("Time command|[Rr]eminder|Cycle finished")));
    return fail(QStringLiteral("the application never confirmed the reminder \"%1\":\n%2").arg(words, said.join(QLatin1Char('\n'))));
}

bool PloxenOnDesktop::startKeyring()
{
    return startKeyring(true);
}

bool PloxenOnDesktop::startKeyring(bool unlocked)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (daemon.isEmpty())
        return fail(QStringLiteral("gnome-keyring-daemon is not installed (scripts/bootstrap installs it)"));
    QProcessEnvironment env = environment_;
    env.remove(QStringLiteral("DISPLAY"));
    keyring_.setProcessEnvironment(env);
    keyring_.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
    if (unlocked)
        arguments.insert(1, QStringLiteral("--unlock"));
    keyring_.start(daemon, arguments);
    if (!keyring_.waitForStarted(5000))
        return fail(QStringLiteral("gnome-keyring-daemon did not start"));
    if (unlocked)
        keyring_.write("ploxen-on-desktop");
    keyring_.closeWriteChannel();
    if (!waitUntil([&] { return session_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")); }, 10s))
        return fail(QStringLiteral("gnome-keyring did not offer the Secret Service: ") + QString::fromUtf8(keyring_.readAll()));
    return true;
}

bool PloxenOnDesktop::stopKeyring()
{
    if (keyring_.state() == QProcess::NotRunning)
        return true;
    keyring_.terminate();
    if (!keyring_.waitForFinished(10000)) {
        keyring_.kill();
        keyring_.waitForFinished(5000);
    }
    if (!waitUntil([&] { return !session_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")); }, 10s))
        return fail(QStringLiteral("the keyring stayed on the bus"));
    return true;
}

int PloxenOnDesktop::keyringItemCount(const QString& service) const
{
    return test::keyringItemCount(bus_->address(), service);
}

bool PloxenOnDesktop::startKeyringPrompter()
{
    prompter_ = std::make_unique<KeyringPrompter>(bus_->address());
    if (!prompter_->available())
        return fail(QStringLiteral("keyring prompter: ") + prompter_->whyUnavailable());
    return true;
}

bool PloxenOnDesktop::prepareSignIn(bool keyring)
{
    if (const QString reason = FakeHttpServer::tlsUnavailableReason(); !reason.isEmpty())
        return fail(reason);
    if (!backend_.start())
        return fail(backend_.errorString());
    if (keyring && !startKeyring())
        return false;

    const QString certificates = workPath(QStringLiteral("backend-ca.pem"));
    const QString bin = workPath(QStringLiteral("bin"));
    const QString browser = bin + QStringLiteral("/xdg-open");
    const QString opened = workPath(QStringLiteral("opened-url.txt"));
    if (!desktopWrite(certificates, FakeHttpServer::certificate().toPem()) || !QDir().mkpath(bin)
        || !desktopWrite(browser, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" > '%1'\n").arg(opened).toUtf8())
        || !QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return fail(QStringLiteral("cannot write the browser stand-in"));
    environment_.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment_.value(QStringLiteral("PATH")));
    environment_.insert(QStringLiteral("PLOXEN_SUPABASE_URL"), backend_.projectURL().toString());
    // Desktops that run beside each other start agent runtimes on ports of their own, held for
    // as long as this desktop lasts: the runtime binds its port only when first asked.
    if (!agentPorts_)
        agentPorts_ = std::make_unique<ReservedLoopbackPorts>(2);
    if (agentPorts_->ports().size() != 2)
        return fail(QStringLiteral("no two loopback ports could be held for the agent runtime"));
    environment_.insert(QStringLiteral("PLOXEN_AGENT_RUNTIME_PORT"), QString::number(agentPorts_->ports()[0]));
    environment_.insert(QStringLiteral("PLOXEN_AGENT_LOCAL_API_PORT"), QString::number(agentPorts_->ports()[1]));
    environment_.insert(QStringLiteral("PLOXEN_SUPABASE_ANON_KEY"), backend_.anonKey());
    environment_.insert(QStringLiteral("PLOXEN_BACKEND_CA_CERTIFICATES"), certificates);
    // The automation switch lets the sign-in link start the provider's sign-in without a click.
    environment_.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
    return true;
}

bool PloxenOnDesktop::signIn()
{
    const QString opened = workPath(QStringLiteral("opened-url.txt"));
    // The page a sign-in before this one opened is not this sign-in's.
    QFile::remove(opened);
    if (!openUrl(QStringLiteral("ploxen://auth/start?provider=google")))
        return false;
    if (!waitUntil([&] { return !desktopRead(opened).trimmed().isEmpty(); }, 30s))
        return fail(QStringLiteral("the sign-in page was never opened"));
    const auto callback = backend_.completeAuthorization(QUrl(desktopRead(opened).trimmed()), QStringLiteral("ada@example.com"));
    if (!callback)
        return fail(QStringLiteral("the backend refused the authorisation"));
    if (!openUrl(callback->toString(QUrl::FullyEncoded)))
        return false;
    return waitForLog(QStringLiteral("Social sign in successful: Google"), 30s);
}

bool PloxenOnDesktop::startSignedInWithCloudTranscription()
{
    if (!startTarget() || !completeOnboarding())
        return false;
    if (!setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
        || !setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud")))
        return false;
    if (!prepareSignIn() || !startPloxen())
        return false;
    if (!signIn())
        return fail(QStringLiteral("signing in failed: %1\n%2").arg(error(), logText()));
    return true;
}

bool PloxenOnDesktop::startPloxen(const QStringList& arguments)
{
    // Each run has a log of its own.
    QObject::disconnect(logConnection_);
    log_.clear();
    logConnection_ = QObject::connect(&ploxen_, &QProcess::readyReadStandardError, [this] { log_ += ploxen_.readAllStandardError(); });
    ploxen_.setProcessEnvironment(environment_);
    // A crash leaves its core in a folder of the run's own, read for its stacks when the ending is
    // told: a crash seen once in a loaded run is then known by where it happened.
    const QString cores = QDir(work_.path()).filePath(QStringLiteral("cores"));
    QDir().mkpath(cores);
    ploxen_.setWorkingDirectory(cores);
    ploxen_.setChildProcessModifier([] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_CORE, &limit) == 0) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_CORE, &limit);
        }
    });
    crashStacks_.reset();
    // PLOXEN_RUN_UNDER runs it under a profiler ("heaptrack -o /tmp/ploxen").
    QStringList under = qEnvironmentVariable("PLOXEN_RUN_UNDER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!under.isEmpty())
        ploxen_.start(under.takeFirst(), under + QStringList{binary_} + arguments);
    else
        ploxen_.start(binary_, arguments);
    if (!ploxen_.waitForStarted(10000))
        return fail(QStringLiteral("ploxen did not start"));
    launched_.push_back(ploxen_.processId());
    if (waitForLog(QStringLiteral("Started successfully!"), 60s))
        return true;
    // Where the start stood: the end of what it said.
    return fail(error_ + QStringLiteral("; the end of its log:\n") + lastLines(logText(), 30));
}

QString PloxenOnDesktop::ploxenEnding() const
{
    const QString ending = endingOf(ploxen_);
    if (ploxen_.exitStatus() != QProcess::CrashExit)
        return ending;
    if (!crashStacks_)
        crashStacks_ = stacksOfCrash();
    return crashStacks_->isEmpty() ? ending : ending + QStringLiteral("; where it crashed:\n") + *crashStacks_;
}

QString PloxenOnDesktop::stacksOfCrash() const
{
    // The kernel names the core "core" or "core.<pid>", in the process's working folder.
    const QDir cores(ploxen_.workingDirectory());
    const QStringList found = cores.entryList({QStringLiteral("core"), QStringLiteral("core.*")}, QDir::Files, QDir::Time);
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (found.isEmpty() || gdb.isEmpty())
        return {};
    const QString core = cores.filePath(found.first());
    QProcess debugger;
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    // The crashing thread's stack, then the top of every thread's: a race shows the other side.
    debugger.start(gdb, {QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-q"),
                         QStringLiteral("-ex"), QStringLiteral("set pagination off"),
                         QStringLiteral("-ex"), QStringLiteral("bt 40"),
                         QStringLiteral("-ex"), QStringLiteral("thread apply all bt 6"), binary_, core});
    const bool read = debugger.waitForFinished(120000);
    if (!read)
        debugger.kill();
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(debugger.readAll()).split(QLatin1Char('\n'))) {
        // Missing debug symbols and thread-library notices say nothing of the crash.
        if (!line.startsWith(QLatin1Char('#')) && !line.startsWith(QLatin1String("Thread "))
            && !line.startsWith(QLatin1String("Program terminated")))
            continue;
        lines << line;
    }
    QFile::remove(core);
    return lines.mid(0, 400).join(QLatin1Char('\n'));
}

bool PloxenOnDesktop::openUrl(const QString& url)
{
    // An automation URL acts only with the running copy's token, which it writes once started.
    QString address = url;
    if (QAAutomationURL::isAutomationUrl(QUrl(url)) && environment_.contains(QAAutomationAutorunPolicy::kMasterSwitch)) {
        QString token;
        const bool written = waitUntil(
            [&] {
                QFile file(automationTokenPath());
                token = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
                return !token.isEmpty();
            },
            std::chrono::seconds(30));
        if (!written)
            return fail(QStringLiteral("the running copy wrote no automation token"));
        address += (url.contains(QLatin1Char('?')) ? QStringLiteral("&token=") : QStringLiteral("?token=")) + token;
    }
    return launchToItsEnd(binary_, {address}, QStringLiteral("the second launch did not hand the address over"));
}

bool PloxenOnDesktop::launchAgain()
{
    return launchToItsEnd(binary_, {}, QStringLiteral("the second launch did not end"));
}

bool PloxenOnDesktop::openUrlWithTheDesktop(const QString& url)
{
    // xdg-open finds the scheme's handler as the desktop does (mimeapps.list, the desktop entries
    // of the home's data folder) and starts it with the address, here with Ploxen's environment.
    // The desktop's own, not the browser stand-in that environment finds first.
    const QString desktopOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (desktopOpen.isEmpty())
        return fail(QStringLiteral("xdg-open is not installed (xdg-utils)"));
    return launchToItsEnd(desktopOpen, {url}, QStringLiteral("the desktop did not open the address"));
}

bool PloxenOnDesktop::launchToItsEnd(const QString& program, const QStringList& arguments, const QString& failing)
{
    QProcess second;
    second.setProcessEnvironment(environment_);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(program, arguments);
    const bool ended = second.waitForFinished(30000);
    secondLaunchOutput_ = QString::fromUtf8(second.readAll());
    if (ended && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0)
        return true;
    // How it went, and what it said of the hand-over.
    const QString how = ended ? endingOf(second) : QStringLiteral("still running after 30 s");
    if (!ended) {
        second.kill();
        second.waitForFinished(5000);
        secondLaunchOutput_ += QString::fromUtf8(second.readAll());
    }
    return fail(QStringLiteral("%1: %2; the end of what it said:\n%3").arg(failing, how, lastLines(secondLaunchOutput_, 20)));
}

bool PloxenOnDesktop::stopPloxen()
{
    ploxen_.terminate();
    if (!ploxen_.waitForFinished(20000))
        return fail(QStringLiteral("ploxen did not stop"));
    log_ += ploxen_.readAllStandardError();
    return true;
}

QList<qint64> PloxenOnDesktop::inferenceWorkers() const
{
    // Children of the running copy whose program is the worker: /proc/<pid>/stat holds
    // "pid (name) state ppid ...", the name cut to 15 characters.
    QList<qint64> workers;
    const qint64 parent = ploxen_.processId();
    if (parent <= 0)
        return workers;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == "ploxen-inferenc" && rest.size() > 1 && rest.at(1).toLongLong() == parent)
            workers.append(pid);
    }
    return workers;
}

bool PloxenOnDesktop::killPloxen()
{
    signalProcess(ploxen_.processId(), SIGKILL);
    if (!ploxen_.waitForFinished(10000))
        return fail(QStringLiteral("ploxen did not die"));
    log_ += ploxen_.readAllStandardError();
    return true;
}

bool PloxenOnDesktop::killPloxenWhenChanged(const QString& path, const std::function<bool()>& act, std::chrono::milliseconds limit)
{
    const QFileInfo file(path);
    const qint64 pid = ploxen_.processId();
    if (pid <= 0)
        return fail(QStringLiteral("ploxen is not running"));
    const int watcher = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watcher < 0)
        return fail(QStringLiteral("no inotify watch: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // An atomic replacement is a rename into the folder; a write in place ends with its close; a
    // new folder is there once made.
    if (::inotify_add_watch(watcher, QFile::encodeName(file.absolutePath()).constData(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_CREATE) < 0) {
        ::close(watcher);
        return fail(QStringLiteral("cannot watch %1").arg(file.absolutePath()));
    }
    const QByteArray name = QFile::encodeName(file.fileName());
    std::atomic<bool> killed{false};
    std::atomic<bool> done{false};
    std::thread watching([&] {
        alignas(inotify_event) char events[4096];
        while (!done.load()) {
            pollfd ready{watcher, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const ssize_t read = ::read(watcher, events, sizeof events);
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= read;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                const bool landed = (event->mask & (IN_MOVED_TO | IN_CLOSE_WRITE)) || ((event->mask & IN_CREATE) && (event->mask & IN_ISDIR));
                if (event->len > 0 && name == event->name && landed) {
                    signalProcess(pid, SIGKILL);
                    killed = true;
                    return;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    });
    const bool acted = act();
    if (acted)
        waitUntil([&] { return killed.load(); }, limit);
    done = true;
    watching.join();
    ::close(watcher);
    if (!acted)
        return false;
    if (!killed.load())
        return fail(QStringLiteral("%1 did not change within %2 s").arg(path).arg(double(limit.count()) / 1000.0));
    if (!ploxen_.waitForFinished(10000))
        return fail(QStringLiteral("ploxen did not die"));
    log_ += ploxen_.readAllStandardError();
    return true;
}

qsizetype PloxenOnDesktop::recordingsStarted() const
{
    // The cycle's own line, whole: the sound engine says "Recording started successfully" on
    // another thread, and can come well before it while the main thread is busy.
    return log_.count(QByteArrayLiteral("] Recording started\n"));
}

bool PloxenOnDesktop::waitUntilEveryCycleHasEnded(std::chrono::milliseconds limit)
{
    if (waitUntil([&] { return log_.count(QByteArrayLiteral("Cycle finished outcome=")) >= recordingsStarted(); }, limit))
        return true;
    return fail(QStringLiteral("a recording's cycle did not end within %1 s").arg(limit.count() / 1000));
}

bool PloxenOnDesktop::waitForLog(const QString& text, std::chrono::milliseconds limit)
{
    // The log's bytes are searched as they are: decoding the whole log at every look costs more
    // than the wait. An application that has ended says nothing more: the wait ends with it
    // rather than at its limit, with what it left unread.
    const QByteArray wanted = text.toUtf8();
    waitUntil([&] { return log_.contains(wanted) || ploxen_.state() == QProcess::NotRunning; }, limit);
    if (ploxen_.state() == QProcess::NotRunning)
        log_ += ploxen_.readAllStandardError();
    if (log_.contains(wanted))
        return true;
    if (ploxen_.state() == QProcess::NotRunning)
        return fail(QStringLiteral("ploxen %1 before the log said \"%2\"").arg(ploxenEnding(), text));
    return fail(QStringLiteral("the log never said \"%1\" within %2 s").arg(text).arg(double(limit.count()) / 1000.0));
}

bool PloxenOnDesktop::waitForLaunchGreetingToGo(std::chrono::milliseconds limit)
{
    // Whether the greeting comes is logged before the launch counts as started.
    if (!logText().contains(QStringLiteral("introExpected=1")))
        return true;
    return waitForLog(QStringLiteral("Launch greeting gone"), limit);
}

bool PloxenOnDesktop::triggerKey(bool down)
{
    // Right Control by its keycode, sent from this process: starting xdotool took from 90 ms to
    // 700 ms on a busy machine, and the key's moment must be known to time what follows it.
    if (!sendXTestKey(xvfb_->display(), 105, down))
        return fail(QStringLiteral("XTest could not send the trigger key"));
    return true;
}

bool PloxenOnDesktop::pressKey(const QString& keysym)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("key"), keysym});
}

bool PloxenOnDesktop::tapKey(const QString& keysym)
{
    // A key xdotool would have to remap goes to it.
    if (sendXTestChord(xvfb_->display(), keysym, true, true))
        return true;
    return pressKey(keysym);
}

bool PloxenOnDesktop::holdKey(const QString& keysym, bool down)
{
    return run(QStringLiteral("xdotool"), {down ? QStringLiteral("keydown") : QStringLiteral("keyup"), keysym});
}

bool PloxenOnDesktop::meetingChord(bool triggerFirst)
{
    if (triggerFirst) {
        if (!triggerKey(true))
            return false;
        // A person's gap between the two keys.
        waitUntil([] { return false; }, std::chrono::milliseconds(90));
    }
    if (!holdKey(QStringLiteral("Shift_L"), true))
        return false;
    const bool pressed = triggerFirst || triggerKey(true);
    waitUntil([] { return false; }, std::chrono::milliseconds(120));
    const bool released = triggerKey(false);
    const bool shiftUp = holdKey(QStringLiteral("Shift_L"), false);
    return pressed && released && shiftUp;
}

bool PloxenOnDesktop::sayAsAiCommand(const QString& heard)
{
    return sayWithChord(QStringLiteral("Control_L"), heard);
}

bool PloxenOnDesktop::speakAsAiCommand(const QString& heard, const QString& voice, const QString& language)
{
    const QString speech = workPath(QStringLiteral("ai-command-spoken-%1.wav").arg(QString::number(qHash(heard + voice), 16)));
    if (!QFileInfo::exists(speech) && !writeSpokenWords(heard, speech, voice))
        return fail(QStringLiteral("espeak-ng could not say the command"));
    return focusTarget() && sayWhereFocused(QStringLiteral("Control_L"), heard, {}, speech, language);
}

bool PloxenOnDesktop::sayAsAgentCommand(const QString& heard)
{
    return sayWithChord(QStringLiteral("Alt_L"), heard);
}

bool PloxenOnDesktop::sayAsAgentCommand(const QString& heard, const std::function<bool()>& whileRecording)
{
    return focusTarget()
           && sayWhereFocused(QStringLiteral("Alt_L"), heard, [&] { return holdKey(QStringLiteral("Alt_L"), false) && whileRecording(); });
}

bool PloxenOnDesktop::sayAsDictation(const QString& heard)
{
    return sayWithChord(QString(), heard);
}

bool PloxenOnDesktop::sayWithChord(const QString& modifier, const QString& heard)
{
    return focusTarget() && sayWhereFocused(modifier, heard);
}

bool PloxenOnDesktop::sayAsAgentCommandWhereFocused(const QString& heard)
{
    return sayWhereFocused(QStringLiteral("Alt_L"), heard);
}

bool PloxenOnDesktop::sayAsDictationWhereFocused(const QString& heard, const std::function<bool()>& beforeRelease)
{
    return sayWhereFocused(QString(), heard, beforeRelease);
}

bool PloxenOnDesktop::sayWhereFocused(const QString& modifier, const QString& heard, const std::function<bool()>& beforeRelease)
{
    return sayWhereFocused(modifier, heard, beforeRelease, std::nullopt, QStringLiteral("en"));
}

bool PloxenOnDesktop::sayWhereFocused(const QString& modifier, const QString& heard, const std::function<bool()>& beforeRelease,
                                      const std::optional<QString>& spoken, const QString& language)
{
    const QString speech = spoken.value_or(workPath(QStringLiteral("ai-command-speech.wav")));
    if (!QFileInfo::exists(speech)) {
        // The cloud hears `heard` whatever is said: a second and a bit of speech is enough.
        QFile wav(speech);
        if (!wav.open(QIODevice::WriteOnly) || wav.write(speechLikeWav(48000, 1.2)) < 0)
            return fail(QStringLiteral("could not write the speech sound"));
    }
    const QJsonObject reply{{QStringLiteral("text"), heard},
                            {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), language}}}}};
    backend_.setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    const auto recordings = [&] { return recordingsStarted(); };
    const qsizetype before = recordings();
    error_.clear();
    const auto hold = [&](bool down) { return modifier.isEmpty() || holdKey(modifier, down); };
    if (!hold(true) || !triggerKey(true))
        return false;
    if (!waitUntil([&] { return recordings() > before; }, 15s)) {
        triggerKey(false);
        hold(false);
        return fail(QStringLiteral("no recording started within 15 s of the chord"));
    }
    if (!play(speech) || (beforeRelease && !beforeRelease())) {
        triggerKey(false);
        hold(false);
        return false;
    }
    return triggerKey(false) && hold(false);
}

bool PloxenOnDesktop::play(const QString& wavPath)
{
    return run(QStringLiteral("paplay"), {QStringLiteral("--device=ploxen_test_sink"), wavPath});
}

QString PloxenOnDesktop::pactl(const QStringList& arguments) const
{
    return sound_ ? sound_->pactl(arguments) : QString();
}

bool PloxenOnDesktop::grabTriggerKeyElsewhere()
{
    foreignGrab_ = std::make_unique<ForeignKeyGrab>(xvfb_->display(), 105);
    return foreignGrab_->held() || fail(QStringLiteral("another client could not take the trigger key"));
}

bool PloxenOnDesktop::releaseTriggerKeyGrab()
{
    if (!foreignGrab_)
        return fail(QStringLiteral("no other client holds the trigger key"));
    foreignGrab_.reset();
    return true;
}

bool PloxenOnDesktop::startTray()
{
    tray_ = std::make_unique<SystemTray>(xvfb_->display());
    return tray_->available() || fail(QStringLiteral("tray: ") + tray_->whyUnavailable());
}

bool PloxenOnDesktop::clickTrayIcon(int button)
{
    if (!findScreenWindow(xvfb_->display(), QStringLiteral("panel")))
        return fail(QStringLiteral("no tray on the screen"));
    // Ploxen docks its icon a while after its start: the click waits for the icon of this
    // process, and says so when Ploxen has ended meanwhile (a crash at launch).
    std::optional<QRect> icon;
    if (!waitUntil([&] { return ploxen_.state() == QProcess::NotRunning || (icon = trayIconOf(xvfb_->display(), ploxen_.processId())).has_value(); }, 30s)
        || !icon)
        return fail(ploxen_.state() == QProcess::NotRunning ? QStringLiteral("Ploxen is not running: ") + ploxenEnding()
                                                            : QStringLiteral("the tray holds no icon of Ploxen"));
    const QPoint centre = icon->center();
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                                           QStringLiteral("click"), QString::number(button)});
}

void PloxenOnDesktop::visitOwnElements(
    const QStringList& roles,
    const std::function<bool(const AccessibleElement& element, const QString& name, const std::optional<QRect>& frame)>& visit) const
{
    // True once the visitor has had enough.
    std::function<bool(const AccessibleElement&, int)> walk = [&](const AccessibleElement& element, int depth) {
        if (depth > 40)
            return false;
        const auto states = ax_->states(element);
        if (depth > 0 && (!states || !states->has(AccessibleState::showing)))
            return false;
        if (roles.isEmpty() || roles.contains(ax_->role(element).value_or(QString()))) {
            const QString name = ax_->name(element).value_or(QString());
            if (visit(element, name, ax_->screenFrame(element)))
                return true;
        }
        for (const AccessibleElement& child : ax_->children(element).value_or(QList<AccessibleElement>{})) {
            if (walk(child, depth + 1))
                return true;
        }
        return false;
    };
    for (const AccessibleElement& root : ownApplications()) {
        if (walk(root, 0))
            return;
    }
}

std::optional<QRect> PloxenOnDesktop::ownElementFrame(const QStringList& roles, const QString& name) const
{
    std::optional<QRect> found;
    visitOwnElements(roles, [&](const AccessibleElement&, const QString& shown, const std::optional<QRect>& frame) {
        if (shown == name)
            found = frame;
        return shown == name;
    });
    return found;
}

QList<QRect> PloxenOnDesktop::ownElementFrames(const QStringList& roles, const QString& name) const
{
    QList<QRect> frames;
    visitOwnElements(roles, [&](const AccessibleElement&, const QString& shown, const std::optional<QRect>& frame) {
        if (shown == name && frame)
            frames << *frame;
        return false;
    });
    return frames;
}

QString PloxenOnDesktop::OwnControl::describe() const
{
    return role + QStringLiteral(" \u201c") + name + QStringLiteral("\u201d");
}

std::optional<AccessibleElement> PloxenOnDesktop::ownFocusedBusElement() const
{
    // One window at a time has the keyboard: the focus is in the process whose window that is.
    for (const qint64 pid : ownProcesses()) {
        if (const std::optional<AccessibleElement> focused = ax_->focusedElement(pid))
            return focused;
    }
    return std::nullopt;
}

std::optional<PloxenOnDesktop::OwnControl> PloxenOnDesktop::ownFocus() const
{
    const std::optional<AccessibleElement> focused = ownFocusedBusElement();
    if (!focused)
        return std::nullopt;
    return OwnControl{ax_->role(*focused).value_or(QString()), ax_->name(*focused).value_or(QString()),
                      ax_->description(*focused).value_or(QString()), ax_->states(*focused).value_or(AccessibleStates{}),
                      ax_->screenFrame(*focused)};
}

QStringList PloxenOnDesktop::ownElementsAsTheBusGivesThem() const
{
    QStringList lines;
    visitOwnElements({}, [&](const AccessibleElement& element, const QString& name, const std::optional<QRect>&) {
        QString text;
        if (ax_->hasText(element))
            text = ax_->text(element, {0, ax_->characterCount(element).value_or(0)}).value_or(QString());
        lines << QStringList{ax_->role(element).value_or(QString()), name, ax_->description(element).value_or(QString()), text}.join(
            QStringLiteral(" | "));
        return false;
    });
    return lines;
}

QList<PloxenOnDesktop::BusElement> PloxenOnDesktop::ownBusElements(const QStringList& roles) const
{
    QList<BusElement> elements;
    // As visitOwnElements walks, keeping the window each element is in (the application's own
    // children are its top-level windows).
    std::function<void(const AccessibleElement&, int, const QString&)> walk = [&](const AccessibleElement& element, int depth,
                                                                                 QString window) {
        if (depth > 40)
            return;
        const auto states = ax_->states(element);
        if (depth > 0 && (!states || !states->has(AccessibleState::showing)))
            return;
        const QString role = ax_->role(element).value_or(QString());
        const QString name = ax_->name(element).value_or(QString());
        if (depth == 1)
            window = name;
        if (depth > 0 && (roles.isEmpty() || roles.contains(role))) {
            BusElement read{window, role, name, ax_->description(element).value_or(QString()), states.value_or(AccessibleStates()), {}};
            if (ax_->hasText(element))
                read.text = ax_->text(element, {0, ax_->characterCount(element).value_or(0)}).value_or(QString());
            elements << read;
        }
        for (const AccessibleElement& child : ax_->children(element).value_or(QList<AccessibleElement>{}))
            walk(child, depth + 1, window);
    };
    for (const AccessibleElement& root : ownApplications())
        walk(root, 0, QString());
    return elements;
}

bool PloxenOnDesktop::listenToOwnTextChanges()
{
    QString reason;
    textChanges_ = BusTextChanges::listen(session_, &reason);
    return textChanges_ || fail(reason);
}

QStringList PloxenOnDesktop::ownTextChanges() const
{
    if (!textChanges_)
        return {};
    QStringList heard;
    for (const QString& service : ownServices())
        heard << textChanges_->heardFrom(service);
    return heard;
}

bool PloxenOnDesktop::listenToOwnAnnouncements()
{
    QString reason;
    announcements_ = BusAnnouncements::listen(session_, &reason);
    if (!announcements_)
        return fail(reason);
    // The registry tells the application of the new listener by a signal, and until the
    // application has handled it, it sends nothing: on a busy machine the first words of a
    // recording started at once went unheard. A call answered by the application after the
    // registration is handled after that signal, which came to it first.
    const qint64 pid = ploxen_.processId();
    const bool heardOf = test::waitUntil([&] {
        for (const AccessibleElement& root : ax_->applications()) {
            if (ax_->processIdentifier(root) == pid && ax_->children(root).has_value())
                return true;
        }
        return false;
    }, 30s);
    return heardOf || fail(QStringLiteral("the application did not answer on the accessibility bus"));
}

QStringList PloxenOnDesktop::ownAnnouncements() const
{
    return announcements_ ? announcements_->heardFrom(ownServices()) : QStringList();
}

QStringList PloxenOnDesktop::ownCheckedChanges() const
{
    return announcements_ ? announcements_->checkedChangesFrom(ownServices()) : QStringList();
}

QStringList PloxenOnDesktop::ownEnabledChanges() const
{
    return ownStateChanges(QStringLiteral("enabled"));
}

QStringList PloxenOnDesktop::ownStateChanges(const QString& state) const
{
    return announcements_ ? announcements_->stateChangesFrom(ownServices(), state) : QStringList();
}

QStringList PloxenOnDesktop::ownFocusEvents() const
{
    return announcements_ ? announcements_->focusEventsFrom(ownServices()) : QStringList();
}

std::optional<PloxenOnDesktop::BusElement> PloxenOnDesktop::ownFocusedElement() const
{
    const std::optional<AccessibleElement> focused = ownFocusedBusElement();
    if (!focused)
        return std::nullopt;
    return BusElement{QString(), ax_->role(*focused).value_or(QString()), ax_->name(*focused).value_or(QString()),
                      ax_->description(*focused).value_or(QString()), ax_->states(*focused).value_or(AccessibleStates()), {}};
}

std::optional<PloxenOnDesktop::OwnDialog> PloxenOnDesktop::ownFocusedDialog() const
{
    const std::optional<AccessibleElement> focused = ownFocusedBusElement();
    if (!focused)
        return std::nullopt;
    // Up from the focus to the nearest dialog, within its window.
    std::optional<AccessibleElement> at = focused;
    for (int depth = 0;; ++depth) {
        if (!at || depth > 40)
            return std::nullopt;
        const QString role = ax_->role(*at).value_or(QString());
        if (role == QLatin1String("dialog") || role == QLatin1String("alert"))
            break;
        if (role == QLatin1String("frame") || role == QLatin1String("window") || role == QLatin1String("application"))
            return std::nullopt;
        at = ax_->parent(*at);
    }
    OwnDialog dialog{ax_->name(*at).value_or(QString()), ax_->description(*at).value_or(QString()), {}, *at == *focused};
    const QStringList textRoles{QStringLiteral("label"), QStringLiteral("static"), QStringLiteral("heading"), QStringLiteral("paragraph")};
    std::function<void(const AccessibleElement&, int)> walk = [&](const AccessibleElement& element, int level) {
        if (level > 30)
            return;
        for (const AccessibleElement& child : ax_->children(element).value_or(QList<AccessibleElement>{})) {
            const auto states = ax_->states(child);
            if (!states || !states->has(AccessibleState::showing))
                continue;
            if (textRoles.contains(ax_->role(child).value_or(QString())))
                dialog.texts << ax_->name(child).value_or(QString());
            walk(child, level + 1);
        }
    };
    walk(*at, 0);
    return dialog;
}

std::optional<std::pair<QString, uint>> PloxenOnDesktop::ownRoleAsSent(const QStringList& roles, const QString& name) const
{
    std::optional<AccessibleElement> found;
    visitOwnElements(roles, [&](const AccessibleElement& element, const QString& shown, const std::optional<QRect>&) {
        if (shown == name)
            found = element;
        return found.has_value();
    });
    if (!found)
        return std::nullopt;
    const QDBusReply<QString> address = session_.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (!address.isValid())
        return std::nullopt;
    const QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("role-reader-") + busName_);
    const auto ask = [&](const QString& member) {
        return bus.call(QDBusMessage::createMethodCall(found->service, found->path, QStringLiteral("org.a11y.atspi.Accessible"), member),
                        QDBus::Block, 5000);
    };
    const QDBusMessage roleName = ask(QStringLiteral("GetRoleName"));
    const QDBusMessage role = ask(QStringLiteral("GetRole"));
    if (roleName.type() != QDBusMessage::ReplyMessage || role.type() != QDBusMessage::ReplyMessage || roleName.arguments().isEmpty()
        || role.arguments().isEmpty())
        return std::nullopt;
    return std::pair<QString, uint>{roleName.arguments().first().toString(), role.arguments().first().toUInt()};
}

QStringList PloxenOnDesktop::ownElementNames(const QStringList& roles) const
{
    QStringList names;
    visitOwnElements(roles, [&](const AccessibleElement&, const QString& shown, const std::optional<QRect>&) {
        names << shown;
        return false;
    });
    return names;
}

std::optional<QString> PloxenOnDesktop::ownElementDescription(const QStringList& roles, const QString& name) const
{
    std::optional<QString> description;
    visitOwnElements(roles, [&](const AccessibleElement& element, const QString& shown, const std::optional<QRect>&) {
        if (shown != name)
            return false;
        description = ax_->description(element).value_or(QString());
        return true;
    });
    return description;
}

bool PloxenOnDesktop::clickOwnElement(const QStringList& roles, const QString& name, std::chrono::milliseconds limit)
{
    // Where the user's click lands: on the element once it stands still. A window the window
    // manager is still placing, or a page still laying out, moves it under a click aimed at it.
    bool shown = false;
    const std::optional<QRect> frame = waitUntilSettled<QRect>(
        [&] {
            std::optional<QRect> now = ownElementFrame(roles, name);
            shown = shown || now.has_value();
            return now;
        },
        std::chrono::milliseconds(250), limit);
    if (!frame)
        return fail(QStringLiteral("\"") + name + QStringLiteral("\" (") + roles.join(QLatin1Char('/'))
                    + (shown ? QStringLiteral(") never came to rest") : QStringLiteral(") never showed")));
    const QPoint centre = frame->center();
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                                           QStringLiteral("click"), QStringLiteral("1")});
}

bool PloxenOnDesktop::clickAt(QPoint point, int button)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                                           QStringLiteral("click"), QString::number(button)});
}

bool PloxenOnDesktop::doubleClickAt(QPoint point)
{
    // 80 ms apart: well inside any double-click interval a desktop sets.
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                                           QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                           QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

bool PloxenOnDesktop::movePointer(QPoint point)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

bool PloxenOnDesktop::typeText(const QString& text)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

QImage PloxenOnDesktop::screenshot() const
{
    return grabScreen(xvfb_->display());
}

std::optional<QRect> PloxenOnDesktop::windowFrame(const QString& title) const
{
    const auto window = findScreenWindow(xvfb_->display(), title);
    return window ? std::optional<QRect>(window->frame) : std::nullopt;
}

std::optional<QRect> PloxenOnDesktop::settledWindowFrame(const QString& title, std::chrono::milliseconds still,
                                                         std::chrono::milliseconds limit) const
{
    return waitUntilSettled<QRect>([&] { return windowFrame(title); }, still, limit);
}

std::optional<QRect> PloxenOnDesktop::windowClientArea(const QString& title) const
{
    const auto window = findScreenWindow(xvfb_->display(), title);
    return window ? std::optional<QRect>(window->client) : std::nullopt;
}

bool PloxenOnDesktop::maximizeWindow(const QString& title)
{
    return test::maximizeWindow(xvfb_->display(), title);
}

std::optional<QRegion> PloxenOnDesktop::windowShape(const QString& title) const
{
    return shownRegion(xvfb_->display(), title);
}

QString PloxenOnDesktop::newestWindowTitle(const std::function<bool(const QString&)>& matches) const
{
    const QStringList titles = managedWindowTitles(xvfb_->display());
    for (qsizetype i = titles.size() - 1; i >= 0; --i) {
        if (matches(titles[i]))
            return titles[i];
    }
    return {};
}

QString PloxenOnDesktop::activeWindowTitle() const
{
    // Asked of the X server directly: waits look at it every tick, and a program started for each
    // look costs more than the look.
    return test::activeWindowTitle(xvfb_->display());
}

bool PloxenOnDesktop::chooseTrayMenuItem(const QString& name)
{
    static const QString kChosen = QStringLiteral("Menu item chosen");
    // The accessibility tree leaves popup menus out, but a menu announces the item it moves onto:
    // the open menu is walked with the arrow key until that item is the one named. Only a menu
    // item's announcement is the menu's: one of a control in another window of ours (its focus
    // moved on just before the menu opened, told late on a busy bus) taken for the answer to a
    // key would put the walk a step behind the menu, and Return on the item after the one named.
    const qint64 pid = ploxen_.processId();
    std::optional<AccessibleElement> focused;
    const Accessibility::Token token = ax_->onFocusChanged([&](qint64 owner, const AccessibleElement& element) {
        if (owner != pid)
            return;
        const std::optional<QString> role = ax_->role(element);
        if (!role || role->endsWith(QLatin1String("menu item")))
            focused = element;
    });
    const auto finish = [&](bool outcome) {
        ax_->removeObserver(token);
        return outcome;
    };
    // Every key goes only while the menu holds the keyboard: one pressed just after the menu
    // closed (a busy machine closes it now and then) would reach the window behind it, the GTK
    // field, whose dialog ends on Escape and Return and moves its focus on the arrows.
    bool keysBroken = false;
    const auto menuKey = [&](const QString& key) {
        bool sent = false;
        if (!sendXTestChordToPopupMenu(xvfb_->display(), key, pid, sent))
            keysBroken = true;
        return sent;
    };
    const auto keysFailed = [&] { return finish(fail(QStringLiteral("XTest could not send a key to the tray menu"))); };
    // Whether the menu holds the keyboard, looked at every 50 ms: each look holds the X server for
    // a moment.
    const auto menuKeyboardBecomes = [&](bool held, std::chrono::milliseconds timeout) {
        auto nextLook = std::chrono::steady_clock::now();
        return waitUntil(
            [&] {
                if (std::chrono::steady_clock::now() < nextLook)
                    return false;
                nextLook = std::chrono::steady_clock::now() + 50ms;
                return popupMenuHoldsKeyboard(xvfb_->display(), pid) == held;
            },
            timeout);
    };
    // A busy machine can lose a click, a key or a focus announcement on the way: the menu is
    // opened and walked again from the top, a few times, before the item counts as missing.
    QStringList seen;
    for (int round = 0; round < 3; ++round) {
        // The first click on a freshly docked icon can be lost: the menu is asked for again.
        bool menuOpen = false;
        QStringList missed;
        for (int attempt = 0; attempt < 3 && !menuOpen; ++attempt) {
            if (!clickTrayIcon(3))
                return finish(false);
            if (!menuKeyboardBecomes(true, 3s)) {
                missed << QStringLiteral("no menu took the keyboard");
                continue;
            }
            focused.reset();
            menuOpen = menuKey(QStringLiteral("Down")) && waitUntil([&] { return focused.has_value(); }, 3s);
            if (!menuOpen)
                missed << QStringLiteral("the menu announced no item");
            if (keysBroken)
                return keysFailed();
        }
        if (!menuOpen)
            return finish(fail(QStringLiteral("the tray menu did not open: ") + missed.join(QStringLiteral(", "))));
        for (int step = 0; step < 30; ++step) {
            // A busy application can miss one accessibility call, after which it is not asked for a
            // few seconds: the item's name is waited for rather than taken as another item's.
            std::optional<QString> current;
            waitUntil([&] { return (current = ax_->name(*focused)).has_value(); }, 10s);
            if (current == name) {
                // An announcement read late can name an item the menu has left since: Return goes
                // only while the item is still the menu's current one, else the walk starts over.
                const AccessibleElement item = *focused;
                const bool stillCurrent = waitUntil(
                    [&] {
                        const auto states = ax_->states(item);
                        return states && states->has(AccessibleState::focused);
                    },
                    3s);
                const qsizetype chosenBefore = logText().count(kChosen);
                if (stillCurrent && menuKey(QStringLiteral("Return"))) {
                    // A menu that acts on Return closes and lets the keyboard go. One still holding
                    // it long after did not act on it (one that had lost its current item takes
                    // Return to make its first item current): nothing was chosen, so the walk goes
                    // on from the item the menu now holds, and nothing is chosen twice.
                    if (!menuKeyboardBecomes(false, 10s)) {
                        seen << name + QStringLiteral(" (Return did not choose it)");
                        continue;
                    }
                    // A menu can also close without acting: the window manager handing the focus
                    // on late from a window that just closed takes it down as Return goes. The
                    // application says what it chose; a menu that closed with nothing chosen is
                    // opened again.
                    if (waitUntil([&] { return logText().count(kChosen) > chosenBefore || !ploxenRunning(); }, 20s))
                        return finish(true);
                    seen << name + QStringLiteral(" (menu closed, nothing chosen)");
                    break;
                }
                if (keysBroken)
                    return keysFailed();
                seen << name + (stillCurrent ? QStringLiteral(" (menu closed)") : QStringLiteral(" (left)"));
                break;
            }
            seen << current.value_or(QStringLiteral("?"));
            const AccessibleElement before = *focused;
            if (!menuKey(QStringLiteral("Down")) || !waitUntil([&] { return focused != before; }, 3s))
                break;
        }
        if (keysBroken)
            return keysFailed();
        // Escape closes a menu that still shows; one already gone needs none.
        menuKey(QStringLiteral("Escape"));
        seen << QStringLiteral("|");
        waitUntil([] { return false; }, 500ms);  // the menu closes before it is asked for again
    }
    return finish(fail(QStringLiteral("the tray menu has no \"") + name + QStringLiteral("\" (walked: ") + seen.join(QStringLiteral(", ")) + QStringLiteral(")")));
}

bool PloxenOnDesktop::openAccountPopover()
{
    if (!chooseTrayMenuItem(QStringLiteral("Account...")))
        return false;
    // Made and mapped as the choice is taken; the sanitizers' slowdown stretches both.
    return waitUntil([&] { return windowClientArea(QStringLiteral("Ploxen Account")).has_value(); }, forThisBuild(10s))
        || fail(QStringLiteral("the account popover did not open"));
}

bool PloxenOnDesktop::signInWithPassword(const QString& email, const QString& password)
{
    if (!typePasswordSignIn(email, password))
        return false;
    return waitUntil([&] { return !windowClientArea(QStringLiteral("Ploxen Account")).has_value(); }, 10s)
        || fail(QStringLiteral("the account popover stayed open after signing in"));
}

bool PloxenOnDesktop::typePasswordSignIn(const QString& email, const QString& password)
{
    const QStringList field{QStringLiteral("text"), QStringLiteral("password text"), QStringLiteral("entry")};
    const QStringList button{QStringLiteral("push button")};
    const QString title = QStringLiteral("Ploxen Account");
    if (!openAccountPopover() || !clickOwnElement(field, QStringLiteral("Email")))
        return false;
    // The window manager hands the popover the keyboard on the click, late on a busy machine: typed
    // before that, the address would go to the application behind it.
    if (!waitUntil([&] { return activeWindowTitle() == title; }, 10s))
        return fail(QStringLiteral("the account popover never took the keyboard (\"%1\" has it)").arg(activeWindowTitle()));
    if (!typeText(email) || !clickOwnElement(field, QStringLiteral("Password")) || !typeText(password)
        || !clickOwnElement(button, QStringLiteral("Sign In")))
        return false;
    return waitForLog(QStringLiteral("Sign in successful"), 30s);
}

namespace {

const char* const kKeptHomeFolders[] = {"config", "data", "cache"};

// Copies the files under `from` into `to`, keeping what `to` holds (see copyHomeFrom).
bool copyFiles(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (!QDir().mkpath(QFileInfo(target).path()))
            return false;
        if (!QFileInfo::exists(target)) {
            // A file the running application replaced in the meantime (an atomic write's temporary
            // file renamed over its target) is gone by the time it is copied: not a failure.
            if (!QFile::copy(source, target) && QFileInfo::exists(source))
                return false;
            continue;
        }
        const QJsonDocument kept = QJsonDocument::fromJson(desktopRead(target).toUtf8());
        QJsonObject merged = QJsonDocument::fromJson(desktopRead(source).toUtf8()).object();
        if (!kept.isObject() || merged.isEmpty())
            continue;
        const QJsonObject own = kept.object();
        for (auto it = own.begin(); it != own.end(); ++it)
            merged.insert(it.key(), it.value());
        if (!desktopWrite(target, QJsonDocument(merged).toJson()))
            return false;
    }
    return true;
}

}  // namespace

bool PloxenOnDesktop::copyHomeTo(const QString& folder)
{
    for (const char* name : kKeptHomeFolders) {
        if (!copyFiles(QDir(home_.path()).filePath(QString::fromLatin1(name)), QDir(folder).filePath(QString::fromLatin1(name))))
            return fail(QStringLiteral("cannot copy the home's %1 folder to %2").arg(QString::fromLatin1(name), folder));
    }
    return true;
}

bool PloxenOnDesktop::copyHomeFrom(const QString& folder)
{
    for (const char* name : kKeptHomeFolders) {
        if (!copyFiles(QDir(folder).filePath(QString::fromLatin1(name)), QDir(home_.path()).filePath(QString::fromLatin1(name))))
            return fail(QStringLiteral("cannot copy %1's %2 folder into the home").arg(folder, QString::fromLatin1(name)));
    }
    return true;
}

QList<QJsonObject> PloxenOnDesktop::historyEntries() const
{
    return storedHistoryEntries(home_.path());
}

QString PloxenOnDesktop::filesHoldingHistory() const
{
    return test::filesHoldingHistory(home_.path());
}

}  // namespace ploxen::test
