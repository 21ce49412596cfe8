/*
 * Builds the wording and look of the home setup cards as pure functions: each takes a snapshot, a
 * status or a flag and returns a filled value, with no state kept between calls. Both progress
 * cards take their printed percentage from wholePercent and clamp the bar's fraction separately,
 * so bar and text agree at the edges. The sign-in flag adds or drops the sentence that dictation
 * already works, while signInCard takes whether signing in is possible at all.
 */
#include "ui/home/HomeSetupCardsPolicy.h"

#include <algorithm>
#include <cmath>

namespace ploxen::HomeSetupCardsPolicy {

// Truncates so that unfinished work never reads as done: 0.426 gives 42 and 0.999 gives 99; 100
// needs a fraction of at least 1.
int wholePercent(double fraction)
{
    // Tested first because converting NaN to int is undefined. Positive infinity also ends here,
    // as 0 rather than 100.
    if (!std::isfinite(fraction) || fraction <= 0)
        return 0;
    if (fraction >= 1)
        return 100;
    return static_cast<int>(std::trunc(fraction * 100));
}

// Failure alone picks symbol and tint; the lower part is chosen separately, with preparing tested
// before failure. A snapshot that is neither leaves `lower` empty, so nothing is drawn there.
TranscriptionCard transcriptionCard(const LocalTranscriptionSetupSnapshot& snapshot)
{
    TranscriptionCard card;
    const bool failure = snapshot.isFailure();
    card.symbol = failure ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("waveform.badge.magnifyingglass");
    card.tint = failure ? QStringLiteral("red") : QStringLiteral("blue");
    card.chip = snapshot.chipText();
    card.title = snapshot.title();
    card.footer = snapshot.footerText();
    card.subtitle = snapshot.subtitle();
    if (snapshot.isPreparing()) {
        const std::optional<double> progress = snapshot.progress();
        // A bar needs both a fraction and the snapshot's word that it is determinate; lacking
        // either, the card spins and `progress` and `progressLine` keep their defaults.
        if (!progress || !snapshot.showsDeterminateProgress()) {
            card.lower = QStringLiteral("spinner");
        } else {
            card.lower = QStringLiteral("bar");
            // Held to the same limits as wholePercent: 1.2 fills the bar beside "100%", and NaN
            // empties it beside "0%".
            card.progress = std::isfinite(*progress) ? std::clamp(*progress, 0.0, 1.0) : 0.0;
            // Reads the subtitle stored in the card above, so that assignment has to come first.
            card.progressLine = QString::number(wholePercent(*progress)) + QStringLiteral("% • ") + card.subtitle;
        }
    } else if (failure) {
        card.lower = QStringLiteral("retry");
    }
    return card;
}

namespace {

// The message is lower-cased before the search, so a new phrase must be written in lower case or
// it can never match.
bool namesAVirtualMachine(const QString& message)
{
    const QString lower = message.toLower();
    for (const char* phrase : {"virtual mac", "virtual machine", "could not finish on this mac", "could not finish on this computer"}) {
        if (lower.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

}  // namespace

LocalAICard localAICard(const QString& name, const LocalLLMStatus& status, bool signedIn)
{
    using Kind = LocalLLMStatus::Kind;
    // Carries its own trailing space, so it can be put before a sentence or be empty without
    // leaving a gap.
    const QString works = signedIn ? QStringLiteral("Dictation already works. ") : QString();
    LocalAICard card;
    const int percent = wholePercent(status.progress);
    // Decides whether the subtitle names a percentage. It looks at the raw fraction, not the whole
    // one: 0.004 still prints "(0%)", while exactly 0 ends the sentence with a full stop.
    const bool someProgress = std::isfinite(status.progress) && status.progress > 0;
    const QString brain = QStringLiteral("brain.head.profile");
    // Each case assigns a whole new card from five strings in the struct's order: tint, chip,
    // symbol, title, subtitle. That resets the remaining fields to their defaults, so the progress
    // and retry fields are set only after the switch.
    switch (status.kind) {
    case Kind::loading:
        card = {QStringLiteral("blue"), QStringLiteral("Downloading"), QStringLiteral("sparkles"), QStringLiteral("Downloading local AI"), {}};
        // arg() applies to the short percentage literal alone, so a "%1" inside the model's name
        // would stay as it is. At 0.426 the text ends in " (42%).".
        card.subtitle = works + QStringLiteral("Ploxen is downloading ") + name
                      + QStringLiteral(" for local rewrite and action extraction")
                      + (someProgress ? QStringLiteral(" (%1%).").arg(percent) : QStringLiteral("."));
        break;
    case Kind::warming:
        card = {QStringLiteral("blue"), QStringLiteral("Preparing"), QStringLiteral("sparkles"), QStringLiteral("Finishing local AI"), {}};
        card.subtitle = works + QStringLiteral("Ploxen is finishing ") + name + QStringLiteral(" on this computer")
                      + (someProgress ? QStringLiteral(" (%1%).").arg(percent) : QStringLiteral("."));
        break;
    case Kind::error:
        card = {QStringLiteral("yellow"), QStringLiteral("Optional"), brain, QStringLiteral("Local AI is optional"), {}};
        card.subtitle = works
                      + (namesAVirtualMachine(status.message)
                             ? QStringLiteral("This computer could not finish local AI, which can happen on some virtual machines. You "
                                              "can retry later.")
                             : QStringLiteral("Local AI could not finish yet. You can retry later or adjust the local model in Settings."));
        break;
    case Kind::notLoaded:
        card = {QStringLiteral("muted"), QStringLiteral("Later"), brain, QStringLiteral("Use local AI later"), {}};
        card.subtitle = works + QStringLiteral("Download ") + name
                      + QStringLiteral(" later if you want local rewrite and action extraction on this computer.");
        break;
    case Kind::ready:
        card = {QStringLiteral("green"), QStringLiteral("Ready"), brain, QStringLiteral("Local AI is ready"), {}};
        card.subtitle = QStringLiteral("Your selected local model is ready for rewrite and action extraction.");
        break;
    }
    card.showsProgress = status.kind == Kind::loading || status.kind == Kind::warming;
    // Exactly one of progress and retry is shown: every kind other than loading and warming, ready
    // included, gets the retry flag.
    card.showsRetry = !card.showsProgress;
    if (card.showsProgress) {
        card.progress = std::isfinite(status.progress) ? std::clamp(status.progress, 0.0, 1.0) : 0.0;
        card.progressLine = QString::number(percent) + QStringLiteral("% • You can keep using Ploxen while this finishes.");
    }
    return card;
}

QString injectionTitle(bool missingAccessibility)
{
    return missingAccessibility ? QStringLiteral("Turn on Accessibility") : QStringLiteral("Enable app-to-app paste");
}

QString injectionText(bool signedIn)
{
    const QString rest = QStringLiteral("Turn this on once so Ploxen can place text directly into your other apps.");
    return signedIn ? QStringLiteral("Dictation already works. ") + rest : rest;
}

SignInCard signInCard(bool canSignIn)
{
    SignInCard card;
    card.chip = QStringLiteral("SIGN-IN NEEDED");
    card.title = QStringLiteral("Sign in to start dictating");
    // Text and button follow the same flag, so a card without a button tells the user where to add
    // the backend.
    card.text = canSignIn ? QStringLiteral("Dictation starts once you're signed in: until then the trigger key records nothing.")
                          : QStringLiteral("Dictation starts once you're signed in, and signing in needs an account backend: add one "
                                           "in Settings → Advanced → Backend.");
    card.showsButton = canSignIn;
    return card;
}

}  // namespace ploxen::HomeSetupCardsPolicy
