// One agent answer drawn from its payload: the panel shows the working details and the bubble only
// the resolved content, without QML warnings; Retry hands the request back and Open of a file that
// could run reveals it instead.

#include "ui/agent/AgentTurnContentModel.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/Theme.h"

#include "support/DesktopScreen.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace ploxen;

namespace {

// Builds a payload with a progress step, a tool trace, reasoning, a planner frame and an error, so
// the panel tests can expect each of those sections. The answer's markdown is left unset: a test
// that needs an answer sets it on its own copy.
AssistantAgentRenderPayload agentTurnViewPayload()
{
    AssistantAgentRenderPayload p;
    p.query = QStringLiteral("tidy downloads");
    AssistantAgentProgressStep step;
    step.title = QStringLiteral("Scan the folder");
    step.state = AssistantAgentProgressStepState::completed;
    p.progressSteps = {step};
    AssistantAgentToolTracePayload trace;
    trace.friendlyName = QStringLiteral("List files");
    trace.toolName = QStringLiteral("list_dir");
    trace.args = QStringLiteral("{\"path\":\"/home/u/Downloads\"}");
    p.toolTraces = {trace};
    p.reasoningDetails = QStringLiteral("Looking for invoices by name and date.");
    // The assignment gives plannerFrame a value first, because the next line writes through it
    // with the arrow.
    p.plannerFrame = AssistantAgentPlannerFramePayload{};
    p.plannerFrame->strategy = QStringLiteral("ranked_tools");
    p.errors = {AssistantAgentErrorPayload{QUuid::createUuid(), QStringLiteral("The folder could not be read."), true}};
    return p;
}

// Shows one turn in a real window and records what it asks of its host. The member order matters,
// since destruction runs in reverse: the view goes before the model it is bound to, before the
// window it is drawn in and before the engine that created it. The callbacks capture this, so a
// fixture has to stay where it was built.
struct AgentTurnViewFixture {
    QQmlEngine engine;
    QStringList warnings;
    QQuickWindow window;
    std::unique_ptr<AgentTurnContentModel> model;
    std::unique_ptr<QQuickItem> view;
    QStringList retried;
    QList<QUrl> opened;
    QStringList revealed;

