#pragma once

// What the overview column's setup cards say: the sign-in card while nobody is signed in, the
// local transcription card from the on-device setup's snapshot, the local AI card from the chosen
// model's status, and the texts of the text-injection card. Texts that named the Mac name this
// computer.

#include "records/LocalLLMStatus.h"
#include "speech/TranscriptionSnapshots.h"

#include <QString>

namespace ploxen::HomeSetupCardsPolicy {

// A fraction as whole per cent, truncated toward zero; outside 0...1 (or not a number) it is held
// to 0 and 100.
int wholePercent(double fraction);

struct TranscriptionCard {
    QString symbol;
    QString tint;  // "red" after a failure, else "blue"
    QString chip, title, footer;
    // "spinner" (with the subtitle), "bar" (with the progress line), "retry" or "" (nothing).
    QString lower;
    QString subtitle;
    double progress = 0;
    QString progressLine;
};
TranscriptionCard transcriptionCard(const LocalTranscriptionSetupSnapshot& snapshot);

struct LocalAICard {
    QString tint;  // "blue", "yellow", "muted" or "green"
    QString chip, symbol, title, subtitle;
    bool showsProgress = false;
    double progress = 0;
    QString progressLine;
    bool showsRetry = false;
};
// `signedIn`: an account is signed in. Dictation records only for one, so only then do the cards
// say that dictation already works.
LocalAICard localAICard(const QString& modelName, const LocalLLMStatus& status, bool signedIn);

QString injectionTitle(bool missingAccessibility);
QString injectionText(bool signedIn);

// The card shown while nobody is signed in: dictation waits for a sign-in, which needs an account
// backend (`canSignIn`); the button is offered only where signing in can work.
struct SignInCard {
    QString chip, title, text;
    bool showsButton = false;
};
SignInCard signInCard(bool canSignIn);

}  // namespace ploxen::HomeSetupCardsPolicy
