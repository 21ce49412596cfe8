// The help popover's content: the shortcut rows with the key caps in force, their shared pulse on
// the scheduler, the diagnostics actions with their status line, and the links it opens.

#include "ui/window/HelpPopoverModel.h"
#include "ui/window/HelpGuides.h"

#include "account/FeedbackManager.h"
#include "platform/Clipboard.h"
#include "settings/SettingsStore.h"
#include "ui/settings/KeyboardSettingsRules.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QHash>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The bench for the popover tests: real model and feedback manager over virtual time, a temporary
// folder, an in-memory clipboard and a fake upload. Members are destroyed in reverse order, so the
// model goes first, then the manager it points to, then the clock and clipboard under both. The
// callbacks capture this, so a Help must stay where it was built.
struct Help {
    // Read when the fake upload runs, not when the bench is built, so a test can set it any time
    // before it settles.
    enum class Upload { succeeds, fails };

    test::SignedIn t;
    // Refers into t, so t has to be declared above it.
    SettingsStore& store = t.make();
    test::VirtualTime time;
    QTemporaryDir folder;
    InMemoryClipboard clipboard;
    Upload upload = Upload::succeeds;
    int uploads = 0;
    QList<QUrl> opened;
    std::unique_ptr<FeedbackManager> feedback;
    std::unique_ptr<HelpPopoverModel> model;

    // `feedbackFile` relative to the folder.
    explicit Help(const QString& feedbackFile = QStringLiteral("feedback.json"))
    {
        // The manager's queue and clock come from virtual time, so a submission stays in flight
        // until the test moves time on. That is what lets a test look at the state in between.
        feedback = std::make_unique<FeedbackManager>(FeedbackManager::Dependencies{
            folder.filePath(feedbackFile), time.queue(QStringLiteral("test.help.feedback")), time.clock(),
            [this](FeedbackEntry) -> QCoro::Task<ManagedResult<bool>> {
                // Counted before the outcome is chosen, so a failed upload counts as an attempt
                // too.
                ++uploads;
                if (upload == Upload::fails)
                    co_return ManagedResult<bool>(failure(ManagedCallError::fromProxy(ProxyError::feedbackFailed())));
                co_return ManagedResult<bool>(true);
            }});
        HelpPopoverModel::Services services{store, time.scheduler(), feedback.get(), &clipboard};
        // Records the address instead of opening it, so no browser starts during the tests.
        services.openUrl = [this](const QUrl& address) { opened << address; };
        model = std::make_unique<HelpPopoverModel>(std::move(services));
    }
    // Asks the model for its list on each call, so a row read after a change shows the new keys.
    // The index must be within the list.
    QVariantMap row(int index) const { return model->shortcuts().at(index).toMap(); }
};

// Expected caps come from the settings rules, so the tests check which binding a row shows, not
// how a key is spelled.
QStringList capsOf(const ShortcutBinding& binding)
{
    return KeyboardSettingsRules::keyCaps(binding);
}

TEST(HelpPopover, ListsTheSevenShortcutsWithTheDefaultKeysAndCancelAsEsc)
{
    Help h;
    // With nothing stored, the active bindings are the defaults.
    const ShortcutBindings defaults = KeyboardSettingsRules::activeBindings({});
    struct Row {
        ShortcutAction action;
        const char* description;
        bool animate;
    };
    // The order matters: rows are matched by index, and other checks rely on meeting mode being
    // row 2 and cancel row 6.
    const Row expected[] = {
        {ShortcutAction::pushToTalk, "Hold to dictate, release to apply", true},
        {ShortcutAction::lockRecording, "Press once to lock, press again to apply", true},
        {ShortcutAction::meetingMode, "Start meeting recording", true},
        {ShortcutAction::translateMode, "Start Translate mode", true},
        {ShortcutAction::aiCommandMode, "Start AI Research", true},
        {ShortcutAction::agentMode, "Start Agent mode", true},
        {ShortcutAction::cancel, "Cancel recording", false},
    };
    // Stops the test here on a wrong count, since the loop below reads rows 0 to 6.
    ASSERT_EQ(h.model->shortcuts().size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const QVariantMap row = h.row(i);
        EXPECT_EQ(row.value(QStringLiteral("description")).toString(), QString::fromUtf8(expected[i].description));
        EXPECT_EQ(row.value(QStringLiteral("animate")).toBool(), expected[i].animate);
        const QStringList keys = row.value(QStringLiteral("keys")).toStringList();
        if (expected[i].action == ShortcutAction::cancel)
            EXPECT_EQ(keys, QStringList{QStringLiteral("Esc")});
        else
            EXPECT_EQ(keys, capsOf(defaults.value(expected[i].action)));
    }
    // The special modes add a modifier to the trigger key.
    EXPECT_EQ(h.row(2).value(QStringLiteral("keys")).toStringList().size(), 2);
}

