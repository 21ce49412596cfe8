// Translations asked for the way people ask, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): a signed-in user with cloud transcription holds the AI-command chord
// (the trigger key with Control) or the translate chord (with Super) and speaks, padding and all.
// The managed backend of the loopback fake is the translator. What the user gets is judged by
// what lands in the GTK field, and by what the translator was given: the words to translate, with
// no command, courtesy or filler words in them, and the language asked for.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(EverydayTranslationsOnDesktop, TheWordsToTranslateReachTheTranslatorAndItsTranslationTheField)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    // The user lets a rewrite of selected text stand in the selection's place.
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("instantSelectedTextRewriteEnabled"), QStringLiteral("bool"), true));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    // The last request to the managed chat: its instruction's first two lines and what it was given.
    const auto lastAsked = [&] {
        const auto asked = desktop.backend().requestsTo("/functions/v1/research-chat");
        if (asked.isEmpty())
            return QStringList();
        const QJsonArray messages = asked.last().json().object().value(QStringLiteral("messages")).toArray();
        const QStringList instruction = messages.first().toObject().value(QStringLiteral("content")).toString().split(QLatin1Char('\n'));
        return QStringList{instruction.mid(0, 2).join(QLatin1Char(' ')), messages.last().toObject().value(QStringLiteral("content")).toString()};
    };
    const auto translator = [](const char* language) {
        return QStringLiteral("You are a precise translator. Translate the given text into %1.").arg(QString::fromLatin1(language));
    };
    // Says `words` with `chord` held while the translator answers `translation`; true once the
    // field shows it.
    const auto sayAndWaitFor = [&](const QString& chord, const QString& words, const QString& translation) {
        desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(translation)});
        return desktop.sayWithChord(chord, words) && test::waitUntil([&] { return desktop.fieldText() == translation; }, 60s);
    };
    const QString aiChord = QStringLiteral("Control_L");

    // Over selected text, asked without the word "translate", with a filler, politeness and a tail.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("the meeting starts at noon"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("the meeting starts at noon"); }, 10s));
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+a"))) << desktop.error().toStdString();
    EXPECT_TRUE(sayAndWaitFor(aiChord, QStringLiteral("um, could you put this into Spanish for me"),
                              QString::fromUtf8("La reunión empieza al mediodía")))
        << desktop.fieldText().toStdString() << "\n" << lastAsked().join(" | ").toStdString() << "\n" << log();
    EXPECT_EQ(lastAsked(), (QStringList{translator("Spanish"), QStringLiteral("the meeting starts at noon")}));

    // A question about a phrase: the phrase alone is translated.
    ASSERT_TRUE(desktop.focusTarget() && desktop.clearField()) << desktop.error().toStdString();
    EXPECT_TRUE(sayAndWaitFor(aiChord, QStringLiteral("How do you say good night in Italian?"), QStringLiteral("Buona notte")))
        << desktop.fieldText().toStdString() << "\n" << lastAsked().join(" | ").toStdString() << "\n" << log();
    EXPECT_EQ(lastAsked(), (QStringList{translator("Italian"), QStringLiteral("good night")}));

    // A courtesy between the command and its words is not among the words.
    ASSERT_TRUE(desktop.focusTarget() && desktop.clearField()) << desktop.error().toStdString();
    EXPECT_TRUE(sayAndWaitFor(aiChord, QStringLiteral("translate to German please: see you on Monday"), QStringLiteral("Wir sehen uns am Montag")))
        << desktop.fieldText().toStdString() << "\n" << lastAsked().join(" | ").toStdString() << "\n" << log();
    EXPECT_EQ(lastAsked(), (QStringList{translator("German"), QStringLiteral("see you on Monday")}));

    // On the translate chord everything said is translated, but not its filler or the words taken
    // back; the target is the saved one.
    ASSERT_TRUE(desktop.focusTarget() && desktop.clearField()) << desktop.error().toStdString();
    EXPECT_TRUE(sayAndWaitFor(QStringLiteral("Super_L"), QStringLiteral("Um, the train leaves at nine, no wait, at ten."),
                              QStringLiteral("The train leaves at ten.")))
        << desktop.fieldText().toStdString() << "\n" << lastAsked().join(" | ").toStdString() << "\n" << log();
    EXPECT_EQ(lastAsked(), (QStringList{translator("English"), QStringLiteral("The train leaves at 10.")}));
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
