// The whole road of a dictation through the real `ploxen` on a real desktop: a headless X server
// with a window manager, a private session bus with its accessibility bus, a PulseAudio server with
// a null sink, and a GTK text field (zenity --entry) as the place the user types. Three ways in:
// a text dictation through the automation autorun, a WAV fixture through the automation URL with
// the on-device recognizer on the tiny test model, and the trigger key held through XTest while
// the null sink plays a WAV into the recording source. Each reads the field back over AT-SPI.

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "input/capture/AXTextInputDetector.h"
#include "platform/AtspiAccessibility.h"
#include "platform/WavFile.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/HelperServers.h"
#include "support/RealExecutable.h"
#include "support/TinyTransducerModel.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <numbers>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kMainRoadBusName = QStringLiteral("main-road-desktop-test");
const QString kMainRoadEarlierCopy = QStringLiteral("what the user copied before");
// The on-device model's hub folder as the speech stack looks it up.
const QString kMainRoadModelFolder =
    QStringLiteral("models--csukuangfj--sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8/snapshots/main");

QString mainRoadRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool mainRoadWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Two seconds of a voiced-sounding signal (a 140 Hz buzz with formant-like partials, rising and
// falling like syllables), what the recording screening accepts as speech. A fixture handed over
// as a finished recording has the recordings' own format, 16 kHz mono.
QByteArray mainRoadSpeechLikeWav(int rate)
{
    WavAudio audio;
    audio.sampleRate = rate;
    const int frames = 2 * rate;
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

class MainRoadOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* program : {"zenity", "xdotool", "xclip", "paplay"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is not installed (scripts/bootstrap installs it)";
        }
        xvfb = std::make_unique<test::XvfbServer>();
        if (!xvfb->available())
            GTEST_SKIP() << "Xvfb: " << qPrintable(xvfb->whyUnavailable());
        windowManager = std::make_unique<test::OpenboxWindowManager>(xvfb->display());
        if (!windowManager->available())
            GTEST_SKIP() << "window manager: " << qPrintable(windowManager->whyUnavailable());
        bus = std::make_unique<test::PrivateSessionBus>();
        if (!bus->available())
            GTEST_SKIP() << "session bus: " << qPrintable(bus->whyUnavailable());
        sound = std::make_unique<test::PulseAudioServer>();
        if (!sound->available())
            GTEST_SKIP() << "sound server: " << qPrintable(sound->whyUnavailable());
        // Qt Multimedia lists no monitor sources: the sink's monitor becomes an ordinary source.
        if (sound->pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                          QStringLiteral("master=ploxen_test_sink.monitor"), QStringLiteral("source_name=ploxen_test_mic")})
                .trimmed()
                .isEmpty())
            GTEST_SKIP() << "the sound server cannot remap its null sink's monitor";
        sound->pactl({QStringLiteral("set-default-source"), QStringLiteral("ploxen_test_mic")});

        session = QDBusConnection::connectToBus(bus->address(), kMainRoadBusName);
        QString error;
        ax = session.isConnected() ? AtspiAccessibility::create(session, &error) : nullptr;
        if (!ax)
            GTEST_SKIP() << "the accessibility bus could not be started: " << qPrintable(error);
        QDBusMessage enable = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        enable.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(true))});
        ASSERT_EQ(session.call(enable).type(), QDBusMessage::ReplyMessage);

        ASSERT_TRUE(home.isValid() && work.isValid());
        // The worker program is found beside the executable.
        binary = test::ploxenUnderOwnPath(work.path());
        ASSERT_FALSE(binary.isEmpty()) << "build the ploxen target first";
        ASSERT_TRUE(QFile::link(test::inferenceWorkerPath(), work.filePath(QStringLiteral("ploxen-inference"))));
        environment = test::isolatedPloxenEnvironment(home.path());
        ASSERT_FALSE(environment.isEmpty());
        environment.insert(QStringLiteral("DISPLAY"), xvfb->display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        environment.insert(QStringLiteral("PULSE_SERVER"), sound->serverAddress());
        environment.remove(QStringLiteral("NO_AT_BRIDGE"));

        startTarget();
        setClipboard(kMainRoadEarlierCopy);
    }

    void TearDown() override
    {
        if (ploxen.state() != QProcess::NotRunning) {
            ploxen.terminate();
            if (!ploxen.waitForFinished(15000))
                ploxen.kill();
        }
        if (target.state() != QProcess::NotRunning) {
            target.kill();
            target.waitForFinished(5000);
        }
        if (keyring.state() != QProcess::NotRunning) {
            keyring.kill();
            keyring.waitForFinished(5000);
        }
        ax.reset();
        QDBusConnection::disconnectFromBus(kMainRoadBusName);
    }

    QProcessEnvironment desktopEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), xvfb->display());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        env.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("atspi"));
        env.remove(QStringLiteral("NO_AT_BRIDGE"));
        return env;
    }

    // The GTK field the user types into, in front with its entry focused.
    void startTarget()
    {
        target.setProcessEnvironment(desktopEnvironment());
        target.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--title=Target"), QStringLiteral("--text=Message")});
        ASSERT_TRUE(target.waitForStarted(10000));
        ASSERT_TRUE(test::waitUntil([&] { return ax->focusedElement(target.processId()).has_value(); }, 30s))
            << "the GTK field never got the focus";
    }

    // Signing in opens our own window; the user clicks back into the field before dictating.
    void focusTarget()
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(desktopEnvironment());
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                  QString::number(target.processId()), QStringLiteral("--name"),
                                                  QStringLiteral("^Target$"), QStringLiteral("windowactivate"), QStringLiteral("--sync")});
        ASSERT_TRUE(xdotool.waitForFinished(15000));
        ASSERT_TRUE(test::waitUntil([&] { return ax->focusedElement(target.processId()).has_value(); }, 15s))
            << "xdotool: " << xdotool.exitCode() << " " << xdotool.readAllStandardError().toStdString()
            << xdotool.readAllStandardOutput().toStdString();
    }

    // xclip keeps serving the selection in the background.
    void setClipboard(const QString& text)
    {
        QProcess xclip;
        xclip.setProcessEnvironment(desktopEnvironment());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
        ASSERT_TRUE(xclip.waitForStarted(5000));
        xclip.write(text.toUtf8());
        xclip.closeWriteChannel();
        ASSERT_TRUE(xclip.waitForFinished(10000));
        ASSERT_EQ(clipboard(), text);
    }

    QString clipboard() const
    {
        QProcess xclip;
        xclip.setProcessEnvironment(desktopEnvironment());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
        return xclip.waitForFinished(10000) ? QString::fromUtf8(xclip.readAllStandardOutput()) : QStringLiteral("<xclip failed>");
    }

    QString fieldText() const
    {
        for (const AccessibleElement& root : ax->applications()) {
            if (ax->processIdentifier(root) != target.processId())
                continue;
            if (const auto field = AXTextInputDetector::bestEditableDescendant(*ax, root))
                return AXTextInputDetector::valueText(*ax, *field).value_or(QString());
        }
        return QString();
    }

    // The tiny random-weight transducer in the hub folder the speech stack reads, with the marker
    // a verified download leaves.
    void installTinyModel()
    {
        const QString hub = work.filePath(QStringLiteral("hub"));
        const QString folder = QDir(hub).filePath(kMainRoadModelFolder);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(test::writeTinyTransducerModel(folder)) << qPrintable(test::tinyModelUnavailableReason());
        QJsonObject files;
        for (const QString& name : {QStringLiteral("encoder.int8.onnx"), QStringLiteral("decoder.int8.onnx"),
                                    QStringLiteral("joiner.int8.onnx"), QStringLiteral("tokens.txt")}) {
            const QFileInfo info(QDir(folder).filePath(name));
            ASSERT_TRUE(info.isFile()) << qPrintable(name);
            files.insert(name, QJsonObject{{QStringLiteral("size"), double(info.size())}, {QStringLiteral("digest"), QStringLiteral("test")}});
        }
        ASSERT_TRUE(mainRoadWrite(QDir(folder).filePath(QStringLiteral(".ploxen-verified.json")),
                                  QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson(QJsonDocument::Compact)));
        environment.insert(QStringLiteral("HF_HUB_CACHE"), hub);
    }

    void startPloxen(const QStringList& arguments = {})
    {
        QObject::connect(&ploxen, &QProcess::readyReadStandardError, [this] { log += ploxen.readAllStandardError(); });
        ploxen.setProcessEnvironment(environment);
        ploxen.start(binary, arguments);
        ASSERT_TRUE(ploxen.waitForStarted(10000));
        ASSERT_TRUE(test::waitUntil([this] { return logText().contains(QStringLiteral("Started successfully!")); }, 60s))
            << logText().toStdString();
    }

    // A second launch with an address hands it to the running instance and ends.
    void openUrl(const QString& url)
    {
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(binary, {url});
        ASSERT_TRUE(second.waitForFinished(30000));
    }

    void stopPloxen()
    {
        ploxen.terminate();
        ASSERT_TRUE(ploxen.waitForFinished(20000)) << logText().toStdString();
        log += ploxen.readAllStandardError();
    }

    void enableAutomation()
    {
        using namespace QAAutomationAutorunPolicy;
        environment.insert(kMasterSwitch, QStringLiteral("1"));
        environment.insert(kSkipAudioPrewarm, QStringLiteral("1"));
        environment.insert(kStatusFile, statusPath);
        environment.insert(kCaptureOutputFile, capturePath);
    }

    bool waitForField(std::chrono::seconds limit = 60s)
    {
        return test::waitUntil([this] { return !fieldText().isEmpty(); }, limit);
    }

    QString logText() const { return QString::fromUtf8(log); }

    // The account's session is kept by a real Secret Service on the private bus.
    void startKeyring()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "gnome-keyring-daemon is not installed (scripts/bootstrap installs it)";
        QProcessEnvironment env = environment;
        env.remove(QStringLiteral("DISPLAY"));
        keyring.setProcessEnvironment(env);
        keyring.setProcessChannelMode(QProcess::MergedChannels);
        keyring.start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        ASSERT_TRUE(keyring.waitForStarted(5000));
        keyring.write("main-road-keyring");
        keyring.closeWriteChannel();
        ASSERT_TRUE(test::waitUntil(
            [&] { return session.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")); }, 10s))
            << keyring.readAll().toStdString();
    }

    // Before the launch: the loopback backend, trusted for itself only, and "the browser", which
    // writes down the address it was asked to open.
    void prepareSignIn()
    {
        if (const QString reason = test::FakeHttpServer::tlsUnavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(backend.start()) << backend.errorString().toStdString();
        startKeyring();
        if (HasFatalFailure() || IsSkipped())
            return;
        const QString certificates = work.filePath(QStringLiteral("backend-ca.pem"));
        ASSERT_TRUE(mainRoadWrite(certificates, test::FakeHttpServer::certificate().toPem()));
        const QString bin = work.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        const QString browser = bin + QStringLiteral("/xdg-open");
        ASSERT_TRUE(mainRoadWrite(browser, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" > '%1'\n").arg(openedPath).toUtf8()));
        ASSERT_TRUE(QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("PLOXEN_SUPABASE_URL"), backend.projectURL().toString());
        environment.insert(QStringLiteral("PLOXEN_SUPABASE_ANON_KEY"), backend.anonKey());
        environment.insert(QStringLiteral("PLOXEN_BACKEND_CA_CERTIFICATES"), certificates);
        // The automation switch lets the sign-in link start the provider's sign-in without a click.
        environment.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
    }

    // The user signs in with the browser: a second launch asks for it, a third hands back the callback.
    void signIn()
    {
        openUrl(QStringLiteral("ploxen://auth/start?provider=google"));
        ASSERT_TRUE(test::waitUntil([&] { return !mainRoadRead(openedPath).trimmed().isEmpty(); }, 30s)) << logText().toStdString();
        const auto callback = backend.completeAuthorization(QUrl(mainRoadRead(openedPath).trimmed()), QStringLiteral("ada@example.com"));
        ASSERT_TRUE(callback);
        openUrl(callback->toString(QUrl::FullyEncoded));
        ASSERT_TRUE(test::waitUntil([&] { return logText().contains(QStringLiteral("Social sign in successful: Google")); }, 30s))
            << logText().toStdString();
    }

    // Every history entry's text stored under the home folder (one account file per account).
    QStringList historyTexts() const
    {
        QStringList texts;
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QJsonObject root = QJsonDocument::fromJson(mainRoadRead(files.next()).toUtf8()).object();
            const QJsonValue stored = root.value(QStringLiteral("history"));
            if (stored.isUndefined())
                continue;
            const QJsonObject entry = stored.toObject();
            const QByteArray bytes = QByteArray::fromBase64(entry.value(QStringLiteral("value")).toString().toUtf8());
            for (const QJsonValue& item : QJsonDocument::fromJson(bytes).array())
                texts << item.toObject().value(QStringLiteral("text")).toString();
        }
        return texts;
    }

    std::unique_ptr<test::XvfbServer> xvfb;
    std::unique_ptr<test::OpenboxWindowManager> windowManager;
    std::unique_ptr<test::PrivateSessionBus> bus;
    std::unique_ptr<test::PulseAudioServer> sound;
    QDBusConnection session{QString()};
    std::unique_ptr<AtspiAccessibility> ax;
    QTemporaryDir home;
    QTemporaryDir work;
    QString binary;
    const QString statusPath = work.filePath(QStringLiteral("qa-status.txt"));
    const QString capturePath = work.filePath(QStringLiteral("qa-capture.txt"));
    QProcessEnvironment environment;
    const QString openedPath = work.filePath(QStringLiteral("opened-url.txt"));
    test::FakeSupabaseBackend backend;
    QProcess keyring;
    QProcess target;
    QProcess ploxen;
    QByteArray log;
};

