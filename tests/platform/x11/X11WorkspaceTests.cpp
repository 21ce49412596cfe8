// The X11 workspace against a real X server, with the test playing the window manager: it
// creates client windows with their EWMH properties, sets _NET_ACTIVE_WINDOW and receives the
// activation requests.
#include "platform/x11/X11Workspace.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ploxen {

void PrintTo(const RunningApplicationInfo& info, std::ostream* out)
{
    *out << info.bundleIdentifier.toStdString() << " (" << info.processIdentifier << ")";
}

void PrintTo(const DesktopWindow& window, std::ostream* out)
{
    *out << "window " << window.identifier << " \"" << window.title.toStdString() << "\" of ";
    PrintTo(window.application, out);
}

namespace {

class FakeWindowManager {
public:
    explicit FakeWindowManager(const QString& display)
        : display_(XOpenDisplay(display.toLocal8Bit().constData()))
    {
    }
    ~FakeWindowManager()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    Window root() const { return DefaultRootWindow(display_); }

    Window createClient(const QByteArray& instance, const QByteArray& klass, long pid, const QByteArray& desktopId = {})
    {
        const Window window = XCreateSimpleWindow(display_, root(), 0, 0, 200, 150, 0, 0, 0);
        QByteArray wmClass = instance + '\0' + klass + '\0';
        XChangeProperty(display_, window, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(wmClass.constData()), int(wmClass.size()));
        setCardinal(window, "_NET_WM_PID", XA_CARDINAL, pid);
        if (!desktopId.isEmpty())
            XChangeProperty(display_, window, atom("_GTK_APPLICATION_ID"), atom("UTF8_STRING"), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(desktopId.constData()), int(desktopId.size()));
        clients_.push_back(window);
        setWindows("_NET_CLIENT_LIST", clients_);
        setWindows("_NET_CLIENT_LIST_STACKING", clients_);
        XSync(display_, False);
        return window;
    }
    void destroyClient(Window window)
    {
        std::erase(clients_, window);
        setWindows("_NET_CLIENT_LIST", clients_);
        setWindows("_NET_CLIENT_LIST_STACKING", clients_);
        XDestroyWindow(display_, window);
        XSync(display_, False);
    }
    void setTitle(Window window, const QByteArray& title)
    {
        XChangeProperty(display_, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.constData()), int(title.size()));
        XSync(display_, False);
    }
    void setActive(Window window)
    {
        setWindows("_NET_ACTIVE_WINDOW", {window});
        XSync(display_, False);
    }
    // Sets the active window and gives the server's time of the change, as its notice says.
    quint32 setActiveAndTellWhen(Window window)
    {
        XSelectInput(display_, root(), PropertyChangeMask);
        setActive(window);
        return noticeTime(root(), atom("_NET_ACTIVE_WINDOW"));
    }
    // The server's clock now, read off a property change on a window of our own.
    quint32 serverTime()
    {
        if (!clock_) {
            clock_ = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
            XSelectInput(display_, clock_, PropertyChangeMask);
        }
        setCardinal(clock_, "PLOXEN_TEST_CLOCK", XA_CARDINAL, 0);
        XSync(display_, False);
        return noticeTime(clock_, atom("PLOXEN_TEST_CLOCK"));
    }
    // Takes the manager's part: requests to the root window come here.
    void becomeManager()
    {
        const Window check = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
        setWindows("_NET_SUPPORTING_WM_CHECK", {check});
        XSelectInput(display_, root(), SubstructureRedirectMask);
        XSync(display_, False);
    }
    // The windows named by _NET_ACTIVE_WINDOW requests received so far.
    std::vector<Window> activationRequests()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == atom("_NET_ACTIVE_WINDOW"))
                requests_.push_back(event.xclient.window);
        }
        return requests_;
    }

