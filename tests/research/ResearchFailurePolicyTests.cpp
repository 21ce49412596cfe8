/*
 * Pins how research errors turn into a small set of failure reasons, and the text the user reads
 * for them. Two tables pair inputs with expected results, one for the raw values and messages and
 * one for classifying errors, so a new rule is covered by adding a row. The remaining tests hold
 * the fixed texts, the warning that hands a question to the local agent, and the list built from
 * web snippets when live retrieval can't be used. The tests share no state and can run in any
 * order.
 */
#include "research/ResearchFailurePolicy.h"

#include "research/ResearchError.h"
#include "settings/ApiKeyPreferences.h"
#include "settings/ShortcutCaptions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using ResearchFailurePolicy::Reason;

// Converts in both directions, so a raw value changed on one side alone fails here.
TEST(ResearchFailurePolicy, ReasonsReadOnlyTheirRawValuesAndEachHasItsMessage)
{
    const struct {
        Reason reason;
        // What toString gives and reasonFromString has to accept back.
        const char* raw;
        const char* message;
    } cases[] = {
        {Reason::cancelled, "cancelled", "Research cancelled."},
        {Reason::noAnswers, "no_answers", "I couldn't find a reliable answer yet."},
        {Reason::missingByokAndProxy, "missing_byok_and_proxy", "Sign in or add an API key to use AI research."},
        {Reason::proxyAuthExpired, "proxy_auth_expired", "Your managed cloud session expired. Please try again."},
        {Reason::managedCloudUnavailable, "managed_cloud_unavailable", "AI research is currently unavailable."},
        {Reason::keyringLeftLocked, "keyring_left_locked",
         "Your keyring stayed locked, so your API key could not be read. Unlock your keyring and try again."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResearchFailurePolicy::toString(c.reason), QString::fromUtf8(c.raw));
        EXPECT_EQ(ResearchFailurePolicy::reasonFromString(QString::fromUtf8(c.raw)), c.reason);
        EXPECT_EQ(ResearchFailurePolicy::message(c.reason), QString::fromUtf8(c.message));
    }
    // Near misses: the enumerator's own spelling, a capital letter, a space for the underscore,
    // and no text. Matching is exact and case-sensitive, and an unknown string gives nullopt
    // instead of a default reason.
    for (const char* bad : {"noAnswers", "Cancelled", "no answers", ""})
        EXPECT_EQ(ResearchFailurePolicy::reasonFromString(QString::fromUtf8(bad)), std::nullopt) << bad;
}

