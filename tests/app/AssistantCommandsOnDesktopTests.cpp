// Spoken AI commands that ask the assistant or research through the real `ploxen` on a real
// desktop (see support/PloxenOnDesktop.h). The user holds the AI-command chord (the trigger key with
// Control) and speaks; the cloud transcription of the loopback backend hears the words. A request
// to generate something is answered over the text lanes of the loopback backend and typed into the
// field; a research command, which this build has no research service for, pastes nothing and says
// so in the log. A summary of the screen is written by the vision model from the picture of the
// work application's window, or of the window beneath Ploxen's own when that is in front.

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/PloxenOnDesktop.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

QByteArray assistantChatReply(const QString& content)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"),
                                      QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), content}}},
                                                             {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}}})
        .toJson(QJsonDocument::Compact);
}

TEST(AssistantCommandsOnDesktop, AGenerateRequestIsTypedAndResearchPastesNothing)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const QString ideas = QStringLiteral("Crumb & Co, Rise Up, The Daily Loaf");
    desktop.backend().setChatReplies({assistantChatReply(ideas)});
    const auto log = [&] { return desktop.logText().toStdString(); };

    // Says `text` as an AI command: the chord held while speech plays, the cloud hearing `text`.
    const auto say = [&](const QString& text) { return desktop.sayAsAiCommand(text); };

    // "brainstorm names for my bakery": drafted by the lanes with the drafting instructions.
    ASSERT_TRUE(say(QStringLiteral("brainstorm names for my bakery"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == ideas; }, 60s)) << desktop.fieldText().toStdString() << "\n" << log();
    const auto asked = desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions")
                       + desktop.backend().requestsTo("/functions/v1/research-chat");
    ASSERT_FALSE(asked.isEmpty()) << log();
    const QJsonArray messages = asked.last().json().object().value(QStringLiteral("messages")).toArray();
    EXPECT_TRUE(messages.first().toObject().value(QStringLiteral("content")).toString().startsWith(
        QStringLiteral("You are Ploxen, a fast creative drafting assistant.")))
        << QJsonDocument(messages).toJson().toStdString();

    // A research command: the backend's search has nothing scripted and the public sources are out
    // of reach here, so the lookup finds nothing and the web-only answer (the backend's research
    // chat) shows in the research panel; nothing is pasted.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+a")) && desktop.pressKey(QStringLiteral("BackSpace"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().isEmpty(); }, 10s)) << desktop.fieldText().toStdString();
    ASSERT_TRUE(say(QStringLiteral("research the best espresso grinders"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Web-only answer (Groq Compound)"), 30s)) << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Research panel shown (answer)"), 30s)) << log();
    // The research panel holds the answer and the dictation ends without typing anything.
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Cycle finished outcome=completedWithoutInjection(success=true)"), 10s)) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    // The words said are not in the log.
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("espresso grinders"))) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("names for my bakery"))) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// "summarize my screen" with nothing selected and an empty field: the text on screen (another
// window's message) is recognised, summarised over the loopback lanes, and the summary shown in a
// panel; nothing is typed, and neither the screen's text nor the summary reaches the log. Saving the
// screen as a note then keeps the screen's text.
TEST(AssistantCommandsOnDesktop, AScreenSummaryIsWrittenFromThePictureOfTheWorkWindow)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const QString summary = QStringLiteral("The budget review now happens on Thursday.");
    desktop.backend().setChatReplies({assistantChatReply(summary)});
    const auto log = [&] { return desktop.logText().toStdString(); };
    // Another application's message comes up over the windows signing in left open.
    ASSERT_TRUE(desktop.showNotice(QStringLiteral("Quarterly budget meeting moved to Thursday"))) << desktop.error().toStdString();

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("summarize my screen"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("sourceType=screen_ocr delivery=panel"), 90s)) << log();
    const QStringList path = desktop.logText().split(QLatin1Char('\n')).filter(QStringLiteral("sourceType=screen_ocr delivery=panel"));
    ASSERT_EQ(path.size(), 1) << log();
    EXPECT_TRUE(path.first().trimmed().endsWith(QStringLiteral("result=success"))) << path.first().toStdString();
    // The work application's window was pictured and the picture summarised by the vision model.
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Captured current window screenshot"))) << log();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("visualScreenSummary=openai_managed"))) << log();
    const auto asked = desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions");
    ASSERT_FALSE(asked.isEmpty()) << log();
    const QJsonArray messages = asked.last().json().object().value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 2) << QJsonDocument(messages).toJson().toStdString();
    EXPECT_TRUE(messages[0].toObject().value(QStringLiteral("content")).toString().startsWith(QStringLiteral("You are Ploxen's visual screen summarizer.")));
    const QJsonArray parts = messages[1].toObject().value(QStringLiteral("content")).toArray();
    ASSERT_EQ(parts.size(), 2) << QJsonDocument(messages).toJson().toStdString();
    const QJsonObject image = parts[1].toObject().value(QStringLiteral("image_url")).toObject();
    EXPECT_TRUE(image.value(QStringLiteral("url")).toString().startsWith(QStringLiteral("data:image/jpeg;base64,")));
    EXPECT_EQ(image.value(QStringLiteral("detail")).toString(), QStringLiteral("low"));
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("budget"), Qt::CaseInsensitive)) << log();
    EXPECT_FALSE(desktop.logText().contains(summary)) << log();

    // Saving the screen as a note keeps what the screen shows.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("save my screen as a note"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Capture saved directive=note status=success source=screen"), 60s)) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("budget"), Qt::CaseInsensitive)) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// "summarize my screen" and "what's on my screen?" said with Ploxen's own main window in front, the