TEST_F(MainRoadOnDesktop, TextDictationThroughTheAutorunLandsInTheGtkField)
{
    using namespace QAAutomationAutorunPolicy;
    enableAutomation();
    environment.insert(kAutorunDictationText, QStringLiteral("hello from the harness"));
    environment.insert(kAutorunTargetPid, QString::number(target.processId()));
    environment.insert(kAutorunTargetBundle, QStringLiteral("Zenity"));
    environment.insert(kAutorunStartDelaySeconds, QStringLiteral("0.5"));
    startPloxen();
    ASSERT_TRUE(waitForField()) << "status: " << mainRoadRead(statusPath).toStdString() << "\n" << logText().toStdString();
    const QString delivered = fieldText();
    EXPECT_TRUE(delivered.contains(QStringLiteral("hello from the harness"), Qt::CaseInsensitive)) << delivered.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return mainRoadRead(capturePath) == delivered; }, 10s))
        << "capture: " << mainRoadRead(capturePath).toStdString() << " field: " << delivered.toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return clipboard() == kMainRoadEarlierCopy; }, 10s)) << clipboard().toStdString();
    stopPloxen();
    // Automation dictations leave no transcript behind.
    EXPECT_TRUE(historyTexts().isEmpty()) << historyTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainRoadOnDesktop, WavFixtureThroughTheAutomationUrlIsRecognisedOnDeviceAndLandsInTheGtkField)
{
    installTinyModel();
    enableAutomation();
    const QString fixtures = work.filePath(QStringLiteral("fixtures"));
    ASSERT_TRUE(QDir().mkpath(fixtures));
    ASSERT_TRUE(mainRoadWrite(QDir(fixtures).filePath(QStringLiteral("speech.wav")), mainRoadSpeechLikeWav(16000)));
    environment.insert(QAAutomationAutorunPolicy::kAudioFixtureRoot, fixtures);
    startPloxen();
    openUrl(QStringLiteral("ploxen://qa/audio-dictation?fixture=speech.wav&targetBundle=Zenity"));
    ASSERT_TRUE(waitForField(120s)) << "status: " << mainRoadRead(statusPath).toStdString() << "\n" << logText().toStdString();
    const QString delivered = fieldText();
    ASSERT_TRUE(test::waitUntil([&] { return mainRoadRead(capturePath) == delivered; }, 10s))
        << "capture: " << mainRoadRead(capturePath).toStdString() << " field: " << delivered.toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return clipboard() == kMainRoadEarlierCopy; }, 10s)) << clipboard().toStdString();
}