TEST(HelpPopover, AChangedShortcutShowsAtOnceButCancelStaysEsc)
{
    Help h;
    int changed = 0;
    QObject::connect(h.model.get(), &HelpPopoverModel::shortcutsChanged, [&changed] { ++changed; });
    // The whole map is copied, edited and assigned back. Changing the copy alone would not reach
    // the store or notify the model.
    ShortcutBindings stored = h.store.shortcutBindings();
    const ShortcutBinding meeting{HotkeyType::fn, false, true, false, false};
    stored.insert(ShortcutAction::meetingMode, meeting);
    // Cancel gets a stored binding of its own, so the last check shows that its row ignores the
    // setting.
    stored.insert(ShortcutAction::cancel, ShortcutBinding{HotkeyType::fn, true, false, false, false});
    h.store.shortcutBindings = stored;
    // One assignment changes two bindings, and the test leaves open how many signals that may
    // raise.
    EXPECT_GE(changed, 1);
    EXPECT_EQ(h.row(2).value(QStringLiteral("keys")).toStringList(), capsOf(meeting));
    EXPECT_EQ(h.row(6).value(QStringLiteral("keys")).toStringList(), QStringList{QStringLiteral("Esc")});
}

TEST(HelpPopover, KeyCapsPulseFor170MsEvery4370MsAndStopWithThePopover)
{
    Help h;
    struct Step {
        Duration by;
        bool pressed;
    };
    // Steps add up from the popover's creation: released at 4199 ms, pressed at 4200 and 4369,
    // released at 4370 and 8569, pressed at 8570, released at 8740. A cycle is thus 4200 ms of
    // rest and 170 ms pressed, and the 1 ms steps pin both edges.
    const Step steps[] = {{4199ms, false}, {1ms, true}, {169ms, true}, {1ms, false}, {4199ms, false}, {1ms, true}, {170ms, false}};
    for (int i = 0; i < int(std::size(steps)); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(i);
        h.time.advance(step.by);
        EXPECT_EQ(h.model->keysPressed(), step.pressed);
    }
    // Destroying the model must take its pulse timer off the scheduler, or the callback would
    // later run on a dead object. The count covers the whole scheduler, so any other task left
    // there fails this too.
    h.model.reset();
    EXPECT_EQ(h.time.scheduler().pendingCount(), 0);
}