// application the user typed in closed meanwhile: the application's own window is passed over and
// the window beneath it, another application's message, is summarised and the summary shown, not
// looked up on the web. With nothing of the user's beneath, a panel says why nothing could be
// summarised. Nothing is typed either way. So too when the closed application's parent has not
// collected it (its process stays behind, ended, its window gone): it is not pictured as the
// application the user works in.
TEST(AssistantCommandsOnDesktop, AScreenSummaryWithOurOwnWindowInFrontSummarisesTheWindowBeneathOrSaysWhyNot)
{
    struct Case {
        const char* name;
        bool noticeBeneath;
        bool parentNeverCollects;
    };
    for (const Case& c : {Case{"a notice beneath", true, false}, Case{"nothing beneath", false, false},
                          Case{"a notice beneath, the closed application not collected", true, true},
                          Case{"nothing beneath, the closed application not collected", false, true}}) {
        SCOPED_TRACE(c.name);
        const bool noticeBeneath = c.noticeBeneath;
        test::PloxenOnDesktop desktop(QSize(1280, 800), test::DesktopParts{.fieldParentNeverCollects = c.parentNeverCollects});
        PLOXEN_NEEDS_DESKTOP(desktop);
        ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
        const QString summary = QStringLiteral("The budget review now happens on Thursday.");
        desktop.backend().setChatReplies({assistantChatReply(summary), assistantChatReply(summary)});
        const auto log = [&] { return desktop.logText().toStdString(); };
        if (noticeBeneath)
            ASSERT_TRUE(desktop.showNotice(QStringLiteral("Quarterly budget meeting moved to Thursday"))) << desktop.error().toStdString();
        // The user opens Ploxen's main window from the tray; it takes the front. The application
        // they typed in quits: none of theirs is known to Ploxen since the launch.
        const QString mainWindow = QStringLiteral("Ploxen");
        ASSERT_TRUE(desktop.clickTrayIcon(1)) << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == mainWindow; }, 30s))
            << desktop.activeWindowTitle().toStdString() << "\n" << log();
        ASSERT_TRUE(test::signalProcess(desktop.targetProcessId(), SIGTERM)) << "the field's application is not running";
        ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(QStringLiteral("Target")).has_value(); }, 10s));

        // The chord held where the focus is, in the main window, while the speech plays. With a
        // notice beneath, the question people ask of their screen is read from it as the command
        // is; each is asked once the previous summary has shown and been closed.
        const QString speech = desktop.workPath(QStringLiteral("screen-speech.wav"));
        QFile wav(speech);
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly) && wav.write(test::speechLikeWav(48000, 1.2)) > 0);
        wav.close();
        const QStringList wordings = noticeBeneath ? QStringList{QStringLiteral("summarize my screen"), QStringLiteral("what's on my screen?")}
                                                   : QStringList{QStringLiteral("summarize my screen")};
        for (const QString& wording : wordings) {
            SCOPED_TRACE(wording.toStdString());
            if (desktop.activeWindowTitle() != mainWindow)
                ASSERT_TRUE(desktop.clickTrayIcon(1)) << desktop.error().toStdString();
            ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == mainWindow; }, 30s))
                << desktop.activeWindowTitle().toStdString() << "\n" << log();
            const qsizetype logStart = desktop.logText().size();
            desktop.backend().setTranscriptionReply(
                QJsonDocument(QJsonObject{{QStringLiteral("text"), wording}}).toJson(QJsonDocument::Compact));
            ASSERT_TRUE(desktop.holdKey(QStringLiteral("Control_L"), true) && desktop.triggerKey(true)) << desktop.error().toStdString();
            ASSERT_TRUE(test::waitUntil([&] { return desktop.logText().indexOf(QStringLiteral("Recording started"), logStart) >= 0; }, 15s))
                << log();
            ASSERT_TRUE(desktop.play(speech) && desktop.triggerKey(false) && desktop.holdKey(QStringLiteral("Control_L"), false))
                << desktop.error().toStdString();
            const auto asked = [&] { return desktop.logText().mid(logStart); };

            const QString shown = noticeBeneath ? QStringLiteral("Visible panel delivery complete (fnctrl-transform-screen-summary)")
                                                : QStringLiteral("Visible panel delivery complete (fnctrl-transform-screen-capture-unavailable)");
            ASSERT_TRUE(test::waitUntil([&] { return asked().contains(shown); }, 90s)) << log();
            EXPECT_TRUE(test::waitUntil(
                [&] { return asked().contains(QStringLiteral("Cycle finished outcome=completedWithoutInjection(success=true)")); }, 30s))
                << log();
            EXPECT_FALSE(asked().contains(QStringLiteral("Research started")) || asked().contains(QStringLiteral("Answer panel shown"))) << log();
            if (noticeBeneath) {
                EXPECT_FALSE(asked().contains(QStringLiteral("Text transform has no source"))) << log();
                EXPECT_TRUE(asked().contains(QStringLiteral("Captured current window screenshot app=Zenity"))) << log();
                ASSERT_TRUE(test::waitUntil([&] { return asked().contains(QStringLiteral("source=fnctrl_text_transform")); }, 30s)) << log();
                const QStringList path = asked().split(QLatin1Char('\n')).filter(QStringLiteral("source=fnctrl_text_transform"));
                ASSERT_EQ(path.size(), 1) << log();
                EXPECT_TRUE(path.first().contains(QStringLiteral("delivery=panel")) && path.first().trimmed().endsWith(QStringLiteral("result=success")))
                    << path.first().toStdString();
            } else {
                EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions").isEmpty()) << log();
            }

            // The summary shows in a workspace window in front ("Screen Summary", or "Screen
            // Analysis" for a question about the screen), with the keyboard only if a window of
            // ours still had it; the user clicks it and closes it before asking again.
            const QString summaryPage = QStringLiteral("Summary workspace page shows the document kind=screenSummary");
            EXPECT_TRUE(test::waitUntil([&] { return asked().contains(summaryPage); }, 20s)) << log();
            QString summaryWindow;
            ASSERT_TRUE(test::waitUntil([&] {
                summaryWindow = desktop.newestWindowTitle([](const QString& title) { return title.startsWith(QStringLiteral("Screen ")); });
                return !summaryWindow.isEmpty() && desktop.windowFrame(summaryWindow).has_value();
            }, 20s)) << summaryWindow.toStdString() << "\n" << log();
            ASSERT_TRUE(desktop.clickAt(desktop.windowClientArea(summaryWindow).value_or(QRect()).topLeft() + QPoint(700, 700)));
            ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == summaryWindow; }, 10s)) << desktop.activeWindowTitle().toStdString();
            ASSERT_TRUE(desktop.pressKey(QStringLiteral("alt+F4")));
            ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(summaryWindow).has_value(); }, 10s));
        }
        EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Paste keystroke"))) << log();
        EXPECT_FALSE(desktop.logText().contains(QStringLiteral("budget"), Qt::CaseInsensitive)) << log();
        ASSERT_TRUE(desktop.stopPloxen());
    }
}

}  // namespace

