/*
 * Checks how a place query is drawn from a question, an answer or both, how that query becomes a
 * search link, and how a radius becomes a map extent and a zoom level. The text tests run
 * sentences through request() and compare the resulting query, with nullopt standing for no map at
 * all. The viewport tests work on numbers: dimensions() turns a radius into meters, and
 * googleZoomLevel() turns meters and a latitude into a zoom. Each test calls the policy directly
 * with values, so they share no state and need no order.
 */
#include "research/ResearchMapPreviewPolicy.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace ploxen {
namespace {

using namespace ResearchMapPreviewPolicy;

// Keeps "no request" apart from "a request with an empty query": the first gives nullopt, the
// second an empty string, and the two compare unequal in the tables below.
std::optional<QString> placeQuery(const std::optional<ResearchMapPreviewRequest>& request)
{
    return request ? std::optional(request->query) : std::nullopt;
}

// Leaving out the question gives a null string, so that the answer's text is the only thing it can
// supply a place from.
FactualAnswer placeAnswer(const QString& text, const QString& question = {})
{
    return FactualAnswer{question, text, {}, FactualAnswer::Style::standard};
}

TEST(ResearchMapPreviewPolicy, QuestionsNameTheirPlaceAndTheFirstMatchingPatternDecides)
{
    // Blanks at the ends and the question mark go, while case and article stay: "where is berlin"
    // gives "berlin", and "der Kölner Dom" keeps its "der". A trailing time word is not cut off to
    // rescue the place, so "Berlin today" gives nothing.
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {QStringLiteral("Where is the Eiffel Tower?"), QStringLiteral("the Eiffel Tower")},
        {QStringLiteral("Wo befindet sich der Kölner Dom?"), QStringLiteral("der Kölner Dom")},
        {QStringLiteral("where is berlin"), QStringLiteral("berlin")},
        {QStringLiteral("  Où est la Tour Eiffel ? "), QStringLiteral("la Tour Eiffel")},
        {QStringLiteral("Show me Kyoto on a map"), QStringLiteral("Kyoto")},
        {QStringLiteral("Which country is Bolzano in?"), QStringLiteral("Bolzano")},
        {QStringLiteral("Wie ist das Wetter in München?"), QStringLiteral("München")},
        // "it" is a generic reference: the first pattern decides and no later one is tried.
        {QStringLiteral("Where is it?"), std::nullopt},
        {QStringLiteral("What's the weather in Berlin today?"), std::nullopt},
        {QStringLiteral("Where is the bug?"), std::nullopt},
        {QStringLiteral("Where is my file?"), std::nullopt},
        {QStringLiteral("Where is x?"), std::nullopt},
        {QStringLiteral("What is the capital of France?"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [question, expected] : cases)
        EXPECT_EQ(placeQuery(request(question)), expected) << question.toStdString();
}

TEST(ResearchMapPreviewPolicy, AnswersAreReadAsAPlaceClassificationThenForADestination)
{
    // A classification joins its subject to the places after it: "Bolzano" and "South Tyrol,
    // Italy" become one query. The Ravello row loses its bullet, "the Province of" and all that
    // follows the dash. In the Vernazza row "on the coast" ends the list, so the "Italy" after it
    // is not picked up.
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {QStringLiteral("Bolzano is a city in South Tyrol, Italy."), QStringLiteral("Bolzano, South Tyrol, Italy")},
        {QStringLiteral("Berlin is the capital of Germany"), QStringLiteral("Berlin, Germany")},
        {QString::fromUtf8("- Ravello is a town in the Province of Salerno, Campania, Italy — famous for gardens."),
         QStringLiteral("Ravello, Salerno, Campania, Italy")},
        {QStringLiteral("Vernazza is a village in Liguria, on the coast, Italy."), QStringLiteral("Vernazza, Liguria")},
        {QStringLiteral("The company is headquartered in Cupertino, California, which is in Silicon Valley."),
         QStringLiteral("Cupertino, California")},
        {QStringLiteral("Fine.\nI am currently in Lisbon, Portugal."), QStringLiteral("Lisbon, Portugal")},
        {QStringLiteral("The file is located in Downloads."), std::nullopt},
        {QStringLiteral("The bug occurs in Safari."), std::nullopt},
        {QStringLiteral("It takes place on Monday."), std::nullopt},
        {QStringLiteral("The event takes place at 10:30 am."), std::nullopt},
        {QStringLiteral("The launch happens on macOS 15."), std::nullopt},
        {QStringLiteral("It is a small town."), std::nullopt},
        {QStringLiteral("Paris."), std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // The topic is empty and the answer has no question, so a place can come from the answer's
        // text alone.
        EXPECT_EQ(placeQuery(request(QString(), placeAnswer(text))), expected) << text.toStdString();
        // supports() has to agree with request() on every row, or a caller that asks it first
        // could expect a map that has no query.
        EXPECT_EQ(supports(QString(), placeAnswer(text)), expected.has_value()) << text.toStdString();
    }
}

TEST(ResearchMapPreviewPolicy, TheAnswersQuestionIsTriedBeforeTheTopicAndBothBeforeTheDestination)
{
    // Holds neither a classification with a place nor a destination, so the question and the topic
    // decide.
    const QString nothingInIt = QStringLiteral("It is a tall structure.");
    EXPECT_EQ(placeQuery(request(QStringLiteral("Where is Rome?"), placeAnswer(nothingInIt, QStringLiteral("Where is the Golden Gate Bridge?")))),
              QStringLiteral("the Golden Gate Bridge"));
    // Same topic and answer text as above, but without a question on the answer, so the topic gets
    // its turn.
    EXPECT_EQ(placeQuery(request(QStringLiteral("Where is Rome?"), placeAnswer(nothingInIt))), QStringLiteral("Rome"));
    // A classification in the answer wins over its question.
    EXPECT_EQ(placeQuery(request(QStringLiteral("Where is Rome?"), placeAnswer(QStringLiteral("Ostia is a town near Rome."),
                                                                     QStringLiteral("Where is Ostia?")))),
              QStringLiteral("Ostia, Rome"));
    // The question's place wins over a destination in the answer.
    EXPECT_EQ(placeQuery(request(QString(), placeAnswer(QStringLiteral("She lives in Vienna."), QStringLiteral("Where is Graz?")))),
              QStringLiteral("Graz"));
    // All three sources come up empty here: no place in the topic, none in the answer, and no
    // question.
    EXPECT_FALSE(supports(QStringLiteral("tell me about it"), placeAnswer(nothingInIt)));
}

TEST(ResearchMapPreviewPolicy, QueriesMustBeTwoCharactersToFiveHundredTwelveBytes)
{
    EXPECT_FALSE(isUsefulLocationQuery(QStringLiteral("X")));
    EXPECT_TRUE(isUsefulLocationQuery(QStringLiteral("Ur")));
    EXPECT_TRUE(isUsefulLocationQuery(QString(512, QLatin1Char('a'))));
    // The upper limit is inclusive: 512 ASCII letters are 512 bytes and pass, 513 do not.
    EXPECT_FALSE(isUsefulLocationQuery(QString(513, QLatin1Char('a'))));
    // 256 two-byte letters are 512 bytes; one more is too many.
    EXPECT_TRUE(isUsefulLocationQuery(QString(256, QChar(0x00E9))));
    // 257 letters take 514 bytes in UTF-8, so a limit that counted characters would wrongly let
    // this through.
    EXPECT_FALSE(isUsefulLocationQuery(QString(257, QChar(0x00E9))));
    // Well inside both length limits; it is refused for its wording.
    EXPECT_FALSE(isUsefulLocationQuery(QStringLiteral("Berlin now")));
}

TEST(ResearchMapPreviewPolicy, TheSearchLinkCarriesTheCleanedQueryWithOrWithoutAViewport)
{
    const auto link = googleMapsURL(QStringLiteral("  Kyoto? "));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->scheme(), QStringLiteral("https"));
    EXPECT_EQ(link->path(), QStringLiteral("/maps/search/"));
    const QUrlQuery items(*link);
    // The lists are compared in order, so "api" has to come before "query" as well as carry the
    // right value.
    EXPECT_EQ(items.queryItems(QUrl::FullyDecoded),
              (QList<QPair<QString, QString>>{{QStringLiteral("api"), QStringLiteral("1")}, {QStringLiteral("query"), QStringLiteral("Kyoto")}}));
    // A viewport leaves the link as it was, coordinates and zoom included: the query alone says
    // what is searched for.
    EXPECT_EQ(googleMapsURL(QStringLiteral("Kyoto"), ResearchMapViewport{35.0, 135.7, 10}), link);
    // An unescaped "&" would end the query value early and a "+" may be read as a space, so both
    // have to be percent-encoded.
    EXPECT_EQ(googleMapsURL(QStringLiteral("A & B+C")).value().query(QUrl::FullyEncoded),
              QStringLiteral("api=1&query=A%20%26%20B%2BC"));
    EXPECT_FALSE(googleMapsURL(QString()));
    // Not empty as given, but nothing is left once the punctuation is cleaned away.
    EXPECT_FALSE(googleMapsURL(QStringLiteral("?!.")));
    EXPECT_FALSE(googleMapsURL(QString(513, QLatin1Char('a'))));
    EXPECT_EQ(appleMapsLegalURL(), QUrl(QStringLiteral("https://www.openstreetmap.org/copyright")));
}

TEST(ResearchMapViewportPolicy, TheExtentGrowsWithTheRadiusBetweenItsBounds)
{
    struct Case {
        std::optional<double> radius;
        double latitudinal;
    };
    // Between the bounds the extent is 2.8 times the radius: 10000 gives 28000 and 50000 gives
    // 140000. 6428.57 would give just under 18000 and is raised to it, while 500000 would give
    // 1400000 and is held at 1200000. A missing, negative or NaN radius falls back to the least
    // extent.
    const QList<Case> cases = {{std::nullopt, 18000}, {-5, 18000}, {std::nan(""), 18000}, {6428.57, 18000},
                               {10000, 28000},        {50000, 140000}, {500000, 1200000}, {900000, 1200000}};
    for (const Case& c : cases) {
        const ResearchMapViewportDimensions d = ResearchMapViewportPolicy::dimensions(c.radius);
        EXPECT_DOUBLE_EQ(d.latitudinalMeters, c.latitudinal) << c.radius.value_or(-1);
        EXPECT_NEAR(d.longitudinalMeters, c.latitudinal * 16 / 9, 1e-6);
    }
    // A number worked out by hand, 140000 * 16 / 9, beside the loop's check that repeats the
    // formula.
    EXPECT_NEAR(ResearchMapViewportPolicy::dimensions(50000).longitudinalMeters, 248888.89, 0.01);
}

TEST(ResearchMapViewportPolicy, TheZoomFitsTheExtentIntoTheSnapshotsWidth)
{
    struct Case {
        double latitude;
        double meters;
        int zoom;
    };
    // The zoom is rounded down so that the extent still fits. At the equator a 256-pixel tile
    // world has about 156543 m per pixel at zoom 0; 32000 m over 556 pixels is about 57.6, a ratio
    // of 2720, or 2 to the 11.4, hence 11. At 46.5 degrees a pixel covers less ground and the same
    // extent needs 10. Extents of zero or less give 12, and extreme ones stop at 21 and 0.
    const QList<Case> cases = {{0, 32000, 11},        {46.5, 32000, 10}, {0, 2133333.33, 5}, {0, 0, 12},
                               {0, -3, 12},           {0, 1, 21},        {0, 1e12, 0},
                               // 89 degrees is computed as 85.
                               {89, 32000, ResearchMapViewportPolicy::googleZoomLevel(85, 32000)}};
    for (const Case& c : cases)
        EXPECT_EQ(ResearchMapViewportPolicy::googleZoomLevel(c.latitude, c.meters), c.zoom) << c.latitude << " " << c.meters;
    // The last row above compares the function with itself; this literal ties that row to a real
    // value.
    EXPECT_EQ(ResearchMapViewportPolicy::googleZoomLevel(85, 32000), 7);
}

}  // namespace
}  // namespace ploxen
