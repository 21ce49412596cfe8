#include "input/FnActivationCoordinator.h"

#include "input/HotkeyManagerFakes.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QThread>

using namespace ploxen;
using namespace ploxen::test;

TEST(FnActivationCoordinator, CallsALiveDelegateAtOnceOnTheMainThread)
{
    Effects effects;
    RecordingHotkeyDelegate delegate(effects);
    FnActivationCoordinator().dispatch(HotkeyManagerDelegateRef(&delegate), &HotkeyManagerDelegate::hotkeyFnControlPressed);
    EXPECT_EQ(effects, QStringList({"delegate hotkeyFnControlPressed"}));
}

TEST(FnActivationCoordinator, SkipsADelegateThatIsGone)
{
    Effects effects;
    auto delegate = std::make_unique<RecordingHotkeyDelegate>(effects);
    const HotkeyManagerDelegateRef ref(delegate.get());
    delegate.reset();
    EXPECT_EQ(ref.get(), nullptr);
    FnActivationCoordinator().dispatch(ref, &HotkeyManagerDelegate::hotkeyPressed);
    FnActivationCoordinator().dispatch(HotkeyManagerDelegateRef(), &HotkeyManagerDelegate::hotkeyPressed);
    EXPECT_TRUE(effects.isEmpty());
}

TEST(FnActivationCoordinator, CallFromAnotherThreadRunsOnTheMainThread)
{
    Effects effects;
    RecordingHotkeyDelegate delegate(effects);
    const HotkeyManagerDelegateRef ref(&delegate);
    std::unique_ptr<QThread> worker(QThread::create(
        [ref] { FnActivationCoordinator().dispatch(ref, &HotkeyManagerDelegate::hotkeyReleased); }));
    worker->start();
    worker->wait();
    EXPECT_TRUE(effects.isEmpty());  // posted, not run on the worker
    EXPECT_TRUE(waitUntil([&] { return !effects.isEmpty(); }));
    EXPECT_EQ(effects, QStringList({"delegate hotkeyReleased"}));
}

TEST(FnActivationCoordinator, OptionalOperationsDoNothingByDefault)
{
    struct Minimal final : HotkeyManagerDelegate {
        int required = 0;
        void hotkeyPressed() override { ++required; }
        void hotkeyReleased() override { ++required; }
        void hotkeyDoublePressed() override { ++required; }
        void hotkeyHeldLong() override { ++required; }
        void hotkeyFnShiftPressed() override { ++required; }
        void hotkeyFnControlPressed() override { ++required; }
        void hotkeyFnControlReleased() override { ++required; }
    } minimal;
    const HotkeyManagerDelegateRef ref(&minimal);
    for (HotkeyDelegateOperation operation :
         {&HotkeyManagerDelegate::hotkeyLockedStopRequested, &HotkeyManagerDelegate::hotkeyFnCommandPressed,
          &HotkeyManagerDelegate::hotkeyFnCommandReleased, &HotkeyManagerDelegate::hotkeyFnOptionPressed,
          &HotkeyManagerDelegate::hotkeyFnOptionReleased, &HotkeyManagerDelegate::hotkeySystemWillSleep,
          &HotkeyManagerDelegate::hotkeySystemDidWake, &HotkeyManagerDelegate::hotkeyEventTapUnrecoverable})
        FnActivationCoordinator().dispatch(ref, operation);
    EXPECT_EQ(minimal.required, 0);
    FnActivationCoordinator().dispatch(ref, &HotkeyManagerDelegate::hotkeyHeldLong);
    EXPECT_EQ(minimal.required, 1);
}
