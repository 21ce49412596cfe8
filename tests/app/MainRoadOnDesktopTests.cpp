// The whole road of a dictation through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): a GTK text field is where the user types. Three ways in: a text
// dictation through the automation autorun, a WAV fixture through the automation address with the
// on-device recognizer on the tiny test model, and the trigger key held through XTest while the
// null sink plays speech into the microphone. Each reads the field back over AT-SPI and checks the
// user's clipboard came back. A transcript with control characters goes into the field, and is
// pasted into an xterm whose program reads its input raw.

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "support/EventLoop.h"
#include "support/BracketedPaste.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kMainRoadEarlierCopy = QStringLiteral("what the user copied before");

QString mainRoadRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class MainRoadOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        PLOXEN_NEEDS_DESKTOP(desktop);
        ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.setClipboard(kMainRoadEarlierCopy)) << desktop.error().toStdString();
    }

    bool waitForField(std::chrono::seconds limit = 60s)
    {
        return test::waitUntil([this] { return !desktop.fieldText().isEmpty(); }, limit);
    }

    void expectTheClipboardCameBack()
    {
        EXPECT_TRUE(test::waitUntil([&] { return desktop.clipboard() == kMainRoadEarlierCopy; }, 10s))
            << desktop.clipboard().toStdString();
    }

    std::string log() const { return desktop.logText().toStdString(); }

    test::PloxenOnDesktop desktop;
};

TEST_F(MainRoadOnDesktop, TextDictationThroughTheAutorunLandsInTheGtkField)
{
    using namespace QAAutomationAutorunPolicy;
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    desktop.enableAutomation();
    desktop.environment().insert(kAutorunDictationText, QStringLiteral("hello from the harness"));
    desktop.environment().insert(kAutorunTargetPid, QString::number(desktop.targetProcessId()));
    desktop.environment().insert(kAutorunTargetBundle, QStringLiteral("Zenity"));
    desktop.environment().insert(kAutorunStartDelaySeconds, QStringLiteral("0.5"));
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(waitForField()) << "status: " << mainRoadRead(desktop.statusPath()).toStdString() << "\n" << log();
    const QString delivered = desktop.fieldText();
    EXPECT_TRUE(delivered.contains(QStringLiteral("hello from the harness"), Qt::CaseInsensitive)) << delivered.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return mainRoadRead(desktop.capturePath()) == delivered; }, 10s))
        << "capture: " << mainRoadRead(desktop.capturePath()).toStdString() << " field: " << delivered.toStdString();
    expectTheClipboardCameBack();
    ASSERT_TRUE(desktop.stopPloxen());
    // Automation dictations leave no transcript behind.
    EXPECT_TRUE(desktop.historyEntries().isEmpty());
}

TEST_F(MainRoadOnDesktop, ATranscriptsControlCharactersReachNeitherTheGtkFieldNorTheTerminal)
{
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    desktop.enableAutomation();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    // NUL, bell, backspace, the end of a bracketed paste with a command after it, and a
    // right-to-left override.
    const QString spoken = QStringLiteral("hello%00%20world%07%08%20%1B%5B201~echo%20pwned%20%E2%80%AE%20done");
    const auto controlIn = [](const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f) || c.unicode() == 0x202e)
                return true;
        }
        return false;
    };

    ASSERT_TRUE(desktop.openUrl(QStringLiteral("ploxen://qa/dictation?targetBundle=Zenity&text=") + spoken))
        << desktop.error().toStdString();
    ASSERT_TRUE(waitForField()) << log();
    const QString field = desktop.fieldText();
    EXPECT_FALSE(controlIn(field)) << field.toStdString();
    // The paste did not stop at the NUL: everything after it is there too.
    EXPECT_TRUE(field.contains(QStringLiteral("world")) && field.contains(QStringLiteral("pwned"))
                && field.contains(QStringLiteral("done")))
        << field.toStdString();

    // The paste's own step puts the user's clipboard back before the next dictation.
    expectTheClipboardCameBack();

    const QString typed = desktop.workPath(QStringLiteral("typed"));
    ASSERT_TRUE(desktop.startTerminal(typed)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.openUrl(QStringLiteral("ploxen://qa/dictation?targetBundle=XTerm&text=") + spoken))
        << desktop.error().toStdString();
    // An automation dictation names an application, not the window a press was made over, and a
    // terminal offers no accessible field to paste into and read back: the text is left on the
    // clipboard, and the user pastes it. (A held trigger key's dictation is pasted into the terminal's
    // window itself: TerminalDictationOnDesktopTests.)
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("copied for manual paste"), 60s)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.clipboard().contains(QStringLiteral("pwned")); }, 10s))
        << desktop.clipboard().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("shift+Insert"))) << desktop.error().toStdString();
    const QByteArray bytes = test::waitForBracketedPaste(typed, "done", 60s);
    ASSERT_TRUE(bytes.contains("done") && bytes.endsWith("\x1b[201~"))
        << bytes.toPercentEncoding().toStdString() << "\n" << log();
    // One bracketed paste: it opens, holds the words without a control character, and ends once.
    ASSERT_TRUE(bytes.startsWith("\x1b[200~")) << bytes.toPercentEncoding().toStdString();
    const QString inside = QString::fromUtf8(bytes.mid(6, bytes.size() - 12));
    EXPECT_FALSE(controlIn(inside)) << bytes.toPercentEncoding().toStdString();
    EXPECT_TRUE(inside.contains(QStringLiteral("pwned"))) << inside.toStdString();
}

