// Translate mode through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h): the
// translate chord (the trigger key with Super) is held while speech plays into the microphone; the
// transcript goes through the text lanes (the managed backend of the loopback fake answers with the
// translation) and the translation lands in the GTK field. With no lane reachable the failure shows
// and nothing is pasted.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

class TranslateModeOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        PLOXEN_NEEDS_DESKTOP(desktop);
        ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.installTinyModel()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    }

    // Holds the translate chord while speech plays, then lets go.
    void speakInTranslateMode()
    {
        ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.waitForOnDeviceModel()) << log();
        const QString speech = desktop.workPath(QStringLiteral("speech.wav"));
        QFile wav(speech);
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        wav.write(test::speechLikeWav(48000));
        wav.close();
        ASSERT_TRUE(desktop.holdKey(QStringLiteral("Super_L"), true)) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recording started"), 15s)) << log();
        ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.triggerKey(false)) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.holdKey(QStringLiteral("Super_L"), false)) << desktop.error().toStdString();
    }

    std::string log() const { return desktop.logText().toStdString(); }

    test::PloxenOnDesktop desktop;
};

QByteArray chatReply(const QString& content)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"),
                                      QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), content}}},
                                                             {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}}})
        .toJson(QJsonDocument::Compact);
}

TEST_F(TranslateModeOnDesktop, TheTranslationOfWhatWasSaidIsPasted)
{
    desktop.backend().setChatReplies({chatReply(QStringLiteral("Good morning, how are you?"))});
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.signIn()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_NO_FATAL_FAILURE(speakInTranslateMode());
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.fieldText().isEmpty(); }, 120s)) << log();
    EXPECT_EQ(desktop.fieldText(), QStringLiteral("Good morning, how are you?")) << log();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Translate mode ended: "), 10s)) << log();
    const auto asked = desktop.backend().requestsTo("/functions/v1/research-chat");
    ASSERT_FALSE(asked.isEmpty()) << log();
    const QString system = asked.last().json().object().value(QStringLiteral("messages")).toArray().at(0).toObject()
                               .value(QStringLiteral("content")).toString();
    EXPECT_TRUE(system.startsWith(QStringLiteral("You are a precise translator.\nTranslate the given text into English."))) << system.toStdString();
}

TEST_F(TranslateModeOnDesktop, WhenNoLaneAnswersTheFailureShowsAndNothingIsPasted)
{
    // The managed backend answers without a choice, and there is no own key and no on-device
    // language model: every lane fails.
    desktop.backend().setChatReplies({QByteArray(R"({"choices":[]})")});
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.signIn()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_NO_FATAL_FAILURE(speakInTranslateMode());
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Translate mode ended: translation_failed"), 120s)) << log();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Translate mode failed target=English"))) << log();
    EXPECT_FALSE(desktop.backend().requestsTo("/functions/v1/research-chat").isEmpty()) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
}

}  // namespace
