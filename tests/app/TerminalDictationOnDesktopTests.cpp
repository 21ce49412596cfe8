// Dictation into a terminal through the real `ploxen` on a real desktop (support/PloxenOnDesktop.h),
// the user's own way: the terminal clicked, the trigger key held while speech plays, the loopback
// cloud hearing the words. An xterm offers no accessible text: what its program receives (raw,
// with bracketed paste) is the judge, with the user's clipboard afterwards and what the user is
// told when the text cannot go in.

#include "support/BracketedPaste.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kTerminalEarlierCopy = QStringLiteral("the user's own copy");

qsizetype terminalFinishedCycles(const test::PloxenOnDesktop& desktop)
{
    return desktop.logText().count(QStringLiteral("Cycle finished outcome="));
}

QByteArray terminalBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TerminalDictationOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        PLOXEN_NEEDS_DESKTOP(desktop);
        // The tray's "Settings..." opens the main window, History among its pages.
        ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.setClipboard(kTerminalEarlierCopy)) << desktop.error().toStdString();
    }

    std::string log() const { return desktop.logText().toStdString(); }

    test::PloxenOnDesktop desktop;
};

TEST_F(TerminalDictationOnDesktop, ADictationIsPastedIntoTheTerminalItBeganInAndTheClipboardComesBack)
{
    const QString typed = desktop.workPath(QStringLiteral("typed"));
    ASSERT_TRUE(desktop.startTerminal(typed)) << desktop.error().toStdString();
    const qsizetype before = terminalFinishedCycles(desktop);
    ASSERT_TRUE(desktop.sayAsDictationWhereFocused(QStringLiteral("git status and then show me the log"))) << desktop.error().toStdString() << log();

    // The program gets the words as one bracketed paste, without a line end that would run them.
    const QByteArray bytes = test::waitForBracketedPaste(typed, "the log", 60s);
    ASSERT_TRUE(bytes.startsWith("\x1b[200~") && bytes.endsWith("\x1b[201~")) << bytes.toPercentEncoding().toStdString() << "\n" << log();
    const QString inside = QString::fromUtf8(bytes.mid(6, bytes.size() - 12));
    EXPECT_TRUE(inside.contains(QStringLiteral("status and then show me the log"), Qt::CaseInsensitive)) << inside.toStdString();
    EXPECT_FALSE(inside.contains(QLatin1Char('\r')) || inside.contains(QLatin1Char('\n'))) << bytes.toPercentEncoding().toStdString();
    EXPECT_EQ(bytes.count("\x1b[200~"), 1) << bytes.toPercentEncoding().toStdString();

    // The user's own copy is back, nothing went to the field behind, and History has it.
    EXPECT_TRUE(test::waitUntil([&] { return desktop.clipboard() == kTerminalEarlierCopy; }, 10s)) << desktop.clipboard().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return terminalFinishedCycles(desktop) > before; }, 30s)) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
    const QList<QJsonObject> entries = desktop.historyEntries();
    ASSERT_EQ(entries.size(), 1) << log();
    EXPECT_TRUE(entries[0].value(QStringLiteral("text")).toString().contains(QStringLiteral("show me the log"), Qt::CaseInsensitive));
}

