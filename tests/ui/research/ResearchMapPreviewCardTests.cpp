#include "ui/research/ResearchMapPreviewCard.h"

#include "platform/Async.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "ui/research/ResearchMapPreviewWindow.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QUrlQuery>
#include <QtMath>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using ErrorKind = ResearchMapPreviewError::Kind;
using CardState = ResearchMapPreviewCard::LoadState;

QCoro::Task<ResearchMapPreviewResult> after(Scheduler* scheduler, Duration takes, ResearchMapPreviewResult outcome,
                                            CancellationToken cancel)
{
    co_await sleepFor(*scheduler, takes, cancel);
    if (cancel.isCancelled())
        co_return ResearchMapPreviewResult(failure(ResearchMapPreviewError{ErrorKind::cancelled}));
    co_return outcome;
}

ResearchMapPreviewResult loadedRome()
{
    QImage image(556, 313, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return ResearchMapPreviewResult(ResearchMapLoadedPreview{image, QString::fromUtf8("Colosseum · Rome, Lazio, Italy"), {41.89, 12.49, 11}});
}

class ResearchMapPreviewCardTest : public ::testing::Test {
protected:
    std::unique_ptr<ResearchMapPreviewCard> card(const QString& query, Duration takes, ResearchMapPreviewResult outcome)
    {
        return std::make_unique<ResearchMapPreviewCard>(
            ResearchMapPreviewRequest{query}, [this](const QUrl& url) { opened.append(url); },
            [this, takes, outcome](QString, CancellationToken cancel) { return after(&time.scheduler(), takes, outcome, cancel); });
    }
    QStringList mapLines() const { return log.texts().filter(QStringLiteral("[RESEARCH_MAP]")); }

    test::VirtualTime time;
    test::LogCapture log;
    QList<QUrl> opened;
};

TEST_F(ResearchMapPreviewCardTest, AFailedLoadShowsTheFailedStateAndLogsOnlyTheErrorsType)
{
    const QList<std::pair<ErrorKind, QString>> cases = {{ErrorKind::exceeded, QStringLiteral("ResearchMapPreviewTimeoutError")},
                                                   {ErrorKind::locationNotFound, QStringLiteral("PreviewError")}};
    for (const auto& [kind, type] : cases) {
        SCOPED_TRACE(type.toStdString());
        log.clear();
        auto shown = card(QStringLiteral("Rome"), 15s, ResearchMapPreviewResult(failure(ResearchMapPreviewError{kind})));
        shown->appear();
        EXPECT_EQ(shown->loadState(), CardState::loading);
        EXPECT_EQ(shown->caption(), QStringLiteral("Rome"));
        time.advance(15s);
        EXPECT_EQ(shown->loadState(), CardState::failed);
        EXPECT_EQ(shown->stateName(), QStringLiteral("failed"));
        EXPECT_EQ(shown->caption(), QString::fromUtf8("Rome · Open the full map for details"));
        EXPECT_TRUE(shown->legalLink().isEmpty());
        ASSERT_EQ(mapLines().size(), 1);
        EXPECT_TRUE(mapLines()[0].endsWith(QStringLiteral("state=failed queryChars=4 error=") + type)) << mapLines()[0].toStdString();
    }
}

TEST_F(ResearchMapPreviewCardTest, TheMapOpensTheSameSearchLinkWhileLoadingAndOnceLoaded)
{
    auto shown = card(QStringLiteral("Colosseum"), 2s, loadedRome());
    shown->appear();
    shown->openMap();
    EXPECT_TRUE(shown->legalLink().isEmpty()) << "no attribution without a map";
    time.advance(2s);
    ASSERT_EQ(shown->loadState(), CardState::loaded);
    EXPECT_EQ(shown->caption(), QString::fromUtf8("Colosseum · Rome, Lazio, Italy"));
    EXPECT_EQ(shown->legalLink(), QStringLiteral("https://www.openstreetmap.org/copyright"));
    EXPECT_TRUE(shown->snapshotSource().startsWith(QStringLiteral("data:image/png;base64,")));
    shown->openMap();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("query")), QStringLiteral("Colosseum"));
    const QStringList lines = mapLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("event=open state=fallback_search host=www.google.com path=/maps/search/")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("state=loaded queryChars=9 zoom=11")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("event=open state=loaded_viewport host=www.google.com path=/maps/search/")));
}

