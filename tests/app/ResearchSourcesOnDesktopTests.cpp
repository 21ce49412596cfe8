// Research commands through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h),
// its research sources' hosts on the loopback router: a new user, signed in with cloud
// transcription, asks for recent papers as an AI command, and the panel's research notes list
// the papers of the router's feed. The request carries the source's own query and User-Agent; the
// words said stay out of the log. News on a subject ("any news about solar power?") is read from the
// news feeds on the router and listed; the clock and a weather outage answer as the user asked.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/ResearchPanelOnDesktop.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {


TEST(ResearchSourcesOnDesktop, RecentPapersAreListedFromTheFeedOnTheRouter)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    test::ResearchFixtureRouter& research = desktop.research();
    // Sent compressed, as the service sends to a client that accepts it.
    research.serveGzipped("/api/query", QStringLiteral("arxiv"), QStringLiteral("protein-folding.xml"));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString panel = QStringLiteral("Ploxen translation");

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("find recent papers on protein folding"))) << desktop.error().toStdString() << log();
    // The feed's three entries with a title and an address are what the lookup found.
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Research success -> presentation shown (3 results)"), 60s)) << log();
    const auto papers = research.requestsTo("/api/query");
    ASSERT_EQ(papers.size(), 1) << log();
    EXPECT_EQ(test::ResearchFixtureRouter::rawQueryItems(papers[0]).value(0), "search_query=all%3Aprotein%20folding");
    EXPECT_EQ(papers[0].header("user-agent"), "Ploxen/1.0 (research panel)");
    // An AI command's lookup shows its brief, the research notes of the papers: in the summary
    // workspace where the application has one (its own desktop test reads that window), else in
    // the text panel, read here.
    const auto inPanel = [&] { return desktop.logText().contains(QStringLiteral("Visible panel delivery complete (research-brief)")); };
    const auto inWorkspace = [&] {
        return desktop.logText().contains(QStringLiteral("Summary workspace page shows the document kind=researchSummary"));
    };
    ASSERT_TRUE(test::waitUntil([&] { return inPanel() || inWorkspace(); }, 60s)) << log();
    if (inPanel()) {
        ASSERT_TRUE(test::waitUntil([&] { return test::UiSnapshot::windowText(socket, panel).contains(QStringLiteral("Diffusion Models for")); }, 20s))
            << test::UiSnapshot::windowText(socket, panel).toStdString() << "\n" << log();
        EXPECT_TRUE(test::UiSnapshot::windowText(socket, panel).contains(QStringLiteral("Research Notes: protein folding")))
            << test::UiSnapshot::windowText(socket, panel).toStdString();
    }

    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("protein folding"))) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

TEST(ResearchSourcesOnDesktop, NewsOnASubjectIsReadFromTheFeedsAndListed)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    test::ResearchFixtureRouter& research = desktop.research();
    research.serve("/rss/search", QStringLiteral("google-news"), QStringLiteral("solar-power.xml"));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    // Were the model asked, it would say this, with no source to show.
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("Solar is doing well."))});

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Any news about solar power?"))) << desktop.error().toStdString() << log();
    // The feed's story shows in the research panel, listed with where it came from.
    const QString panel = QStringLiteral("Ploxen research panel");
    ASSERT_TRUE(test::waitUntil([&] { return test::UiSnapshot::windowText(socket, panel).contains(QStringLiteral("Solar power hits a record in Europe")); }, 60s))
        << test::UiSnapshot::windowText(socket, panel).toStdString() << "\n" << log();
    EXPECT_TRUE(test::UiSnapshot::windowText(socket, panel).contains(QStringLiteral("NEWS"))) << test::UiSnapshot::windowText(socket, panel).toStdString();
    const auto asked = research.requestsTo("/rss/search");
    ASSERT_EQ(asked.size(), 1) << log();
    EXPECT_EQ(asked[0].query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("solar power news when:1d"));
    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/research-chat").isEmpty()) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("solar power"))) << log();

    // "Open in Workspace" opens the listed stories in the summary workspace, rendered, and no text panel.
    const auto openButton = [&]() -> std::optional<QPoint> {
        const auto snapshot = test::UiSnapshot::describe(socket);
        const test::UiWindow* window = snapshot ? snapshot->window(panel) : nullptr;
        const QList<const test::UiItem*> found = window ? window->showing(QStringLiteral("researchPanelOpenDocument")) : QList<const test::UiItem*>{};
        if (found.isEmpty())
            return std::nullopt;
        return window->client.topLeft() + found.first()->rect.center().toPoint();
    };
    // Clicked where it rests: the panel opens out of the notch, and a loaded machine draws that
    // slowly.
    std::optional<QPoint> button;
    std::optional<QPoint> previous;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            previous = button;
            button = openButton();
            return button && previous && *button == *previous;
        },
        30s))
        << "no \"Open in Workspace\" button at rest";
    ASSERT_TRUE(desktop.clickAt(*button));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Summary workspace page shows the document kind=researchResults"), 60s)) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("research-answer-workspace"))) << log();
    EXPECT_TRUE(test::UiSnapshot::windowText(socket, QStringLiteral("Ploxen translation")).isEmpty()) << "the answer went to the text panel";

    // Asked again in other words, the subject is the same and the feeds are asked again.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Show me the latest solar power news"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return research.requestsTo("/rss/search").size() == 2; }, 60s)) << log();
    EXPECT_EQ(research.requestsTo("/rss/search")[1].query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QStringLiteral("solar power news when:1d"));
    EXPECT_TRUE(test::waitUntil([&] { return test::UiSnapshot::windowText(socket, panel).contains(QStringLiteral("Solar power hits a record in Europe")); }, 60s))
        << test::UiSnapshot::windowText(socket, panel).toStdString() << "\n" << log();
    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/research-chat").isEmpty()) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Quick answers as a user meets them, on one desktop: the clock asked the way people ask it, the
