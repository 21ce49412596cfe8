// The in-memory key listener and workspace that other tests build on behave like the real ones
// where it matters: nothing reaches a listener that is not enabled, a handler may tear the
// listener down mid-script, and activation goes only to running applications.
#include "platform/InMemoryGlobalKeyListener.h"
#include "platform/InMemoryWorkspace.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace ploxen {
namespace {

TEST(InMemoryGlobalKeyListener, DeliversScriptedEventsOnlyWhileEnabled)
{
    InMemoryGlobalKeyListener listener;
    std::vector<double> heard;
    std::vector<GlobalKeyListener::DisabledReason> disabled;
    listener.script(InMemoryGlobalKeyListener::fnPress(1.0));
    listener.script(InMemoryGlobalKeyListener::fnRelease(1.1));
    listener.script(InMemoryGlobalKeyListener::keyDown(8, 0x40000, 2.0));

    EXPECT_EQ(listener.deliverScripted(0.5), 0);  // not created: nothing is due yet either
    ASSERT_TRUE(listener.create([&](const MonitoredKeyEvent& event) { heard.push_back(event.timestamp); },
                                [&](GlobalKeyListener::DisabledReason reason) { disabled.push_back(reason); }, nullptr));
    EXPECT_EQ(listener.deliverScripted(1.0), 2);  // the press: flagsChanged and keyDown
    listener.disable(GlobalKeyListener::DisabledReason::timeout);
    EXPECT_EQ(listener.deliverScripted(1.5), 0);  // the release is lost while disabled
    listener.setEnabled(true);
    EXPECT_EQ(listener.deliverScripted(), 1);
    EXPECT_EQ(heard, (std::vector<double>{1.0, 1.0, 2.0}));
    EXPECT_EQ(disabled, std::vector{GlobalKeyListener::DisabledReason::timeout});

    listener.setCreateFailure(QStringLiteral("no display"));
    QString error;
    EXPECT_FALSE(listener.create({}, {}, &error));
    EXPECT_EQ(error, QStringLiteral("no display"));
}

TEST(InMemoryGlobalKeyListener, AHandlerMayDestroyTheListenerMidScript)
{
    InMemoryGlobalKeyListener listener;
    int heard = 0;
    listener.create([&](const MonitoredKeyEvent&) { ++heard; listener.destroy(); }, {}, nullptr);
    listener.script(InMemoryGlobalKeyListener::fnPress(1.0));
    EXPECT_EQ(listener.deliverScripted(), 1);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(listener.isCreated());
}

TEST(InMemoryWorkspace, ActivatesOnlyRunningApplicationsAndTellsObservers)
{
    InMemoryWorkspace workspace;
    const RunningApplicationInfo editor{QStringLiteral("org.gnome.gedit"), QStringLiteral("Gedit"), 200};
    workspace.setRunningApplications({editor});
    std::vector<QString> activated;
    const Workspace::Token token =
        workspace.onDidActivateApplication([&](const RunningApplicationInfo& info) { activated.push_back(info.bundleIdentifier); });
    int sleeps = 0;
    workspace.onWillSleep([&] { ++sleeps; });

    EXPECT_FALSE(workspace.activate(999));
    EXPECT_TRUE(workspace.activate(200));
    EXPECT_EQ(workspace.frontmostApplication(), editor);
    workspace.removeObserver(token);
    workspace.activate(200);
    workspace.simulateWillSleep();
    EXPECT_EQ(activated, std::vector<QString>{QStringLiteral("org.gnome.gedit")});
    EXPECT_EQ(workspace.activationRequests(), (std::vector<qint64>{999, 200, 200}));
    EXPECT_EQ(sleeps, 1);
}

}  // namespace
}  // namespace ploxen