TEST_F(MainRoadOnDesktop, WavFixtureThroughTheAutomationUrlIsRecognisedOnDeviceAndLandsInTheGtkField)
{
    ASSERT_TRUE(desktop.installTinyModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    desktop.enableAutomation();
    const QString fixtures = desktop.workPath(QStringLiteral("fixtures"));
    ASSERT_TRUE(QDir().mkpath(fixtures));
    QFile fixture(QDir(fixtures).filePath(QStringLiteral("speech.wav")));
    ASSERT_TRUE(fixture.open(QIODevice::WriteOnly));
    fixture.write(test::speechLikeWav(16000));  // a finished recording's own format
    fixture.close();
    desktop.environment().insert(QAAutomationAutorunPolicy::kAudioFixtureRoot, fixtures);
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.openUrl(QStringLiteral("ploxen://qa/audio-dictation?fixture=speech.wav&targetBundle=Zenity")));
    ASSERT_TRUE(waitForField(120s)) << "status: " << mainRoadRead(desktop.statusPath()).toStdString() << "\n" << log();
    const QString delivered = desktop.fieldText();
    ASSERT_TRUE(test::waitUntil([&] { return mainRoadRead(desktop.capturePath()) == delivered; }, 10s))
        << "capture: " << mainRoadRead(desktop.capturePath()).toStdString() << " field: " << delivered.toStdString();
    expectTheClipboardCameBack();
}

TEST_F(MainRoadOnDesktop, HoldingTheTriggerKeyWhileSpeechPlaysTypesTheRecognisedText)
{
    ASSERT_TRUE(desktop.installTinyModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    // A user set up already: the launch loads the saved model (the first-run setup prepares the
    // engines itself).
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.signIn()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    // The model loads in the worker before a recording can start at once.
    ASSERT_TRUE(desktop.waitForOnDeviceModel()) << log();
    const QString speech = desktop.workPath(QStringLiteral("speech.wav"));
    QFile wav(speech);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(test::speechLikeWav(48000));
    wav.close();

    ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recording started"), 15s)) << log();
    ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.triggerKey(false)) << desktop.error().toStdString();

    ASSERT_TRUE(waitForField(120s)) << log();
    const QString delivered = desktop.fieldText();
    expectTheClipboardCameBack();
    ASSERT_TRUE(desktop.stopPloxen());
    // Only automation dictations reach the capture file; this one is in history, with how it was
    // processed and delivered.
    EXPECT_FALSE(QFileInfo::exists(desktop.capturePath()));
    const QList<QJsonObject> entries = desktop.historyEntries();
    ASSERT_EQ(entries.size(), 1) << log();
    EXPECT_EQ(entries[0].value(QStringLiteral("text")).toString(), delivered);
    const QJsonObject record = entries[0].value(QStringLiteral("processingRecord")).toObject();
    EXPECT_FALSE(record.value(QStringLiteral("route")).toString().isEmpty()) << log();
}

}  // namespace
