#include "platform/x11/X11KeyEventTranslator.h"
#include "platform/x11/X11KeyMapping.h"

#include <QString>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace ploxen {
namespace {

using X11KeyEventTranslatorType = MonitoredKeyEvent::Type;

constexpr quint64 kShift = 0x20000;
constexpr quint64 kControl = 0x40000;
constexpr quint64 kOption = 0x80000;
constexpr quint64 kCommand = 0x100000;
constexpr quint64 kFn = 0x800000;

// Keycodes of the evdev layout; the translator only compares them.
constexpr quint32 kA = 38;
constexpr quint32 kC = 54;
constexpr quint32 kShiftL = 50;
constexpr quint32 kShiftR = 62;
constexpr quint32 kControlL = 37;
constexpr quint32 kControlR = 105;
constexpr quint32 kAltGr = 108;
constexpr quint32 kSuperL = 133;
constexpr quint32 kPrint = 107;

struct Edge {
    quint32 keycode;
    quint64 keysym;
    bool pressed;
};

struct Expected {
    X11KeyEventTranslatorType type;
    std::optional<qint64> keyCode;
    quint64 flags;
};

struct Case {
    std::string name;
    std::optional<quint32> fnKeycode;
    std::vector<Edge> edges;
    std::vector<Expected> expected;
};

std::string typeName(X11KeyEventTranslatorType type)
{
    switch (type) {
    case X11KeyEventTranslatorType::keyDown:
        return "keyDown";
    case X11KeyEventTranslatorType::keyUp:
        return "keyUp";
    case X11KeyEventTranslatorType::flagsChanged:
        return "flagsChanged";
    case X11KeyEventTranslatorType::other:
        return "other";
    }
    return "?";
}

std::string x11KeyEventTranslatorDescribe(X11KeyEventTranslatorType type, std::optional<qint64> keyCode, quint64 flags)
{
    return typeName(type) + " key=" + (keyCode ? std::to_string(*keyCode) : "none") + " flags=0x"
        + QString::number(flags, 16).toStdString();
}

class X11KeyEventTranslatorTest : public testing::TestWithParam<Case> {};

TEST_P(X11KeyEventTranslatorTest, GivesTheListenerEvents)
{
    const Case& c = GetParam();
    X11KeyEventTranslator translator;
    translator.setFnKeycode(c.fnKeycode);
    std::vector<std::string> actual;
    double time = 100.0;
    for (const Edge& edge : c.edges) {
        time += 0.01;
        for (const MonitoredKeyEvent& event : translator.translate(edge.keycode, edge.keysym, edge.pressed, time)) {
            EXPECT_DOUBLE_EQ(event.timestamp, time);
            actual.push_back(x11KeyEventTranslatorDescribe(event.type, event.keyCode, event.modifierFlags));
        }
    }
    std::vector<std::string> expected;
    for (const Expected& e : c.expected)
        expected.push_back(x11KeyEventTranslatorDescribe(e.type, e.keyCode, e.flags));
    EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, X11KeyEventTranslatorTest,
    testing::Values(
        Case{"ShiftPressAndRelease", std::nullopt,
             {{kShiftL, XK_Shift_L, true}, {kShiftL, XK_Shift_L, false}},
             {{X11KeyEventTranslatorType::flagsChanged, 0x38, kShift}, {X11KeyEventTranslatorType::flagsChanged, 0x38, 0}}},
        Case{"ControlC", kControlR,
             {{kControlL, XK_Control_L, true}, {kC, XK_c, true}, {kC, XK_c, false}, {kControlL, XK_Control_L, false}},
             {{X11KeyEventTranslatorType::flagsChanged, 0x3B, kControl}, {X11KeyEventTranslatorType::keyDown, 0x08, kControl}, {X11KeyEventTranslatorType::keyUp, 0x08, kControl},
              {X11KeyEventTranslatorType::flagsChanged, 0x3B, 0}}},
        Case{"AutorepeatOfALetterIsDropped", std::nullopt,
             {{kA, XK_a, true}, {kA, XK_a, true}, {kA, XK_a, true}, {kA, XK_a, false}},
             {{X11KeyEventTranslatorType::keyDown, 0x00, 0}, {X11KeyEventTranslatorType::keyUp, 0x00, 0}}},
        Case{"RightControlStandsForFn", kControlR,
             {{kControlR, XK_Control_R, true}, {kControlR, XK_Control_R, true}, {kControlR, XK_Control_R, false}},
             {{X11KeyEventTranslatorType::keyDown, 63, kFn}, {X11KeyEventTranslatorType::keyUp, 63, 0}}},
        Case{"RightControlIsControlWhenFnIsElsewhere", std::nullopt,
             {{kControlR, XK_Control_R, true}, {kControlR, XK_Control_R, false}},
             {{X11KeyEventTranslatorType::flagsChanged, 0x3E, kControl}, {X11KeyEventTranslatorType::flagsChanged, 0x3E, 0}}},
        Case{"FnChordWithControlCarriesBothBits", kControlR,
             {{kControlR, XK_Control_R, true}, {kControlL, XK_Control_L, true}, {kControlL, XK_Control_L, false},
              {kControlR, XK_Control_R, false}},
             {{X11KeyEventTranslatorType::keyDown, 63, kFn}, {X11KeyEventTranslatorType::flagsChanged, 0x3B, kFn | kControl}, {X11KeyEventTranslatorType::flagsChanged, 0x3B, kFn},
              {X11KeyEventTranslatorType::keyUp, 63, 0}}},
        // Left Control held first, then the Fn key: one Fn press carrying both bits.
        Case{"ControlThenFnIsOneFnPress", kControlR,
             {{kControlL, XK_Control_L, true}, {kControlR, XK_Control_R, true}, {kControlR, XK_Control_R, false},
              {kControlL, XK_Control_L, false}},
             {{X11KeyEventTranslatorType::flagsChanged, 0x3B, kControl}, {X11KeyEventTranslatorType::keyDown, 63, kFn | kControl}, {X11KeyEventTranslatorType::keyUp, 63, kControl},
              {X11KeyEventTranslatorType::flagsChanged, 0x3B, 0}}},
        Case{"BothShiftsKeepTheBitUntilTheLastGoes", std::nullopt,
             {{kShiftL, XK_Shift_L, true}, {kShiftR, XK_Shift_R, true}, {kShiftL, XK_Shift_L, false},
              {kShiftR, XK_Shift_R, false}},
             {{X11KeyEventTranslatorType::flagsChanged, 0x38, kShift}, {X11KeyEventTranslatorType::flagsChanged, 0x3C, kShift}, {X11KeyEventTranslatorType::flagsChanged, 0x38, kShift},
              {X11KeyEventTranslatorType::flagsChanged, 0x3C, 0}}},
        Case{"AltGrIsOptionAndSuperIsCommand", std::nullopt,
             {{kAltGr, XK_ISO_Level3_Shift, true}, {kSuperL, XK_Super_L, true}, {kA, XK_a, true}},
             {{X11KeyEventTranslatorType::flagsChanged, 0x3D, kOption}, {X11KeyEventTranslatorType::flagsChanged, 0x37, kOption | kCommand},
              {X11KeyEventTranslatorType::keyDown, 0x00, kOption | kCommand}}},
        Case{"ReleaseOfAModifierHeldBeforeListeningChangesNothing", std::nullopt,
             {{kShiftL, XK_Shift_L, false}, {kA, XK_a, true}},
             {{X11KeyEventTranslatorType::keyDown, 0x00, 0}}},
        Case{"ReleaseOfFnHeldBeforeListeningIsStillAKeyUp", kControlR,
             {{kControlR, XK_Control_R, false}},
             {{X11KeyEventTranslatorType::keyUp, 63, 0}}},
        Case{"KeyWithoutMacCodeHasNone", std::nullopt,
             {{kPrint, XK_Print, true}, {kPrint, XK_Print, false}},
             {{X11KeyEventTranslatorType::keyDown, std::nullopt, 0}, {X11KeyEventTranslatorType::keyUp, std::nullopt, 0}}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(X11KeyEventTranslator, ResetForgetsHeldKeys)
{
    X11KeyEventTranslator translator;
    translator.translate(kShiftL, XK_Shift_L, true, 1.0);
    EXPECT_EQ(translator.currentFlags(), kShift);
    translator.reset();
    const auto events = translator.translate(kA, XK_a, true, 2.0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].modifierFlags, 0u);
    // And a press after a reset is a press, not autorepeat.
    translator.reset();
    EXPECT_EQ(translator.translate(kA, XK_a, true, 3.0).size(), 1u);
}

TEST(X11KeyEventTranslator, KeysFoundDownWhenListeningBeginsHaveTheirReleasesHeard)
{
    X11KeyEventTranslator translator;
    translator.setFnKeycode(kControlR);
    translator.setHeldKeys({{kShiftL, XK_Shift_L}, {kControlR, XK_Control_R}, {kA, XK_a}});
    EXPECT_EQ(translator.currentFlags(), kShift | kFn);
    EXPECT_TRUE(translator.translate(kShiftL, XK_Shift_L, true, 1.0).empty());  // still the same press
    std::vector<std::string> actual;
    for (const auto& [keycode, keysym] : std::vector<std::pair<quint32, quint64>>{{kShiftL, XK_Shift_L}, {kControlR, XK_Control_R}}) {
        for (const MonitoredKeyEvent& event : translator.translate(keycode, keysym, false, 2.0))
            actual.push_back(x11KeyEventTranslatorDescribe(event.type, event.keyCode, event.modifierFlags));
    }
    EXPECT_EQ(actual, (std::vector<std::string>{"flagsChanged key=56 flags=0x800000", "keyUp key=63 flags=0x0"}));
}

struct MappingRow {
    quint64 keysym;
    std::optional<qint64> macKeyCode;
    quint64 flag;
};

TEST(X11KeyMapping, MapsKeysymsToMacCodesAndModifierBits)
{
    const MappingRow rows[] = {
        {XK_a, 0x00, 0},          {XK_A, 0x00, 0},           {XK_c, 0x08, 0},
        {XK_v, 0x09, 0},          {XK_z, 0x06, 0},           {XK_Return, 0x24, 0},
        {XK_Escape, 0x35, 0},     {XK_space, 0x31, 0},       {XK_BackSpace, 0x33, 0},
        {XK_Delete, 0x75, 0},     {XK_F1, 0x7A, 0},          {XK_Left, 0x7B, 0},
        {XK_Shift_L, 0x38, kShift}, {XK_Shift_R, 0x3C, kShift}, {XK_Control_L, 0x3B, kControl},
        {XK_Control_R, 0x3E, kControl}, {XK_Alt_L, 0x3A, kOption}, {XK_Alt_R, 0x3D, kOption},
        {XK_Super_L, 0x37, kCommand}, {XK_Super_R, 0x36, kCommand}, {XK_Caps_Lock, 0x39, 0},
        {XK_Print, std::nullopt, 0},
    };
    for (const MappingRow& row : rows) {
        SCOPED_TRACE(QString::number(row.keysym, 16).toStdString());
        EXPECT_EQ(X11KeyMapping::macKeyCode(row.keysym), row.macKeyCode);
        EXPECT_EQ(X11KeyMapping::modifierFlag(row.keysym), row.flag);
    }
}

TEST(X11KeyMapping, EveryMacCodeTheSynthesizerSendsComesBackAsItself)
{
    for (qint64 code = 0; code < 0x80; ++code) {
        const auto keysym = X11KeyMapping::keysymForMacKeyCode(code);
        if (keysym) {
            EXPECT_EQ(X11KeyMapping::macKeyCode(*keysym), code) << code;
        }
    }
}

}  // namespace
}  // namespace ploxen
