#include "text/CodeSwitchingDetector.h"

#include "TextCaseTable.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

QString codeSwitchingGerman(const QString& text)
{
    return CodeSwitchingDetector::preserveCodeSwitching(text, QStringLiteral("de"));
}

TEST(CodeSwitchingDetector, NounsAfterDeterminersGetTheirCapital)
{
    testing::expectTextCases(codeSwitchingGerman, {
        {"ich habe den vertrag unterschrieben", "ich habe den Vertrag unterschrieben"},
        {"meine tasche, dein auto", "meine Tasche, dein Auto"},
        {"Hallo  Welt", "Hallo Welt"},
        {"den  vertrag", "den Vertrag"},
        {"der –", "der –"},
        {"  Termin\nmeeting", "Termin\nmeeting"},
        {"   ", ""},
        {"wir kaufen die neue lampe", "wir kaufen die neue Lampe"},
        {"das „buch“ liegt hier", "das „Buch“ liegt hier"},
        {"er nimmt seinen letzten zug", "er nimmt seinen letzten Zug"},
        // A word between a determiner and the noun written with its capital is that noun's
        // adjective, whatever adjective it is.
        {"Wir brauchen einen größeren Raum, weil das Team wächst.", "Wir brauchen einen größeren Raum, weil das Team wächst."},
        {"ich hätte gern eine leisere Tastatur, die nicht klappert", "ich hätte gern eine leisere Tastatur, die nicht klappert"},
        {"wir suchen einen erfahrenen Tischler, am besten aus der gegend", "wir suchen einen erfahrenen Tischler, am besten aus der Gegend"},
    });
    EXPECT_EQ(CodeSwitchingDetector::preserveCodeSwitching(QStringLiteral("den  vertrag"), QStringLiteral("auto")),
              QStringLiteral("den Vertrag"));
    for (const char* code : {"en", "fr", "DE", "de-DE"})
        EXPECT_EQ(CodeSwitchingDetector::preserveCodeSwitching(QStringLiteral(" den  vertrag "), QString::fromLatin1(code)),
                  QStringLiteral(" den  vertrag "));
}

// English loan words keep their form: a loan noun after an article keeps its capital, a
// lower-case one is not made a German noun.
TEST(CodeSwitchingDetector, EnglishLoanWordsKeepTheirForm)
{
    testing::expectTextCases(codeSwitchingGerman, {
        {"Das Meeting ist morgen", "Das Meeting ist morgen"},
        {"Das Team hat das Update fertig", "Das Team hat das Update fertig"},
        {"Kannst du das „Update“ prüfen?", "Kannst du das „Update“ prüfen?"},
        {"die app ist cool", "die app ist cool"},
        {"die (app)", "die (app)"},
        {"Meeting meeting", "Meeting meeting"},
    });
}

// Ordinary German keeps its words: what follows "das" or "die" is not always a noun.
TEST(CodeSwitchingDetector, OrdinaryGermanKeepsItsCase)
{
    testing::expectTextCases(codeSwitchingGerman, {
        {"das ist gut", "das ist gut"},
        {"Das Buch, das ich lese", "Das Buch, das ich lese"},
        {"die USA und die EU", "die USA und die EU"},
        {"ein iPhone", "ein iPhone"},
        {"die nicht kommen", "die nicht kommen"},
        {"ihr seid spät", "ihr seid spät"},
        {"Ich will das. morgen geht es weiter", "Ich will das. morgen geht es weiter"},
        {"der Vertrag", "der Vertrag"},
    });
}

}  // namespace
}  // namespace ploxen