// weather while its forecast service is down, and currency conversions in everyday words.
TEST(ResearchSourcesOnDesktop, TheClockAndAWeatherOutageAnswerAsTheUserAsked)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    test::ResearchFixtureRouter& research = desktop.research();
    research.serve("/v1/search", QStringLiteral("open-meteo"), QStringLiteral("berlin-geocoding.json"));
    research.fail("/v1/forecast", 503);
    desktop.environment().insert(QStringLiteral("PLOXEN_MARKET_DATA_URL"), desktop.environment().value(QStringLiteral("PLOXEN_RESEARCH_URL")));
    research.serve("/latest", QStringLiteral("frankfurter"), QStringLiteral("usd-eur.json"));
    // An answer about a place carries the place's map.
    research.serveMaps({{QStringLiteral("Tokyo"), QStringLiteral("tokyo.json")}, {QStringLiteral("Berlin"), QStringLiteral("berlin.json")}});
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString panel = QStringLiteral("Ploxen research panel");
    const auto shows = [&](const QString& text) {
        return test::waitUntil([&] { return test::UiSnapshot::windowText(socket, panel).contains(text); }, 60s);
    };

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("What's the time in Tokyo?"))) << desktop.error().toStdString() << log();
    // The clock, not a web summary: the time card, the place as said, the on-device source and the
    // place's map.
    ASSERT_TRUE(shows(QStringLiteral("current time in Tokyo"))) << test::UiSnapshot::windowText(socket, panel).toStdString() << "\n" << log();
    const QString clock = test::UiSnapshot::windowText(socket, panel);
    EXPECT_TRUE(clock.contains(QStringLiteral("TIME"))) << clock.toStdString();
    EXPECT_TRUE(clock.contains(QStringLiteral("ON DEVICE"))) << clock.toStdString();
    EXPECT_FALSE(clock.contains(QStringLiteral("Map preview unavailable"))) << clock.toStdString();
    EXPECT_TRUE(shows(QString::fromUtf8("Tokyo · Tokyo, Japan"))) << test::UiSnapshot::windowText(socket, panel).toStdString();
    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/research-chat").isEmpty()) << log();

    // The user asks on at once, the clock's panel still up: its watchdog leaves the new recording
    // alone.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Weather in Berlin"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(shows(QStringLiteral("The weather service could not be reached"))) << test::UiSnapshot::windowText(socket, panel).toStdString() << "\n" << log();
    const QString weather = test::UiSnapshot::windowText(socket, panel);
    EXPECT_TRUE(weather.contains(QStringLiteral("weather in Berlin"))) << weather.toStdString();
    EXPECT_FALSE(weather.contains(QStringLiteral("resolve the weather location"))) << weather.toStdString();
    EXPECT_FALSE(weather.contains(QStringLiteral("Map preview unavailable"))) << weather.toStdString();
    EXPECT_TRUE(shows(QString::fromUtf8("Berlin · Berlin, Germany"))) << test::UiSnapshot::windowText(socket, panel).toStdString();
    EXPECT_EQ(research.requestsTo("/v1/forecast").size(), 1) << log();

    // Conversions said as people say them: the amount in the currency asked for, with the amount
    // said and the rate beside it, the rates service asked in that direction.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("how many euros is 20 dollars"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(shows(QString::fromUtf8("$20.00 \u2022 Rate 0.86\n\u20AC17.20"))) << test::UiSnapshot::windowText(socket, panel).toStdString() << "\n" << log();
    ASSERT_EQ(research.requestsTo("/latest").size(), 1) << log();
    EXPECT_EQ(research.requestsTo("/latest")[0].rawQuery, QByteArray("from=USD&to=EUR"));
    research.serve("/latest", QStringLiteral("frankfurter"), QStringLiteral("gbp-eur.json"));
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Change 40 pounds into euros."))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(shows(QString::fromUtf8("\u00A340.00 \u2022 Rate 1.17\n\u20AC46.80"))) << test::UiSnapshot::windowText(socket, panel).toStdString() << "\n" << log();
    ASSERT_EQ(research.requestsTo("/latest").size(), 2) << log();
    EXPECT_EQ(research.requestsTo("/latest")[1].rawQuery, QByteArray("from=GBP&to=EUR"));
    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/research-chat").isEmpty()) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Where a place is, asked as an AI command: the answer's panel holds the map of the place, searched