TEST_F(ResearchMapPreviewCardTest, ACardThatGoesAwayOrChangesPlaceDropsTheLoadSilently)
{
    auto shown = card(QStringLiteral("Rome"), 5s, loadedRome());
    shown->appear();
    time.advance(1s);
    shown->disappear();
    time.advance(10s);
    EXPECT_EQ(shown->loadState(), CardState::loading);
    EXPECT_TRUE(mapLines().isEmpty());

    // Shown again, then another place before the first load ends: only the second counts.
    shown->appear();
    time.advance(1s);
    shown->setRequest({QStringLiteral("Ostia")});
    time.advance(4s);
    EXPECT_EQ(shown->loadState(), CardState::loading) << "the first load was called off";
    time.advance(1s);
    EXPECT_EQ(shown->loadState(), CardState::loaded);
    ASSERT_EQ(mapLines().size(), 1);
    EXPECT_TRUE(mapLines()[0].endsWith(QStringLiteral("queryChars=5 zoom=11")));
}

TEST_F(ResearchMapPreviewCardTest, AQueryWithNoLinkStillLoadsButOpensNothing)
{
    auto shown = card(QString(600, QLatin1Char('a')), 1s, loadedRome());
    shown->appear();
    time.advance(1s);
    EXPECT_EQ(shown->loadState(), CardState::loaded);
    log.clear();
    shown->openMap();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(mapLines().isEmpty());
}

// The item named `name` under `root`, searched through the item tree.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The live card in its window, drawn offscreen, its map service not answering: the failed
// placeholder, the caption and the link.
TEST(ResearchMapPreviewWindowTest, TheLiveCardShowsMapPreviewUnavailableAndItsLinkStillOpens)
{
    QList<QUrl> opened;
    ResearchMapPreviewWindow window([&](const QUrl& url) { opened.append(url); });
    window.show({QStringLiteral("the Eiffel Tower")});
    ASSERT_TRUE(window.buildError().isEmpty()) << window.buildError().toStdString();
    ASSERT_TRUE(window.isVisible());
    // The test's map service is loopback where nothing listens: the load fails as the card shows.
    ASSERT_TRUE(test::waitUntil([&] { return window.card()->loadState() == CardState::failed; }));
    QQuickItem* root = window.window()->contentItem();
    const auto text = [&](const char* name) {
        QQuickItem* item = findItem(root, QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(text("researchMapPlaceholderTitle"), QStringLiteral("Map preview unavailable"));
    EXPECT_EQ(text("researchMapCaption"), QString::fromUtf8("the Eiffel Tower · Open the full map for details"));
    QQuickItem* link = findItem(root, QStringLiteral("research-map-open-link"));
    QQuickItem* map = findItem(root, QStringLiteral("research-map-preview"));
    ASSERT_TRUE(link && map);
    EXPECT_TRUE(link->isVisible());
    EXPECT_FALSE(findItem(root, QStringLiteral("research-map-apple-attribution"))->isVisible());
    EXPECT_FALSE(findItem(root, QStringLiteral("researchMapProgress"))->isVisible());
    QMetaObject::invokeMethod(link, "clicked");
    QMetaObject::invokeMethod(map, "clicked");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("query")), QStringLiteral("the Eiffel Tower"));
    // The failed caption wraps to a second line: the window grew with the card.
    QQuickItem* content = root->childItems().value(0);
    ASSERT_TRUE(content);
    EXPECT_GT(text("researchMapCaption").size(), 0);
    EXPECT_EQ(window.window()->height(), qCeil(content->implicitHeight()));
    const QImage picture = window.window()->grabWindow();
    EXPECT_FALSE(picture.isNull());
    window.close();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace ploxen
