// A case-insensitive pattern whose sets are handed to ICU already closed over case matches exactly
// what ICU matches for the pattern as written: every code point of the Basic Multilingual Plane
// and a spread of the others, one at a time, and whole texts.

#include "platform/Regex.h"
#include "platform/RegexCaseClosure.h"

#include <gtest/gtest.h>

#include <unicode/regex.h>

#include <memory>
#include <optional>
#include <utility>

using namespace ploxen;

namespace {

// Where ICU itself, given the pattern as written, finds its first match in `text`.
std::optional<std::pair<qsizetype, qsizetype>> regexCaseClosureIcuMatch(icu::RegexMatcher& matcher, const QString& text)
{
    const icu::UnicodeString subject(reinterpret_cast<const UChar*>(text.constData()), static_cast<int32_t>(text.size()));
    matcher.reset(subject);
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher.find(status) || U_FAILURE(status))
        return std::nullopt;
    return std::pair<qsizetype, qsizetype>(matcher.start(status), matcher.end(status));
}

std::optional<std::pair<qsizetype, qsizetype>> regexCaseClosureOwnMatch(const Regex& regex, const QString& text)
{
    const std::optional<RegexMatch> match = regex.firstMatch(text);
    if (!match)
        return std::nullopt;
    return std::pair<qsizetype, qsizetype>(match->start(), match->end());
}

// ICU's own pattern and matcher for the pattern as written (the matcher points into the pattern).
struct RegexCaseClosureIcu {
    std::unique_ptr<icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
};

RegexCaseClosureIcu regexCaseClosureIcu(const QString& pattern, bool caseInsensitive)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError error{};
    const icu::UnicodeString text(reinterpret_cast<const UChar*>(pattern.constData()), static_cast<int32_t>(pattern.size()));
    RegexCaseClosureIcu icu;
    icu.pattern.reset(icu::RegexPattern::compile(text, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, error, status));
    if (U_SUCCESS(status))
        icu.matcher.reset(icu.pattern->matcher(status));
    if (U_FAILURE(status))
        icu.matcher.reset();
    return icu;
}

struct RegexCaseClosureCase {
    const char* pattern;
    bool caseInsensitiveOption;
    bool closed;  // whether its sets are handed over closed
};

const RegexCaseClosureCase kRegexCaseClosureCases[] = {
    {"(?i)[\\p{L}\\p{N}]", false, true},  // not closed under case by itself: U+0345 joins
    {"(?<![\\p{L}\\p{M}\\p{N}-])x", true, true},
    {"(?i)[^a]", false, true},  // closed, then negated: not "A"
    {"(?i)[^,.;!?]", false, true},
    {"(?i)[A-Z]", false, true},
    {"(?im)[\\p{Lu}]", false, true},
    {"[[:alpha:]äöüÄÖÜß -]", true, true},
    {"(?i)[kßσ\\u0130\\x{1E9E}\\-\\]]", false, true},
    {"(?i)[\\d\\s'’]", false, true},
    {"(?i)[^\\p{Lu}\\n]", false, true},
    {"(?i)\\p{Ll}|\\P{L}", false, true},
    {"(?i)\\P{Lu}", false, true},  // closed, then negated: no cased letter at all
    {"(?i)[\\P{Lu}a]", false, false},  // a negated property among other members is not read
    {"(?i)[\\w]", false, false},           // \w is not read here
    {"(?i)[[a-z]&&[^q]]", false, false},   // nor are set operations
    {"(?i)a(?m)[e-f]", false, false},       // other flag groups after the start are not read
    {"[\\p{L}]", false, false},             // case-sensitive: nothing to close
};

