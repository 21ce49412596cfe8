// Whether a transcript is a compose command, with whose recipient and body, and whether research
// routing stands back for it.

#include "commands/MessageComposeRoutingPolicy.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const QString kComposeCommand = QStringLiteral("write an email to Anna that I am running late");

TEST(MessageComposeRoutingPolicy, ResolvedIntent)
{
    const MessageIntent parsed = MessageIntentDetector::shared().parse(kComposeCommand);
    ASSERT_TRUE(parsed.isMessage);
    const DetectedIntent confidentMessage{IntentCategory::message, 0.9, QStringLiteral("Bob"), QStringLiteral("hi"), std::nullopt};
    const DetectedIntent unsureMessage{IntentCategory::message, 0.5, QStringLiteral("Bob"), QStringLiteral("hi"), std::nullopt};
    const DetectedIntent confidentRephrase{IntentCategory::rephrase, 0.95, std::nullopt, std::nullopt, std::nullopt};
    const QString plain = QStringLiteral("I can't make it tonight");
    const struct {
        const char* name;
        QString text;
        DetectedIntent detected;
        bool allowAI;
        bool requirePrefix;
        MessageIntent expected;
    } cases[] = {
        {"routing not allowed", kComposeCommand, confidentMessage, false, false, MessageIntent::none()},
        {"no compose prefix where one is required", QStringLiteral("Anna should know I am running late"), confidentMessage, true, true,
         MessageIntent::none()},
        // The confident detection decides without the message detector.
        {"confident detection", kComposeCommand, confidentMessage, true, false,
         MessageIntent{true, QStringLiteral("Bob"), QStringLiteral("hi"), kComposeCommand}},
        {"unsure detection yields to the detector", kComposeCommand, unsureMessage, true, false, parsed},
        {"unsure detection when the detector finds none", plain, unsureMessage, true, false,
         MessageIntent{true, QStringLiteral("Bob"), QStringLiteral("hi"), plain}},
        {"another category still finds the message", kComposeCommand, confidentRephrase, true, true, parsed},
        {"nothing", plain, DetectedIntent::none(), true, false, MessageIntent::none()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageComposeRoutingPolicy::resolvedIntent(c.text, c.detected, c.allowAI, c.requirePrefix), c.expected) << c.name;

    EXPECT_TRUE(MessageComposeRoutingPolicy::mayRouteToComposeIntent(false, plain));
    EXPECT_FALSE(MessageComposeRoutingPolicy::mayRouteToComposeIntent(true, plain));
    EXPECT_TRUE(MessageComposeRoutingPolicy::mayRouteToComposeIntent(true, kComposeCommand));
}

TEST(MessageComposeRoutingPolicy, ResearchStandsBackForACompose)
{
    const struct {
        const char* text;
        bool suppress;
    } cases[] = {
        {"write an email to Anna that I am running late", true},
        // A compose about an article keeps research routing, accents and symbols folded away.
        {"schreib eine E-Mail an Anna mit dem Artikel über Solarenergie", false},
        {"write an email to Anna with the ártícle about solar power", false},
        {"write an email to Anna with the research-brief", false},
        // Without a compose prefix research routing is never held back.
        {"Anna should know I am running late", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageComposeRoutingPolicy::shouldSuppressResearchRoutingForCompose(QString::fromUtf8(c.text)), c.suppress) << c.text;
}

}  // namespace
}  // namespace ploxen
