// Where a generated text goes: into the application only with evidence of an editable target,
// otherwise into a panel; the trigger-key conflict and a browser guessed without evidence keep it
// in a panel.

#include "commands/transform/TextCommandDeliveryTargets.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Checks the choice between typing a text into an application and showing it in a panel. Plain
// values in Evidence are turned by evidenceOf into the values and lookups that the decision
// functions read, and the tables pair such evidence with the expected target. The two entry points
// weigh it differently: a likely target can carry a text command into an application, but not a
// composed message. Further tests record which application the likely-target lookup was asked
// about and read the logged reasons.
const RunningApplicationInfo kEditor{QStringLiteral("gedit"), QStringLiteral("Text Editor"), 41};
// Must be recognised as a browser. With likelyTarget as the only other evidence, kEditor gets the
// text injected while kBrowser leads to a panel.
const RunningApplicationInfo kBrowser{QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 42};

// The defaults mean no evidence at all, so a row names only what matters to it. Designated
// initialisers must follow declaration order in C++, so moving a field here can stop the rows from
// compiling.
struct Evidence {
    bool focusedEditable = false;
    // Decides whether the captured fields count: without it, capturedEditable is no evidence and
    // capturedApp is passed over for preferredApp.
    bool captureCurrent = false;
    bool capturedEditable = false;
    std::optional<RunningApplicationInfo> capturedApp;
    std::optional<RunningApplicationInfo> preferredApp;
    bool recentEditable = false;
    bool likelyTarget = false;
    bool ownInputActive = false;
    bool conflict = false;
};

// Each lookup copies e, so the returned evidence does not depend on the caller's temporary. The
// optional pointer, in contrast, is written through when the lookup runs and must still be valid
// then.
TextCommandDeliveryEvidence evidenceOf(const Evidence& e, std::optional<RunningApplicationInfo>* likelyTargetAskedFor = nullptr)
{
    TextCommandDeliveryEvidence evidence;
    evidence.hotkeyConflictLikely = e.conflict;
    evidence.recordingCaptureIsCurrent = e.captureCurrent;
    evidence.capturedHadEditableFocusAtRecordingStart = e.capturedEditable;
    evidence.capturedPreferredExternalApp = e.capturedApp;
    evidence.focusedElementEditable = [e] { return e.focusedEditable; };
    evidence.preferredExternalAppForInjection = [e] { return e.preferredApp; };
    evidence.hasRecentExternalEditableFocus = [e] { return e.recentEditable; };
    evidence.hasLikelyExternalInjectionTarget = [e, likelyTargetAskedFor](const std::optional<RunningApplicationInfo>& app) {
        // Stores the application even when it is nullopt, so a test can see exactly what was
        // asked.
        if (likelyTargetAskedFor)
            *likelyTargetAskedFor = app;
        return e.likelyTarget;
    };
    evidence.shouldInjectIntoActivePloxenInput = [e] { return e.ownInputActive; };
    return evidence;
}

TEST(TextCommandDeliveryTarget, TextCommandInjectsOnlyWithEvidence)
{
    constexpr auto inject = TextCommandDeliveryTarget::inject;
    constexpr auto panel = TextCommandDeliveryTarget::panel;
    // The two flags after the evidence are autoInject and strongSelection. Auto-insert is the
    // stronger: the first row has an editable focus and a strong selection and still ends in a
    // panel. In the last row preferredApp is kEditor, which would be injected into as a likely
    // target, but the current capture names kBrowser, so the browser rule applies.
    const struct {
        const char* name;
        Evidence evidence;
        bool autoInject;
        bool strongSelection;
        TextCommandDeliveryTarget expected;
    } cases[] = {
        {"auto_insert_off_is_a_panel_even_with_editable_focus", {.focusedEditable = true}, false, true, panel},
        {"trigger_key_conflict_keeps_it_here", {.focusedEditable = true, .conflict = true}, true, false, panel},
        {"editable_focus_injects_even_into_a_browser", {.focusedEditable = true, .preferredApp = kBrowser}, true, false, inject},
        {"editable_at_recording_start_injects_while_the_capture_is_current",
         {.captureCurrent = true, .capturedEditable = true, .preferredApp = kBrowser}, true, false, inject},
        {"editable_at_recording_start_of_a_past_capture_is_no_evidence",
         {.capturedEditable = true, .preferredApp = kBrowser}, true, false, panel},
        {"strong_selection_evidence_injects", {.preferredApp = kBrowser}, true, true, inject},
        {"browser_guess_without_editable_evidence_is_a_panel", {.preferredApp = kBrowser, .likelyTarget = true}, true, false, panel},
        {"recent_editable_focus_lets_a_browser_take_it", {.preferredApp = kBrowser, .recentEditable = true}, true, false, inject},
        {"likely_target_that_is_no_browser_injects", {.preferredApp = kEditor, .likelyTarget = true}, true, false, inject},
        {"no_likely_target_is_a_panel", {.preferredApp = kEditor}, true, false, panel},
        {"no_application_at_all_is_a_panel", {}, true, false, panel},
        {"the_current_capture_names_the_application",
         {.captureCurrent = true, .capturedApp = kBrowser, .preferredApp = kEditor, .likelyTarget = true}, true, false, panel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextCommandDeliveryTargets::forTextCommand(evidenceOf(c.evidence), c.autoInject, c.strongSelection), c.expected)
            << c.name;
    }
}