TEST_F(MainRoadOnDesktop, HoldingTheTriggerKeyWhileSpeechPlaysTypesTheRecognisedText)
{
    installTinyModel();
    prepareSignIn();
    if (HasFatalFailure() || IsSkipped())
        return;
    startPloxen();
    signIn();
    focusTarget();
    // The model loads in the worker before a recording can start at once.
    ASSERT_TRUE(test::waitUntil([this] { return logText().contains(QStringLiteral("stt=sonvale-parakeet Ready")); }, 120s))
        << logText().toStdString();
    const QString fixture = work.filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(mainRoadWrite(fixture, mainRoadSpeechLikeWav(48000)));

    QProcessEnvironment keys = desktopEnvironment();
    const auto xdotool = [&](const QString& action) {
        QProcess process;
        process.setProcessEnvironment(keys);
        process.start(QStringLiteral("xdotool"), {action, QStringLiteral("105")});  // Right Control, the default trigger
        return process.waitForFinished(10000) && process.exitCode() == 0;
    };
    ASSERT_TRUE(xdotool(QStringLiteral("keydown")));
    ASSERT_TRUE(test::waitUntil([this] { return logText().contains(QStringLiteral("Recording started")); }, 15s)) << logText().toStdString();
    QProcess player;
    QProcessEnvironment playing = QProcessEnvironment::systemEnvironment();
    playing.insert(QStringLiteral("PULSE_SERVER"), sound->serverAddress());
    player.setProcessEnvironment(playing);
    player.start(QStringLiteral("paplay"), {QStringLiteral("--device=ploxen_test_sink"), fixture});
    ASSERT_TRUE(player.waitForFinished(20000));
    ASSERT_TRUE(xdotool(QStringLiteral("keyup")));

    ASSERT_TRUE(waitForField(120s)) << logText().toStdString();
    const QString delivered = fieldText();
    EXPECT_TRUE(test::waitUntil([&] { return clipboard() == kMainRoadEarlierCopy; }, 10s)) << clipboard().toStdString();
    stopPloxen();
    // Only automation dictations reach the capture file; this one is in history.
    EXPECT_FALSE(QFileInfo::exists(capturePath));
    EXPECT_TRUE(historyTexts().contains(delivered)) << historyTexts().join(QLatin1Char('|')).toStdString() << " field: " << delivered.toStdString();
}

}  // namespace