    // A constructor can't use a fatal assertion, so a view that fails to load is reported with
    // EXPECT and leaves view null. That is why each test asserts view right after building the
    // fixture; find would dereference the null.
    AgentTurnViewFixture(const AssistantAgentRenderPayload& payload, AgentTurnContent::Presentation presentation, bool retry)
    {
        PloxenQml::prepareEngine(engine);
        // Connected before the component loads, so that a warning raised while the QML is being
        // created is recorded too, not only those raised later.
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        // Without retry this function stays empty and the model gets no retry handler. The bubble
        // test relies on that to see Retry hidden.
        std::function<void(const QString&)> onRetry;
        if (retry)
            onRetry = [this](const QString& query) { retried << query; };
        // The file actions are fakes, so no program starts: the first records the URL and reports
        // success, the second records the path, and the third ignores its argument.
        model = std::make_unique<AgentTurnContentModel>(
            payload, presentation, onRetry,
            AgentTurnContentModel::FileActions{[this](const QUrl& u) { opened << u; return true; },
                                               [this](const QString& p) { revealed << p; }, [](const QString&) {}});
        // The component can be a local because the created item doesn't depend on it afterwards.
        // The turn is passed as an initial property, so it is set before the bindings are first
        // evaluated; set after creation, the bindings would first run against a missing turn and
        // could fill the warnings list.
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/agent/AgentTurnContentView.qml")));
        view.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties({{QStringLiteral("turn"), QVariant::fromValue<QObject*>(model.get())}})));
        EXPECT_TRUE(view) << component.errorString().toStdString();
        if (!view)
            return;
        window.resize(640, 900);
        // This sets only the visual parent, which doesn't take ownership: the unique_ptr still
        // deletes the view.
        view->setParentItem(window.contentItem());
        // Only the width is fixed, at 600 inside the 640 window. The height is left to the view's
        // own content, and the section widths are later compared with this width.
        view->setWidth(600);
        window.show();
        // Lets the pending show and layout events run, so a test reads settled geometry straight
        // after construction.
        test::processEvents();
    }

    // Through the visual tree: a repeater's rows are not the view's object children.
    static QQuickItem* findIn(QQuickItem* item, const QString& name)
    {
        // Depth first, the item itself before its children, and the first match wins. Where a name
        // repeats, as agentFileRow does, only the first is returned, so tests that count such
        // items walk the tree themselves. The item must not be null.
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findIn(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem* find(const char* name) const { return findIn(view.get(), QString::fromLatin1(name)); }
    bool shown(const char* name) const
    {
        // A missing item and a hidden one both give false, and isVisible is also false when a
        // parent is hidden. A test that must tell missing from hidden calls find instead.
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
};

}  // namespace

// A found file's name shows exactly: an override in it is written out, not obeyed; its actions
// still get the real path.
TEST(AgentTurnContentView, AFileNameWithAControlShowsItAsAnEscape)
{
    AssistantAgentRenderPayload payload;
    payload.query = QStringLiteral("find the invoice");
    AssistantAgentFileResultPayload file;
    // U+202E makes the text after it run right to left, so this name would be drawn as "file
    // exe.txt" and an executable would pass for a text file. The escape takes exactly four hex
    // digits, so the "txt" after it is ordinary text.
    file.name = QStringLiteral("file \u202Etxt.exe");
    file.path = QStringLiteral("/home/u/Downloads/file \u202Etxt.exe");
    payload.fileResults = {file};
    // The lists are computed by the model alone, so this test needs no engine or window, and both
    // the retry handler and the file actions stay empty.
    const AgentTurnContentModel model(payload, AgentTurnContent::Presentation::panel, {}, {});
    ASSERT_EQ(model.files().size(), 1);
    const QVariantMap shown = model.files().constFirst().toMap();
    EXPECT_EQ(shown.value(QStringLiteral("name")).toString(), QStringLiteral("file \\u202Etxt.exe"));
    EXPECT_EQ(shown.value(QStringLiteral("shownPath")).toString(), QStringLiteral("/home/u/Downloads/file \\u202Etxt.exe"));
    EXPECT_EQ(shown.value(QStringLiteral("path")).toString(), file.path);
}

// Gives both presentations the same working details, so what differs in the sections shown comes
// from the presentation. The panel has its own scope, which takes down its window and engine
// before the bubble is built.
TEST(AgentTurnContentView, ThePanelShowsWorkingDetailsAndTheBubbleOnlyResolvedContent)
{
    {
        AgentTurnViewFixture panel(agentTurnViewPayload(), AgentTurnContent::Presentation::panel, true);
        ASSERT_TRUE(panel.view);
        for (const char* name : {"agentTurnProgress", "agentTurnToolCalls", "agentTurnStrip", "agentTurnReasoning", "agentTurnError"})
            EXPECT_TRUE(panel.shown(name)) << name;
        // No markdown was set, so even the panel has no answer to draw.
        EXPECT_FALSE(panel.shown("agentTurnAnswer"));
        ASSERT_TRUE(panel.find("agentTurnRetry"));
        EXPECT_TRUE(panel.find("agentTurnRetry")->isVisible());
        // Raises the button's signal directly instead of sending a mouse event, so this checks
        // what Retry does and not where it can be hit.
        QMetaObject::invokeMethod(panel.find("agentTurnRetry"), "clicked");
        // Comparing the whole list also proves that one click made one request, carrying the query
        // from the payload.
        EXPECT_EQ(panel.retried, QStringList{"tidy downloads"});
        EXPECT_EQ(panel.warnings, QStringList());
    }
    AssistantAgentRenderPayload answered = agentTurnViewPayload();
    answered.markdown = QStringLiteral("Moved **3** invoices.");
    AgentTurnViewFixture bubble(answered, AgentTurnContent::Presentation::inlineResolved, false);
    ASSERT_TRUE(bubble.view);
    for (const char* name : {"agentTurnProgress", "agentTurnToolCalls", "agentTurnStrip", "agentTurnReasoning"})
        EXPECT_FALSE(bubble.shown(name)) << name;
    EXPECT_TRUE(bubble.shown("agentTurnAnswer"));
    // An error belongs to the resolved content and stays in the bubble. Its Retry item exists too,
    // but is hidden because this fixture was built without a retry handler.
    EXPECT_TRUE(bubble.shown("agentTurnError"));
    EXPECT_FALSE(bubble.find("agentTurnRetry")->isVisible());
    EXPECT_EQ(bubble.warnings, QStringList());
}

// A turn's small cards as they look: the reasoning closed on a chevron pointing right beside its
// label and a snippet wrapped over two lines at most, open on a chevron pointing down over the
// whole text; the confirmation's green check, the repair advice's yellow triangle at the top of
// its text; an error's triangle before its message, and Retry in the accent colour on an accent
// tint with rounded corners.
TEST(AgentTurnContentView, TheTurnsCardsHaveTheirSymbolsAndRetryItsAccent)
{
    AssistantAgentRenderPayload p;
    p.query = QStringLiteral("tidy downloads");
    // Long enough that the closed snippet has to wrap, and with a line break inside, so that the
    // comparison near the end shows the open text is the payload's text unchanged.
    p.reasoningDetails = QStringLiteral("Looking for invoices by name and date first, then by their sender, because the folder holds "
                                        "several hundred files\nand most of them are named only by a number.");
    p.actionConfirmations = {AssistantAgentActionConfirmationPayload{QUuid::createUuid(), QStringLiteral("Moved 3 files"),
                                                                     QStringLiteral("Into Invoices"), false}};
    // The two levels are given values from the outside in: repair can only be reached once
    // agentLoop holds something, and its fields only once repair does.
    p.agentLoop = AssistantAgentLoopPayload{};
    p.agentLoop->repair = AssistantAgentLoopRepairPayload{};
    p.agentLoop->repair->status = QStringLiteral("needs_user_input");
    p.agentLoop->repair->safeRepairAction = QStringLiteral("Name the folder to move them into.");
    p.errors = {AssistantAgentErrorPayload{QUuid::createUuid(), QStringLiteral("The folder could not be read."), true}};
    AgentTurnViewFixture turn(p, AgentTurnContent::Presentation::panel, true);
    ASSERT_TRUE(turn.view);
    // On the panel's ground, as the user sees it.
    turn.window.setColor(Theme::shared().ploxenBg());
    test::keepScreenshot(turn.window.grabWindow(), QStringLiteral("agent-turn-cards"));
    const auto symbolIn = [&](const char* card, const char* symbol) {
        QQuickItem* found = turn.find(card);
        QQuickItem* item = found ? AgentTurnViewFixture::findIn(found, QString::fromLatin1(symbol)) : nullptr;
        return item ? item->property("name").toString() : QStringLiteral("<none>");
    };

    QQuickItem* chevron = turn.find("agentReasoningChevron");
    QQuickItem* snippet = turn.find("agentReasoningSnippet");
    ASSERT_TRUE(chevron && snippet);
    EXPECT_EQ(chevron->property("name").toString(), QStringLiteral("chevron.right"));
    EXPECT_TRUE(snippet->isVisible());
    // A lineCount of 1 would mean the snippet is cut to a single line, and 3 or more that its
    // limit is gone.
    EXPECT_EQ(snippet->property("lineCount").toInt(), 2) << "wrapped, not cut to one line";
    QQuickItem* card = turn.find("agentTurnReasoning");
    ASSERT_TRUE(card);
    // Both borders are a faint white over the dark panel, whatever the theme's text colour.
    EXPECT_EQ(card->property("border").value<QObject*>()->property("color").value<QColor>().rgba(), QColor::fromRgbF(1, 1, 1, 0.045f).rgba());
    QQuickItem* errorCard = turn.find("agentTurnError");
    ASSERT_TRUE(errorCard);
    // The border is a grouped object of the card, so its colour is read through that object.
    // Comparing rgba() works at eight bits per channel, where an alpha of 0.06 becomes 15 of 255
    // and the 0.045 above becomes 11.
    EXPECT_EQ(errorCard->property("border").value<QObject*>()->property("color").value<QColor>().rgba(), QColor::fromRgbF(1, 1, 1, 0.06f).rgba());
    // The user's toggle eases the card's height; its first layout came in at once.
    QObject* heightEase = nullptr;
    // The ease has no name to look up, so it is found by class among the card's direct object
    // children. The check is a prefix because QML can append a suffix to the class name of a type
    // it extends. The last match wins, so a second Behavior placed directly on the card could be
    // picked up here instead.
    for (QObject* child : card->children()) {
        if (QByteArray(child->metaObject()->className()).startsWith("QQuickBehavior"))
            heightEase = child;
    }
    ASSERT_TRUE(heightEase) << "the card's height has no ease";
    EXPECT_FALSE(heightEase->property("enabled").toBool());
    // Taken before the toggle, as the height to beat once the card is open.
    const qreal closedHeight = card->height();
    QMetaObject::invokeMethod(turn.find("agentReasoningHeader"), "activated");
    // No events are processed after the toggle: the chevron and the ease's enabled flag must
    // follow at once, since the ease has to be on before the height starts to move.
    EXPECT_EQ(chevron->property("name").toString(), QStringLiteral("chevron.down"));
    EXPECT_TRUE(heightEase->property("enabled").toBool());
    ASSERT_TRUE(turn.find("agentReasoningText"));
    // Worked out again on each call, because the text's position and height can still change while
    // the card opens. The expected height is the text's bottom edge in the card's coordinates plus
    // 10: a text ending at 88 asks for a card 98 high.
    const auto openHeight = [&] {
        QQuickItem* text = turn.find("agentReasoningText");
        return text->mapToItem(card, QPointF(0, text->height())).y() + 10;
    };
    // The height is animated, so it is polled until it arrives. The half pixel of tolerance
    // absorbs fractional text heights.
    EXPECT_TRUE(test::waitUntil([&] { return qAbs(card->height() - openHeight()) < 0.5; })) << card->height() << " of " << openHeight();
    // Matching the text alone would not show that the card grew, so the closed height is compared
    // too.
    EXPECT_GT(card->height(), closedHeight);
    // The snippet is hidden and not destroyed on opening; this pointer was taken before the toggle
    // and is still in use.
    EXPECT_FALSE(snippet->isVisible());
    ASSERT_TRUE(turn.shown("agentReasoningText"));
    EXPECT_EQ(turn.find("agentReasoningText")->property("text").toString(), *p.reasoningDetails);
    test::keepScreenshot(turn.window.grabWindow(), QStringLiteral("agent-turn-cards-reasoning-open"));

    EXPECT_EQ(symbolIn("agentTurnConfirmation", "agentBannerSymbol"), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(symbolIn("agentTurnRepair", "agentBannerSymbol"), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(symbolIn("agentTurnError", "agentTurnErrorSymbol"), QStringLiteral("exclamationmark.triangle"));
    ASSERT_TRUE(turn.find("agentTurnErrorMessage"));
    EXPECT_EQ(turn.find("agentTurnErrorMessage")->property("text").toString(), QStringLiteral("The folder could not be read."));
    QQuickItem* retry = turn.find("agentTurnRetry");
    ASSERT_TRUE(retry);
    // Reads the button's background and label through its properties, so the test needs no private
    // control types.
    auto* face = retry->property("background").value<QQuickItem*>();
    auto* label = retry->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(face && label);
    const QColor accent = Theme::shared().ploxenAccent();
    // The expected tint is the accent itself with only its alpha changed: 0.15 becomes 38 of 255
    // in the rgba() comparison below. The label must have the accent at full strength.
    QColor tint = accent;
    tint.setAlphaF(0.15f);
    EXPECT_EQ(face->property("color").value<QColor>().rgba(), tint.rgba());
    EXPECT_EQ(face->property("radius").toDouble(), 6);
    EXPECT_EQ(label->property("color").value<QColor>(), accent);
    EXPECT_EQ(turn.warnings, QStringList());
}

// A bubble makes none of the sections it hides: a chat opens many answers, each with its traces,
// reasoning and found files. The panel still makes and shows them.
TEST(AgentTurnContentView, TheBubbleMakesNoSectionItHides)
{
    AssistantAgentRenderPayload moved = agentTurnViewPayload();
    moved.markdown = QStringLiteral("Moved 2 invoices.");
    for (const char* name : {"a.pdf", "b.pdf"}) {
        AssistantAgentFileResultPayload result;
        result.name = QString::fromLatin1(name);
        result.path = QStringLiteral("/home/u/Downloads/") + result.name;
        moved.fileResults.append(result);
    }
    // With a receipt and an answer beside the file results, the found files must be absent from
    // the bubble. OpeningAFileThatCouldRunRevealsIt has neither, and there the same presentation
    // does show them.
    moved.fileExecutionReceipt = AssistantAgentFileExecutionReceiptPayload{};
    moved.fileExecutionReceipt->movedCount = 2;
    AgentTurnViewFixture bubble(moved, AgentTurnContent::Presentation::inlineResolved, false);
    ASSERT_TRUE(bubble.view);
    // Uses find and not shown: a section that was created and then hidden would satisfy shown, but
    // here the item must not exist at all.
    for (const char* name : {"agentTurnProgress", "agentTurnToolCalls", "agentTurnStrip", "agentTurnReasoning", "agentTurnFoundFiles",
                             "agentFileRow", "agentTraceHeader"})
        EXPECT_FALSE(bubble.find(name)) << name;
    EXPECT_TRUE(bubble.shown("agentReceiptCard"));
    EXPECT_EQ(bubble.warnings, QStringList());

    AgentTurnViewFixture panel(agentTurnViewPayload(), AgentTurnContent::Presentation::panel, false);
    ASSERT_TRUE(panel.view);
    for (const char* name : {"agentTurnProgress", "agentTurnToolCalls", "agentTurnStrip", "agentTurnReasoning"}) {
        ASSERT_TRUE(panel.find(name)) << name;
        // Made inside the answer's width, as it was when it was always there.
        EXPECT_EQ(panel.find(name)->width(), panel.view->width()) << name;
        // Guards against a section that was created but collapsed to nothing, which the lookup and
        // the width check would both let through.
        EXPECT_GT(panel.find(name)->height(), 0) << name;
    }
    EXPECT_EQ(panel.warnings, QStringList());
}

TEST(AgentTurnContentView, OpeningAFileThatCouldRunRevealsIt)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString script = QDir(temp.path()).filePath(QStringLiteral("install.sh"));
    QFile file(script);
    // Opening for writing creates the file, so the path names a real, empty file on disk.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The file has both a script's name and the owner's execute permission, so this test doesn't
    // tell which of the two makes the model reveal it.
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    AssistantAgentRenderPayload p;
    AssistantAgentFileResultPayload result;
    result.name = QStringLiteral("install.sh");
    result.path = script;
    p.fileResults = {result};
    AgentTurnViewFixture turn(p, AgentTurnContent::Presentation::inlineResolved, false);
    ASSERT_TRUE(turn.view);
    EXPECT_TRUE(turn.shown("agentTurnFoundFiles"));
    // Called on the model directly. The view is there to show that the found files appear and to
    // collect warnings; the records are read straight afterwards, so the action has to run within
    // this call.
    turn.model->openFile(script);
    EXPECT_TRUE(turn.opened.isEmpty());
    EXPECT_EQ(turn.revealed, QStringList{script});
    EXPECT_EQ(turn.warnings, QStringList());
}

TEST(AgentTurnContentView, FileGroupsShareOneSelectionAndAReceiptShowsItsLists)
{
    AssistantAgentRenderPayload p;
    // Both groups hold an a.pdf and a b.pdf that differ only by folder, for instance
    // /home/u/Invoices/a.pdf and /home/u/Receipts/a.pdf. A selection kept by file name would
    // therefore mark rows in both groups.
    for (const char* title : {"Invoices", "Receipts"}) {
        AssistantAgentFileGroupPayload group;
        group.title = QString::fromLatin1(title);
        group.totalCount = 2;
        for (const char* name : {"a.pdf", "b.pdf"}) {
            AssistantAgentFileEntryPayload entry;
            entry.name = QString::fromLatin1(name);
            entry.path = QStringLiteral("/home/u/") + group.title + QLatin1Char('/') + entry.name;
            group.items.append(entry);
        }
        // Only Invoices, recognised by its first letter, reports 3 hidden files; Receipts reports
        // 0. The text checked below must come from the first group.
        group.truncatedCount = title[0] == 'I' ? 3 : 0;
        p.fileGroups.append(group);
    }
    AgentTurnViewFixture groups(p, AgentTurnContent::Presentation::inlineResolved, false);
    ASSERT_TRUE(groups.view);
    QList<QQuickItem*> rows;
    // A lambda can't call itself by name, so the recursion goes through a std::function captured
    // by reference. Rows are gathered parent first in child order: two groups of two files give
    // four rows.
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("agentFileRow"))
            rows << item;
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(groups.view.get());
    ASSERT_EQ(rows.size(), 4);
    // Reads the live property of the collected rows at each call, so it reflects the latest
    // selection.
    const auto selectedCount = [&] {
        return std::count_if(rows.begin(), rows.end(), [](QQuickItem* r) { return r->property("selected").toBool(); });
    };
    QMetaObject::invokeMethod(rows[0], "select");
    EXPECT_TRUE(rows[0]->property("selected").toBool());
    // The first row is in one group and the last in the other, so selecting the last must clear
    // the first across the groups. Were the rows matched by name, b.pdf would be selected in both
    // groups and the count would be 2.
    QMetaObject::invokeMethod(rows[3], "select");
    EXPECT_TRUE(rows[3]->property("selected").toBool());
    EXPECT_EQ(selectedCount(), 1);
    ASSERT_TRUE(groups.find("agentFileGroupHidden"));
    EXPECT_EQ(groups.find("agentFileGroupHidden")->property("text").toString(), QStringLiteral("+3 more hidden for brevity"));
    EXPECT_EQ(groups.warnings, QStringList());

    AssistantAgentRenderPayload moved;
    moved.fileExecutionReceipt = AssistantAgentFileExecutionReceiptPayload{};
    moved.fileExecutionReceipt->movedCount = 3;
    moved.fileExecutionReceipt->needsAttention = {QStringLiteral("locked.pdf")};
    moved.fileExecutionReceipt->createdFolders = {QStringLiteral("Invoices")};
    AgentTurnViewFixture receipt(moved, AgentTurnContent::Presentation::inlineResolved, false);
    ASSERT_TRUE(receipt.view);
    QQuickItem* card = receipt.find("agentReceiptCard");
    ASSERT_TRUE(card);
    // Something needs attention: the yellow card, whatever its lists hold.
    EXPECT_EQ(card->property("tint").value<QColor>(), Theme::shared().ploxenYellow());
    int lists = 0;
    std::function<void(QQuickItem*)> count = [&](QQuickItem* item) {
        // The comparison adds 1 for a match and 0 otherwise. The payload fills two lists, the
        // files needing attention and the created folders, so two list items are expected and none
        // for a list left empty.
        lists += item->objectName() == QLatin1String("agentReceiptList");
        for (QQuickItem* child : item->childItems())
            count(child);
    };
    count(card);
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(receipt.warnings, QStringList());
}

// One file shown by two views of the agent's answers made minutes apart (the panel when the
// answer came, the chat later): both say the age it has now, and keep saying it as the clock moves.
TEST(AgentTurnContentView, TwoViewsOfOneFileSayTheSameAgeAsTheClockMoves)
{
    test::VirtualTime time;
    // Replaces a process-wide scheduler with one owned by this test, before a model is built. It
    // must be put back before time is destroyed, so the checks below are EXPECT: an ASSERT that
    // failed would return early and skip the reset.
    setUiFrameSchedulerForTesting(&time.scheduler());
    const auto now = [&time] { return Date::fromDateTime(time.clock().wallNow()); };
    AssistantAgentRenderPayload payload;
    payload.query = QStringLiteral("what is in my documents");
    AssistantAgentFileResultPayload file;
    file.name = QStringLiteral("harbour-lease.pdf");
    file.path = QStringLiteral("/home/u/Documents/harbour-lease.pdf");
    // Derived from the virtual clock and not the real one, so the age is exactly 39 minutes
    // however long the test takes to run.
    file.modified = now().addingSeconds(-39 * 60);
    payload.fileResults = {file};
    // Moves the same file from the flat results into a group, so the two models reach its age
    // through different lists.
    AssistantAgentRenderPayload grouped = payload;
    grouped.fileResults.clear();
    AssistantAgentFileGroupPayload group;
    group.title = QStringLiteral("Documents");
    group.items = {AssistantAgentFileEntryPayload{}};
    group.items[0].name = file.name;
    group.items[0].path = file.path;
    group.items[0].modified = file.modified;
    grouped.fileGroups = {group};
    // Takes the flat list if it has entries and otherwise the first group's files. The value
    // lookups return an empty default for a missing entry, so a missing file shows up as an empty
    // age and not as a crash.
    const auto age = [](const AgentTurnContentModel& model) {
        const QVariantList files = model.files().isEmpty()
                                       ? model.fileGroups().value(0).toMap().value(QStringLiteral("files")).toList()
                                       : model.files();
        return files.value(0).toMap().value(QStringLiteral("details")).toString();
    };

    AgentTurnContentModel panel(payload, AgentTurnContent::Presentation::panel, {}, {});
    EXPECT_EQ(age(panel), QStringLiteral("39 min. ago"));
    int said = 0;
    QObject::connect(&panel, &AgentTurnContentModel::agesChanged, [&said] { ++said; });
    // 39 minutes plus 6 minutes and 1 second is 45:01, which reads as 45; the extra second keeps
    // the age off the exact minute. The chat is built only now, so its fresh age is compared with
    // one the older panel had to bring up to date.
    time.advance(std::chrono::minutes(6) + std::chrono::seconds(1));
    AgentTurnContentModel chat(grouped, AgentTurnContent::Presentation::inlineResolved, {}, {});
    EXPECT_EQ(age(chat), QStringLiteral("45 min. ago"));
    EXPECT_EQ(age(panel), age(chat));
    // At least one signal is needed for a view to redraw its ages. How many are sent on the way is
    // left open.
    EXPECT_GE(said, 1);
    // 45:01 plus 20 minutes is 65:01, which crosses into hours.
    time.advance(std::chrono::minutes(20));
    EXPECT_EQ(age(panel), QStringLiteral("1 hr. ago"));
    EXPECT_EQ(age(chat), age(panel));
    setUiFrameSchedulerForTesting(nullptr);
}