// on the map service and drawn from its tiles (both on the router), with the map data's attribution,
// which opens the data's copyright page. A second place asked while the map service does not answer
// shows "Map preview unavailable" once the load's time is up; the link to the maps stays.
TEST(ResearchSourcesOnDesktop, APlaceAnswerShowsItsMapWithTheMapDatasAttributionOrSaysItIsUnavailable)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    test::ResearchPanelOnDesktop panel(desktop);
    test::ResearchFixtureRouter& research = desktop.research();
    research.serveMaps({{QStringLiteral("the Eiffel Tower"), QStringLiteral("eiffel-tower.json")}});
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto shown = [&](const QString& name) -> std::optional<QRect> {
        const auto snapshot = test::UiSnapshot::describe(panel.socket());
        const test::UiWindow* window = snapshot ? snapshot->window(panel.title()) : nullptr;
        const QList<const test::UiItem*> items = window ? window->showing(name) : QList<const test::UiItem*>{};
        if (items.isEmpty())
            return std::nullopt;
        return window->visibleRect(*items.first()).translated(window->client.topLeft()).toAlignedRect();
    };

    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("The Eiffel Tower stands on the Champ de Mars in Paris, France."))});
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("where is the Eiffel Tower"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(panel.shows(QString::fromUtf8("Eiffel Tower · Paris, Ile-de-France, France"))) << panel.text().toStdString() << "\n" << log();
    // Where the map rests once the panel has grown out of the notch.
    const std::optional<QRect> map = test::waitUntilSettled<QRect>([&] { return shown(QStringLiteral("researchMapSnapshot")); }, 400ms, 30s);
    ASSERT_TRUE(map.has_value()) << panel.text().toStdString();
    EXPECT_TRUE(panel.text().contains(QStringLiteral("OpenStreetMap contributors"))) << panel.text().toStdString();
    EXPECT_FALSE(panel.text().contains(QStringLiteral("Map preview unavailable"))) << panel.text().toStdString();

    // The map service was asked for the place and the six tiles around it, as the application.
    const auto searches = research.requestsTo("/search");
    ASSERT_EQ(searches.size(), 1) << log();
    EXPECT_EQ(searches[0].query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("the Eiffel Tower"));
    const QList<test::RecordedRequest> tiles = research.mapTileRequests();
    EXPECT_EQ(tiles.size(), 6) << log();
    for (const test::RecordedRequest& request : searches + tiles)
        EXPECT_EQ(request.header("user-agent"), "Ploxen/1.0 (map preview)") << request.target.toStdString();

    // On the screen, the map is the tiles' warm land drawn dark, not the placeholder's blue.
    const auto warmShare = [&] {
        const QImage screen = desktop.screenshot().copy(*map);
        int warm = 0;
        int sampled = 0;
        for (int y = 0; y < screen.height(); y += 4) {
            for (int x = 0; x < screen.width(); x += 4, ++sampled) {
                const QColor colour = screen.pixelColor(x, y);
                if (colour.hslSaturationF() > 0.2 && colour.hslHueF() > 0.06 && colour.hslHueF() < 0.16)
                    ++warm;
            }
        }
        return sampled > 0 ? double(warm) / sampled : 0.0;
    };
    EXPECT_TRUE(test::waitUntil([&] { return warmShare() > 0.5; }, 20s)) << warmShare();

    // The attribution opens the map data's copyright page in the browser.
    // Clicked where it rests: the panel grows out of the notch, which a loaded machine draws slowly.
    const std::optional<QRect> attribution = test::waitUntilSettled<QRect>(
        [&] { return shown(QStringLiteral("Map data legal notice and attribution")); }, 400ms, 30s);
    ASSERT_TRUE(attribution.has_value()) << panel.text().toStdString();
    ASSERT_TRUE(desktop.clickAt(attribution->center()));
    const QString opened = desktop.workPath(QStringLiteral("opened-url.txt"));
    const auto openedAddress = [&] {
        QFile file(opened);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    ASSERT_TRUE(test::waitUntil([&] { return openedAddress() == QLatin1String("https://www.openstreetmap.org/copyright"); }, 20s))
        << openedAddress().toStdString() << "\n" << log();

    // The map service stops answering: the next place's card waits out its time, then says so.
    research.stall("/search");
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("The Colosseum stands in the centre of Rome, Italy."))});
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("where is the Colosseum"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(panel.shows(QStringLiteral("The Colosseum stands in the centre of Rome"))) << panel.text().toStdString() << "\n" << log();
    ASSERT_TRUE(panel.shows(QStringLiteral("Map preview unavailable"))) << panel.text().toStdString() << "\n" << log();
    EXPECT_TRUE(panel.text().contains(QString::fromUtf8("the Colosseum · Open the full map for details"))) << panel.text().toStdString();
    EXPECT_FALSE(shown(QStringLiteral("researchMapSnapshot")).has_value());
    EXPECT_TRUE(shown(QStringLiteral("research-map-open-link")).has_value());
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("state=failed queryChars=13 error=ResearchMapPreviewTimeoutError"), 20s))
        << desktop.logText().split(QLatin1Char('\n')).filter(QStringLiteral("RESEARCH_MAP")).join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A follow-up after the user closed the answer's panel, a click away and Escape as people close it:
// the question the model gets still carries the exchanges before it.
TEST(ResearchSourcesOnDesktop, AFollowUpAfterThePanelWasClosedCarriesTheEarlierQuestion)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    // Read over the UI inspection socket, given before the launch.
    const test::ResearchPanelOnDesktop research(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString panel = QStringLiteral("Ploxen research panel");
    const QByteArray chat = "/functions/v1/research-chat";
    // What the model was sent to answer `question`: the first request that asks it (the lookups
    // for links to the answer come after).
    const auto askedFor = [&](const QString& question) {
        for (const test::RecordedRequest& request : desktop.backend().requestsTo(chat)) {
            const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("messages")).toArray();
            if (!messages.isEmpty() && messages.last().toObject().value(QStringLiteral("content")).toString() == question)
                return QString::fromUtf8(QJsonDocument(messages).toJson());
        }
        return QString();
    };
    // Asked, and answered once the panel has faded in: the panel takes no close before that.
    const auto ask = [&](const QString& question, const QString& answer) {
        desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(answer)});
        // The end of the fade-in finishes the command; on a slow machine the watchdog finished it
        // a second after the panel was asked for, and the fade-in's end is then told as stale.
        const auto presented = [&] {
            const QString text = desktop.logText();
            return text.count(QStringLiteral("phase=answer_panel_presented")) + text.count(QStringLiteral("ignore stale onDidPresent token="));
        };
        const qsizetype presentedBefore = presented();
        const qsizetype askedBefore = desktop.backend().requestsTo(chat).size();
        if (!desktop.sayAsAiCommand(question))
            return false;
        return test::waitUntil([&] {
            return presented() > presentedBefore && desktop.backend().requestsTo(chat).size() > askedBefore && desktop.windowFrame(panel).has_value();
        }, 60s);
    };
    const auto closed = [&] { return test::waitUntil([&] { return !desktop.windowFrame(panel).has_value(); }, 10s); };

    ASSERT_TRUE(ask(QStringLiteral("where is the Eiffel Tower"), QStringLiteral("The Eiffel Tower stands in Paris."))) << desktop.error().toStdString() << log();
    // Read once it has grown to its answer, then a click on the work window, away from the panel,
    // closes it.
    const std::optional<QRect> panelFrame = desktop.settledWindowFrame(panel);
    ASSERT_TRUE(panelFrame.has_value()) << log();
    ASSERT_TRUE(desktop.clickAt(QPoint(panelFrame->center().x(), panelFrame->bottom() + 40)));
    ASSERT_TRUE(closed()) << log();

    ASSERT_TRUE(ask(QStringLiteral("tell me more about how tall it is"), QStringLiteral("It is 330 metres tall."))) << desktop.error().toStdString() << log();
    const QString tall = askedFor(QStringLiteral("tell me more about how tall it is"));
    EXPECT_TRUE(tall.contains(QStringLiteral("Q1: where is the Eiffel Tower"))) << tall.toStdString();
    EXPECT_TRUE(tall.contains(QStringLiteral("A1: The Eiffel Tower stands in Paris."))) << tall.toStdString();

    // Escape closes it too, pressed once the user has turned to the panel (a click on its title:
    // it leaves the keyboard with the field as it comes up, whose dialog ends on Escape); the next
    // follow-up has both exchanges before it.
    ASSERT_TRUE(research.turnTo()) << "the panel did not take the keyboard: " << desktop.activeWindowTitle().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(closed()) << log();
    ASSERT_TRUE(ask(QStringLiteral("and when was it built?"), QStringLiteral("It was built from 1887 to 1889."))) << desktop.error().toStdString() << log();
    const QString built = askedFor(QStringLiteral("and when was it built?"));
    EXPECT_TRUE(built.contains(QStringLiteral("Q1: where is the Eiffel Tower"))) << built.toStdString();
    EXPECT_TRUE(built.contains(QStringLiteral("Q2: tell me more about how tall it is"))) << built.toStdString();
    EXPECT_TRUE(built.contains(QStringLiteral("A2: It is 330 metres tall."))) << built.toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// The same question asked again at a user's pace, after the answer's panel was closed: the