TEST(HelpPopover, SendingShowsNoLineWhileItRunsThenTheOutcomeInItsColour)
{
    struct Case {
        const char* name;
        const char* feedbackFile;
        Help::Upload upload;
        const char* statusStart;
        const char* tone;
        int uploads;
    };
    // The last column serves twice, as the number of uploads and of entries stored. A failed
    // upload still leaves its entry on disk (1 and 1), while a failed save leaves neither (0 and
    // 0).
    const Case cases[] = {
        {"synced", "feedback.json", Help::Upload::succeeds, "Diagnostics synced to cloud", "green", 1},
        {"saved here only", "feedback.json", Help::Upload::fails, "Saved locally. Cloud sync unavailable: ", "blue", 1},
        {"not saved", "blocker/feedback.json", Help::Upload::succeeds, "Failed to save diagnostics locally.", "red", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Help h(QString::fromUtf8(c.feedbackFile));
        // A plain file where the folder should be: nothing can be saved under it.
        QFile blocker(h.folder.filePath(QStringLiteral("blocker")));
        // Written before anything is sent, because the save is tried only then. In the first two
        // cases the feedback file lies beside it and is not affected.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        h.upload = c.upload;
        // Copying first puts up a status line, so the empty status checked below shows that
        // sending clears the old one.
        h.model->copyDiagnostics();
        h.model->sendDiagnostics();
        h.model->sendDiagnostics();  // a second press while the first runs
        EXPECT_TRUE(h.model->isSendingDiagnostics());
        EXPECT_EQ(h.model->diagnosticsStatus(), QString());
        // Runs the save and the upload to their end, which sets the status and tone.
        h.time.settle();
        EXPECT_FALSE(h.model->isSendingDiagnostics());
        // Only the start is compared, as the failed upload's line goes on with a reason after the
        // colon.
        EXPECT_TRUE(h.model->diagnosticsStatus().startsWith(QString::fromUtf8(c.statusStart))) << h.model->diagnosticsStatus().toStdString();
        EXPECT_EQ(h.model->diagnosticsStatusTone(), QString::fromUtf8(c.tone));
        // One submission for the two presses; nothing goes up that could not be kept here.
        EXPECT_EQ(h.uploads, c.uploads);
        EXPECT_EQ(h.feedback->storedEntries().size(), c.uploads);
    }
}

TEST(HelpPopover, CopyingPutsTheBundleOnTheClipboardAndChangesOnlyTheWords)
{
    Help h(QStringLiteral("blocker/feedback.json"));
    QFile blocker(h.folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A send that cannot be saved turns the tone red, which makes it visible below that copying
    // replaces the words but leaves the tone.
    h.model->sendDiagnostics();
    h.time.settle();
    ASSERT_EQ(h.model->diagnosticsStatusTone(), QStringLiteral("red"));

    h.model->copyDiagnostics();
    EXPECT_EQ(h.model->diagnosticsStatus(), QStringLiteral("Copied diagnostics bundle"));
    EXPECT_EQ(h.model->diagnosticsStatusTone(), QStringLiteral("red"));
    EXPECT_EQ(h.clipboard.text(), h.feedback->buildDiagnosticsBundle());
    // Without this, an empty clipboard and an empty bundle would pass as equal.
    EXPECT_FALSE(h.clipboard.text().value_or(QString()).isEmpty());
}

TEST(HelpPopover, BothHelpLinksOpenTheDocumentationAndTheCreditTheMakersPage)
{
    Help h;
    h.model->openDocumentation();
    h.model->openMakerProfile();
    ASSERT_EQ(h.opened.size(), 2);
    EXPECT_EQ(h.opened[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(h.opened[0].path(), QStringLiteral("/docs"));
    EXPECT_EQ(h.opened[1].scheme(), QStringLiteral("https"));
    EXPECT_NE(h.opened[1].host(), QString());
}

}  // namespace

namespace {

TEST(HelpGuides, ShowOneKnownGuideAtATimeAndTheMicrophonePageFollowsTheDevices)
{
    // The services read and write these locals by reference, so they are declared before the
    // guides and outlive them.
    bool microphone = false;
    int soundSettings = 0;
    HelpGuides::Services services;
    services.microphonePresent = [&microphone] { return microphone; };
    services.openSoundSettings = [&soundSettings] { ++soundSettings; };
    HelpGuides guides(services);
    int shown = 0;
    QObject::connect(&guides, &HelpGuides::currentChanged, [&shown] { ++shown; });

    // A name that is no guide is ignored: no page opens and no signal is sent.
    guides.show(QStringLiteral("settings"));
    EXPECT_EQ(guides.current(), QString());
    EXPECT_EQ(shown, 0);
    guides.show(QStringLiteral("features"));
    EXPECT_EQ(guides.current(), QStringLiteral("features"));
    // A microphone plugged in while no page showed is seen as the page opens.
    microphone = true;
    guides.show(QStringLiteral("microphone"));
    EXPECT_EQ(guides.current(), QStringLiteral("microphone"));
    EXPECT_TRUE(guides.microphonePresent());
    microphone = false;
    // The service is only a question the guides ask, so an open page learns of an unplugged device
    // through this call.
    guides.refreshMicrophone();
    EXPECT_FALSE(guides.microphonePresent());
    guides.openSoundSettings();
    EXPECT_EQ(soundSettings, 1);
    guides.close();
    EXPECT_EQ(guides.current(), QString());
    // One change each for features, microphone and close. The unknown name and the microphone
    // refresh add none.
    EXPECT_EQ(shown, 3);
}

// The "how to start" card's chords are the bindings' own keys, one cap each, in the card's order.
TEST(HelpGuides, TheHowToStartChordsAreTheBoundKeys)
{
    // A caption is split at its plus signs and nowhere else: "Right Alt+Shift+Super" gives three
    // caps, and "Right Alt" stays one despite its space.
    const struct {
        const char* name;
        QHash<ShortcutAction, QString> captions;
        QList<QStringList> keys;  // dictation, meetings, AI command rows
    } cases[] = {
        {"default keys",
         {{ShortcutAction::pushToTalk, QStringLiteral("Right Ctrl")}, {ShortcutAction::meetingMode, QStringLiteral("Right Ctrl+Shift")},
          {ShortcutAction::aiCommandMode, QStringLiteral("Right Ctrl+Left Ctrl")}},
         {{QStringLiteral("Right Ctrl")}, {QStringLiteral("Right Ctrl"), QStringLiteral("Shift")},
          {QStringLiteral("Right Ctrl"), QStringLiteral("Left Ctrl")}}},
        {"rebound",
         {{ShortcutAction::pushToTalk, QStringLiteral("Right Alt")}, {ShortcutAction::meetingMode, QStringLiteral("Right Alt+Shift+Super")},
          {ShortcutAction::aiCommandMode, QStringLiteral("F9")}},
         {{QStringLiteral("Right Alt")}, {QStringLiteral("Right Alt"), QStringLiteral("Shift"), QStringLiteral("Super")},
          {QStringLiteral("F9")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HelpGuides::Services services;
        // The other services stay unset, as the chords need only the captions. An action missing
        // from the table would give an empty caption.
        services.shortcutCaption = [&c](ShortcutAction action) { return c.captions.value(action); };
        HelpGuides guides(services);
        const QVariantList rows = guides.hotkeys();
        ASSERT_EQ(rows.size(), 3);
        // The same words are expected in both cases, since rebinding changes the keys and not the
        // text.
        const QStringList texts{QStringLiteral("Hold to dictate, tap to lock"), QStringLiteral("Toggle Meetings"), QStringLiteral("AI command")};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rows.at(i).toMap().value(QStringLiteral("keys")).toStringList(), c.keys.at(i)) << i;
            EXPECT_EQ(rows.at(i).toMap().value(QStringLiteral("text")).toString(), texts.at(i)) << i;
        }
    }
}

}  // namespace