// Dictations one after another into the terminal read as typed: each after the first is set off
// by a space from the one before, as in a field, though the terminal shows no text. After a key
// the user typed there (Return ran the line) the next goes as given.
TEST_F(TerminalDictationOnDesktop, DictationsOneAfterAnotherAreSetOffByASpaceUntilAKeyIsTyped)
{
    const QString typed = desktop.workPath(QStringLiteral("typed"));
    ASSERT_TRUE(desktop.startTerminal(typed)) << desktop.error().toStdString();
    // What each paste put in, between its bracketed-paste markers.
    const auto pastes = [&] {
        QList<QByteArray> insides;
        const QByteArray bytes = terminalBytes(typed);
        for (qsizetype at = bytes.indexOf("\x1b[200~"); at >= 0; at = bytes.indexOf("\x1b[200~", at + 6)) {
            const qsizetype end = bytes.indexOf("\x1b[201~", at);
            if (end < 0)
                break;
            insides.append(bytes.mid(at + 6, end - at - 6));
        }
        return insides;
    };
    const auto dictate = [&](const QString& heard) {
        const qsizetype before = terminalFinishedCycles(desktop);
        const qsizetype pasted = pastes().size();
        if (!desktop.sayAsDictationWhereFocused(heard))
            return false;
        // The next press waits for the text to land and the cycle to end, as a user who sees it would.
        return test::waitUntil([&] { return pastes().size() > pasted && terminalFinishedCycles(desktop) > before; }, 60s);
    };
    for (const QString& heard : {QStringLiteral("echo first"), QStringLiteral("echo second"), QStringLiteral("echo third")})
        ASSERT_TRUE(dictate(heard)) << desktop.error().toStdString() << log();
    EXPECT_EQ(pastes(), (QList<QByteArray>{"Echo first.", " Echo second.", " Echo third."})) << terminalBytes(typed).toPercentEncoding().toStdString();

    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Return"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return terminalBytes(typed).endsWith('\r'); }, 10s)) << terminalBytes(typed).toPercentEncoding().toStdString();
    ASSERT_TRUE(dictate(QStringLiteral("echo fourth"))) << desktop.error().toStdString() << log();
    EXPECT_EQ(pastes().value(3), QByteArray("Echo fourth.")) << terminalBytes(typed).toPercentEncoding().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.clipboard() == kTerminalEarlierCopy; }, 10s)) << desktop.clipboard().toStdString();
}

// The user goes on in the field while the words are being recognised: the text still goes to the
// terminal the dictation began in, brought back for it, and never into the field in front.
TEST_F(TerminalDictationOnDesktop, AFieldInFrontAtThePasteGetsNothingAndTheTerminalGetsTheText)
{
    const QString typed = desktop.workPath(QStringLiteral("typed"));
    ASSERT_TRUE(desktop.startTerminal(typed)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsDictationWhereFocused(QStringLiteral("docker compose up"), [&] { return desktop.focusTarget(); }))
        << desktop.error().toStdString() << log();
    const QByteArray bytes = test::waitForBracketedPaste(typed, "up", 60s);
    ASSERT_TRUE(bytes.startsWith("\x1b[200~") && bytes.endsWith("\x1b[201~")) << bytes.toPercentEncoding().toStdString() << "\n" << log();
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("compose up"), Qt::CaseInsensitive)) << bytes.toStdString();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.clipboard() == kTerminalEarlierCopy; }, 10s)) << desktop.clipboard().toStdString();
}

// The terminal the user spoke into is closed before the paste and another one takes its place:
// neither it nor the field behind gets the text, the clipboard stays the user's, and the pill
// says where the text went.
TEST_F(TerminalDictationOnDesktop, ATerminalClosedBeforeThePasteGetsNothingAndNeitherDoesTheNextWindow)
{
    const QString first = desktop.workPath(QStringLiteral("first"));
    const QString second = desktop.workPath(QStringLiteral("second"));
    ASSERT_TRUE(desktop.startTerminal(first)) << desktop.error().toStdString();
    const qsizetype before = terminalFinishedCycles(desktop);
    ASSERT_TRUE(desktop.sayAsDictationWhereFocused(QStringLiteral("make install"),
                                           [&] { return desktop.closeTerminal() && desktop.startTerminal(second); }))
        << desktop.error().toStdString() << log();

    ASSERT_TRUE(test::waitUntil([&] { return terminalFinishedCycles(desktop) > before; }, 60s)) << log();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Failure words: The window you dictated into was closed. Nothing was pasted; the text is in History."), 10s))
        << log();
    // Anything typed would have reached the new terminal by now: the user's words were shown.
    EXPECT_TRUE(terminalBytes(second).isEmpty()) << terminalBytes(second).toPercentEncoding().toStdString();
    EXPECT_TRUE(terminalBytes(first).isEmpty()) << terminalBytes(first).toPercentEncoding().toStdString();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    EXPECT_EQ(desktop.clipboard(), kTerminalEarlierCopy);
    ASSERT_TRUE(desktop.stopPloxen());
    const QList<QJsonObject> entries = desktop.historyEntries();
    ASSERT_EQ(entries.size(), 1) << log();
    EXPECT_TRUE(entries[0].value(QStringLiteral("text")).toString().contains(QStringLiteral("make install"), Qt::CaseInsensitive));
}

