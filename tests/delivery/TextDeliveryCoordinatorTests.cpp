#include "delivery/TextDeliveryCoordinator.h"

#include "platform/Clipboard.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <thread>

namespace ploxen {
namespace {

// An injector that reports what the test scripts, as often and from whichever thread it says.
class ScriptedDeliveryInjecting final : public TextDeliveryInjecting {
public:
    std::vector<TextInjectionOutcome> outcomes;
    std::vector<TextInputCommandResult> commandResults;
    bool fromOtherThread = false;
    int calls = 0;

    void inject(const QString&, const std::optional<RunningApplicationInfo>&, TextInjector::DeliveryCompletion completion) override
    {
        report(outcomes, std::move(completion));
    }
    void deliver(const QString&, const ExactTextReplacementTarget&, TextInjector::DeliveryCompletion completion,
                 StrictDeliverySpacing) override
    {
        report(outcomes, std::move(completion));
    }
    void deliverToWindow(const QString&, const DesktopWindow&, TextInjector::DeliveryCompletion completion, StrictDeliverySpacing) override
    {
        report(outcomes, std::move(completion));
    }
    void undoLastInjections(int, TextInjector::CommandCompletion completion) override { report(commandResults, std::move(completion)); }
    bool deleteLastCharacters(int, const std::optional<RunningApplicationInfo>&, TextInjector::CommandCompletion completion) override
    {
        report(commandResults, std::move(completion));
        return true;
    }

private:
    template <typename T, typename F>
    void report(const std::vector<T>& values, F completion)
    {
        ++calls;
        if (!fromOtherThread) {
            for (const T& value : values)
                completion(value);
            return;
        }
        std::thread([values, completion] {
            for (const T& value : values)
                completion(value);
        }).detach();
    }
};

class RefusingManualCopier final : public ManualTextPasteboardCopying {
public:
    bool copy(const QString&) override { return false; }
};

class TextDeliveryCoordinatorTest : public ::testing::Test {
protected:
    ExactTextReplacementTarget target = *ExactTextReplacementTarget::make(QStringLiteral("org.gnome.TextEditor"), 4100,
                                                                           QStringLiteral("Draft"));
    test::VirtualTime time;
    ScriptedDeliveryInjecting injector;
    InMemoryClipboard clipboard;
    SystemManualTextPasteboardCopier copier{clipboard};
    TextDeliveryCoordinator coordinator{injector, copier};
};

TEST_F(TextDeliveryCoordinatorTest, EachAwaitedCallYieldsTheFirstReportOnly)
{
    injector.outcomes = {{TextDeliveryResult::pastedVerified, false}, {TextDeliveryResult::blocked, true}};
    EXPECT_EQ(test::finishOn(time, coordinator.deliverStrict(QStringLiteral("hi"), target)),
              (TextInjectionOutcome{TextDeliveryResult::pastedVerified, false}));
    injector.outcomes = {{TextDeliveryResult::pastedUnverified, false}, {TextDeliveryResult::failedRecoverably, false}};
    EXPECT_EQ(test::finishOn(time, coordinator.deliverBestEffort(QStringLiteral("hi"), std::nullopt)).result,
              TextDeliveryResult::pastedUnverified);
    injector.commandResults = {TextInputCommandResult::sent, TextInputCommandResult::failed};
    EXPECT_EQ(test::finishOn(time, coordinator.undo(2)), TextInputCommandResult::sent);
    injector.commandResults = {TextInputCommandResult::blocked, TextInputCommandResult::sent};
    EXPECT_EQ(test::finishOn(time, coordinator.deleteLastCharacters(3, std::nullopt)), TextInputCommandResult::blocked);
    EXPECT_EQ(injector.calls, 4);
}

TEST_F(TextDeliveryCoordinatorTest, AReportFromAnotherThreadResumesOnTheMainThread)
{
    injector.fromOtherThread = true;
    injector.outcomes = {{TextDeliveryResult::pastedVerified, false}, {TextDeliveryResult::blocked, false}};
    std::optional<bool> resumedOnMain;
    auto task = [](TextDeliveryCoordinator& coordinator, ExactTextReplacementTarget target,
                   std::optional<bool>* resumedOnMain) -> QCoro::Task<TextInjectionOutcome> {
        const TextInjectionOutcome outcome = co_await coordinator.deliverStrict(QStringLiteral("hi"), target);
        *resumedOnMain = isMainThread();
        co_return outcome;
    };
    EXPECT_EQ(test::finishOnEventLoop(task(coordinator, target, &resumedOnMain)).result, TextDeliveryResult::pastedVerified);
    EXPECT_EQ(resumedOnMain, true);
}

TEST_F(TextDeliveryCoordinatorTest, CopyForManualPasteTrimsAndNeverWritesABlankText)
{
    clipboard.copyFromOtherApplication(QStringLiteral("earlier"));
    EXPECT_EQ(coordinator.copyForManualPaste(QStringLiteral("  \n ")), TextDeliveryResult::failedRecoverably);
    EXPECT_EQ(clipboard.text(), QStringLiteral("earlier"));
    EXPECT_EQ(coordinator.copyForManualPaste(QStringLiteral("  word \n")), TextDeliveryResult::copiedForManualPaste);
    EXPECT_EQ(clipboard.text(), QStringLiteral("word"));

    RefusingManualCopier refusing;
    TextDeliveryCoordinator refused{injector, refusing};
    EXPECT_EQ(refused.copyForManualPaste(QStringLiteral("word")), TextDeliveryResult::failedRecoverably);
}

}  // namespace
}  // namespace ploxen
