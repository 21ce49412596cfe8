// The thumbs under an assistant reply, as a signed-in user gives them in the chat of a home with
// conversations: a thumbs-up is kept once as helpful feedback on that answer and the reasons to
// choose from show; a thumbs-down on a reply is kept once more, as needing improvement.
// Checked for how it looks (see support/PageCheck.h).

#include "support/EventLoop.h"
#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The assistant reactions in the application's feedback file (each is stored there before any
// upload, which the automation skips), as "rating text", once `count` of them are there and a
// moment passed in which a repeat would have arrived too.
QStringList chatFeedbackStored(test::PloxenOnDesktop& desktop, qsizetype count)
{
    const QString path = desktop.environment().value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Ploxen/feedback.json");
    const auto reactions = [&path] {
        QStringList stored;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return stored;
        for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
            const QJsonObject entry = value.toObject();
            if (entry.value(QStringLiteral("feedbackType")).toString() == QLatin1String("assistant_reaction"))
                stored << QStringLiteral("%1 %2").arg(entry.value(QStringLiteral("rating")).toInt()).arg(entry.value(QStringLiteral("comment")).toString());
        }
        return stored;
    };
    test::waitUntil([&] { return reactions().size() >= count; }, 15s);
    test::waitUntil([&] { return reactions().size() > count; }, 1s);
    return reactions();
}

}  // namespace

TEST(AssistantChatFeedbackPages, AThumbOnAReplyIsKeptOnceAsTheAnswersFeedback)
{
    test::PageCheck check(test::pageLooks().first());
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop, {.chats = true}); };
    QStringList afterUp;
    QStringList afterDown;
    const QList<test::PageSpec> pages{
        {.name = QStringLiteral("assistant-thumbs-up"),
         .reach = {test::click(QStringLiteral("Assistant")),
                   // A reply's buttons show while the pointer rests on its toolbar.
                   test::pointAt(QStringLiteral("assistantBubbleResting:hand.thumbsup")),
                   test::click(QStringLiteral("assistantBubbleThumbUp")),
                   test::meanwhile(QStringLiteral("the feedback is kept"),
                                   [&](test::PloxenOnDesktop& desktop) {
                                       afterUp = chatFeedbackStored(desktop, 1);
                                       return true;
                                   })},
         .mustShow = {QStringLiteral("assistantFeedbackReasons")},
         .checkTab = false},
        {.name = QStringLiteral("assistant-thumbs-down"),
         .reach = {test::click(QStringLiteral("assistantBubbleThumbDown")),
                   test::meanwhile(QStringLiteral("the second vote is kept"),
                                   [&](test::PloxenOnDesktop& desktop) {
                                       afterDown = chatFeedbackStored(desktop, 2);
                                       return true;
                                   })},
         .mustShow = {QStringLiteral("assistantFeedbackReasons")},
         .checkTab = false},
    };
    const QStringList faults = check.run(pages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n"
                                  << (check.desktop() ? check.desktop()->logText().toStdString() : std::string());
    EXPECT_EQ(afterUp, QStringList{QStringLiteral("5 assistant_reaction:up")});
    EXPECT_EQ(afterDown, (QStringList{QStringLiteral("5 assistant_reaction:up"), QStringLiteral("2 assistant_reaction:down")}));
}
