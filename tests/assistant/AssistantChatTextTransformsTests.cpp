#include "assistant/AssistantChatTextTransforms.h"
#include "platform/Async.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using TransformKind = AssistantChatTextTransforms::Kind;

const RunningApplicationInfo textTransformEditor{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 41};
const RunningApplicationInfo textTransformTerminal{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"), 42};
const RunningApplicationInfo textTransformPloxen{QStringLiteral("com.ploxen.app"), QStringLiteral("Ploxen"), 7};

CapturedTextSnapshot textTransformSelection(const QString& text, bool ownWindow = false)
{
    return CapturedTextSnapshot(text, QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"), CapturedTextPath::selection,
                                CapturedTextMethod::accessibilitySelection, ownWindow);
}

struct ChatTextTransformsFixture : ::testing::Test {
    test::VirtualTime time;
    // The desktop: what is selected, which application is in front, which one the user came from.
    std::optional<CapturedTextSnapshot> selection;
    std::optional<CapturedTextSnapshot> selectionInPrevious;
    RunningApplicationInfo front = textTransformEditor;
    std::optional<RunningApplicationInfo> previous;
    bool editable = true;
    bool pasteWorks = true;
    // Instant selected-text rewrites: on here, so that a replacement can be watched.
    bool instantRewrites = true;
    Result<QString, QString> answer = QStringLiteral("  Bonjour tout le monde  ");
    bool accountStays = true;
    // What happened.
    std::vector<std::pair<QString, bool>> transformed;
    std::vector<std::pair<QString, QString>> pasted;
    QStringList desktopEvents;
    SteadyTime captureStarted;

    AssistantChatTextTransforms transforms()
    {
        AssistantChatTextTransforms::Operations ops;
        ops.wish = [](const QString& text) -> std::optional<AssistantChatTextTransforms::Wish> {
            if (text.contains(QLatin1String("translate")))
                return AssistantChatTextTransforms::Wish{TransformKind::translation,
                                                         text.contains(QLatin1String("French")) ? std::optional<QString>(QStringLiteral("French"))
                                                                                                : std::nullopt,
                                                         std::nullopt};
            if (text.contains(QLatin1String("friendly")))
                return AssistantChatTextTransforms::Wish{TransformKind::rewrite, std::nullopt, RephraseTonality::friendly};
            return std::nullopt;
        };
        ops.captureSelection = [this]() -> QCoro::Task<std::optional<CapturedTextSnapshot>> {
            if (desktopEvents.isEmpty())
                captureStarted = time.clock().now();
            desktopEvents.append(QStringLiteral("capture"));
            co_return front == textTransformPloxen ? std::optional<CapturedTextSnapshot>() : selection;
        };
        ops.frontmostApplication = [this]() -> std::optional<RunningApplicationInfo> { return front; };
        ops.isPloxen = [](const RunningApplicationInfo& app) { return app == textTransformPloxen; };
        ops.activatePreferredExternalApp = [this]() -> std::optional<RunningApplicationInfo> {
            if (!previous)
                return std::nullopt;
            desktopEvents.append(QStringLiteral("activate ") + previous->localizedName);
            front = *previous;
            selection = selectionInPrevious;
            return previous;
        };
        ops.activatePloxen = [this] {
            desktopEvents.append(QStringLiteral("back at %1 ms").arg(std::chrono::duration_cast<std::chrono::milliseconds>(time.clock().now() - captureStarted).count()));
            front = textTransformPloxen;
        };
        ops.isFocusedElementEditable = [this](const std::optional<RunningApplicationInfo>&) { return editable; };
        ops.isTerminal = [](const RunningApplicationInfo& app) { return app == textTransformTerminal; };
        ops.transform = [this](AssistantChatTextTransforms::Wish, QString text, bool replaces) -> QCoro::Task<Result<QString, QString>> {
            transformed.emplace_back(text, replaces);
            co_await sleepFor(time.scheduler(), 1s);
            co_return Result<QString, QString>(answer);
        };
        ops.replacesSelectionAtOnce = [this] { return instantRewrites; };
        ops.paste = [this](QString text, RunningApplicationInfo target) -> QCoro::Task<bool> {
            pasted.emplace_back(text, target.localizedName);
            co_return pasteWorks;
        };
        ops.scheduler = &time.scheduler();
        return AssistantChatTextTransforms(std::move(ops));
    }

    std::optional<QString> reply(const QString& text)
    {
        const AssistantChatTextTransforms t = transforms();
        std::optional<std::optional<QString>> out;
        auto collector = [](QCoro::Task<std::optional<QString>> task, std::optional<std::optional<QString>>* into) -> QCoro::Task<void> {
            into->emplace(co_await std::move(task));
        }(t.replyIfNeeded(text, [this] { return accountStays; }), &out);
        time.advance(5s);
        EXPECT_TRUE(out.has_value()) << "the transform did not finish";
        return out.value_or(std::nullopt);
    }
};

TEST_F(ChatTextTransformsFixture, AnEditableFieldGetsTheTextAndOnlyAPastedOneIsReportedReplaced)
{
    selection = textTransformSelection(QStringLiteral("Hello everyone"));
    EXPECT_EQ(reply(QStringLiteral("translate this to French")), QStringLiteral("Translated and replaced the selected text."));
    ASSERT_EQ(transformed.size(), 1u);
    EXPECT_EQ(transformed[0], std::make_pair(QStringLiteral("Hello everyone"), true));
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0], std::make_pair(QStringLiteral("Bonjour tout le monde"), QStringLiteral("Text Editor")));

    pasteWorks = false;
    EXPECT_EQ(reply(QStringLiteral("translate this to French")), QStringLiteral("Bonjour tout le monde"));
}

