// A spoken transform of selected text through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): text is typed into the GTK field and selected, the automation hands
// over "make this more formal" as the recogniser would, the selection is read over accessibility,
// the managed backend of the loopback fake rewrites it, and the rewrite replaces the selection.
// With no lane answering, the failure shows and the field keeps its text. A model's answer with
// control characters reaches neither the field nor a terminal's program with them.

#include "support/EventLoop.h"
#include "support/BracketedPaste.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QRegion>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

QByteArray transformChatReply(const QString& content)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"),
                                      QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), content}}},
                                                             {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}}})
        .toJson(QJsonDocument::Compact);
}

class TextTransformOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        PLOXEN_NEEDS_DESKTOP(desktop);
        ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
        // A rewrite of selected text replaces it only with instant rewriting on.
        ASSERT_TRUE(desktop.setPreference(QStringLiteral("instantSelectedTextRewriteEnabled"), QStringLiteral("bool"), true));
        desktop.enableAutomation();
        ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    }

    void startSignedIn()
    {
        ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.signIn()) << desktop.error().toStdString() << "\n" << log();
    }

    // Types `text` into the field and selects all of it.
    void selectInField(const QString& text)
    {
        ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.typeText(text)) << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == text; }, 10s)) << desktop.fieldText().toStdString();
        ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+a"))) << desktop.error().toStdString();
    }

    bool say(const QString& text)
    {
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
        return desktop.openUrl(QStringLiteral("ploxen://qa/dictation?text=%1&targetbundle=Zenity").arg(encoded));
    }

    std::string log() const { return desktop.logText().toStdString(); }

    test::PloxenOnDesktop desktop;
};

TEST_F(TextTransformOnDesktop, TheSelectionIsReplacedByItsRewrite)
{
    const QString formal = QStringLiteral("Thank you very much for your help.");
    desktop.backend().setChatReplies({transformChatReply(formal)});
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    ASSERT_NO_FATAL_FAILURE(selectInField(QStringLiteral("thanks for the help guys")));
    ASSERT_TRUE(say(QStringLiteral("make this more formal")));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == formal; }, 60s)) << desktop.fieldText().toStdString() << "\n" << log();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("sourceType=selection delivery=inject backend=groq_managed result=success"), 10s)) << log();
    // The selected text, not the command, went to the backend.
    const auto asked = desktop.backend().requestsTo("/functions/v1/research-chat");
    ASSERT_FALSE(asked.isEmpty()) << log();
    const QJsonArray messages = asked.last().json().object().value(QStringLiteral("messages")).toArray();
    EXPECT_TRUE(messages.last().toObject().value(QStringLiteral("content")).toString().contains(QStringLiteral("thanks for the help guys")))
        << QJsonDocument(messages).toJson().toStdString();
    // The user's words never reach the log.
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("thanks for the help guys"))) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

TEST_F(TextTransformOnDesktop, WhenNoLaneAnswersTheFieldKeepsItsText)
{
    desktop.backend().setChatReplies({QByteArray(R"({"choices":[]})")});
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    ASSERT_NO_FATAL_FAILURE(selectInField(QStringLiteral("thanks for the help guys")));
    ASSERT_TRUE(say(QStringLiteral("make this more formal")));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Fn+Control transform failed: "), 60s)) << log();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("result=fail"), 10s)) << log();
    EXPECT_EQ(desktop.fieldText(), QStringLiteral("thanks for the help guys"));
    ASSERT_TRUE(desktop.stopPloxen());
}

