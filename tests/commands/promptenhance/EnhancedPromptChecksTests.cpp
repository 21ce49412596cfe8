// The gate of enhanced prompts: what the sanitiser keeps, which headings count, and when a brief
// is too short for its source.

#include "commands/promptenhance/EnhancedPromptChecks.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Builds a brief with the ten required headings in the given style, where `{n}` stands for the
// number and `{t}` for the title. An empty `filler` leaves a blank line under each heading.
QString brief(const QString& headingStyle, const QString& filler = QString())
{
    const QStringList titles{QStringLiteral("Role"), QStringLiteral("Goal"), QStringLiteral("Current Context"), QStringLiteral("Requested Changes"),
                             QStringLiteral("Behavioral Rules"), QStringLiteral("UI / UX Direction"), QStringLiteral("Technical Constraints"),
                             QStringLiteral("Validation"), QStringLiteral("Done Criteria"), QStringLiteral("Assumptions")};
    QStringList lines;
    for (int i = 0; i < titles.size(); ++i)
        lines << QString(headingStyle).replace(QStringLiteral("{n}"), QString::number(i + 1)).replace(QStringLiteral("{t}"), titles[i]) << filler;
    return lines.join(QLatin1Char('\n'));
}

TEST(EnhancedPromptChecks, SanitisingAndSections)
{
    const QString full = brief(QStringLiteral("## {t}"), QStringLiteral("x"));
    // Only the chatty opening goes; the brief itself must come back character for character.
    EXPECT_EQ(EnhancedPromptChecks::sanitizeEnhancedPromptOutput(QStringLiteral("Sure! Here is the final prompt:\n\n") + full), full);
    EXPECT_EQ(EnhancedPromptChecks::sanitizeEnhancedPromptOutput(QStringLiteral("Rules:\nDetected purpose: x\nKeep this\n\n\n\nAnd this")),
              QStringLiteral("Keep this\n\nAnd this"));
    // If removing the leaked lines would leave nothing, the trimmed input is returned instead.
    // Only blank input gives an empty result, as the next check shows.
    EXPECT_EQ(EnhancedPromptChecks::sanitizeEnhancedPromptOutput(QStringLiteral(" Rules:\nDetected purpose: x ")),
              QStringLiteral("Rules:\nDetected purpose: x"));
    EXPECT_EQ(EnhancedPromptChecks::sanitizeEnhancedPromptOutput(QStringLiteral(" \n\t")), QString());
    EXPECT_TRUE(EnhancedPromptChecks::hasRequiredSections(full));
    // Numbered headings such as `1) Role` count like `##` ones, while bold titles and a single `#`
    // do not.
    EXPECT_TRUE(EnhancedPromptChecks::hasRequiredSections(brief(QStringLiteral("{n}) {t}"))));
    EXPECT_FALSE(EnhancedPromptChecks::hasRequiredSections(brief(QStringLiteral("**{t}**"))));
    EXPECT_FALSE(EnhancedPromptChecks::hasRequiredSections(brief(QStringLiteral("# {t}"))));
}

TEST(EnhancedPromptChecks, LengthAgainstTheSource)
{
    // Headings alone come to 177 characters: all sections are there, but far fewer than the 360
    // characters a longer source demands.
    const QString skeleton = brief(QStringLiteral("## {t}"));
    ASSERT_LT(skeleton.size(), 200);
    // Gives `n` words of equal length, so `n * letters + n - 1` characters. `words(30, 5)` and
    // `words(36, 4)` both have 179, so the different outcomes below come from the word count.
    const auto words = [](int n, int letters) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QString(letters, QLatin1Char('w'));
        return out.join(QLatin1Char(' '));
    };
    // A short source: only the sections count.
    EXPECT_FALSE(EnhancedPromptChecks::looksSuspiciouslyShortEnhancedPrompt(words(30, 5), skeleton));
    // 36 words in 180 characters: at least 360 characters and 68 words.
    const QString source36 = words(36, 4);
    EXPECT_TRUE(EnhancedPromptChecks::looksSuspiciouslyShortEnhancedPrompt(source36, skeleton));
    // Seven words of five letters under each heading add 70 words and 410 characters, 587 in all.
    // That clears both limits for the 36-word source but stays well below the 180 words needed for
    // 300.
    const QString longEnough = brief(QStringLiteral("## {t}"), words(7, 5));
    EXPECT_FALSE(EnhancedPromptChecks::looksSuspiciouslyShortEnhancedPrompt(source36, longEnough));
    // 300 words: at least 180 words.
    EXPECT_TRUE(EnhancedPromptChecks::looksSuspiciouslyShortEnhancedPrompt(words(300, 2), longEnough));

    test::LogCapture log;
    const PromptEnhanceExecutionMetadata metadata{QStringLiteral("pro_configured_cloud"), QStringLiteral("openai"), QStringLiteral("m"),
                                                  QStringLiteral("direct_openai")};
    // Without its opening phrase only `do it` is left, which has none of the sections.
    EXPECT_FALSE(EnhancedPromptChecks::validatedResult(QStringLiteral("Here is the final prompt: do it"), source36, metadata).has_value());
    // The expected text stops at `length=`, so the logged number is not fixed by this test.
    EXPECT_TRUE(log.contains(QStringLiteral("rejected candidate backend=pro_configured_cloud provider=openai model=m route=direct_openai length=")));
    const auto accepted = EnhancedPromptChecks::validatedResult(QStringLiteral("Sure.\n") + longEnough, source36, metadata);
    ASSERT_TRUE(accepted.has_value());
    // The accepted text is the sanitised one: `Sure.` is gone and the rest is unchanged.
    EXPECT_EQ(accepted->text, longEnough);
    EXPECT_TRUE(log.contains(QStringLiteral("accepted backend=pro_configured_cloud")));
}

}  // namespace
}  // namespace ploxen