private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }
    quint32 noticeTime(Window window, Atom property)
    {
        XEvent event;
        do
            XNextEvent(display_, &event);
        while (event.type != PropertyNotify || event.xproperty.window != window || event.xproperty.atom != property);
        return quint32(event.xproperty.time);
    }
    void setCardinal(Window window, const char* property, Atom type, long value)
    {
        XChangeProperty(display_, window, atom(property), type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
    }
    void setWindows(const char* property, const std::vector<Window>& windows)
    {
        std::vector<long> values(windows.begin(), windows.end());
        XChangeProperty(display_, root(), atom(property), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
    }

    Display* display_ = nullptr;
    std::vector<Window> clients_;
    std::vector<Window> requests_;
    Window clock_ = 0;
};

class X11WorkspaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        server_ = std::make_unique<test::XvfbServer>();
        if (!server_->available())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server_->whyUnavailable());
        manager_ = std::make_unique<FakeWindowManager>(server_->display());
        ASSERT_TRUE(manager_->ok());
        editor_ = manager_->createClient("gedit", "Gedit", 4101, "org.gnome.gedit");
        terminal_ = manager_->createClient("xterm", "XTerm", 4202);
        manager_->setActive(editor_);
        QString error;
        // No system bus is needed here: sleep notices have their own test.
        workspace_ = X11Workspace::create({server_->display(), QDBusConnection(QStringLiteral("none"))}, &error);
        ASSERT_TRUE(workspace_) << qPrintable(error);
    }

    test::LogCapture log_;
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<FakeWindowManager> manager_;
    unsigned long editor_ = 0;
    unsigned long terminal_ = 0;
    std::unique_ptr<X11Workspace> workspace_;
};

TEST_F(X11WorkspaceTest, NamesTheFrontmostApplicationByItsExactId)
{
    EXPECT_EQ(workspace_->frontmostApplication(),
              (RunningApplicationInfo{QStringLiteral("org.gnome.gedit"), QStringLiteral("Gedit"), 4101}));
    manager_->setActive(terminal_);
    EXPECT_EQ(workspace_->frontmostApplication(), (RunningApplicationInfo{QStringLiteral("XTerm"), QStringLiteral("XTerm"), 4202}));
    manager_->setActive(0);
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
}

TEST_F(X11WorkspaceTest, ListsTheRunningApplicationsOncePerApplicationAndProcess)
{
    manager_->createClient("gedit", "Gedit", 4101, "org.gnome.gedit");  // a second window of the editor
    manager_->createClient("gedit", "Gedit", 4303, "org.gnome.gedit");  // a second editor process
    const std::vector<RunningApplicationInfo> expected{
        {QStringLiteral("org.gnome.gedit"), QStringLiteral("Gedit"), 4101},
        {QStringLiteral("XTerm"), QStringLiteral("XTerm"), 4202},
        {QStringLiteral("org.gnome.gedit"), QStringLiteral("Gedit"), 4303}};
    EXPECT_EQ(workspace_->runningApplications(), expected);
}

TEST(X11WorkspaceWithoutManager, ListsTheMappedWindowsOwners)
{
    test::XvfbServer server;
    if (!server.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server.whyUnavailable());
    Display* display = XOpenDisplay(server.display().toLocal8Bit().constData());
    ASSERT_NE(display, nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    const QByteArray wmClass("mousepad\0Mousepad\0", 18);
    XChangeProperty(display, window, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(wmClass.constData()), int(wmClass.size()));
    XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);  // never mapped
    XMapWindow(display, window);
    XSync(display, False);
    QString error;
    auto workspace = X11Workspace::create({server.display(), QDBusConnection(QStringLiteral("none"))}, &error);
    ASSERT_TRUE(workspace) << qPrintable(error);
    EXPECT_EQ(workspace->runningApplications(),
              (std::vector<RunningApplicationInfo>{{QStringLiteral("Mousepad"), QStringLiteral("Mousepad"), 0}}));
    XCloseDisplay(display);
}

TEST_F(X11WorkspaceTest, ReportsEachActivationOnceAndStopsAfterRemoval)
{
    std::vector<RunningApplicationInfo> activations;
    const Workspace::Token token =
        workspace_->onDidActivateApplication([&](const RunningApplicationInfo& info) { activations.push_back(info); });
    manager_->setActive(terminal_);
    ASSERT_TRUE(test::waitUntil([&] { return !activations.empty(); }));
    // The same application again is no activation; switching back is.
    manager_->setActive(terminal_);
    manager_->setActive(editor_);
    ASSERT_TRUE(test::waitUntil([&] { return activations.size() >= 2; }));
    test::processEvents();
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[0].bundleIdentifier, QStringLiteral("XTerm"));
    EXPECT_EQ(activations[1].bundleIdentifier, QStringLiteral("org.gnome.gedit"));

    workspace_->removeObserver(token);
    manager_->setActive(terminal_);
    const auto seen = workspace_->frontmostApplication();
    test::processEvents();
    EXPECT_EQ(activations.size(), 2u);
    EXPECT_EQ(seen->processIdentifier, 4202);
}

