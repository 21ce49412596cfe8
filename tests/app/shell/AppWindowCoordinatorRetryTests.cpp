/*
 * Opens the coordinator's main window with its real QML and drives it by scripts evaluated in that
 * window's own context. A retry goes from the script to the window's researchRetry bridge, on to
 * the handler given to the coordinator, and back as a bridge signal that RetrySignals records.
 * Delayed answers follow the fixture's virtual clock, while the failure without a handler and the
 * window's close are checked after a turn of the Qt event loop. The remaining tests follow a close
 * to its delegate and a toggle into full screen and back.
 */
#include "app/shell/AppWindowCoordinator.h"
#include "app/shell/ResearchRetryBridge.h"

#include "platform/Async.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace ploxen {
namespace {

using Presentation = AppWindowCoordinator::SettingsPresentation;
using Answered = Result<FactualAnswer, ResearchError>;

// The arguments are taken by value because the coroutine reads the result after it has suspended,
// when the caller's temporaries are gone. The scheduler is only pointed to, so it must outlive the
// task.
ResearchTask<FactualAnswer> answerLater(Scheduler* scheduler, Duration delay, Answered result)
{
    co_await sleepFor(*scheduler, delay);
    co_return result;
}

// What a bridge told its pages.
struct RetrySignals {
    // Both lambdas capture this and are connected without a context object, so the connections
    // last as long as the bridge does. The recorder must stay at its address while the bridge can
    // still emit.
    explicit RetrySignals(ResearchRetryBridge* bridge)
    {
        QObject::connect(bridge, &ResearchRetryBridge::answerRetried,
                         [this](int id, const QVariantMap& answer) { answered.push_back({id, answer}); });
        QObject::connect(bridge, &ResearchRetryBridge::answerRetryFailed,
                         [this](int id, const QString& message) { failed.push_back({id, message}); });
    }
    std::vector<std::pair<int, QVariantMap>> answered;
    std::vector<std::pair<int, QString>> failed;
};

struct CountingDelegate final : SettingsWindowDelegate {
    int closes = 0;
    void onSettingsWindowWillClose() override { ++closes; }
};

class MainWindowTest : public ::testing::Test {
protected:
    // Evaluates `script` in the main window's QML, as one of its pages would.
    QVariant evaluateInWindow(AppWindowCoordinator& windows, const QString& script)
    {
        // The window must already have been made: its QML context is what lets a script find names
        // such as researchRetry and toggleFullScreen().
        QWindow* window = windows.settingsWindow();
        QQmlExpression expression(qmlContext(window), window, script);
        const QVariant value = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
        return value;
    }

