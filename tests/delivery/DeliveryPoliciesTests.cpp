/*
 * Checks three delivery decisions with tables: whether output may go to another application, which
 * application ids count as a browser, and which key presses are editing shortcuts. The first is
 * tied to the second, because a browser needs evidence of an editable field where other
 * applications can do with less. Each row gives the inputs and the expected answer, and many
 * neighbouring rows differ in few inputs, so a failure points at the rule it breaks.
 */
#include "delivery/ExternalInjectionPolicy.h"
#include "delivery/SupportedBrowser.h"
#include "delivery/TextEditingShortcutPolicy.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const std::optional<QString> kDeliveryPolicyBrowser = QStringLiteral("firefox-esr");
const std::optional<QString> kDeliveryPolicyEditor = QStringLiteral("org.gnome.TextEditor");

TEST(ExternalInjectionPolicyTest, HotkeyConflictKeepsOutputInsideOnlyForTheFnTrigger)
{
    struct Case {
        HotkeyType hotkey;
        HotkeyInputState state;
        bool conflictLikely;
        bool keepInside;
    };
    // For fn, either the degraded state or a likely conflict is enough, as the third and fourth
    // rows show with one of them each. Control is not held back even with both present, and
    // missing accessibility does not count as a conflict.
    const Case cases[] = {
        {HotkeyType::control, HotkeyInputState::fnConflictDegraded, true, false},
        {HotkeyType::option, HotkeyInputState::fnConflictDegraded, false, false},
        {HotkeyType::fn, HotkeyInputState::fnConflictDegraded, false, true},
        {HotkeyType::fn, HotkeyInputState::readyEventTap, true, true},
        {HotkeyType::fn, HotkeyInputState::readyEventTap, false, false},
        {HotkeyType::fn, HotkeyInputState::missingAccessibility, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExternalInjectionPolicy::shouldKeepOutputInsideTuskelForHotkeyConflict(c.hotkey, c.state, c.conflictLikely),
                  c.keepInside)
            << toString(c.hotkey).toStdString() << " " << toString(c.state).toStdString() << " " << c.conflictLikely;
    }
}

TEST(ExternalInjectionPolicyTest, BrowsersNeedEditingEvidenceOtherTargetsAPreviousApplication)
{
    struct Case {
        bool confirmed;
        bool recentFocus;
        bool previousApp;
        bool requireConfirmed;
        std::optional<QString> app;
        bool block;
        bool attempt;
    };
    // For a browser, a confirmed field or recent focus decides, and a previous application does
    // not help. For other targets a confirmed field is enough by itself; without it a previous
    // application or an unknown one with that flag is needed, and requireConfirmed rules this out.
    // The two answers are not opposites: an editor can be neither blocked nor attempted.
    const Case cases[] = {
        // A browser: its address bar and page chrome take a paste too.
        {false, false, true, false, kDeliveryPolicyBrowser, true, false},
        {false, true, true, false, kDeliveryPolicyBrowser, false, true},
        {true, false, false, true, kDeliveryPolicyBrowser, false, true},
        // Anything else.
        {false, false, true, false, kDeliveryPolicyEditor, false, true},
        {false, false, true, true, kDeliveryPolicyEditor, false, false},
        {false, false, false, false, kDeliveryPolicyEditor, false, false},
        {false, false, true, false, std::nullopt, false, true},
        {true, false, false, true, kDeliveryPolicyEditor, false, true},
        // A browser id in another letter case is no browser.
        {false, false, true, false, QStringLiteral("Firefox-ESR"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.confirmed << c.recentFocus << c.previousApp << c.requireConfirmed << " "
                                        << c.app.value_or(QStringLiteral("-")).toStdString());
        EXPECT_EQ(ExternalInjectionPolicy::shouldBlockBrowserGuessWithoutEditableEvidence(c.confirmed, c.recentFocus, c.app), c.block);
        EXPECT_EQ(ExternalInjectionPolicy::shouldAttemptExternalInjection(c.confirmed, c.recentFocus, c.previousApp,
                                                                         c.requireConfirmed, c.app),
                  c.attempt);
    }
}

TEST(SupportedBrowserTest, IdsMatchExactlyAndNameTheBrowser)
{
    EXPECT_EQ(SupportedBrowsers::from(QStringLiteral("google-chrome")), SupportedBrowser::chrome);
    // Accepted because this spelling is an id of its own, not because letter case is ignored:
    // Firefox-ESR is refused in the table above.
    EXPECT_EQ(SupportedBrowsers::from(QStringLiteral("Firefox-esr")), SupportedBrowser::firefox);
    EXPECT_EQ(SupportedBrowsers::from(QStringLiteral("org.chromium.Chromium")), SupportedBrowser::chromium);
    EXPECT_FALSE(SupportedBrowsers::from(QStringLiteral("GOOGLE-CHROME")));
    // Blanks are not trimmed, and an empty or absent id is no browser.
    EXPECT_FALSE(SupportedBrowsers::from(QStringLiteral(" firefox")));
    EXPECT_FALSE(SupportedBrowsers::from(QString()));
    EXPECT_FALSE(SupportedBrowsers::from(std::nullopt));
    EXPECT_EQ(SupportedBrowsers::displayName(SupportedBrowser::epiphany), QStringLiteral("Web"));
}

TEST(TextEditingShortcutPolicyTest, OnlyTheShortcutModifierAloneOrWithShiftForRedo)
{
    // Mac modifier flags, as the key monitors translate them: Control, Shift, Option, Command,
    // Caps Lock, Fn, and a device-dependent low bit.
    constexpr quint64 control = 0x40000, shift = 0x20000, option = 0x80000, command = 0x100000, capsLock = 0x10000,
                      function = 0x800000, deviceBit = 0x1;
    struct Case {
        quint16 key;
        quint64 flags;
        std::optional<QString> selector;
    };
    // The low device bit is ignored, so 0x40001 counts as plain control, but Caps Lock, Fn or
    // Option beside control rejects the press. Shift turns undo into redo for key 6, while with
    // key 8 it gives nothing.
    const Case cases[] = {
        {0, control, QStringLiteral("selectAll:")},
        {0, control | deviceBit, QStringLiteral("selectAll:")},
        {6, control, QStringLiteral("undo:")},
        {6, control | shift, QStringLiteral("redo:")},
        {7, control, QStringLiteral("cut:")},
        {8, control, QStringLiteral("copy:")},
        {9, control, QStringLiteral("paste:")},
        {0, control | option, std::nullopt},
        {0, control | capsLock, std::nullopt},
        {0, control | function, std::nullopt},
        {0, command, std::nullopt},
        {8, control | shift, std::nullopt},
        {1, control, std::nullopt},
        {9, 0, std::nullopt},
    };
    // The flags are printed in decimal, so control alone reads 262144.
    for (const Case& c : cases)
        EXPECT_EQ(TextEditingShortcutPolicy::standardTextEditingSelector(c.key, c.flags), c.selector) << c.key << " " << c.flags;
}

}  // namespace
}  // namespace ploxen