// Errors made with other() carry just a text, so their words decide, in any letter case: "NO
// ANSWERS" still counts. Backend errors go by their kind, which is why "HTTP 503: token expired"
// doesn't count as an expired session.
TEST(ResearchFailurePolicy, ErrorsAreClassifiedByKindFirstThenByTheirDescription)
{
    // Some rows hold two matching phrases to fix the order of the rules. "no results, session
    // expired" gives noAnswers, so that rule runs before the expiry rule; "missing device token
    // (expired)" gives missingByokAndProxy, so a missing key also comes before expiry. Text that
    // matches nothing, and no text at all, end as managedCloudUnavailable.
    const struct {
        // Printed on failure, since the error itself wouldn't tell which row went wrong.
        const char* name;
        ResearchError error;
        Reason reason;
    } cases[] = {
        {"cancelled task", ResearchError::cancellation(), Reason::cancelled},
        // A cancellation is known as one whatever its text says.
        {"cancelled task saying no results", ResearchError::cancellation(QStringLiteral("no results")), Reason::cancelled},
        {"canceled request", ResearchError::other(QStringLiteral("The request was canceled.")), Reason::cancelled},
        {"no results", ResearchError::service(ResearchServiceError::noResults()), Reason::noAnswers},
        {"research timeout", ResearchError::service(ResearchServiceError::timeout()), Reason::managedCloudUnavailable},
        {"rate limited", ResearchError::service(ResearchServiceError::rateLimited()), Reason::managedCloudUnavailable},
        {"backend not configured", ResearchError::proxy({ResearchProxyError::Kind::notConfigured, QStringLiteral("x")}),
         Reason::missingByokAndProxy},
        {"backend rejected credentials", ResearchError::proxy({ResearchProxyError::Kind::notAuthenticated, QStringLiteral("x")}),
         Reason::proxyAuthExpired},
        // Other backend errors are alike, whatever their text.
        {"backend HTTP failure", ResearchError::proxy({ResearchProxyError::Kind::other, QStringLiteral("HTTP 503: token expired")}),
         Reason::managedCloudUnavailable},
        {"empty reply", ResearchError::other(QStringLiteral("No response content from model")), Reason::noAnswers},
        {"no answers", ResearchError::other(QStringLiteral("The web gave NO ANSWERS")), Reason::noAnswers},
        {"no groq key", ResearchError::other(QStringLiteral("No Groq API key configured")), Reason::missingByokAndProxy},
        {"missing device token", ResearchError::other(QStringLiteral("Missing device token")), Reason::missingByokAndProxy},
        {"missing session", ResearchError::other(QStringLiteral("missing cloud session")), Reason::missingByokAndProxy},
        {"token expired", ResearchError::other(QStringLiteral("Token expired")), Reason::proxyAuthExpired},
        {"not authenticated", ResearchError::other(QStringLiteral("User not authenticated")), Reason::proxyAuthExpired},
        {"session invalid", ResearchError::other(QStringLiteral("Cloud session invalid")), Reason::proxyAuthExpired},
        {"device token invalid", ResearchError::other(QStringLiteral("device token invalid")), Reason::proxyAuthExpired},
        {"identity changed", ResearchError::other(QStringLiteral("Device identity changed")), Reason::proxyAuthExpired},
        {"earlier rule wins", ResearchError::other(QStringLiteral("no results, session expired")), Reason::noAnswers},
        {"key before expiry", ResearchError::other(QStringLiteral("missing device token (expired)")), Reason::missingByokAndProxy},
        // An expired certificate is a broken secure connection, not an expired session.
        {"expired certificate", ResearchError::other(QStringLiteral("The certificate has expired")),
         Reason::managedCloudUnavailable},
        {"anything else", ResearchError::other(QStringLiteral("Host unreachable")), Reason::managedCloudUnavailable},
        {"no description", ResearchError::other({}), Reason::managedCloudUnavailable},
        {"retry unavailable", ResearchError::historyRetry(ResearchHistoryRetryError::unavailable),
         Reason::managedCloudUnavailable},
        // The keyring's words, from whichever reader of an own key; other words about it are not.
        {"keyring left locked", ResearchFailurePolicy::keyringKeptTheKey(false), Reason::keyringLeftLocked},
        {"keyring still waiting", ResearchFailurePolicy::keyringKeptTheKey(true), Reason::keyringLeftLocked},
        {"a chat's refusal", ResearchError::other(ApiKeyPreferences::kKeyringLeftLockedMessage), Reason::keyringLeftLocked},
        {"keyring named elsewhere", ResearchError::other(QStringLiteral("keyring locked")), Reason::managedCloudUnavailable},
    };
    // EXPECT lets the loop go on, so one run reports all rows that a changed rule breaks.
    for (const auto& c : cases)
        EXPECT_EQ(ResearchFailurePolicy::reason(c.error), c.reason) << c.name;
}