TEST_F(TextTransformOnDesktop, ASpokenPromptIsEnhancedIntoABriefAndTyped)
{
    // The managed cloud answers with a brief of all ten sections.
    QStringList sections;
    for (const char* heading : {"Role", "Goal", "Current Context", "Requested Changes", "Behavioral Rules", "UI / UX Direction",
                                "Technical Constraints", "Validation", "Done Criteria", "Assumptions"})
        sections << QStringLiteral("## %1\n- Dark mode for the settings page.").arg(QString::fromLatin1(heading));
    const QString brief = sections.join(QStringLiteral("\n\n"));
    desktop.backend().setChatReplies({transformChatReply(QStringLiteral("Sure, here it is:\n\n") + brief)});
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(say(QStringLiteral("prompt enhance add dark mode to the settings page")));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("source=prompt_enhancer backend=managed_cloud_fallback"), 60s)) << log();
    // The chatter before the first heading is gone; the brief went where the user works.
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().startsWith(QStringLiteral("## Role")); }, 30s))
        << desktop.fieldText().toStdString() << "\n" << log();
    EXPECT_TRUE(desktop.fieldText().contains(QStringLiteral("## Assumptions")));
    const auto asked = desktop.backend().requestsTo("/functions/v1/research-chat");
    ASSERT_FALSE(asked.isEmpty()) << log();
    const QJsonArray messages = asked.last().json().object().value(QStringLiteral("messages")).toArray();
    EXPECT_TRUE(messages.first().toObject().value(QStringLiteral("content")).toString().startsWith(
        QStringLiteral("You are an expert prompt engineer for software-development execution workflows.")));
    EXPECT_TRUE(messages.last().toObject().value(QStringLiteral("content")).toString().contains(QStringLiteral("dark mode"), Qt::CaseInsensitive));
    ASSERT_TRUE(desktop.stopPloxen());
}

// An e-mail command with nothing selected is drafted from what was said after the command words.
TEST_F(TextTransformOnDesktop, ADictatedEmailCommandIsDraftedAndTyped)
{
    const QString email = QStringLiteral(
        "Hi Anna,\n\nI wanted to let you know that I am running late today.\nI expect to arrive about twenty minutes after our "
        "planned start.\nPlease go ahead without me, and I will catch up as soon as I arrive.\n\nBest regards,\nSam");
    desktop.backend().setChatReplies({transformChatReply(email)});
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(say(QStringLiteral("write an email to Anna that I am running late")));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("sourceType=spoken_brief delivery=inject backend=groq_managed result=success"), 60s)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().contains(QStringLiteral("twenty minutes")); }, 30s))
        << desktop.fieldText().toStdString() << "\n" << log();
    EXPECT_TRUE(desktop.fieldText().startsWith(QStringLiteral("Hi Anna"))) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A message command goes to the message composer, which writes it over the text lanes.
TEST_F(TextTransformOnDesktop, ADictatedMessageIsComposedAndTyped)
{
    const QString message = QStringLiteral(
        "Hi Anna,\n\nI wanted to let you know that I am running late today.\nI will be there in about twenty minutes, so please "
        "start without me.\nI will catch up on anything I miss as soon as I arrive.");
    desktop.backend().setChatReplies({transformChatReply(message)});
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(say(QStringLiteral("send a message to Anna that I am running late")));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("MESSAGE COMPOSER: using composed output"), 60s)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().contains(QStringLiteral("twenty minutes")); }, 30s))
        << desktop.fieldText().toStdString() << "\n" << log();
    // The delivery's summary line is written after the text reaches the field.
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("source=message_composer intent_ops=email_style sourceType=spoken delivery=inject"), 10s))
        << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Live data asked for in a message is the research service's short answer, asked of the
// web-grounded model on the managed backend; the composer writes the message around it.
TEST_F(TextTransformOnDesktop, LiveDataInADictatedMessageIsTheResearchAnswer)
{
    const QString weather = QStringLiteral("Berlin: 18 degrees and sunny");
    const QString message = QStringLiteral("Hi Anna,\n\nI am running late today. The weather here: Berlin: 18 degrees and sunny.");
    // The smart answer asks the web-grounded model and the plain one; then the message is written.
    desktop.backend().setChatReplies(
        {test::FakeSupabaseBackend::chatReply(weather), test::FakeSupabaseBackend::chatReply(weather), transformChatReply(message)});
    desktop.backend().setWebSearchReply(R"json({"results":[
        {"title":"Berlin weather","url":"https://weather.example.org/berlin","snippet":"18 degrees, sunny."}],"total":1})json");
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(say(QStringLiteral("send a message to Anna that I am running late and insert the weather in Berlin here")));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("MESSAGE COMPOSER: using composed output"), 60s)) << log();
    // First the fact, then the message, all on the managed chat.
    const auto asked = desktop.backend().requestsTo("/functions/v1/research-chat");
    ASSERT_EQ(asked.size(), 3) << log();
    const QJsonArray question = QJsonDocument::fromJson(asked[0].body).object().value(QStringLiteral("messages")).toArray();
    ASSERT_FALSE(question.isEmpty());
    EXPECT_EQ(question.last().toObject().value(QStringLiteral("content")).toString(), QStringLiteral("the weather in berlin"));
    // The composer was handed the answer in place of the instruction.
    EXPECT_TRUE(QString::fromUtf8(asked.last().body).contains(weather)) << asked.last().body.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().contains(QStringLiteral("18 degrees")); }, 30s))
        << desktop.fieldText().toStdString() << "\n" << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Enrichment failed"))) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A lane answers with the end of a bracketed paste and a command after it, a NUL (which cuts a