TEST(TextCommandDeliveryTarget, LikelyTargetIsAskedOfThePreferredApplication)
{
    std::optional<RunningApplicationInfo> asked;
    // The two applications differ on purpose: had the live guess been used, the browser rule would
    // have given a panel instead of an injection.
    const Evidence current{.captureCurrent = true, .capturedApp = kEditor, .preferredApp = kBrowser, .likelyTarget = true};
    EXPECT_EQ(TextCommandDeliveryTargets::forTextCommand(evidenceOf(current, &asked), true, false), TextCommandDeliveryTarget::inject);
    EXPECT_EQ(asked, kEditor);
    // Without a current capture the live guess is the application asked about.
    const Evidence past{.capturedApp = kBrowser, .preferredApp = kEditor, .likelyTarget = true};
    EXPECT_EQ(TextCommandDeliveryTargets::forTextCommand(evidenceOf(past, &asked), true, false), TextCommandDeliveryTarget::inject);
    EXPECT_EQ(asked, kEditor);
}

TEST(TextCommandDeliveryTarget, LogsWhyEvidenceDecided)
{
    test::LogCapture log;
    // The results are ignored because only the log matters here. The first call is stopped as a
    // browser guess; the second has no application at all and goes ahead on selection evidence
    // alone.
    TextCommandDeliveryTargets::forTextCommand(evidenceOf({.preferredApp = kBrowser}), true, false);
    TextCommandDeliveryTargets::forTextCommand(evidenceOf({}), true, true);
    const QString all = log.texts().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("[TextCommandDelivery] Blocking browser guess without editable focus evidence"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("[TextCommandDelivery] Selection evidence present -> preferring external injection"))) << all.toStdString();
}

TEST(TextCommandDeliveryTarget, MessageGoesIntoOurInputAnEditableFieldOrTheFieldTheRecordingBeganIn)
{
    constexpr auto inject = TextCommandDeliveryTarget::inject;
    constexpr auto panel = TextCommandDeliveryTarget::panel;
    // The row with recent focus marks the difference from text commands: kEditor as a likely
    // target is enough for those, while a message stays in a panel even with recent focus added.
    const struct {
        const char* name;
        Evidence evidence;
        bool autoInject;
        TextCommandDeliveryTarget expected;
    } cases[] = {
        {"auto_insert_off_is_a_panel", {.focusedEditable = true, .ownInputActive = true}, false, panel},
        {"our_own_input_takes_it", {.ownInputActive = true}, true, inject},
        {"an_editable_field_takes_it", {.focusedEditable = true}, true, inject},
        {"recent_focus_alone_is_not_enough", {.preferredApp = kEditor, .recentEditable = true, .likelyTarget = true}, true, panel},
        // The focus could not be read in time: the field the running recording began in.
        {"editable_at_recording_start_injects_while_the_capture_is_current", {.captureCurrent = true, .capturedEditable = true}, true,
         inject},
        {"editable_at_recording_start_of_a_past_capture_is_no_evidence", {.capturedEditable = true}, true, panel},
        {"a_current_capture_without_an_editable_field_is_a_panel", {.captureCurrent = true}, true, panel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextCommandDeliveryTargets::forMessageCompose(evidenceOf(c.evidence), c.autoInject), c.expected) << c.name;
}

}  // namespace