TEST(ResearchFailurePolicy, FixedTexts)
{
    // Just the opening and the mention of Settings are held, so the advice after the opening can
    // be reworded without touching this test.
    const QString warning = ResearchFailurePolicy::cloudAccessWarningMessage();
    EXPECT_TRUE(warning.startsWith(
        QStringLiteral("This query needs cloud access. You're not logged in and no API key is configured. ")));
    EXPECT_TRUE(warning.contains(QStringLiteral("Settings")));
    // Compared in full, because snippetOnlyAnswer also returns this text when it has no hints.
    EXPECT_EQ(ResearchFailurePolicy::retryFailureMessage(),
              QStringLiteral("I couldn't retrieve a reliable answer right now. Please try again in a moment."));
    EXPECT_EQ(ResearchFailurePolicy::webVerificationUnavailableMessage(),
              QStringLiteral("Showing the best direct answer available. Live web verification is unavailable right now."));
    EXPECT_EQ(errorDescription(ResearchHistoryRetryError::unavailable), QStringLiteral("Retry is unavailable right now."));
}

TEST(ResearchFailurePolicy, TheHandoffAnswerIsAWarningWithoutSourcesForAnyQuestion)
{
    // A null question has to pass through as well: the question is carried into the answer and
    // doesn't change its text.
    for (const QString& question : {QString(), QStringLiteral("open my downloads folder")}) {
        const FactualAnswer answer = ResearchFailurePolicy::agentWorkflowHandoffAnswer(question);
        EXPECT_EQ(answer.question, question);
        // The shortcut is filled in from ShortcutCaptions, so the expected text follows the
        // caption in use and no key name is written down here.
        EXPECT_EQ(answer.answer, QStringLiteral("This needs the local agent lane.\n\nUse %1 for local files, desktop "
                                                "actions, app control, calendar checks, notes, or tool workflows.")
                                     .arg(ShortcutCaptions::action(ShortcutAction::agentMode)));
        EXPECT_TRUE(answer.sources.isEmpty());
        EXPECT_EQ(answer.style, FactualAnswer::Style::warning);
    }
}

// Builds a web result whose id and link derive from the title, so hints with different titles stay
// distinct. The values go in by position and must follow the order PaperResult expects.
PaperResult hint(const QString& title, const QString& snippet)
{
    return PaperResult{QStringLiteral("id-") + title, title, {}, QStringLiteral("Web"), Date(0),
                       QUrl(QStringLiteral("https://example.org/") + title), snippet, ResearchSource::web};
}

TEST(ResearchFailurePolicy, TheSnippetAnswerListsAtMostThreeHints)
{
    // Covers the snippet forms: padded, whitespace only, null and plain. Five hints are given so
    // that the limit of three cuts something off.
    const QList<PaperResult> five = {hint(QStringLiteral("One"), QStringLiteral("  first\n")),
                                     hint(QStringLiteral("Two"), QStringLiteral(" \n\t ")),
                                     hint(QStringLiteral("Three"), QString()),
                                     hint(QStringLiteral("Four"), QStringLiteral("fourth")),
                                     hint(QStringLiteral("Five"), QStringLiteral("fifth"))};
    // The snippet is trimmed, and when nothing is left the colon goes too, giving "- Two" and not
    // "- Two: ". A hint without a snippet still uses up a place: Four has one, yet doesn't move up
    // to replace Two.
    EXPECT_EQ(ResearchFailurePolicy::snippetOnlyAnswer(five),
              QStringLiteral("I couldn't use live cloud retrieval, but I found these web hints:\n"
                             "- One: first\n"
                             "- Two\n"
                             "- Three"));
    // The title's own spaces stay, hence two spaces after the dash and one before the colon, while
    // snippets are trimmed.
    EXPECT_EQ(ResearchFailurePolicy::snippetOnlyAnswer({hint(QStringLiteral(" Spaced "), QStringLiteral("s"))}),
              QStringLiteral("I couldn't use live cloud retrieval, but I found these web hints:\n-  Spaced : s"))
        << "titles are taken unchanged";
    // Without hints the heading would introduce an empty list, so the general retry text is given
    // instead.
    EXPECT_EQ(ResearchFailurePolicy::snippetOnlyAnswer({}), ResearchFailurePolicy::retryFailureMessage());
}

}  // namespace
}  // namespace ploxen
