#include "speech/GroqCloudProvider.h"

#include "SpeechTestFakes.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Readiness = MeetingTranscriptionReadiness;
using test::FakeSpeechSettings;

TEST(MeetingTranscriptionReadiness, SnapshotCountsOnlyKeysTheMeetingRouteSends)
{
    const struct {
        const char* name;
        bool signedIn, ownKey;
        const char* provider;
        const char *groq, *byok, *openai;
        Readiness expected;
    } cases[] = {
        {"signed out, no keys", false, false, "groq", "", "", "", {Readiness::Kind::signedOut, {}, {}}},
        {"own key chosen, none saved", false, true, "groq", "", "", "", {Readiness::Kind::missingApiKey, {}, {}}},
        {"signed in comes before the missing own key", true, true, "groq", "", "", "", Readiness::ready(Readiness::Route::managedCloud)},
        {"a blank Groq key does not count", false, false, "groq", "   ", "", "", {Readiness::Kind::signedOut, {}, {}}},
        {"a Groq key counts without the own-key choice", false, false, "groq", "gsk", "", "", Readiness::ready(Readiness::Route::directKey)},
        {"a direct key wins over the managed cloud", true, false, "groq", "gsk", "", "", Readiness::ready(Readiness::Route::directKey)},
        {"OpenAI key for the openai provider", false, true, "openai", "", "", "sk", Readiness::ready(Readiness::Route::directKey)},
        {"OpenAI key for another provider", false, true, "anthropic", "", "", "sk", {Readiness::Kind::missingApiKey, {}, {}}},
        // The route never sends an own key while the own-key choice is off.
        {"own key saved but not chosen", false, false, "groq", "", "own", "", {Readiness::Kind::signedOut, {}, {}}},
        {"own key saved and chosen", false, true, "groq", "", "own", "", Readiness::ready(Readiness::Route::directKey)},
    };
    for (const auto& c : cases) {
        FakeSpeechSettings settings;
        settings.ownKey = c.ownKey;
        settings.byokProviderValue = QLatin1String(c.provider);
        settings.groqKey = QLatin1String(c.groq);
        settings.byokKey = QLatin1String(c.byok);
        settings.openaiKey = QLatin1String(c.openai);
        EXPECT_EQ(Readiness::currentSnapshot(settings, c.signedIn), c.expected) << c.name;
    }
}

TEST(MeetingTranscriptionReadiness, ResolveAndPresentation)
{
    EXPECT_EQ(Readiness::resolve(false, false, false, QStringLiteral(" \n ")).kind, Readiness::Kind::signedOut);
    const Readiness quota = Readiness::resolve(true, true, false, QStringLiteral("  quota exceeded  "));
    EXPECT_EQ(quota.kind, Readiness::Kind::providerUnavailable);
    EXPECT_EQ(quota.body(), QStringLiteral("  quota exceeded  "));
    EXPECT_NE(quota, Readiness::providerUnavailable(QStringLiteral("quota exceeded")));
    EXPECT_NE(Readiness::ready(Readiness::Route::managedCloud), Readiness::ready(Readiness::Route::directKey));

    const struct {
        Readiness readiness;
        bool canStart;
        Readiness::Action action;
        const char *title, *body, *button, *icon;
    } rows[] = {
        {Readiness::ready(Readiness::Route::managedCloud), true, Readiness::Action::none, "Ready to transcribe",
         "Managed cloud transcription is available for this account.", "Record", "mic.fill"},
        {Readiness::ready(Readiness::Route::directKey), true, Readiness::Action::none, "Ready to transcribe",
         "A saved Groq/BYOK key is available for meeting transcription.", "Record", "mic.fill"},
        {Readiness::providerUnavailable(QString()), false, Readiness::Action::retry, "Transcription provider unavailable",
         "Groq could not initialize. Try again after checking your account or API key.", "Retry", "exclamationmark.triangle.fill"},
        {{Readiness::Kind::signedOut, {}, {}}, false, Readiness::Action::login, "Log in to transcribe meetings",
         "Meeting recording needs a signed-in account or a saved Groq key.", "Log in", "person.crop.circle.badge.exclamationmark"},
        {{Readiness::Kind::missingApiKey, {}, {}}, false, Readiness::Action::addKey, "Add API key",
         "No usable Groq/BYOK key is saved. Add a key or use managed cloud access.", "Add key", "key.fill"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(row.readiness.canStartRecording(), row.canStart);
        EXPECT_EQ(row.readiness.primaryAction(), row.action);
        EXPECT_EQ(row.readiness.title(), QString::fromUtf8(row.title));
        EXPECT_EQ(row.readiness.body(), QString::fromUtf8(row.body));
        EXPECT_EQ(row.readiness.primaryActionTitle(), QString::fromUtf8(row.button));
        EXPECT_EQ(row.readiness.iconSystemName(), QString::fromUtf8(row.icon));
    }
}

}  // namespace
}  // namespace ploxen