    test::LogCapture logs;
    test::VirtualTime time;
    NotificationCenter center;
    const QString question = QStringLiteral("how tall is the eiffel tower");
};

TEST_F(MainWindowTest, WithoutAHandlerTheWindowsPagesGetRetryIsUnavailable)
{
    AppWindowCoordinator windows(center);
    windows.ensureSettingsWindowCreated();
    ASSERT_NE(windows.settingsWindow(), nullptr) << logs.texts().join(QLatin1Char('\n')).toStdString();
    auto* bridge = qobject_cast<ResearchRetryBridge*>(windows.settingsWindow()->property("researchRetry").value<QObject*>());
    ASSERT_NE(bridge, nullptr);
    RetrySignals heard(bridge);

    // The id comes back from the call itself and the failure only from a later event loop turn, so
    // a page can store the id before it has to match a signal against it.
    const int requestId = evaluateInWindow(windows, QStringLiteral("researchRetry.retryAnswer('%1')").arg(question)).toInt();
    EXPECT_TRUE(heard.failed.empty()) << "the page hears about its request only after it holds the id";
    test::processEvents();
    ASSERT_EQ(heard.failed.size(), 1u);
    EXPECT_EQ(heard.failed[0].first, requestId);
    EXPECT_EQ(heard.failed[0].second, QStringLiteral("Retry is unavailable right now."));
    EXPECT_TRUE(heard.answered.empty());
}

TEST_F(MainWindowTest, TheHandlerGivenToTheCoordinatorAnswersTheWindowsRetries)
{
    QStringList asked;
    const PaperResult source{QStringLiteral("1"), QStringLiteral("Eiffel Tower"), {}, QStringLiteral("Encyclopedia"), Date(0),
                             QUrl(QStringLiteral("https://example.org/eiffel")), QStringLiteral("330 m"), ResearchSource::docs};
    // Captures by reference, so asked, source and time must outlive the coordinator that calls it;
    // all of them are declared ahead of it.
    ResearchRetryHandler handler = [&](QString q) {
        asked << q;
        return answerLater(&time.scheduler(), 2s,
                           Answered(FactualAnswer{q, QStringLiteral("330 metres"), {source}, FactualAnswer::Style::warning}));
    };
    AppWindowCoordinator windows(center, handler);
    windows.showSettings(Presentation::standard);
    ASSERT_NE(windows.settingsWindow(), nullptr);
    auto* bridge = qobject_cast<ResearchRetryBridge*>(windows.settingsWindow()->property("researchRetry").value<QObject*>());
    ASSERT_NE(bridge, nullptr);
    RetrySignals heard(bridge);

    const int first = evaluateInWindow(windows, QStringLiteral("researchRetry.retryAnswer('%1')").arg(question)).toInt();
    const int second = evaluateInWindow(windows, QStringLiteral("researchRetry.retryAnswer('again')")).toInt();
    EXPECT_NE(first, second);
    // Both questions are recorded before the clock moves: the handler runs inside retryAnswer, and
    // only its answer waits.
    EXPECT_EQ(asked, (QStringList{question, QStringLiteral("again")}));
    // Both tasks sleep 2 s from the same virtual moment. After 1 s neither is due; after 1 s + 1 s
    // both are, and they arrive in the order they were asked.
    time.advance(1s);
    EXPECT_TRUE(heard.answered.empty());
    time.advance(1s);
    ASSERT_EQ(heard.answered.size(), 2u);
    EXPECT_EQ(heard.answered[0].first, first);
    // The page gets plain values instead of C++ types: the style enum arrives as its name and each
    // source as a map in a list.
    const QVariantMap answer = heard.answered[0].second;
    EXPECT_EQ(answer.value(QStringLiteral("question")).toString(), question);
    EXPECT_EQ(answer.value(QStringLiteral("answer")).toString(), QStringLiteral("330 metres"));
    EXPECT_EQ(answer.value(QStringLiteral("style")).toString(), QStringLiteral("warning"));
    const QVariantList sources = answer.value(QStringLiteral("sources")).toList();
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources[0].toMap().value(QStringLiteral("url")).toString(), QStringLiteral("https://example.org/eiffel"));
    EXPECT_EQ(heard.answered[1].first, second);
}

TEST_F(MainWindowTest, TheDelegateHearsTheWindowCloseButNotAHide)
{
    AppWindowCoordinator windows(center);
    CountingDelegate delegate;
    windows.showSettings(Presentation::standard);
    QWindow* window = windows.settingsWindow();
    ASSERT_NE(window, nullptr);
    window->close();
    test::processEvents();
    EXPECT_EQ(delegate.closes, 0) << "no delegate yet";

    // The delegate comes in with the show. The hide that follows leaves its count at 0; only the
    // later close raises it to 1.
    windows.showSettings(Presentation::standard, &delegate);
    EXPECT_EQ(windows.settingsWindowDelegate(), &delegate);
    windows.hideSettings();
    EXPECT_EQ(delegate.closes, 0);
    windows.showSettings(Presentation::startupReveal);
    EXPECT_EQ(windows.settingsWindowDelegate(), &delegate) << "an open without a delegate keeps the current one";
    window->close();
    test::processEvents();
    EXPECT_EQ(delegate.closes, 1);
    EXPECT_FALSE(windows.isSettingsVisible());
    windows.showSettings(Presentation::standard);
    EXPECT_EQ(windows.settingsWindow(), window) << "closing never releases the window";
    EXPECT_TRUE(windows.isSettingsVisible());
}

TEST_F(MainWindowTest, TheMainWindowTogglesFullScreenAndBack)
{
    AppWindowCoordinator windows(center);
    windows.showSettings(Presentation::standard);
    QWindow* window = windows.settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowFullscreenButtonHint));
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(window->minimumSize(), QSize(1040, 720));

    // One QML function serves both directions, so its effect depends on the window's state when it
    // is called.
    evaluateInWindow(windows, QStringLiteral("toggleFullScreen()"));
    EXPECT_EQ(window->visibility(), QWindow::FullScreen);
    evaluateInWindow(windows, QStringLiteral("toggleFullScreen()"));
    EXPECT_EQ(window->visibility(), QWindow::Windowed);
}

}  // namespace
}  // namespace ploxen