// A request's reply is read with the notices that came before it, which the socket then no longer
// announces: the activation is told all the same, not only with the next change.
TEST_F(X11WorkspaceTest, AnActivationReadWithAnotherRequestsReplyIsStillTold)
{
    std::vector<RunningApplicationInfo> activations;
    workspace_->onDidActivateApplication([&](const RunningApplicationInfo& info) { activations.push_back(info); });
    manager_->setActive(terminal_);
    ASSERT_EQ(workspace_->frontmostApplication()->processIdentifier, 4202);
    ASSERT_TRUE(test::waitUntil([&] { return !activations.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(activations.front().bundleIdentifier, QStringLiteral("XTerm"));
}

// The main thread was busy while the front changed twice: both notices are read together. A key
// that went down at the first change was not the latest application's, nor the one in front before.
TEST_F(X11WorkspaceTest, AMomentBetweenTwoChangesReadTogetherIsNotTakenForTheLaterOne)
{
    const Window files = manager_->createClient("nautilus", "Nautilus", 4303);
    const RunningApplicationInfo editor{QStringLiteral("org.gnome.gedit"), QStringLiteral("Gedit"), 4101};
    const RunningApplicationInfo latest{QStringLiteral("Nautilus"), QStringLiteral("Nautilus"), 4303};
    const quint32 first = manager_->setActiveAndTellWhen(terminal_);
    // The second change comes on a later tick of the server's clock.
    while (manager_->serverTime() == first) {
    }
    const quint32 second = manager_->setActiveAndTellWhen(files);
    ASSERT_NE(first, second);

    const auto atFirst = workspace_->frontmostApplicationAt(first);
    EXPECT_NE(atFirst, latest);
    EXPECT_NE(atFirst, editor);
    EXPECT_EQ(workspace_->frontmostApplicationAt(first - 1), editor);
    EXPECT_EQ(workspace_->frontmostApplicationAt(second), latest);
}

TEST_F(X11WorkspaceTest, AsksTheWindowManagerToActivateAProcessWindow)
{
    manager_->becomeManager();
    EXPECT_TRUE(workspace_->activate(4202));
    EXPECT_FALSE(workspace_->activate(999999));  // no window of that process
    ASSERT_TRUE(test::waitUntil([&] { return !manager_->activationRequests().empty(); }));
    EXPECT_EQ(manager_->activationRequests(), std::vector<Window>{terminal_});
}

// One window, not just its application: a terminal with two windows has the one asked for
// brought forward, and a closed window's id names nothing.
TEST_F(X11WorkspaceTest, NamesAndActivatesOneWindowByItsId)
{
    manager_->becomeManager();
    const Window second = manager_->createClient("xterm", "XTerm", 4202);
    manager_->setTitle(second, "make - build");
    manager_->setActive(second);
    const RunningApplicationInfo xterm{QStringLiteral("XTerm"), QStringLiteral("XTerm"), 4202};
    EXPECT_EQ(workspace_->frontmostWindow(), (DesktopWindow{second, xterm, QStringLiteral("make - build")}));
    ASSERT_TRUE(workspace_->window(terminal_));
    EXPECT_EQ(workspace_->window(terminal_)->application, xterm);

    EXPECT_TRUE(workspace_->activateWindow(terminal_));
    ASSERT_TRUE(test::waitUntil([&] { return !manager_->activationRequests().empty(); }));
    EXPECT_EQ(manager_->activationRequests(), std::vector<Window>{terminal_});

    manager_->destroyClient(terminal_);
    EXPECT_EQ(workspace_->window(terminal_), std::nullopt);
    EXPECT_FALSE(workspace_->activateWindow(terminal_));
    manager_->setActive(0);
    EXPECT_EQ(workspace_->frontmostWindow(), std::nullopt);
}

TEST_F(X11WorkspaceTest, SurvivesTheServerGoingAway)
{
    manager_.reset();
    server_.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !workspace_->frontmostApplication(); }));
    test::processEvents();  // the end of the connection is read too
    EXPECT_FALSE(workspace_->activate(4202));
    workspace_.reset();
}

}  // namespace
}  // namespace ploxen
