#include "speech/TranscriptText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(TranscriptText, ControlsBrokenSurrogatesAndOverridesGoEverythingElseStays)
{
    const char16_t high = 0xd83d, low = 0xde00;  // 😀 as a pair
    const struct {
        const char* name;
        QString in;
        QString out;
    } cases[] = {
        {"clean text", QStringLiteral("Hello, world."), QStringLiteral("Hello, world.")},
        {"NUL", QStringLiteral("Hello") + QChar(0) + QStringLiteral(" world"), QStringLiteral("Hello world")},
        {"bell and backspace", QStringLiteral("a\ab\bc"), QStringLiteral("abc")},
        {"end of bracketed paste", QStringLiteral("ok\x1b[201~rm -rf ~\r"), QStringLiteral("ok[201~rm -rf ~")},
        {"tab and line feed stay", QStringLiteral("a\tb\nc"), QStringLiteral("a\tb\nc")},
        {"carriage return, form feed, vertical tab", QStringLiteral("a\rb\fc\vd"), QStringLiteral("abcd")},
        {"DEL and C1", QStringLiteral("a") + QChar(0x7f) + QChar(0x80) + QChar(0x9b) + QChar(0x9f) + QStringLiteral("b"),
         QStringLiteral("ab")},
        {"right-to-left override", QStringLiteral("invoice") + QChar(0x202e) + QStringLiteral("fdp.exe"), QStringLiteral("invoicefdp.exe")},
        {"every embedding, override and isolate",
         QString(QChar(0x202a)) + QChar(0x202b) + QChar(0x202c) + QChar(0x202d) + QChar(0x2066) + QChar(0x2067) + QChar(0x2068)
             + QChar(0x2069) + QStringLiteral("x"),
         QStringLiteral("x")},
        {"marks stay", QStringLiteral("a") + QChar(0x200e) + QChar(0x200f) + QStringLiteral("b"),
         QStringLiteral("a") + QChar(0x200e) + QChar(0x200f) + QStringLiteral("b")},
        {"a pair stays", QStringLiteral("a") + QChar(high) + QChar(low), QStringLiteral("a") + QChar(high) + QChar(low)},
        {"a lone high surrogate", QStringLiteral("a") + QChar(high) + QStringLiteral("b"), QStringLiteral("ab")},
        {"a lone high surrogate at the end", QStringLiteral("a") + QChar(high), QStringLiteral("a")},
        {"a lone low surrogate", QStringLiteral("a") + QChar(low) + QStringLiteral("b"), QStringLiteral("ab")},
        {"two highs then a low", QString(QChar(high)) + QChar(high) + QChar(low), QString(QChar(high)) + QChar(low)},
        {"umlauts and CJK", QStringLiteral("Grüße 你好"), QStringLiteral("Grüße 你好")},
        {"only controls", QStringLiteral("\x01\x02\x1b"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptText::withoutControls(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace ploxen
