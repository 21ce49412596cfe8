#include "text/CodeSwitchingDetector.h"

#include "TextCaseTable.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

QString german(const QString& text)
{
    return CodeSwitchingDetector::preserveCodeSwitching(text, QStringLiteral("de"));
}

TEST(CodeSwitchingDetector, EnglishWordsAndNounsAfterArticles)
{
    testing::expectTextCases(german, {
        {"Das Meeting ist morgen", "Das meeting ist morgen"},
        {"ich habe den vertrag unterschrieben", "ich habe den Vertrag unterschrieben"},
        {"Kannst du das „Update“ prüfen?", "Kannst du das „update“ prüfen?"},
        {"meine tasche, dein auto", "meine Tasche, dein Auto"},
        {"Hallo  Welt", "Hallo Welt"},
        {"den  vertrag", "den Vertrag"},
        {"die (app)", "die (app)"},
        {"der –", "der –"},
        {"Meeting meeting", "meeting meeting"},
        {"  Termin\nmeeting", "Termin\nmeeting"},
        {"ein iPhone", "ein Iphone"},
        {"   ", ""},
    });
    EXPECT_EQ(CodeSwitchingDetector::preserveCodeSwitching(QStringLiteral("Das  Meeting"), QStringLiteral("auto")),
              QStringLiteral("Das meeting"));
    for (const char* code : {"en", "fr", "DE", "de-DE"})
        EXPECT_EQ(CodeSwitchingDetector::preserveCodeSwitching(QStringLiteral(" Das  Meeting "), QString::fromLatin1(code)),
                  QStringLiteral(" Das  Meeting "));
}

}  // namespace
}  // namespace ploxen
