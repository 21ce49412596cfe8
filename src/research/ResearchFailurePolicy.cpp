/*
 * Sorts a research error into one of the six reasons and gives the wording for a reason. The
 * sorting goes from the surest evidence to the weakest: the error's own cancellation flag, then
 * its typed service or proxy error, and last the words of its description. Nothing is stored
 * between calls, so the order of the checks inside each function is what decides the result. The
 * remaining functions build fixed or lightly filled texts for warnings, handoffs and fallbacks.
 */
#include "research/ResearchFailurePolicy.h"

#include "platform/RawValues.h"
#include "research/ResearchError.h"
#include "settings/ApiKeyPreferences.h"
#include "settings/ShortcutCaptions.h"

#include <QStringList>

#include <array>
#include <initializer_list>
#include <utility>

namespace ploxen::ResearchFailurePolicy {

namespace {

// Read in both directions, by toString and by reasonFromString. A new reason needs a row here, a
// larger array size, and a case in message().
constexpr std::array<std::pair<Reason, const char*>, 6> kReasons{{
    {Reason::cancelled, "cancelled"},
    {Reason::noAnswers, "no_answers"},
    {Reason::missingByokAndProxy, "missing_byok_and_proxy"},
    {Reason::proxyAuthExpired, "proxy_auth_expired"},
    {Reason::managedCloudUnavailable, "managed_cloud_unavailable"},
    {Reason::keyringLeftLocked, "keyring_left_locked"},
}};

// The comparison is case-sensitive, so the fragments must be written in lower case to match the
// lowered text the caller passes.
bool researchFailurePolicyContainsAny(const QString& text, std::initializer_list<const char*> fragments)
{
    for (const char* fragment : fragments) {
        if (text.contains(QLatin1String(fragment)))
            return true;
    }
    return false;
}

// An error known only by its description: the first group whose words it contains decides.
Reason reasonForDescription(const QString& description)
{
    // The keyring's words come whole from the key's reader, and say what the user can do.
    if (description == ApiKeyPreferences::kKeyringLeftLockedMessage || description == ApiKeyPreferences::kKeyringStillWaitingMessage)
        return Reason::keyringLeftLocked;
    // Lowered only after the keyring comparison above, which needs the description in its original
    // case and in full.
    const QString text = description.toLower();
    if (researchFailurePolicyContainsAny(text, {"cancelled", "canceled"}))
        return Reason::cancelled;
    // The groups are tried in order, so "Request cancelled, no results" has already left as
    // cancelled before this line is reached.
    if (researchFailurePolicyContainsAny(text, {"no results", "no response content", "no answers"}))
        return Reason::noAnswers;
    // "Missing cloud session" means there was nothing to sign in with, while "cloud session
    // invalid" in the next group means a session existed and was refused.
    if (researchFailurePolicyContainsAny(text, {"no groq api key configured", "missing device token", "missing cloud session"}))
        return Reason::missingByokAndProxy;
    if (researchFailurePolicyContainsAny(text, {"not authenticated", "cloud session invalid", "device token invalid", "device identity changed"}))
        return Reason::proxyAuthExpired;
    // An expired certificate is a failed secure connection, not an expired session: telling the
    // user to sign in again would not help.
    if (text.contains(QLatin1String("expired")) && !text.contains(QLatin1String("certificate")))
        return Reason::proxyAuthExpired;
    // The catch-all: an empty description ends here, and so does "certificate has expired".
    return Reason::managedCloudUnavailable;
}

}  // namespace

QString toString(Reason reason) { return rawValue(kReasons, reason); }
std::optional<Reason> reasonFromString(const QString& raw) { return caseForRawValue(kReasons, raw); }

Reason reason(const ResearchError& error)
{
    // Asked first, so a cancelled request is reported as cancelled whatever else the error
    // carries.
    if (error.isCancellation())
        return Reason::cancelled;
    // A service error of another kind is not decided here; it goes on to the checks below and may
    // end up judged by its description.
    if (const auto service = error.serviceError(); service && service->kind() == ResearchServiceError::Kind::noResults)
        return Reason::noAnswers;
    // Each of the three proxy kinds returns, so the wording of such an error has no influence on
    // the reason.
    if (const auto proxy = error.proxyError()) {
        switch (proxy->kind) {
        case ResearchProxyError::Kind::notAuthenticated:
            return Reason::proxyAuthExpired;
        case ResearchProxyError::Kind::notConfigured:
            return Reason::missingByokAndProxy;
        case ResearchProxyError::Kind::other:
            return Reason::managedCloudUnavailable;
        }
    }
    return reasonForDescription(error.description());
}

QString message(Reason reason)
{
    // There is no default case, which lets a compiler warn when a new reason has no text. The
    // empty string after the switch is for a value outside the enumerators.
    switch (reason) {
    case Reason::cancelled:
        return QStringLiteral("Research cancelled.");
    case Reason::noAnswers:
        return QStringLiteral("I couldn't find a reliable answer yet.");
    case Reason::missingByokAndProxy:
        return QStringLiteral("Sign in or add an API key to use AI research.");
    case Reason::proxyAuthExpired:
        return QStringLiteral("Your managed cloud session expired. Please try again.");
    case Reason::managedCloudUnavailable:
        return QStringLiteral("AI research is currently unavailable.");
    case Reason::keyringLeftLocked:
        // Both keyring messages map to this one reason, so a text made from the reason has the
        // left-locked wording.
        return ApiKeyPreferences::kKeyringLeftLockedMessage;
    }
    return {};
}

ResearchError keyringKeptTheKey(bool stillWaiting)
{
    // The constant goes in unchanged because reasonForDescription recognises a keyring error by
    // comparing the whole text, not by fragments.
    return ResearchError::other(stillWaiting ? ApiKeyPreferences::kKeyringStillWaitingMessage : ApiKeyPreferences::kKeyringLeftLockedMessage);
}

QString cloudAccessWarningMessage()
{
    return QStringLiteral("This query needs cloud access. You're not logged in and no API key is configured. "
                          "Log in or add an API key in Settings to continue.");
}

QString retryFailureMessage()
{
    return QStringLiteral("I couldn't retrieve a reliable answer right now. Please try again in a moment.");
}

QString webVerificationUnavailableMessage()
{
    return QStringLiteral("Showing the best direct answer available. Live web verification is unavailable right now.");
}

FactualAnswer agentWorkflowHandoffAnswer(const QString& question)
{
    // A fixed text: no model wrote it.
    return FactualAnswer{question,
                         QStringLiteral("This needs the local agent lane.\n\nUse %1 for local files, desktop "
                                        "actions, app control, calendar checks, notes, or tool workflows.")
                             .arg(ShortcutCaptions::action(ShortcutAction::agentMode)),
                         {},
                         FactualAnswer::Style::warning,
                         true};
}

QString snippetOnlyAnswer(const QList<PaperResult>& sources)
{
    // The limit counts sources, not snippets: a source with a blank snippet still uses one of the
    // three places.
    constexpr qsizetype kMostSources = 3;
    QStringList lines;
    for (qsizetype i = 0; i < sources.size() && i < kMostSources; ++i) {
        const PaperResult& source = sources[i];
        QString line = QStringLiteral("- ") + source.title;
        const QString snippet = source.snippet.trimmed();
        // With a snippet the line reads "- Title: snippet"; without one the colon is left out and
        // it is just "- Title".
        if (!snippet.isEmpty())
            line += QStringLiteral(": ") + snippet;
        lines << line;
    }
    // Checked before the heading is prepended; afterwards the list would no longer be empty and
    // the heading could stand alone.
    if (lines.isEmpty())
        return retryFailureMessage();
    lines.prepend(QStringLiteral("I couldn't use live cloud retrieval, but I found these web hints:"));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ploxen::ResearchFailurePolicy
