// What History's trace of an entry says ran, through the real `ploxen` on a desktop of its own
// (see support/PloxenOnDesktop.h), each entry made on the user's own road: the trigger key held
// while speech plays (alone for a dictation, with Control for an AI command), the loopback backend
// hearing the words and answering the models' requests. The stored trace names the speech model
// that transcribed, the language model whose answer the entry keeps exactly as its request named
// it, and, where no model wrote the text, what did: the clean-up rules, or an answer worked out on
// this computer.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

QJsonObject traceOf(const QJsonObject& entry)
{
    return entry.value(QStringLiteral("processingRecord")).toObject().value(QStringLiteral("trace")).toObject();
}

// The "model" of the last request to the backend's chat endpoints whose messages carry `words`.
QString modelAskedWith(test::PloxenOnDesktop& desktop, const QString& words, qsizetype from)
{
    const QList<test::RecordedRequest> requests = desktop.backend().requests().mid(from);
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        const QJsonObject body = it->json().object();
        const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
        if (std::any_of(messages.begin(), messages.end(), [&](const QJsonValue& message) {
                return message.toObject().value(QStringLiteral("content")).toString().contains(words);
            }))
            return body.value(QStringLiteral("model")).toString();
    }
    return {};
}

TEST(HistoryTracesOnDesktop, EachTraceNamesWhatRanAndOnlyThat)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    // A signed-in user with cloud transcription who chose the quality clean-up for dictations.
    ASSERT_TRUE(desktop.startTarget() && desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
                && desktop.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud"))
                && desktop.setPreference(QStringLiteral("cloudDictationPostProcessingMode"), QStringLiteral("string"), QStringLiteral("quality")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.prepareSignIn() && desktop.startPloxen() && desktop.signIn()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto newest = [&] {
        const QList<QJsonObject> history = desktop.historyEntries();
        return history.isEmpty() ? QJsonObject() : history.first();
    };
    const auto dump = [&] { return QJsonDocument(newest()).toJson().toStdString(); };
    // Waits for the newest entry to be the one for `said` with its trace complete (`settled`).
    const auto entryFor = [&](const QString& said, const std::function<bool(const QJsonObject&)>& settled) {
        return test::waitUntil([&] {
            const QJsonObject entry = newest();
            // The transcript is kept as heard, its first letter made a capital.
            return entry.value(QStringLiteral("rawText")).toString().compare(said, Qt::CaseInsensitive) == 0 && !traceOf(entry).isEmpty()
                   && settled(traceOf(entry));
        }, 60s);
    };
    // The user speaks again once the last recording has finished: a press while it is still being
    // delivered is refused ("Still processing...").
    qsizetype presses = 0;
    const auto lastOneFinished = [&] {
        const bool finished = test::waitUntil(
            [&] { return desktop.logText().count(QStringLiteral("Cycle finished outcome=")) >= presses; }, 60s);
        ++presses;
        return finished;
    };
    const auto namesNoModel = [](const QJsonObject& trace) {
        return !trace.contains(QStringLiteral("selectedLocalModelID")) && !trace.contains(QStringLiteral("cloudModelID"));
    };

    // A short dictation no model touches: the trace names the speech model, no language model, and
    // the rules that made the text.
    const QString plain = QStringLiteral("The plumber comes on Tuesday.");
    ASSERT_TRUE(lastOneFinished()) << log();
    ASSERT_TRUE(desktop.sayAsDictation(plain)) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return newest().value(QStringLiteral("rawText")).toString() == plain; }, 60s)) << log();
    EXPECT_TRUE(namesNoModel(traceOf(newest()))) << dump();
    EXPECT_EQ(traceOf(newest()).value(QStringLiteral("textSource")).toString(), QStringLiteral("rules")) << dump();
    EXPECT_FALSE(traceOf(newest()).value(QStringLiteral("transcriptionModelID")).toString().isEmpty()) << dump();
    EXPECT_EQ(newest().value(QStringLiteral("processingRecord")).toObject().value(QStringLiteral("backend")).toString(), QStringLiteral("cloud"));

    // A long dictation the cloud cleans up: the trace names the cloud model its request named.
    const QString rambling = QStringLiteral(
        "so um the plumber comes on tuesday at nine and uh the painter comes on friday at ten and please make sure that the key "
        "is under the mat because I will not be home until late in the evening and they both need to get in to do the work");
    const QString cleaned = QStringLiteral(
        "The plumber comes on Tuesday at nine and the painter comes on Friday at ten. Please make sure that the key is under the mat "
        "because I will not be home until late in the evening and they both need to get in to do the work.");
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(cleaned)});
    qsizetype asked = desktop.backend().requests().size();
    ASSERT_TRUE(lastOneFinished()) << log();
    ASSERT_TRUE(desktop.sayAsDictation(rambling)) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().contains(QStringLiteral("Please make sure")); }, 60s))
        << desktop.fieldText().toStdString() << "\n" << log();
    const QString cleanupModel = modelAskedWith(desktop, QStringLiteral("the painter comes on friday"), asked);
    ASSERT_FALSE(cleanupModel.isEmpty()) << "no clean-up request reached the backend\n" << log();
    EXPECT_TRUE(entryFor(rambling, [&](const QJsonObject& trace) {
        return trace.value(QStringLiteral("cloudModelID")).toString() == cleanupModel && !trace.contains(QStringLiteral("selectedLocalModelID"));
    })) << "the clean-up asked " << cleanupModel.toStdString() << "\n" << dump();

    // A summary of the selected paragraph, written in the cloud: the model the summary asked for.
    const QString paragraph = QStringLiteral("Costs went up everywhere this year. The report has the numbers.");
    ASSERT_TRUE(desktop.focusTarget() && desktop.clearField() && desktop.typeText(paragraph)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == paragraph; }, 10s)) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+a"))) << desktop.error().toStdString();
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("# Costs\n\n## Summary\nCosts rose in every region."))});
    asked = desktop.backend().requests().size();
    ASSERT_TRUE(lastOneFinished()) << log();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("summarize this"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return !modelAskedWith(desktop, paragraph, asked).isEmpty(); }, 60s)) << log();
    const QString summaryModel = modelAskedWith(desktop, paragraph, asked);
    EXPECT_TRUE(entryFor(QStringLiteral("summarize this"), [&](const QJsonObject& trace) {
        return trace.value(QStringLiteral("cloudModelID")).toString() == summaryModel && !trace.contains(QStringLiteral("selectedLocalModelID"));
    })) << "the summary asked " << summaryModel.toStdString() << "\n" << dump();
    // The summary's window takes the focus; the user closes it before the next question.
    std::optional<QString> shown;
    if (test::waitUntil([&] { return desktop.activeWindowTitle() != QStringLiteral("Target") && !desktop.activeWindowTitle().isEmpty(); }, 20s)) {
        shown = desktop.activeWindowTitle();
        ASSERT_TRUE(desktop.pressKey(QStringLiteral("alt+F4")));
        ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(*shown).has_value(); }, 10s)) << shown->toStdString();
    }

    // The clock and a sum are worked out on this computer: no model, and said so.
    for (const QString& question : {QStringLiteral("what time is it in Tokyo"), QStringLiteral("what is 17 times 23")}) {
        ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(lastOneFinished()) << log();
        ASSERT_TRUE(desktop.sayAsAiCommand(question)) << desktop.error().toStdString() << log();
        EXPECT_TRUE(entryFor(question, [&](const QJsonObject& trace) {
            return namesNoModel(trace) && trace.value(QStringLiteral("textSource")).toString() == QStringLiteral("device");
        })) << question.toStdString() << "\n" << dump();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

// The roles a screen reader reads as text.
const QStringList kTextRoles{QStringLiteral("label"), QStringLiteral("static"), QStringLiteral("text"), QStringLiteral("paragraph"),
                             QStringLiteral("heading")};

// The History row's trace line of a stored entry whose text a cloud model wrote.
QString cloudTraceLine(const QJsonObject& entry, const QString& model)
{
    const QJsonObject record = entry.value(QStringLiteral("processingRecord")).toObject();
    return QStringLiteral("Trace: ") + record.value(QStringLiteral("route")).toString() + QStringLiteral(" \u00B7 speech: ")
           + traceOf(entry).value(QStringLiteral("transcriptionModelID")).toString() + QStringLiteral(" (cloud) \u00B7 text: ") + model
           + QStringLiteral(" (cloud)");
}

// Questions the AI chord hands to a model (one answered from the web, one typed into the field) and
// a transform of the selection, each made with the trigger key held while speech plays: the stored
// trace names the model each request named, and the History page reads it on the entry's line.
TEST(HistoryTracesOnDesktop, AnswersAndATransformNameTheModelTheirRequestsNamed)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    // The entry for `said`, once its trace names a cloud model.
    const auto entryFor = [&](const QString& said) {
        std::optional<QJsonObject> found;
        test::waitUntil([&] {
            for (const QJsonObject& entry : desktop.historyEntries()) {
                if (entry.value(QStringLiteral("rawText")).toString().compare(said, Qt::CaseInsensitive) == 0
                    && traceOf(entry).contains(QStringLiteral("cloudModelID"))) {
                    found = entry;
                    return true;
                }
            }
            return false;
        }, 60s);
        return found;
    };
    const auto dump = [&] {
        QJsonArray all;
        for (const QJsonObject& entry : desktop.historyEntries())
            all.append(entry);
        return QJsonDocument(all).toJson().toStdString();
    };

    // A question the AI chord answers from the web-grounded model, shown in the answer panel.
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("Sunlight scatters off the air, blue most of all."))});
    qsizetype asked = desktop.backend().requests().size();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("why is the sky blue"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return !modelAskedWith(desktop, QStringLiteral("why is the sky blue"), asked).isEmpty(); }, 60s)) << log();
    const QString groundedModel = modelAskedWith(desktop, QStringLiteral("why is the sky blue"), asked);
    const std::optional<QJsonObject> grounded = entryFor(QStringLiteral("why is the sky blue"));
    ASSERT_TRUE(grounded) << "the answer asked " << groundedModel.toStdString() << "\n" << dump();
    EXPECT_EQ(traceOf(*grounded).value(QStringLiteral("cloudModelID")).toString(), groundedModel) << dump();
    // Read once it has grown to its answer, then closed by a click on the work window below it,
    // before the next question.
    const QString panel = QStringLiteral("Ploxen research panel");
    const std::optional<QRect> panelFrame = desktop.settledWindowFrame(panel);
    ASSERT_TRUE(panelFrame.has_value()) << log();
    ASSERT_TRUE(desktop.clickAt(QPoint(panelFrame->center().x(), panelFrame->bottom() + 40)));
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(panel).has_value(); }, 10s)) << log();

    // The AI chord's question, answered by the model and typed into the field.
    const QString comparison = QStringLiteral("Tea has less caffeine than coffee.");
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(comparison)});
    asked = desktop.backend().requests().size();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("compare tea and coffee"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == comparison; }, 60s)) << desktop.fieldText().toStdString() << "\n" << log();
    const QString answerModel = modelAskedWith(desktop, QStringLiteral("compare tea and coffee"), asked);
    ASSERT_FALSE(answerModel.isEmpty()) << "no answer request reached the backend\n" << log();
    const std::optional<QJsonObject> answer = entryFor(QStringLiteral("compare tea and coffee"));
    ASSERT_TRUE(answer) << dump();
    EXPECT_EQ(traceOf(*answer).value(QStringLiteral("cloudModelID")).toString(), answerModel) << dump();
    EXPECT_FALSE(traceOf(*answer).contains(QStringLiteral("selectedLocalModelID"))) << dump();
    EXPECT_FALSE(traceOf(*answer).contains(QStringLiteral("textSource"))) << dump();
    EXPECT_FALSE(traceOf(*answer).value(QStringLiteral("transcriptionModelID")).toString().isEmpty()) << dump();

    // The user selects a sentence and asks for it in German.
    const QString sentence = QStringLiteral("The meeting moves to Thursday at ten.");
    ASSERT_TRUE(desktop.focusTarget() && desktop.clearField() && desktop.typeText(sentence)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == sentence; }, 10s)) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+a"))) << desktop.error().toStdString();
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("Das Treffen wird auf Donnerstag um zehn verschoben."))});
    asked = desktop.backend().requests().size();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("translate this into German"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return !modelAskedWith(desktop, sentence, asked).isEmpty(); }, 60s)) << log();
    const QString transformModel = modelAskedWith(desktop, sentence, asked);
    const std::optional<QJsonObject> transform = entryFor(QStringLiteral("translate this into German"));
    ASSERT_TRUE(transform) << "the transform asked " << transformModel.toStdString() << "\n" << dump();
    EXPECT_EQ(traceOf(*transform).value(QStringLiteral("cloudModelID")).toString(), transformModel) << dump();
    EXPECT_FALSE(traceOf(*transform).contains(QStringLiteral("selectedLocalModelID"))) << dump();
    // A preview of the translation may take the focus; the user closes it.
    if (test::waitUntil([&] { return desktop.activeWindowTitle() != QStringLiteral("Target") && !desktop.activeWindowTitle().isEmpty(); }, 10s)) {
        const QString shown = desktop.activeWindowTitle();
        ASSERT_TRUE(desktop.pressKey(QStringLiteral("alt+F4")));
        ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(shown).has_value(); }, 10s)) << shown.toStdString();
    }

    // History reads each entry's trace line with the model that wrote its text.
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("History"), 20s))
        << desktop.error().toStdString();
    const QStringList lines{cloudTraceLine(*grounded, groundedModel), cloudTraceLine(*answer, answerModel),
                            cloudTraceLine(*transform, transformModel)};
    // Each row reads its own line: a line two entries share is read twice.
    QStringList unread;
    test::waitUntil([&] {
        const QStringList read = desktop.ownElementNames(kTextRoles);
        unread.clear();
        for (const QString& line : lines) {
            if (read.count(line) < lines.count(line) && !unread.contains(line))
                unread << line;
        }
        return unread.isEmpty();
    }, 20s);
    EXPECT_EQ(unread, QStringList()) << "History reads: " << desktop.ownElementNames(kTextRoles).join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
