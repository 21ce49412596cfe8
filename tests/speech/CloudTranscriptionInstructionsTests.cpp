/*
 * Checks how the dictation prompt is put together: a fixed base, then a language line and a
 * vocabulary line, each added only when there is something to say.
 */
#include "speech/CloudTranscriptionInstructions.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using CloudTranscriptionInstructions::naturalDictationPrompt;
using CloudTranscriptionInstructions::naturalDictationPromptBase;

TEST(CloudTranscriptionInstructionsTests, AddsALanguageLineAndAVocabularyLineOnlyWhenTheyApply)
{
    // No value, an empty or blank one, and "auto" in any case with spaces around it all add
    // nothing.
    for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(QString()),
                                               std::optional<QString>(QStringLiteral("  ")), std::optional<QString>(QStringLiteral(" AUTO "))})
        EXPECT_EQ(naturalDictationPrompt(none), naturalDictationPromptBase);
    EXPECT_TRUE(naturalDictationPrompt(QStringLiteral("de-AT")).endsWith(QStringLiteral("Language hint: German. Transcribe in German and do not translate into English.")));
    // dex gives German as well, so the start of the code decides and not the part before a hyphen.
    EXPECT_TRUE(naturalDictationPrompt(QStringLiteral("dex")).contains(QStringLiteral("Language hint: German.")));
    EXPECT_TRUE(naturalDictationPrompt(QStringLiteral("en-GB")).contains(QStringLiteral("Language hint: English.")));
    EXPECT_TRUE(naturalDictationPrompt(QStringLiteral("PT-BR")).endsWith(QStringLiteral("Language hint: pt-br. Transcribe in this language and do not translate.")));

    QStringList terms;
    // Indexes 0, 15 and 30 are blank, which leaves 42 usable terms. Only 40 are kept, hence the 39
    // separators below.
    for (int i = 0; i < 45; ++i)
        terms.append(i % 15 == 0 ? QStringLiteral("  ") : QStringLiteral("t%1").arg(i));
    terms.append(QString(81, QLatin1Char('x')));
    const QString prompt = naturalDictationPrompt(QStringLiteral("en"), terms);
    const QStringList lines = prompt.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("Prefer these custom vocabulary terms exactly when they are spoken: t1, t2")));
    EXPECT_EQ(lines.at(2).count(QStringLiteral(", ")), 39);
    EXPECT_FALSE(prompt.contains(QString(81, QLatin1Char('x'))));
    // A term of 80 characters is still accepted: the base plus the vocabulary line, with no
    // language line between.
    EXPECT_EQ(naturalDictationPrompt(std::nullopt, {QString(80, QLatin1Char('y'))}).split(QLatin1Char('\n')).size(), 2);
}

}  // namespace
}  // namespace ploxen