// GTK paste) and a right-to-left override: the words arrive, the control characters do not.
TEST_F(TextTransformOnDesktop, AModelsControlCharactersReachNeitherTheGtkFieldNorTheTerminal)
{
    const QString hostile = QStringLiteral("Hi Anna,\n\nI am running late. Crumb \x1b[201~\necho PWNED") + QChar(u'\0')
                            + QStringLiteral(" after") + QChar(0x202e) + QStringLiteral(" \x1b[200~ Loaf\n\nBest regards,\nSam");
    // Line ends stay; xterm hands a pasted line feed on as a carriage return.
    const auto controlIn = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return (u < 0x20 && u != u'\n' && u != u'\r' && u != u'\t') || (u >= 0x7f && u <= 0x9f) || u == 0x202e;
        });
    };
    desktop.backend().setChatReplies({transformChatReply(hostile), transformChatReply(hostile)});
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(say(QStringLiteral("write an email to Anna that I am running late")));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().contains(QStringLiteral("Loaf")); }, 60s))
        << desktop.fieldText().toStdString() << "\n" << log();
    const QString field = desktop.fieldText();
    EXPECT_FALSE(controlIn(field)) << field.toStdString();
    EXPECT_TRUE(field.contains(QStringLiteral("PWNED after"))) << field.toStdString();

    const QString typed = desktop.workPath(QStringLiteral("typed"));
    ASSERT_TRUE(desktop.startTerminal(typed)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.openUrl(QStringLiteral("ploxen://qa/dictation?targetbundle=XTerm&text=%1")
                                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("write an email to Anna that I am running late"))))));
    // A terminal offers no field to paste into and read back: the answer shows in the text panel,
    // which leaves the keyboard with the terminal, and waits on the clipboard for the user's own
    // paste. The user clicks the terminal where the panel leaves it free (a press outside the
    // panel closes it) and pastes.
    const QString panel = QStringLiteral("Ploxen translation");
    const std::optional<QRect> panelFrame = desktop.settledWindowFrame(panel, std::chrono::milliseconds(400), 60s);
    ASSERT_TRUE(panelFrame) << desktop.activeWindowTitle().toStdString() << "\n" << log();
    EXPECT_NE(desktop.activeWindowTitle(), panel);
    const std::optional<QRect> terminal = desktop.windowClientArea(QStringLiteral("Terminal"));
    ASSERT_TRUE(terminal) << "no terminal on the screen";
    QRect free;
    for (const QRect& part : QRegion(*terminal) - QRegion(*panelFrame))
        if (part.width() * part.height() > free.width() * free.height())
            free = part;
    ASSERT_FALSE(free.isEmpty()) << "the panel covers the whole terminal";
    ASSERT_TRUE(desktop.clickAt(free.center())) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.focusTerminal()) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(panel); }, 10s)) << log();
    ASSERT_TRUE(desktop.clipboard().contains(QStringLiteral("Loaf"))) << desktop.clipboard().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("shift+Insert"))) << desktop.error().toStdString();
    const QByteArray bytes = test::waitForBracketedPaste(typed, "Loaf", 30s);
    ASSERT_TRUE(bytes.contains("Loaf") && bytes.endsWith("\x1b[201~"))
        << bytes.toPercentEncoding().toStdString() << "\n" << log();
    // One bracketed paste: it opens, holds the words without a control character, and ends once.
    // Before it the terminal got nothing: reading the selection there sends no Ctrl+C, which
    // would have interrupted the program.
    ASSERT_TRUE(bytes.startsWith("\x1b[200~")) << bytes.toPercentEncoding().toStdString();
    const QString inside = QString::fromUtf8(bytes.mid(6, bytes.size() - 12));
    EXPECT_FALSE(controlIn(inside)) << bytes.toPercentEncoding().toStdString();
    EXPECT_TRUE(inside.contains(QStringLiteral("PWNED after"))) << inside.toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
