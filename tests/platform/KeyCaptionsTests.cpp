#include "platform/KeyCaptions.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(KeyCaptions, KeysReadAsTheirCapsSay)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Control_R", "Right Ctrl"}, {"Control_L", "Left Ctrl"},  {"Alt_L", "Left Alt"},
        {"Super_R", "Right Super"},  {"Shift_L", "Left Shift"},   {"XF86Fn", "Fn"},
        {"Caps_Lock", "Caps Lock"},  {"ISO_Level3_Shift", "AltGr"}, {"Menu", "Menu"},
        {"Scroll_Lock", "Scroll Lock"},
    };
    for (const auto& [keysym, caption] : cases)
        EXPECT_EQ(KeyCaptions::forKeysymName(QString::fromLatin1(keysym)), QString::fromLatin1(caption)) << keysym;
}

TEST(KeyCaptions, TheFnKeyIsTheKeyChosenForIt)
{
    KeyCaptions::setFnKeysymName(QStringLiteral("XF86Fn"));
    EXPECT_EQ(KeyCaptions::fnKey(), QStringLiteral("Fn"));
    KeyCaptions::setFnKeysymName(QString());  // none chosen: the caption stays
    EXPECT_EQ(KeyCaptions::fnKey(), QStringLiteral("Fn"));
    KeyCaptions::setFnKeysymName(QStringLiteral("Control_R"));
    EXPECT_EQ(KeyCaptions::fnKey(), QStringLiteral("Right Ctrl"));
}

}  // namespace
}  // namespace ploxen