// repeat, 20 to 30 s after the first, is a new recording, and the model's answer to it shows again.
TEST(ResearchSourcesOnDesktop, TheSameQuestionAskedAgainAfterThePanelWasClosedIsShownAgain)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    // Read over the UI inspection socket, given before the launch.
    const test::ResearchPanelOnDesktop research(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QByteArray chat = "/functions/v1/research-chat";
    const QString question = QStringLiteral("where is the Eiffel Tower");
    // Asks `question` on the chord, the model answering `answer`: true once the model was asked
    // and the panel shows the answer.
    const auto ask = [&](const QString& answer) {
        desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(answer)});
        const qsizetype askedBefore = desktop.backend().requestsTo(chat).size();
        if (!desktop.sayAsAiCommand(question))
            return false;
        return test::waitUntil([&] { return desktop.backend().requestsTo(chat).size() > askedBefore && research.text().contains(answer); }, 60s);
    };

    QElapsedTimer sinceFirst;
    sinceFirst.start();
    ASSERT_TRUE(ask(QStringLiteral("The Eiffel Tower stands in Paris."))) << desktop.error().toStdString() << log();
    // Read, then closed with Escape once the user has turned to it (a click on its title: it
    // leaves the keyboard with the field as it comes up, whose dialog ends on Escape).
    test::pauseFor(3s);
    ASSERT_TRUE(research.turnTo()) << "the panel did not take the keyboard: " << desktop.activeWindowTitle().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(research.title()).has_value(); }, 10s)) << log();

    // The user asks the same words again, 22 s after the first time.
    test::pauseFor(std::chrono::milliseconds(std::max<qint64>(0, 22'000 - sinceFirst.elapsed())));
    ASSERT_TRUE(ask(QStringLiteral("It stands in Paris, on the Champ de Mars.")))
        << research.text().toStdString() << "\n" << log();
    EXPECT_GE(sinceFirst.elapsed(), 20'000);
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("suppress duplicate AI command presentation"))) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("presentation_drop"))) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
