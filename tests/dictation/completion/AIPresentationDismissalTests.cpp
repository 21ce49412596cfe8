/*
 * Checks how a finished dictation with nothing to show is mapped to a dismissal reason, and how
 * that reason is carried to the notch and the overlay. A journal stands in for the interface and
 * runs the effect or refuses it, so the same call can be tried for a live cycle and an ended one.
 */
#include "dictation/completion/AIPresentationDismissal.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct DismissalJournal {
    bool effectAllowed = true;
    QStringList calls;

    AIPresentationDismissal::Operations operations()
    {
        AIPresentationDismissal::Operations ops;
        // The dismissal passes its work in as an effect; running it or not here, and returning the
        // same flag, imitates a cycle that is current or over.
        ops.applyPostTerminalEffect = [this](const std::function<void()>& effect, const DictationCycleID&) {
            if (effectAllowed)
                effect();
            return effectAllowed;
        };
        ops.setNotchAIPresentationPinned = [this](bool pinned, const QString& reason) {
            // A bool passed to arg prints as 0 or 1, so unpinning reads pinned(0,...) and a forced
            // hide reads hide(1).
            calls << QStringLiteral("pinned(%1,%2)").arg(pinned).arg(reason);
        };
        ops.hideNotch = [this](bool force) { calls << QStringLiteral("hide(%1)").arg(force); };
        ops.handAIPresentationToOverlay = [this](const QString& phase, const std::optional<QUuid>& token) {
            calls << QStringLiteral("overlay(%1,%2)").arg(phase, token ? QStringLiteral("token") : QStringLiteral("none"));
        };
        return ops;
    }
};

TEST(AIPresentationDismissal, EachDismissedRoadHasItsReason)
{
    EXPECT_EQ(AIPresentationDismissal::reason(QStringLiteral("wake_stop_phrase")), QStringLiteral("transcriptionCompleted_wakeStopPhrase"));
    EXPECT_EQ(AIPresentationDismissal::reason(QStringLiteral("hallucination_filter")),
              QStringLiteral("transcriptionCompleted_hallucinationDismiss"));
    EXPECT_EQ(AIPresentationDismissal::reason(QStringLiteral("empty_result")), QStringLiteral("transcriptionCompleted_emptyResult"));
    // An empty meeting result has no reason, so a caller has to handle the missing value.
    EXPECT_EQ(AIPresentationDismissal::reason(QStringLiteral("empty_meeting_result")), std::nullopt);
}

TEST(AIPresentationDismissal, UnpinsHidesAndHandsTheInterfaceToTheOverlayOnlyAsAnEffectOfItsCycle)
{
    DismissalJournal journal;
    const QString reason = QStringLiteral("transcriptionCompleted_emptyResult");
    EXPECT_TRUE(AIPresentationDismissal::apply(DictationCycleID(), reason, journal.operations()));
    // The list fixes the order too: unpin, forced hide, then the overlay, which gets the same
    // reason as its phase and no token.
    EXPECT_EQ(journal.calls, (QStringList{QStringLiteral("pinned(0,%1)").arg(reason), QStringLiteral("hide(1)"),
                                          QStringLiteral("overlay(%1,none)").arg(reason)}));

    DismissalJournal stale;
    stale.effectAllowed = false;
    EXPECT_FALSE(AIPresentationDismissal::apply(DictationCycleID(), reason, stale.operations()));
    // With the effect refused nothing may be journaled, which shows that no step is taken outside
    // the effect.
    EXPECT_TRUE(stale.calls.isEmpty());
}

}  // namespace
