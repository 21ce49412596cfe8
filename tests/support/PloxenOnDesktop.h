#pragma once

// The real `ploxen` on a headless desktop of its own, for the end-to-end tests and the whole-road
// benchmark: Xvfb with openbox, a private session bus with its accessibility bus switched on, a
// PulseAudio server whose null sink's monitor is the default microphone, and a GTK text field
// (zenity --entry) in front as the place the user types. A bare desktop (`DesktopParts`) lacks the
// sound server or the accessibility switch. Every step answers whether it worked; `error()` says
// why not. Servers and programs stop when the object goes away; the bus's services keep their
// settings in the desktop's own home, never the test runner's.

#include "support/FakeSupabaseBackend.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"
#include "support/ResearchFixtureRouter.h"

#include "platform/Accessibility.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QPoint>
#include <QList>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ploxen {
class AtspiAccessibility;
namespace test {
class BusTextChanges;
class BusAnnouncements;
}
}

namespace ploxen::test {

class FakeModelHub;
class ForeignKeyGrab;
class KeyringPrompter;
class ReservedLoopbackPorts;

// What the desktop offers besides the X server, the window manager and the session bus; a fresh
// session often lacks both.
struct DesktopParts {
    // A PulseAudio server whose null sink's monitor is the microphone; without it no sound server
    // runs at all.
    bool soundServer = true;
    // The accessibility bus switched on (org.a11y.Status.IsEnabled); off, as a session starts
    // without an assistive technology.
    bool accessibilityOn = true;
    // The steps in which the microphone delivers audio (PulseAudioServer::addMicrophone): a sound
    // card's 10 ms where the time to the first audio or the microphone's own cost is measured (the
    // benchmarks), 50 ms for the tests, which measure neither.
    std::chrono::milliseconds microphonePeriod = std::chrono::milliseconds(50);
    // The field is a text area of many lines (zenity's editable text view) instead of a one-line
    // entry.
    bool multiLineField = false;
    // The field's application is the child of a parent that never collects it once it has ended
    // (a launcher that does not wait for what it started): ended, its process stays behind, its
    // windows gone, until the desktop goes.
    bool fieldParentNeverCollects = false;
};

class PloxenOnDesktop {
public:
    // `screen`: the size of the virtual screen; `parts`: what else the desktop offers.
    explicit PloxenOnDesktop(QSize screen = QSize(1280, 800), DesktopParts parts = {});
    ~PloxenOnDesktop();
    PloxenOnDesktop(const PloxenOnDesktop&) = delete;
    PloxenOnDesktop& operator=(const PloxenOnDesktop&) = delete;

    // False when a server or program this needs is missing here; `error()` says which. A test then
    // ends with PLOXEN_MISSING_REAL_COMPONENT() << error() (support/RealComponents.h).
    bool available() const { return available_; }
    const QString& error() const { return error_; }

    // The desktop's accessibility bus switched on or off for the running session
    // (org.a11y.Status.IsEnabled), as a screen reader switches it on as it starts.
    bool switchAccessibilityBus(bool on);

    // The environment `ploxen` will start with (isolated home, this desktop's display, buses and
    // sound server); add to it before `startPloxen`.
    QProcessEnvironment& environment() { return environment_; }
    // The locale `ploxen` will start in: `lang` as LANG, with no LC_ variable or LANGUAGE beside it.
    void useLocale(const QString& lang);
    // Starts `ploxen` in a whole-hour zone in which it is now `hour` o'clock, so what a spoken time
    // means ("this evening", "at 5 pm") does not hang on the hour the test runs at; returns the zone.
    QTimeZone useClockShowing(int hour);
    QString workPath(const QString& name) const { return work_.filePath(name); }

    // The GTK field: started in front with its entry focused; its text over AT-SPI.
    bool startTarget();
    qint64 targetProcessId() const { return uncollectedTarget_ ? uncollectedTarget_ : target_.processId(); }
    // Moves the shown window titled `title` so that its top left corner is at `topLeft`, as the
    // user drags it, and returns once the window manager has placed it.
    bool moveWindow(const QString& title, QPoint topLeft);
    QString fieldText() const;
    // Where the field is on the screen, for a click into it; none while it does not show.
    std::optional<QRect> fieldFrame() const;
    // Clicks back into the field (our own windows may have taken the focus).
    bool focusTarget();
    // Empties the field, as the user would (select all, delete).
    bool clearField();

