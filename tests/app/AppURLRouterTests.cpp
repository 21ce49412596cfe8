#include "app/AppURLRouter.h"

#include "app/UrlIngress.h"
#include "records/AppNotifications.h"
#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "diagnostics/QAAutomationHooks.h"
#include "platform/NotificationCenter.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QAAutomationHostFake.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const RunningApplicationInfo kEditor{QStringLiteral("org.kde.kate"), QStringLiteral("Kate"), 4242};

struct RouterHostFake : AppURLRouterHost {
    QStringList calls;
    QString callbackPrefix = QStringLiteral("ploxen://auth/callback");
    bool handleSocialAuthCallbackURL(const QUrl& url) override
    {
        if (!url.toString().startsWith(callbackPrefix))
            return false;
        calls << QStringLiteral("signInCallback");
        return true;
    }
    void openSettings() override { calls << QStringLiteral("openSettings"); }
};

class AppURLRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("fixtures")));
        automationHost.applications = {kEditor};
        authObserver = notifications.addObserver(QString(AppNotifications::tuskelShowCentralAccountAuth), nullptr,
                                                 [this](const Notification& n) { posted << n.userInfo; });
    }

    // `url` carrying this launch's automation token.
    QString withToken(const QString& url) const
    {
        return url + (url.contains(QLatin1Char('?')) ? QStringLiteral("&token=") : QStringLiteral("?token=")) + *hooks.urlToken();
    }

    // Routes `text` as it would arrive from outside, and lets the main queue run it.
    void receive(const QString& text)
    {
        router.handleIncomingURLEvent(text);
        time.settle();
    }

    test::VirtualTime time;
    test::LogCapture log;
    QTemporaryDir folder;
    // Set before the hooks are made: they take this launch's token when automation is on.
    QProcessEnvironment environment = [this] {
        QProcessEnvironment e;
        e.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
        e.insert(QAAutomationAutorunPolicy::kStatusFile, folder.filePath(QStringLiteral("status")));
        e.insert(QAAutomationAutorunPolicy::kAudioFixtureRoot, folder.filePath(QStringLiteral("fixtures")));
        return e;
    }();
    test::QAAutomationHostFake automationHost;
    RouterHostFake routerHost;
    NotificationCenter notifications;
    NotificationCenter::Token authObserver;
    QList<QVariantMap> posted;
    void writeFixtureFile(const QString& name)
    {
        QFile file(folder.filePath(QStringLiteral("fixtures/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, '\0'));
    }

    QAAutomationHooks hooks{{automationHost, time.scheduler(), time.queue(QStringLiteral("fixtures")), [this] { return environment; }}};
    AppURLRouter router{routerHost, hooks, time.scheduler(), notifications};
};

TEST_F(AppURLRouterTest, BadInputIsRefusedWithALogLineAndNoEffect)
{
    ASSERT_TRUE(QFile(folder.filePath(QStringLiteral("outside.wav"))).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("outside.wav")), folder.filePath(QStringLiteral("fixtures/escape.wav"))));
    struct Case {
        QString url;
        QString logged;
    };
    const QString tooLong(QAAutomationURL::kMaximumQueryValueLength + 1, u'a');
    const std::vector<Case> cases = {
        {QString(), QStringLiteral("URL event ignored | reason=malformed")},
        {QStringLiteral("just some words"), QStringLiteral("URL event ignored | reason=malformed")},
        {QStringLiteral("ploxen://qa/recording/start%zz"), QStringLiteral("URL event ignored | reason=malformed")},
        {QStringLiteral("ploxen://nowhere/recording/start"), QStringLiteral("URL ignored | reason=no_consumer scheme=ploxen host=nowhere")},
        {QStringLiteral("tuskel://qa/recording/start"), QStringLiteral("URL ignored | reason=no_consumer scheme=tuskel host=qa")},
        {QStringLiteral("ploxen://qa/teleport?text=x"), QStringLiteral("URL ignored | reason=no_consumer scheme=ploxen host=qa path=/teleport")},
        {QStringLiteral("ploxen://qa/recording/pause"), QStringLiteral("URL ignored | reason=no_consumer")},
        {QStringLiteral("ploxen://qa/dictation?text=hello"), QStringLiteral("URL ignored | reason=no_consumer")},
        {QStringLiteral("ploxen://auth/start?mode=hijack"), QStringLiteral("URL ignored | reason=no_consumer scheme=ploxen host=auth")},
        {QStringLiteral("ploxen://qa/command?text=") + tooLong, QStringLiteral("URL ignored | reason=value_too_long")},
        {QStringLiteral("ploxen://qa/dictation?targetbundle=org.kde.kate&text=") + tooLong, QStringLiteral("URL ignored | reason=value_too_long")},
        {QStringLiteral("ploxen://qa/audio-dictation?fixture=..%2F..%2Fetc%2Fpasswd.wav&targetbundle=org.kde.kate"),
         QStringLiteral("URL ignored | reason=no_consumer")},
        {withToken(QStringLiteral("ploxen://qa/audio-dictation?fixture=escape.wav&targetbundle=org.kde.kate")),
         QStringLiteral("QA audio dictation URL ignored | reason=invalid_fixture")},
    };
    for (const Case& c : cases) {
        log.clear();
        receive(c.url);
        time.advance(1s);
        EXPECT_EQ(log.count({c.logged}), 1) << qPrintable(c.url.left(120)) << "\n" << qPrintable(log.texts().join(QLatin1Char('\n')));
        // The query, which may carry dictated text, never reaches the log.
        EXPECT_EQ(log.count({tooLong.left(64)}), 0);
    }
    EXPECT_TRUE(automationHost.calls.isEmpty()) << qPrintable(automationHost.calls.join(QLatin1Char('\n')));
    EXPECT_TRUE(routerHost.calls.isEmpty());
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("status"))));
}

