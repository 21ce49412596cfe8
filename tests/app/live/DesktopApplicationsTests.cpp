#include "app/live/DesktopApplications.h"

#include "platform/InMemoryWorkspace.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace ploxen {
namespace {

TEST(DesktopApplications, FindsApplicationsByExactIdAndTellsWhenTheirProcessIsGone)
{
    const qint64 self = QCoreApplication::applicationPid();
    const RunningApplicationInfo editor{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), self};
    const RunningApplicationInfo quit{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 0x7ffffffe};
    const RunningApplicationInfo noProcess{QStringLiteral("XTerm"), QStringLiteral("XTerm"), 0};
    InMemoryWorkspace workspace;
    workspace.setRunningApplications({editor, noProcess, {QStringLiteral("org.gnome.TextEditor.Devel"), {}, 9}});
    DesktopApplications applications(workspace);

    EXPECT_EQ(applications.runningApplications(QStringLiteral("org.gnome.TextEditor")),
              std::vector<RunningApplicationInfo>{editor});
    EXPECT_TRUE(applications.runningApplications(QStringLiteral("org.gnome")).empty()) << "ids are never matched in part";

    EXPECT_FALSE(applications.isTerminated(editor));
    EXPECT_TRUE(applications.isTerminated(quit));
    EXPECT_FALSE(applications.isTerminated(noProcess)) << "still has a window";
    workspace.setRunningApplications({});
    EXPECT_TRUE(applications.isTerminated(noProcess));
}

}  // namespace
}  // namespace ploxen