using TerminalLayer = test::PloxenOnDesktop::TerminalLayer;

class TerminalPasswordPromptOnDesktop : public TerminalDictationOnDesktop, public ::testing::WithParamInterface<TerminalLayer> {};

// A program in the terminal asks for a password (as sudo does), right in the terminal's shell or
// behind a layer with a terminal of its own (`script`, a tmux session): the dictation is not typed
// into it, and the pill says why. Return then hands the program what the prompt holds: nothing.
// History keeps the text, stored as not delivered, and its page says nothing was pasted.
TEST_P(TerminalPasswordPromptOnDesktop, APasswordPromptInTheTerminalNeverGetsTheDictation)
{
    const QString typed = desktop.workPath(QStringLiteral("typed"));
    ASSERT_TRUE(desktop.startTerminal(typed, true, GetParam())) << desktop.error().toStdString();
    const qsizetype before = terminalFinishedCycles(desktop);
    ASSERT_TRUE(desktop.sayAsDictationWhereFocused(QStringLiteral("my bank password is hunter two"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return terminalFinishedCycles(desktop) > before; }, 60s)) << log();
    EXPECT_TRUE(desktop.waitForLog(
        QStringLiteral("Failure words: The window you dictated into is asking for a password. Nothing was pasted; the text is in History."), 10s))
        << log();
    ASSERT_TRUE(desktop.focusTerminal()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Return"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !terminalBytes(typed).isEmpty(); }, 10s)) << log();
    EXPECT_EQ(terminalBytes(typed), QByteArray("\n")) << terminalBytes(typed).toPercentEncoding().toStdString();
    EXPECT_EQ(desktop.clipboard(), kTerminalEarlierCopy);

    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("History"), 20s))
        << desktop.error().toStdString();
    const QStringList textRoles{QStringLiteral("label"), QStringLiteral("static"), QStringLiteral("text"), QStringLiteral("paragraph")};
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementNames(textRoles).contains(QStringLiteral("Nothing was pasted.")); }, 20s))
        << "History reads: " << desktop.ownElementNames(textRoles).join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
    const QList<QJsonObject> entries = desktop.historyEntries();
    ASSERT_EQ(entries.size(), 1) << log();
    const QString kept = entries[0].value(QStringLiteral("text")).toString();
    EXPECT_TRUE(kept.contains(QStringLiteral("my bank password is"), Qt::CaseInsensitive)) << kept.toStdString();
    EXPECT_EQ(entries[0].value(QStringLiteral("processingRecord")).toObject().value(QStringLiteral("deliveryResult")).toString(),
              QStringLiteral("blocked"));
}

INSTANTIATE_TEST_SUITE_P(Layers, TerminalPasswordPromptOnDesktop,
                         ::testing::Values(TerminalLayer::none, TerminalLayer::script, TerminalLayer::tmux),
                         [](const ::testing::TestParamInfo<TerminalLayer>& info) {
                             switch (info.param) {
                             case TerminalLayer::none:
                                 return std::string("inTheShell");
                             case TerminalLayer::script:
                                 return std::string("underScript");
                             case TerminalLayer::tmux:
                                 return std::string("inTmux");
                             }
                             return std::string();
                         });

}  // namespace