// Three different questions in a row, the last a follow-up within seconds: each answer the model
// gives shows and is kept in history; none is taken for a repeat of another.
TEST(AssistantCommandsOnDesktop, DifferentQuestionsInARowAreEachAnsweredAndKept)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QStringList questions = {QStringLiteral("who painted the Mona Lisa"), QStringLiteral("and how tall is it"),
                                   QStringLiteral("what is the capital of Australia")};
    const QStringList answers = {QStringLiteral("Leonardo da Vinci painted the Mona Lisa."),
                                 QStringLiteral("The Mona Lisa is 77 cm tall."), QStringLiteral("Canberra is the capital of Australia.")};
    for (int i = 0; i < questions.size(); ++i) {
        desktop.backend().setChatReplies({assistantChatReply(answers[i])});
        const qsizetype finishedBefore = desktop.logText().count(QStringLiteral("Cycle finished outcome="));
        ASSERT_TRUE(desktop.sayAsAiCommand(questions[i])) << desktop.error().toStdString() << log();
        ASSERT_TRUE(test::waitUntil([&] { return desktop.logText().count(QStringLiteral("Cycle finished outcome=")) > finishedBefore; }, 60s))
            << questions[i].toStdString() << "\n" << log();
        EXPECT_EQ(desktop.logText().count(QStringLiteral("suppress duplicate AI command presentation")), 0) << questions[i].toStdString() << "\n" << log();
    }
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("presentation_drop"))) << log();
    // Each question and its answer are kept in the research history, newest first.
    const auto researchHistory = [&] {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), QStringLiteral("researchHistory"))
                                                                 : QList<QJsonObject>{};
    };
    QList<QJsonObject> kept;
    ASSERT_TRUE(test::waitUntil([&] { return (kept = researchHistory()).size() >= questions.size(); }, 20s)) << kept.size() << " entries\n" << log();
    for (int i = 0; i < questions.size(); ++i) {
        const QJsonObject& entry = kept[questions.size() - 1 - i];
        const QString question = entry.value(QStringLiteral("question")).toString();
        EXPECT_TRUE(!question.isEmpty() && questions[i].contains(question, Qt::CaseInsensitive)) << QJsonDocument(entry).toJson().toStdString();
        EXPECT_TRUE(entry.value(QStringLiteral("answer")).toString().contains(answers[i])) << QJsonDocument(entry).toJson().toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

// With instant rewriting off (the default), a selection is never replaced on its own: a summary of
// it opens for preview and the field keeps its text; "save this as a note" keeps the selection as
// a note, and no words are typed over it.
TEST(AssistantCommandsOnDesktop, WithoutInstantRewritesTheSelectionStaysAsTheUserLeftIt)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    desktop.backend().setChatReplies({assistantChatReply(QStringLiteral("# Harbour report\n\n## Executive Overview\n- The pier reopens in May."))});
    const auto selectInField = [&](const QString& text) {
        return desktop.focusTarget() && desktop.clearField() && desktop.typeText(text)
               && test::waitUntil([&] { return desktop.fieldText() == text; }, 10s) && desktop.pressKey(QStringLiteral("ctrl+a"));
    };
    const auto finished = [&] { return desktop.logText().count(QStringLiteral("Cycle finished outcome=")); };

    const QString report = QStringLiteral("the harbour pier is closed for repairs until may");
    ASSERT_TRUE(selectInField(report)) << desktop.error().toStdString() << desktop.fieldText().toStdString();
    qsizetype before = finished();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("summarize the selected text"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return finished() > before; }, 60s)) << log();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("sourceType=selection delivery=panel"), 10s)) << log();
    test::pauseFor(2s);
    EXPECT_EQ(desktop.fieldText(), report) << log();

    const QString kept = QStringLiteral("call the ferry office about the winter timetable");
    ASSERT_TRUE(selectInField(kept)) << desktop.error().toStdString() << desktop.fieldText().toStdString();
    before = finished();
    // Said with the trigger key alone, as a dictation.
    desktop.backend().setTranscriptionReply(QByteArrayLiteral(R"({"text":"Save this as a note.","languages":[{"code":"en"}]})"));
    ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recording started"), 15s)) << log();
    ASSERT_TRUE(desktop.play(desktop.workPath(QStringLiteral("ai-command-speech.wav"))) && desktop.triggerKey(false)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return finished() > before; }, 60s)) << log();
    test::pauseFor(2s);
    EXPECT_EQ(desktop.fieldText(), kept) << log();
    const auto notes = [&] {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), QStringLiteral("notes"))
                                                                 : QList<QJsonObject>{};
    };
    QList<QJsonObject> stored;
    ASSERT_TRUE(test::waitUntil([&] { return !(stored = notes()).isEmpty(); }, 20s)) << log();
    EXPECT_TRUE(QString::fromUtf8(QJsonDocument(stored.first()).toJson()).contains(kept)) << QJsonDocument(stored.first()).toJson().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// With instant rewriting on, a summary of the selection takes its place; the field is a one-line