TEST(RegexCaseClosure, EachCodePointMatchesAsIcuMatchesThePatternAsWritten)
{
    for (const RegexCaseClosureCase& c : kRegexCaseClosureCases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(RegexCaseClosure::closedPattern(pattern, c.caseInsensitiveOption) != pattern, c.closed);
        const Regex own(pattern, c.caseInsensitiveOption ? Regex::CaseInsensitive : Regex::Options());
        ASSERT_TRUE(own.isValid()) << own.errorString().toStdString();
        const RegexCaseClosureIcu icu = regexCaseClosureIcu(pattern, c.caseInsensitiveOption);
        ASSERT_TRUE(icu.matcher);
        int differences = 0;
        for (char32_t cp = 0; cp <= 0x10FFFF && differences < 5; cp += cp < 0x10000 ? 1 : 37) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            const QString text = QString::fromUcs4(&cp, 1);
            const auto expected = regexCaseClosureIcuMatch(*icu.matcher, text);
            if (regexCaseClosureOwnMatch(own, text) != expected) {
                ++differences;
                ADD_FAILURE() << "U+" << std::hex << uint(cp) << (expected ? " matches as written" : " does not match as written");
            }
        }
    }
}

TEST(RegexCaseClosure, WholeTextsMatchAsIcuMatchesThePatternsAsWritten)
{
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"(?i)\\b(to|with|for)\\s+([\\p{L}\\p{M}'-]{2,})\\s*(?:[,;]\\s*(?<![\\p{L}\\p{M}\\p{N}-])(?:scratch\\ that|ich\\ meinte))",
         "Send it TO Anna-Lena, SCRATCH THAT to Jo"},
        {"(?i)\\bden\\s+([\\p{Lu}][\\p{L}\\p{M}-]+)\\s*(?:[,;]\\s*(?:ich\\ meinte))", "frag den müller; Ich meinte den Maier"},
        {"(?i)(den\\s+)[^,.;!?]+?\\s*[,;]", "Nimm DEN Zug um acht, nein"},
        {"(?i)\\bzwischen\\s+([[:alpha:]äöüÄÖÜß -]+?)\\s+und\\s+([[:alpha:]äöüÄÖÜß -]+?)\\b", "ZWISCHEN Straße und GRÜN"},
        {"(?im)^(Status:\\s*)([[:alpha:]]+)-([[:alpha:]]+)\\b", "note\nstatus: ON-hold"},
        {"(?i)(?<![\\p{L}\\p{N}])(?:erstens)(?![\\p{L}\\p{N}])", "Also ERSTENS, zweitens"},
        {"(?i)[\\p{L}]+\\d", "ǅemal9"},
        // A set inside "(?-i:...)" keeps its case, one after the group is closed again.
        {"(?i)a(?-i:[b-d(])[e-f]", "xAbF aBf a(E"},
        {"(?i)a(?-i:b(?i:[c-d]))\\P{Lu}", "ABc1 abCd aBcA abD1"},
        {"(?i)\\b((?-i:\\p{Lu})[\\p{L}\\p{M}-]{2,})\\s*[,;]", "the berlin, and then München; ok"},
        {"(?i)\\b((?-i:[A-Z])[A-Za-z-]{2,})\\s*[,;]", "send to paris, or Rome; fine"},
    };
    for (const auto& c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.pattern);
        EXPECT_NE(RegexCaseClosure::closedPattern(pattern, false), pattern);
        const Regex own(pattern);
        ASSERT_TRUE(own.isValid()) << own.errorString().toStdString();
        const RegexCaseClosureIcu icu = regexCaseClosureIcu(pattern, false);
        ASSERT_TRUE(icu.matcher);
        const auto expected = regexCaseClosureIcuMatch(*icu.matcher, text);
        ASSERT_TRUE(expected) << "every case matches somewhere";
        EXPECT_EQ(regexCaseClosureOwnMatch(own, text), expected);
        QList<std::pair<qsizetype, qsizetype>> all;
        for (const RegexMatch& m : own.allMatches(text))
            all << std::pair<qsizetype, qsizetype>(m.start(), m.end());
        QList<std::pair<qsizetype, qsizetype>> icuAll;
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString subject(reinterpret_cast<const UChar*>(text.constData()), static_cast<int32_t>(text.size()));
        icu.matcher->reset(subject);
        while (icu.matcher->find(status))
            icuAll << std::pair<qsizetype, qsizetype>(icu.matcher->start(status), icu.matcher->end(status));
        EXPECT_EQ(all, icuAll);
    }
}

}  // namespace