TEST_F(ChatTextTransformsFixture, WithoutInstantRewritesTheResultIsTheReplyAndTheSelectionStays)
{
    selection = textTransformSelection(QStringLiteral("Hello everyone"));
    instantRewrites = false;
    for (const QString& request : {QStringLiteral("translate this to French"), QStringLiteral("make it friendly")}) {
        transformed.clear();
        EXPECT_EQ(reply(request), QStringLiteral("Bonjour tout le monde")) << request.toStdString();
        ASSERT_EQ(transformed.size(), 1u);
        EXPECT_FALSE(transformed[0].second) << "the transform was told its text goes into the field";
    }
    EXPECT_TRUE(pasted.empty());
}

TEST_F(ChatTextTransformsFixture, AReadOnlyViewOrATerminalGetsNothingTyped)
{
    selection = textTransformSelection(QStringLiteral("Hello everyone"));
    for (const auto& [target, canType] : {std::pair{textTransformEditor, false}, std::pair{textTransformTerminal, true}}) {
        front = target;
        editable = canType;
        transformed.clear();
        EXPECT_EQ(reply(QStringLiteral("make it friendly")), QStringLiteral("Bonjour tout le monde")) << target.localizedName.toStdString();
        ASSERT_EQ(transformed.size(), 1u);
        EXPECT_FALSE(transformed[0].second);
    }
    EXPECT_TRUE(pasted.empty());
}

TEST_F(ChatTextTransformsFixture, WithoutAUsableSelectionItAsksForOneAndRunsNothing)
{
    struct NoSelectionCase {
        std::optional<CapturedTextSnapshot> selected;
        QString request;
        QString expected;
    };
    const std::vector<NoSelectionCase> cases{
        {std::nullopt, QStringLiteral("translate this to French"),
         QStringLiteral("Select the text you want translated, then ask me to translate it to French.")},
        {std::nullopt, QStringLiteral("translate this"),
         QStringLiteral("Select the text you want translated, then ask me to translate it to the target language.")},
        {textTransformSelection(QStringLiteral("Make it FRIENDLY")), QStringLiteral("make it friendly"),
         QStringLiteral("Select the text you want rewritten, then ask me again.")},
        {textTransformSelection(QStringLiteral("Hello"), true), QStringLiteral("make it friendly"),
         QStringLiteral("Select the text you want rewritten, then ask me again.")},
    };
    for (const NoSelectionCase& c : cases) {
        selection = c.selected;
        EXPECT_EQ(reply(c.request), c.expected) << c.request.toStdString();
    }
    EXPECT_TRUE(transformed.empty());
    EXPECT_EQ(reply(QStringLiteral("summarize this")), std::nullopt);
}

TEST_F(ChatTextTransformsFixture, FromTheChatItFetchesTheSelectionOfThePreviousApplicationAndComesBack)
{
    front = textTransformPloxen;
    EXPECT_EQ(reply(QStringLiteral("make it friendly")), QStringLiteral("Select the text you want rewritten, then ask me again."));
    EXPECT_EQ(desktopEvents, QStringList{QStringLiteral("capture")});

    desktopEvents.clear();
    previous = textTransformEditor;
    selectionInPrevious = textTransformSelection(QStringLiteral("hey, the build is late"));
    EXPECT_EQ(reply(QStringLiteral("make it friendly")), QStringLiteral("Rewrote and replaced the selected text."));
    EXPECT_EQ(desktopEvents, (QStringList{QStringLiteral("capture"), QStringLiteral("activate Text Editor"), QStringLiteral("capture"),
                                          QStringLiteral("back at 120 ms")}));
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].second, QStringLiteral("Text Editor"));
}

TEST_F(ChatTextTransformsFixture, AFailureOrAnAccountChangeTypesNothingAndTheChatTextStaysOutOfTheLog)
{
    selection = textTransformSelection(QStringLiteral("Hello everyone"));
    answer = failure(QStringLiteral("the model timed out"));
    test::LogCapture log;
    EXPECT_EQ(reply(QStringLiteral("translate this to French please, secret plans")),
              QStringLiteral("Translation failed. Please try again with the text selected."));
    EXPECT_TRUE(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("the model timed out")));
    EXPECT_FALSE(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("secret plans")));

    answer = QStringLiteral("Bonjour");
    accountStays = false;
    EXPECT_EQ(reply(QStringLiteral("translate this to French")), QStringLiteral("Account changed. Please try again."));
    EXPECT_TRUE(pasted.empty());

    accountStays = true;
    answer = QStringLiteral("   ");
    EXPECT_EQ(reply(QStringLiteral("translate this to French")), QStringLiteral("   "));
    EXPECT_TRUE(pasted.empty());
}

}  // namespace
}  // namespace ploxen