// GTK entry, so the Markdown summary arrives as plain text on one line, without its marks.
TEST(AssistantCommandsOnDesktop, ASummaryInsertedIntoAOneLineFieldIsPlainTextOnOneLine)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("instantSelectedTextRewriteEnabled"), QStringLiteral("bool"), true))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    desktop.backend().setChatReplies(
        {assistantChatReply(QStringLiteral("# Harbour report\n\n## Executive Overview\n- The pier reopens in **May**.\n- Ferries run twice a day."))});
    const QString report = QStringLiteral("the harbour pier is closed for repairs until may");
    ASSERT_TRUE(desktop.focusTarget() && desktop.clearField() && desktop.typeText(report)
                && test::waitUntil([&] { return desktop.fieldText() == report; }, 10s) && desktop.pressKey(QStringLiteral("ctrl+a")))
        << desktop.error().toStdString() << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("summarize the selected text"))) << desktop.error().toStdString() << log();
    const QString oneLine = QStringLiteral("Harbour report — Executive Overview — The pier reopens in May. Ferries run twice a day.");
    EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == oneLine; }, 60s)) << desktop.fieldText().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Questions the model answers on the AI chord are on the History page as every other answer is,
// "Answer: " and the words, whether the answer showed in a panel or was typed; the traces of a
// clock answer, a reminder and a timer name no model, since none ran.
TEST(AssistantCommandsOnDesktop, AModelsAnswersAreOnTheHistoryPageAndTracesNameAModelOnlyWhereOneRan)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto newest = [&] { return desktop.historyEntries().value(0); };
    const auto newestText = [&] { return newest().value(QStringLiteral("text")).toString(); };

    // Answered in the panel (no command of its own, so the model answers it).
    desktop.backend().setChatReplies({assistantChatReply(QStringLiteral("Sunlight scatters off the air, blue most of all."))});
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("why is the sky blue"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return newestText() == QStringLiteral("Answer: why is the sky blue"); }, 60s))
        << newestText().toStdString() << "\n" << log();
    EXPECT_EQ(newest().value(QStringLiteral("rawText")).toString(), QStringLiteral("why is the sky blue"));

    // Answered and typed into the field.
    const QString comparison = QStringLiteral("Tea has less caffeine than coffee.");
    desktop.backend().setChatReplies({assistantChatReply(comparison)});
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("compare tea and coffee"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == comparison; }, 60s)) << desktop.fieldText().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return newestText() == QStringLiteral("Answer: compare tea and coffee"); }, 20s))
        << newestText().toStdString() << "\n" << log();

    // The clock, a reminder and a timer are answered by no model: their traces name neither the
    // local nor the cloud model (written with the entry, and taken out once the answer is in).
    const struct {
        const char* said;
        const char* answer;  // how the entry's text begins
    } unmodelled[] = {
        {"what time is it in Tokyo", "Answer: "},
        {"remind me to water the plants at 9 pm", "Reminder set for "},
        {"set a timer for 10 minutes", "Countdown started"},
    };
    const auto newestTrace = [&] { return newest().value(QStringLiteral("processingRecord")).toObject().value(QStringLiteral("trace")).toObject(); };
    for (const auto& c : unmodelled) {
        ASSERT_TRUE(desktop.sayAsAiCommand(QString::fromUtf8(c.said))) << desktop.error().toStdString() << log();
        ASSERT_TRUE(test::waitUntil([&] { return newest().value(QStringLiteral("rawText")).toString() == QString::fromUtf8(c.said)
                                                 && newestText().startsWith(QString::fromUtf8(c.answer)); }, 60s))
            << c.said << ": " << newestText().toStdString() << "\n" << log();
        EXPECT_TRUE(test::waitUntil([&] {
            const QJsonObject trace = newestTrace();
            return !trace.isEmpty() && !trace.contains(QStringLiteral("cloudModelID")) && !trace.contains(QStringLiteral("selectedLocalModelID"));
        }, 20s)) << c.said << ": " << QJsonDocument(newestTrace()).toJson().toStdString();
    }

    // The History page lists both answers.
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("History"), 20s))
        << desktop.error().toStdString();
    const QStringList row{QStringLiteral("list item")};
    for (const QString& answer : {QStringLiteral("Answer: why is the sky blue"), QStringLiteral("Answer: compare tea and coffee")})
        EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(row, answer).has_value(); }, 15s))
            << "History does not list \"" << answer.toStdString() << "\"";
    ASSERT_TRUE(desktop.stopPloxen());
}