TEST_F(AppURLRouterTest, EachUrlReachesExactlyOneConsumerOnALaterTurn)
{
    router.handleIncomingURLEvent(withToken(QStringLiteral("PLOXEN://QA/RECORDING/START?TargetBundle=org.kde.kate")));
    EXPECT_TRUE(automationHost.calls.isEmpty());  // not inside the call
    EXPECT_EQ(log.count({QStringLiteral("URL event received | host=qa path=/RECORDING/START")}), 1);
    time.settle();
    EXPECT_EQ(automationHost.calls, (QStringList{QStringLiteral("override org.kde.kate"), QStringLiteral("startRecording locked=1 trigger=qaAutomation")}));

    // A sign-in callback is consumed even when it also reads as another form.
    receive(QStringLiteral("ploxen://auth/callback?mode=signup"));
    EXPECT_EQ(routerHost.calls, QStringList{QStringLiteral("signInCallback")});
    EXPECT_TRUE(posted.isEmpty());

    receive(withToken(QStringLiteral("ploxen://qa/command?text=summarise")));
    automationHost.recording = false;
    receive(withToken(QStringLiteral("ploxen://qa/command?text=summarise")));
    EXPECT_EQ(automationHost.calls.last(), QStringLiteral("agentCommand summarise"));
    EXPECT_EQ(log.count({QStringLiteral("QA command URL ignored | reason=busy recording=1")}), 1);

    receive(withToken(QStringLiteral("ploxen://qa/dictation?text=hi&targetBundleIdentifier=org.kde.kate")));
    time.advance(120ms);
    EXPECT_EQ(log.count({QStringLiteral("URL routed to QA dictation")}), 1);
    EXPECT_EQ(automationHost.calls.last(), QStringLiteral("completeDictation hi -> org.kde.kate"));
}

TEST_F(AppURLRouterTest, AutomationUrlsWithoutThisLaunchsTokenAreRefusedBeforeAnyHookActs)
{
    writeFixtureFile(QStringLiteral("a.wav"));
    const QString other = QString(hooks.urlToken()->size(), u'0');
    for (const QString& url : {QStringLiteral("ploxen://qa/recording/start?targetbundle=org.kde.kate"),
                               QStringLiteral("ploxen://qa/command?text=delete%20everything"),
                               QStringLiteral("ploxen://qa/dictation?text=typed%20by%20a%20page&targetbundle=org.kde.kate"),
                               QStringLiteral("ploxen://qa/audio-dictation?fixture=a.wav&targetbundle=org.kde.kate")}) {
        for (const QString& presented : {QString(), QStringLiteral("&token="), QStringLiteral("&token=") + other,
                                         QStringLiteral("&token=") + hooks.urlToken()->left(32),
                                         QStringLiteral("&token=") + hooks.urlToken()->toUpper()}) {
            log.clear();
            receive(url + presented);
            time.advance(1s);
            EXPECT_EQ(log.count({QStringLiteral("URL ignored | reason=unauthorized")}), 1) << qPrintable(url + presented);
        }
    }
    EXPECT_TRUE(automationHost.calls.isEmpty()) << qPrintable(automationHost.calls.join(QLatin1Char('\n')));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("status"))));
    EXPECT_EQ(log.count({hooks.urlToken()->left(16)}), 0);

    // The same URL with the token acts.
    receive(withToken(QStringLiteral("ploxen://qa/recording/start?targetbundle=org.kde.kate")));
    EXPECT_EQ(automationHost.calls.last(), QStringLiteral("startRecording locked=1 trigger=qaAutomation"));
}

TEST_F(AppURLRouterTest, SignInLaunchOpensSettingsThenAsksForTheOverlay)
{
    receive(QStringLiteral("ploxen://auth/start?mode=%20Register&provider=APPLE"));
    EXPECT_EQ(routerHost.calls, QStringList{QStringLiteral("openSettings")});
    EXPECT_EQ(log.count({QStringLiteral("🔐 [Ploxen] Received account auth launch intent: signup:apple")}), 1);
    time.advance(49ms);
    EXPECT_TRUE(posted.isEmpty());
    time.advance(1ms);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0], (QVariantMap{{QStringLiteral("mode"), QStringLiteral("signup")}, {QStringLiteral("provider"), QStringLiteral("apple")}}));

    receive(QStringLiteral("ploxen://auth?provider=github"));
    time.advance(50ms);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1], (QVariantMap{{QStringLiteral("mode"), QStringLiteral("signin")}}));
}

TEST_F(AppURLRouterTest, UrlsHandedOverByAnotherLaunchReachTheRouter)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString path = UrlIngress::serverPathIn(runtime.path());
    UrlIngressServer server(path, UrlIngress::routeTo(router));
    ASSERT_TRUE(server.listen());
    const QUrl toggle(withToken(QStringLiteral("ploxen://qa/recording/toggle")));
    auto sent = std::async(std::launch::async, [path, toggle] { return UrlIngress::handOver(path, {toggle}, 3s); });
    EXPECT_TRUE(test::waitUntil([&] {
        time.settle();
        return !automationHost.calls.isEmpty();
    }));
    EXPECT_EQ(sent.get(), UrlIngress::HandOverResult::delivered);
    EXPECT_EQ(automationHost.calls, QStringList{QStringLiteral("startRecording locked=0 trigger=hotkey")});
}

}  // namespace