    // An xterm brought to the front whose program, like a shell, asks for bracketed paste and
    // reads its input raw: every byte the terminal hands it is written to `output` unchanged.
    // Control characters in a paste reach the program; Shift+Insert pastes the clipboard.
    // `askingForPassword`: the program asks for a password instead, as sudo does (its terminal
    // reads whole lines without echo), and writes what it is given once Return is pressed.
    // `layer`: the program runs behind `script` or in a tmux session the terminal shows, each
    // with a terminal of its own.
    enum class TerminalLayer { none, script, tmux };
    bool startTerminal(const QString& output, bool askingForPassword = false, TerminalLayer layer = TerminalLayer::none);
    // Brings that terminal to the front, as the user's click on it would, and waits until it is
    // the active window: true once keys pressed go to it.
    bool focusTerminal();
    // Closes that terminal as its window's close button does; true once it has ended.
    bool closeTerminal();

    // A program of the user's (a browser, the file manager) started with `arguments`, and brought
    // to the front once its window titled `title` shows: true once keys go to it. It ends with the
    // desktop.
    bool startApplication(const QString& program, const QStringList& arguments, const QString& title);
    // Brings the window titled `title` to the front, as the user's click on it would: true once it
    // is the active window.
    bool focusWindow(const QString& title);

    // A second field brought to the front: a Qt line edit window (titled "Accessibility helper")
    // holding `text`, all of it selected, in an application that answers every request of the
    // accessibility bus `delay` late, as some applications do. `slowFieldText()` asks the
    // application itself, not the bus.
    bool startSlowAccessibleField(const QString& text, std::chrono::milliseconds delay);
    QString slowFieldText();

    // A message window (zenity's info dialog, titled "Notice") showing `text` in large type, in the
    // lower left corner clear of the field; true once it shows. The field keeps the focus.
    bool showNotice(const QString& text);

    // The desktop's clipboard manager, which keeps the clipboard of an application that quits.
    bool startClipboardManager();

    // The X clipboard, set and read through xclip.
    bool setClipboard(const QString& text);
    // An application copies `text` and then stops answering (its process stopped): whoever asks
    // for the clipboard waits in vain.
    bool holdClipboardFrozen(const QString& text);
    QString clipboard() const;

