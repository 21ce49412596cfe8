/*
 * Checks how a typed place name is turned into a time zone and a display name, from a table of
 * names to expected zones and from inputs that amount to no place at all.
 */
#include "assistant/AssistantUtilityResponseBuilder.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

struct PlaceZoneCase {
    const char* place;
    const char* displayName;  // none: no zone
    const char* zone;
};

TEST(AssistantPlaceTimeZones, PlacesResolveByTableIdentifierOrCity)
{
    // Accents, case, spaces and punctuation are evened out first, so an apostrophe becomes a space
    // and "People's" is shown as "People S". Text after a comma is ignored, which leaves ",
    // nowhere" with no place to look up.
    const PlaceZoneCase cases[] = {
        {"São Paulo", "Sao Paulo", "America/Sao_Paulo"},
        {"sao paulo", "Sao Paulo", "America/Sao_Paulo"},
        {"People's Republic of China", "People S Republic Of China", "Asia/Shanghai"},
        {"Kyiv", "Kyiv", "Europe/Kyiv"},
        {"  US!  ", "Us", "America/New_York"},
        {"Berlin, Germany", "Berlin", "Europe/Berlin"},
        {"Indiana", "Indiana", "America/Indiana/Indianapolis"},
        {"los angeles", "Los Angeles", "America/Los_Angeles"},
        {"New York City", nullptr, nullptr},
        {", nowhere", nullptr, nullptr},
    };
    for (const PlaceZoneCase& c : cases) {
        SCOPED_TRACE(c.place);
        const auto resolved = AssistantUtilityResponseBuilder::resolveTimeZone(QString::fromUtf8(c.place));
        if (!c.displayName) {
            // The streamed part is evaluated only if the check fails, so the dereference happens
            // only when there is a value.
            EXPECT_FALSE(resolved) << resolved->timeZone.id().toStdString();
            continue;
        }
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->displayName, QString::fromUtf8(c.displayName));
        EXPECT_EQ(resolved->timeZone.id(), QByteArray(c.zone));
    }
}

TEST(AssistantPlaceTimeZones, AnEmptyPlaceIsTheUsersOwnZone)
{
    // Punctuation and spaces alone count as empty.
    for (const char* place : {"", "  ?! "}) {
        const auto resolved = AssistantUtilityResponseBuilder::resolveTimeZone(QString::fromUtf8(place));
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->displayName, QStringLiteral("local"));
        EXPECT_EQ(resolved->timeZone, QTimeZone::systemTimeZone());
    }
}

}  // namespace
}  // namespace ploxen
