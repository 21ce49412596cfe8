/*
 * Checks the defaults of a PolishRequest, the copy that swaps its name candidates, and how an
 * execution snapshot compares and picks cloud configurations by task. A default request asks for
 * deterministic work only, so models are used only when a caller turns them on.
 */
#include "records/PolishRequest.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

CloudTextChatConfiguration polishRequestConfiguration(const char* model)
{
    CloudTextChatConfiguration configuration;
    configuration.provider = QStringLiteral("groq");
    configuration.model = QString::fromUtf8(model);
    return configuration;
}

TEST(PolishRequest, DefaultsAreTheDeterministicOnesAndNamesChangeAlone)
{
    const PolishRequest plain;
    EXPECT_EQ(plain.languagePolicy, LanguagePolicy::preserveSpokenLanguage);
    EXPECT_FALSE(plain.dictationPlainTextMode);
    EXPECT_EQ(plain.dictionaryMode, DictionaryMode::preserveExactOnly);
    EXPECT_TRUE(plain.groundedNameCandidates.isEmpty());
    EXPECT_EQ(plain.executionSnapshot, TextPolishingExecutionSnapshot::deterministicOnly());

    PolishRequest named;
    named.groundedNameCandidates = {QStringLiteral("Kestrel")};
    named.thoughtAwareModelContext = ThoughtAwareModelContext{{ThoughtAwareDictationSignal::sideNote}, {}, {}};
    // This and the context above are set to values other than the defaults, so a copy that lost
    // them would be noticed.
    named.executionSnapshot.useLocalLLM = true;
    const PolishRequest cleared = named.withGroundedNameCandidates({});
    EXPECT_TRUE(cleared.groundedNameCandidates.isEmpty());
    // The expected request is a copy with only the names cleared; comparing it whole covers the
    // fields not named here.
    PolishRequest expected = named;
    expected.groundedNameCandidates.clear();
    EXPECT_EQ(cleared, expected);
}

TEST(PolishRequest, SnapshotEqualityAndConfigurationsByTask)
{
    TextPolishingExecutionSnapshot built{false, false, std::nullopt, {}, {}, {}};
    EXPECT_EQ(built, TextPolishingExecutionSnapshot::deterministicOnly());
    built.useLocalLLM = true;
    EXPECT_NE(built, TextPolishingExecutionSnapshot::deterministicOnly());

    TextPolishingExecutionSnapshot snapshot;
    snapshot.dictationCleanupCloudConfigurations = {polishRequestConfiguration("cleanup")};
    snapshot.fastTransformCloudConfigurations = {polishRequestConfiguration("fast")};
    // A task without configurations gets an empty list and does not borrow those of another task.
    EXPECT_TRUE(snapshot.cloudConfigurations(CloudTextTaskProfile::longForm).isEmpty());
    // value(0) returns a default-constructed configuration when the list is empty, so a wrong
    // lookup fails the comparison instead of reading out of range.
    EXPECT_EQ(snapshot.cloudConfigurations(CloudTextTaskProfile::dictationCleanup).value(0).model, QStringLiteral("cleanup"));
    EXPECT_EQ(snapshot.cloudConfigurations(CloudTextTaskProfile::fastTransform).value(0).model, QStringLiteral("fast"));
}

}  // namespace
}  // namespace ploxen