    // The tiny test transducer where the speech stack looks for the on-device model, marked as a
    // verified download.
    bool installTinyModel();
    // After a launch with that model: until the speech stack has loaded it, so that a dictation
    // can begin. The runtime health line that also says so comes only at the next health check,
    // seconds later.
    bool waitForOnDeviceModel(std::chrono::milliseconds limit = std::chrono::seconds(120));
    // Before the launch: the inference worker, once started, waits until `letInferenceWorkerGo`
    // before it runs, as on a machine slow to load it; the application meanwhile waits for it to
    // connect, the models it loads still preparing.
    bool holdBackInferenceWorker();
    bool letInferenceWorkerGo();
    // The tiny test language model on a loopback model hub, named for both local models by the
    // catalogue the application reads: the setup downloads it, checks its digest and loads it in
    // the real worker, as it does the published models.
    bool serveTinyLocalModel();
    // The local model's file on that hub: every download of it answers `status` (0: the file
    // again), the next one is cut off halfway, or they go slowly (`pieces` pieces, `interval`
    // apart). False before `serveTinyLocalModel`.
    bool setLocalModelStatus(int status);
    bool cutOffNextLocalModelDownload();
    bool throttleLocalModel(int pieces, std::chrono::milliseconds interval);
    // Every download of the local model from the hub, as "<file>@<first byte asked for>".
    QStringList localModelDownloads() const;
    // The user has been through onboarding (so the main window does not reveal itself at launch).
    bool completeOnboarding();
    // After a launch on a fresh home: the first-run setup comes up over the main window and the
    // user closes it with Escape, as someone who wants to look around first would. True once the
    // setup has handed the prompts back.
    bool dismissFirstRunSetup(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // A preference of the standard defaults file, before the launch: `type` "bool", "string",
    // "integer" or "double" as the file stores it.
    bool setPreference(const QString& key, const QString& type, const QJsonValue& value);
    // A setting of the desktop's own (GSettings, kept in the desktop's dconf), as its settings
    // panel writes it: `value` in GVariant text ("false", "'Adwaita'").
    bool setDesktopSetting(const QString& schema, const QString& key, const QString& value);
    // The automation switch with the status and capture files of `workPath`.
    void enableAutomation();
    // The user says "remind me in <seconds> seconds to <what>" as an AI command (`sayAsAiCommand`:
    // the field, cloud transcription and a signed-in account), which sets the reminder through the
    // application's own reminder command: true once it is set. A due alert that must come while
    // the application runs is set this way a few seconds ahead.
    bool sayReminder(const QString& what, int seconds);
    QString statusPath() const { return workPath(QStringLiteral("qa-status.txt")); }
    QString capturePath() const { return workPath(QStringLiteral("qa-capture.txt")); }
    // Where the running copy writes its automation token, which `openUrl` adds to automation URLs.
    QString automationTokenPath() const { return workPath(QStringLiteral("qa-url-token")); }

    // Before the launch: gnome-keyring offering the Secret Service on the private bus, with an
    // unlocked login keyring.
    bool startKeyring();
    // The same where `unlocked` is false: the daemon starts as at a login that did not unlock it,
    // so a login keyring made earlier in this home is locked, and with none there is no keyring
    // yet (storing a secret asks the user to choose a password for a new one).
    bool startKeyring(bool unlocked);
    bool stopKeyring();
    // The items of `service` the keyring holds, locked or not, asked without a window; -1 when
    // no Secret Service answered.
    int keyringItemCount(const QString& service) const;
    // The keyring's windows (unlock, new keyring) on this desktop, played by a prompter that
    // counts them and keeps each open until the test closes it (support/KeyringPrompter.h): start
    // it before the keyring is first asked for anything.
    bool startKeyringPrompter();
    KeyringPrompter* keyringPrompter() { return prompter_.get(); }
    // Before the launch: the loopback account backend, a Secret Service on the private bus (unless
    // `keyring` is false: a session with no keyring running), and "the browser" (which writes down
    // the address it was asked to open).
    bool prepareSignIn(bool keyring = true);
    // After the launch: the user signs in with the browser; a second launch asks for it, a third
    // hands back the callback.
    bool signIn();
    // A signed-in user who chose cloud transcription, typing into the target field: the field,
    // finished onboarding, the choice made after the first launch's quality profile, the
    // backend, the launch and the sign-in.
    bool startSignedInWithCloudTranscription();

    // Started under the command PLOXEN_RUN_UNDER names, when set (a profiler: "heaptrack -o <file>").
    bool startPloxen(const QStringList& arguments = {});
    // A second launch with an address hands it to the running instance.
    bool openUrl(const QString& url);
    // The desktop opens the address (xdg-open): true once what it started for it has ended well.
    bool openUrlWithTheDesktop(const QString& url);
    // The user starts Ploxen again while it runs (from a launcher or a terminal): true once that
    // second process has ended by itself with status 0. `secondLaunchOutput()`: what it said.
    bool launchAgain();
    const QString& secondLaunchOutput() const { return secondLaunchOutput_; }
    bool stopPloxen();
    // The process is killed outright (SIGKILL), as a crash or a power cut would end it.
    bool killPloxen();
    // The same, at the moment the file at `path` is written or replaced (or the folder at `path` is
    // made): a thread of its own
    // watches the file's folder (inotify) and kills as the change lands, far within a millisecond,
    // while `act` does what changes it (a click). True once the application died of it within
    // `limit` of `act`.
    bool killPloxenWhenChanged(const QString& path, const std::function<bool()>& act, std::chrono::milliseconds limit);
    QString logText() const { return QString::fromUtf8(log_); }
    // False once the application has ended (a crash included) or before it started.
    bool ploxenRunning() const { return ploxen_.state() != QProcess::NotRunning; }
    // How the application ended: "crashed (signal 11)" or "exited with code 1". A crash is told
    // with its stacks where its core and gdb are at hand.
    QString ploxenEnding() const;
    bool waitForLog(const QString& text, std::chrono::milliseconds limit);
    // Until every recording the running copy started has ended its cycle (the pill has told how it
    // went), as a user waits before the next request: a file a request wrote lands a moment before
    // its cycle ends, and a chord in that moment is refused as "Still processing...".
    // How many recordings the application has started, by the line it logs once each starts.
    qsizetype recordingsStarted() const;
    bool waitUntilEveryCycleHasEnded(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // After a launch that greets the user at the top of the screen, until the greeting has gone
    // (true at once when the launch has none): what the launch does as the greeting goes (the main
    // window revealed, or not) has happened by then.
    bool waitForLaunchGreetingToGo(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // The process ids of the inference workers the running copy started.
    QList<qint64> inferenceWorkers() const;

    // The default trigger key (Right Control) pressed or released through XTest.
    bool triggerKey(bool down);
    // Presses and releases a key named by its keysym ("Escape") through XTest, as xdotool does.
    bool pressKey(const QString& keysym);
    // The same from this process through XTest, without starting xdotool: for a caller that waits
    // for the key's effect before the next key (a walk with Tab). Steps that follow each other
    // without such a wait (a menu walked with the arrows) keep xdotool's pace with `pressKey`.
    bool tapKey(const QString& keysym);
    // Holds down (or lets go of) the key of `keysym`, e.g. "Super_L" for a chord.
    bool holdKey(const QString& keysym, bool down);
    // The meeting chord: Shift held while the trigger key is pressed and let go; with
    // `triggerFirst`, the trigger key pressed a moment before Shift, as a hand that reaches for
    // the trigger key first presses them.
    bool meetingChord(bool triggerFirst = false);
    // Plays a WAV file into the null sink, which the microphone hears; returns when it has played.
    bool play(const QString& wavPath);
    // Says `heard` as an AI command: Left Control and the trigger key held while a second of
    // speech-like sound plays, the fake cloud hearing `heard`. True once the sound has played and
    // both keys are up again.
    bool sayAsAiCommand(const QString& heard);
    // Says `heard` as an AI command aloud: the same keys held while espeak-ng's `voice` ("de" for
    // German) says the words, the fake cloud hearing them in `language` ("de").
    bool speakAsAiCommand(const QString& heard, const QString& voice, const QString& language);
    // Says `heard` as an agent command: the same with Left Alt in place of Control.
    bool sayAsAgentCommand(const QString& heard);
    // The same, `whileRecording` done once the speech has played, the trigger key still held and
    // Left Alt let go (a click then is a plain click): what the user does while the command is
    // still being recorded.
    bool sayAsAgentCommand(const QString& heard, const std::function<bool()>& whileRecording);
    // Says `heard` as an agent command where the keyboard focus is now (a browser, the file
    // manager), without bringing the target field to the front first.
    bool sayAsAgentCommandWhereFocused(const QString& heard);
    // Says `heard` as a plain dictation: the trigger key alone held while the speech plays.
    bool sayAsDictation(const QString& heard);
    // The trigger key held with `modifier` ("Super_L": the translate chord; none: a dictation)
    // while speech plays, the cloud hearing `heard`.
    bool sayWithChord(const QString& modifier, const QString& heard);
    // Says `heard` as a plain dictation where the keyboard focus is now (a field of Ploxen's own
    // windows the user clicked into, a terminal), without bringing the target field to the front
    // first. `beforeRelease`, when given, runs once the speech has played, the key still held
    // (what the user does meanwhile).
    bool sayAsDictationWhereFocused(const QString& heard, const std::function<bool()>& beforeRelease = {});
    qint64 ploxenProcessId() const { return ploxen_.processId(); }
    // Runs `pactl` against this desktop's sound server; its standard output, or an empty text.
    QString pactl(const QStringList& arguments) const;
    // Another client of the X server takes the trigger key (a passive grab with any modifiers, as
    // a desktop shortcut has it) and keeps it while this object lives, or until it lets go.
    bool grabTriggerKeyElsewhere();
    bool releaseTriggerKeyGrab();

    // --- What the user sees and clicks -----------------------------------------------------------
    // A system tray on the top edge for Ploxen's status icon; start it before Ploxen.
    bool startTray();
    // Clicks Ploxen's status icon: `button` 1 (left) or 3 (right, its menu).
    bool clickTrayIcon(int button);
    // Clicks the middle of an element of Ploxen's own windows that shows on screen, found over
    // AT-SPI by its accessible name and one of `roles` ("push button", "text", "menu item"...),
    // waiting up to `limit` for it to show: long enough for a page that a loaded two-core machine
    // lays out slowly, as a wait for a state ends as soon as it shows.
    bool clickOwnElement(const QStringList& roles, const QString& name, std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Where such an element is on the screen; none while it does not show.
    std::optional<QRect> ownElementFrame(const QStringList& roles, const QString& name) const;
    // Where every such element is, for a name several show at once (a "Done" on each row).
    QList<QRect> ownElementFrames(const QStringList& roles, const QString& name) const;
    // The accessible names of every element of Ploxen's own windows that shows on screen with one
    // of `roles`, for texts that change while they show (a running time).
    QStringList ownElementNames(const QStringList& roles) const;
    // The description (the hint a screen reader reads after the name) of the element of Ploxen's
    // own windows that shows on screen named `name` with one of `roles`; none while none shows.
    std::optional<QString> ownElementDescription(const QStringList& roles, const QString& name) const;
    // The control of Ploxen's own windows that has the keyboard focus, as a screen reader reads it
    // from the accessibility bus as the focus moves; none while none has it.
    struct OwnControl {
        QString role;
        QString name;
        QString description;
        AccessibleStates states;
        std::optional<QRect> frame;
        // "push button “Continue”", for messages.
        QString describe() const;
        friend bool operator==(const OwnControl&, const OwnControl&) = default;
    };
    std::optional<OwnControl> ownFocus() const;
    // What any program on the accessibility bus reads of the elements of Ploxen's own windows that
    // show: each one's role, name, description and text (its text interface's whole text), one
    // line each, as "role | name | description | text".
    QStringList ownElementsAsTheBusGivesThem() const;
    // The same as a screen reader takes each element: with its states, and the window it is in.
    struct BusElement {
        QString window;  // the name of the top-level window it is in
        QString role;
        QString name;
        QString description;
        AccessibleStates states;
        QString text;  // its text interface's whole text, where it has one
    };
    QList<BusElement> ownBusElements(const QStringList& roles = {}) const;
    // From now on, the texts the accessibility bus carries as changed text of Ploxen's elements,
    // as any program that listens for text changes hears them.
    bool listenToOwnTextChanges();
    QStringList ownTextChanges() const;
    // From now on, what a screen reader announces of Ploxen's windows unasked (a notification that
    // comes to show, by its name; support/BusAnnouncements.h), in order.
    bool listenToOwnAnnouncements();
    QStringList ownAnnouncements() const;
    // Since then, each change of a checked state of Ploxen's elements the bus carried, in order,
    // as "<name>: checked" or "<name>: unchecked".
    QStringList ownCheckedChanges() const;
    // Since then, each change of an enabled state of Ploxen's elements the bus carried, in order,
    // as "<name>: enabled" or "<name>: disabled".
    QStringList ownEnabledChanges() const;
    // The same for a change of `state` ("expanded", "focused", "selected"), as "<name>: <state>" or
    // "<name>: not <state>".
    QStringList ownStateChanges(const QString& state) const;
    // Since then, each control of Ploxen's windows the focus came to, as the bus told it with its
    // focus event and a reader says it: "push button “Copy”".
    QStringList ownFocusEvents() const;
    // The element of Ploxen's windows that has the keyboard focus, as a screen reader reads it
    // (its window left empty); none when none has it.
    std::optional<BusElement> ownFocusedElement() const;
    // The dialog of Ploxen's windows the keyboard focus is in (the focused element itself when it
    // is one), as a screen reader takes it as the focus comes into it: its name and description,
    // and the texts in it that show; none while the focus is in no dialog.
    struct OwnDialog {
        QString name;
        QString description;
        QStringList texts;
        bool focusedItself = false;
    };
    std::optional<OwnDialog> ownFocusedDialog() const;
    // What the application itself answers over the bus for the showing element named `name` with
    // one of `roles`: its role name (GetRoleName) and its role number (GetRole), unread by any
    // layer; none while none shows.
    std::optional<std::pair<QString, uint>> ownRoleAsSent(const QStringList& roles, const QString& name) const;
    // Moves the pointer to `point` on the screen and clicks `button` there.
    bool clickAt(QPoint point, int button = 1);
    // The same twice in quick succession, as a double click.
    bool doubleClickAt(QPoint point);
    // Moves the pointer to `point` on the screen and leaves it there.
    bool movePointer(QPoint point);
    // Types `text` where the keyboard focus is, key by key through XTest.
    bool typeText(const QString& text);
    // The screen as shown, and a window of it with its window-manager frame, by exact title.
    QImage screenshot() const;
    // The recording pill's words as its pixels show them (read by tesseract): lower case, single
    // spaces; empty while it shows none.
    QString pillWordsOnScreen() const;
    std::optional<QRect> windowFrame(const QString& title) const;
    // That frame once it has stood still for `still` (its animation over, the window manager's
    // last placement made), as a user's click finds it; none when the window did not show or
    // kept moving for all of `limit`.
    std::optional<QRect> settledWindowFrame(const QString& title, std::chrono::milliseconds still = std::chrono::milliseconds(400),
                                            std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    std::optional<QRect> windowClientArea(const QString& title) const;
    // What of that window the screen shows (its shape, see DesktopScreen.h).
    std::optional<QRegion> windowShape(const QString& title) const;
    // Asks the window manager to maximise the window titled `title` (see DesktopScreen.h).
    bool maximizeWindow(const QString& title);
    // The title of the window that has the keyboard focus (empty when none does).
    QString activeWindowTitle() const;
    // The newest window of those the window manager manages whose title `matches`, or none.
    QString newestWindowTitle(const std::function<bool(const QString&)>& matches) const;
    QSize screenSize() const { return screenSize_; }
    // Opens the tray icon's menu and chooses the entry `name`, as with the keyboard.
    bool chooseTrayMenuItem(const QString& name);
    // The account popover, from the tray menu's "Account..." (needs `startTray` before the launch).
    bool openAccountPopover();
    // Signs in as a user does: the popover from the tray, the address and password typed into its
    // fields, "Sign In" clicked; true once the account is signed in and the popover has closed.
    bool signInWithPassword(const QString& email, const QString& password);
    // The same up to the account being signed in, whatever the popover does then.
    bool typePasswordSignIn(const QString& email, const QString& password);
    // The loopback account backend `prepareSignIn` started.
    FakeSupabaseBackend& backend() { return backend_; }
    // The research sources' hosts, which every launch points at this loopback router
    // (PLOXEN_RESEARCH_URL); a path given no fixture answers 404.
    ResearchFixtureRouter& research() { return research_; }

    // The history entries stored in the home's account suites, as stored: what the next launch
    // reads (support/StoredHistory.h). `filesHoldingHistory`: every file of the home holding a
    // "history" value and its count, to explain a count that is not the one expected.
    QList<QJsonObject> historyEntries() const;
    QString filesHoldingHistory() const;

    // The home as the application keeps it (its settings, data and caches; not the runtime folder
    // of a running copy), copied into `folder`, and from there into this desktop's home before
    // the launch. What is already in the home stays: where both hold a JSON object file (the
    // defaults), its keys win over the copied ones.
    bool copyHomeTo(const QString& folder);
    bool copyHomeFrom(const QString& folder);

    // The names of the running copy's windows it takes for active itself, asked over the
    // accessibility bus: a window the window manager has made active shows here only once the
    // application has handled that, with the map and focus events before it.
    QStringList ownActiveWindows() const;

private:
    // Ploxen's own processes: the application's, and its workspace view's below it (a process of
    // its own, whose window is one of Ploxen's as much as any other), while it runs.
    QList<qint64> ownProcesses() const;
    // Their applications on the accessibility bus, and those applications' names on it.
    QList<AccessibleElement> ownApplications() const;
    QStringList ownServices() const;
    // The element of those windows that has the keyboard focus.
    std::optional<AccessibleElement> ownFocusedBusElement() const;
    // Calls `visit` with the element, name and frame of every showing element of Ploxen's own
    // windows whose role is one of `roles` (any role for none), depth first, until it answers true.
    // The GTK field's entry, found once.
    std::optional<AccessibleElement> targetField() const;
    void visitOwnElements(const QStringList& roles,
                          const std::function<bool(const AccessibleElement& element, const QString& name, const std::optional<QRect>& frame)>&
                              visit) const;
    // Runs `program` with Ploxen's environment to its end: true when it ended well.
    bool launchToItsEnd(const QString& program, const QStringList& arguments, const QString& failing);
    bool sayWhereFocused(const QString& modifier, const QString& heard, const std::function<bool()>& beforeRelease = {});
    // The same with `speech` played (none: a second of speech-like sound) and the words heard in
    // `language`.
    bool sayWhereFocused(const QString& modifier, const QString& heard, const std::function<bool()>& beforeRelease,
                         const std::optional<QString>& speech, const QString& language);
    // Until no window of the running copy is active any more (true when none runs).
    bool waitUntilPloxenInactive();

    bool fail(const QString& reason);
    QProcessEnvironment desktopEnvironment() const;
    QString soundServerAddress() const;
    bool run(const QString& program, const QStringList& arguments, const QByteArray& input = {});
    // xdotool's `command` on the visible window `search` finds, until `settled` holds (when given).
    // Its search fails outright when a window it looks at goes away meanwhile (our panels and
    // sign-in windows come and go) or while the window manager still places a new one, so it is
    // asked again.
    bool onVisibleWindow(const QStringList& search, const QStringList& command, const std::function<bool()>& settled = {});

    bool available_ = false;
    QString error_;
    QSize screenSize_;
    bool multiLineField_ = false;
    std::unique_ptr<XvfbServer> xvfb_;
    std::unique_ptr<OpenboxWindowManager> windowManager_;
    std::unique_ptr<SystemTray> tray_;
    std::unique_ptr<PrivateSessionBus> bus_;
    std::unique_ptr<PulseAudioServer> sound_;
    std::unique_ptr<ClipboardManager> clipboardManager_;
    QString busName_;
    QDBusConnection session_{QString()};
    std::unique_ptr<ForeignKeyGrab> foreignGrab_;
    std::unique_ptr<AtspiAccessibility> ax_;
    std::unique_ptr<BusTextChanges> textChanges_;
    std::unique_ptr<BusAnnouncements> announcements_;
    // The GTK field's entry once found.
    mutable std::optional<AccessibleElement> field_;
    QTemporaryDir home_;
    QTemporaryDir work_;
    QString binary_;
    QProcessEnvironment environment_;
    FakeSupabaseBackend backend_;
    FakeHttpServer researchHosts_;
    ResearchFixtureRouter research_{researchHosts_};
    std::unique_ptr<FakeModelHub> modelHub_;
    std::unique_ptr<ReservedLoopbackPorts> agentPorts_;
    QProcess keyring_;
    std::unique_ptr<KeyringPrompter> prompter_;
    QProcess target_;
    // With `fieldParentNeverCollects`: `target_` is the parent that never collects, this the field's
    // application.
    bool fieldParentNeverCollects_ = false;
    qint64 uncollectedTarget_ = 0;
    QProcess terminal_;
    QString tmuxSocket_;  // of the tmux server a terminal started, stopped with this desktop
    QProcess notice_;
    QProcess slowField_;
    QProcess frozenHolder_;
    QProcess ploxen_;
    std::vector<qint64> launched_;
    std::vector<std::unique_ptr<QProcess>> applications_;
    QString stacksOfCrash() const;
    mutable std::optional<QString> crashStacks_;
    QByteArray log_;
    QMetaObject::Connection logConnection_;
    QString secondLaunchOutput_;
};

// `seconds` (two unless told) of a voiced-sounding signal (a 140 Hz buzz with formant-like
// partials, rising and falling like syllables) at `rate` Hz, mono: what the recording screening
// accepts as speech.
QByteArray speechLikeWav(int rate, double seconds = 2.0);

}  // namespace ploxen::test

// Ends the test as a missing real component does (a skip here, a failure under CI) when this
// machine cannot give it its desktop, saying what is missing. Written as a statement:
//
//     test::PloxenOnDesktop desktop;
//     PLOXEN_NEEDS_DESKTOP(desktop);
#define PLOXEN_NEEDS_DESKTOP(desktop) \
    if (!(desktop).available())       \
    PLOXEN_MISSING_REAL_COMPONENT() << (desktop).error().toStdString()
