// What comes up on screen to tell the user why a request was refused or failed, or how it went (a
// refusal under a field, a failed agent action, a hint that shows for a few seconds, the card of a
// saved note) is a notification on the accessibility bus, named by the words it shows, which a
// screen reader announces as it shows. Each view is loaded offscreen as its page gives it the
// words.

#include "support/EventLoop.h"
#include "support/OffscreenView.h"
#include "ui/theme/PloxenQml.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace ploxen {
namespace {

struct AnnouncedText {
    const char* name;
    const char* view;      // under qrc:/qml/
    QVariantMap initial;   // the view's properties as its page sets them
    const char* item;      // the object name of what comes up
    QAccessible::Role role;
    QString words;         // what it is named by
};

TEST(AnnouncedTexts, EveryRefusalFailureAndPassingHintIsANotificationNamedByItsWords)
{
    const QString refused = QStringLiteral("Not saved: a correction needs a word on each side of the arrow, as in \"teh -> the\".");
    const QString conflict = QStringLiteral("\"Meetings\" conflicts with \"Push-to-talk\". Choose a different combination.");
    const QString unsent = QStringLiteral("Feedback could not be sent. Check your connection and try again.");
    const QString opened = QStringLiteral("Google Calendar sign-in opened in your browser.");
    const QString noNode = QStringLiteral("Install Node.js first, then try Turn on again.");
    const QString noDictation = QStringLiteral("Dictation is not available yet: the speech model could not be downloaded.");
    const QVariantMap idle{{QStringLiteral("kind"), QStringLiteral("idle")}, {QStringLiteral("text"), QString()}};
    const QVariantMap failed{{QStringLiteral("kind"), QStringLiteral("failure")}, {QStringLiteral("text"), noNode}};
    const QVariantMap succeeded{{QStringLiteral("kind"), QStringLiteral("success")}, {QStringLiteral("text"), QStringLiteral("Agent restarted.")}};
    const auto status = [&](const QVariantMap& setup) {
        return QVariantMap{{QStringLiteral("status"),
                            QVariantMap{{QStringLiteral("setupState"), setup}, {QStringLiteral("restartState"), idle},
                                        {QStringLiteral("connectionState"), idle}, {QStringLiteral("actionsAvailable"), true},
                                        {QStringLiteral("setupTitle"), QStringLiteral("Turn on agent")}}}};
    };
    const AnnouncedText cases[] = {
        {"the dictionary editor's refusal", "dictionary/DictionaryEditorModal.qml",
         {{QStringLiteral("title"), QStringLiteral("Add word")}, {QStringLiteral("text"), QStringLiteral("teh ->")},
          {QStringLiteral("error"), refused}},
         "editorError", QAccessible::Notification, refused},
        {"a shortcut refused for its clash", "settings/KeyboardSettingsContent.qml",
         {{QStringLiteral("page"), QVariantMap{{QStringLiteral("rows"), QVariantList()}, {QStringLiteral("choiceOptions"), QVariantList()},
                                               {QStringLiteral("fnKeyOptions"), QVariantList()}, {QStringLiteral("fnKey"), QString()},
                                               {QStringLiteral("triggerKeyTitle"), QStringLiteral("Trigger key (Right Ctrl)")},
                                               {QStringLiteral("conflictMessage"), conflict}}}},
         "shortcutConflict", QAccessible::Notification, conflict},
        {"feedback not sent, from the popover", "window/FeedbackPopoverContent.qml",
         {{QStringLiteral("feedback"), QVariantMap{{QStringLiteral("errorText"), unsent}}}}, "feedbackPopoverError", QAccessible::Notification, unsent},
        {"feedback not sent, from Home", "home/FeedbackBox.qml", {{QStringLiteral("feedback"), QVariantMap{{QStringLiteral("errorText"), unsent}}}},
         "feedbackError", QAccessible::Notification, unsent},
        {"a connector's sign-in went to the browser", "settings/ConnectionsSettingsContent.qml",
         {{QStringLiteral("page"), QVariantMap{{QStringLiteral("message"), opened}, {QStringLiteral("connectors"), QVariantList()}}}},
         "connectorMessage", QAccessible::Notification, opened},
        {"an agent action that failed", "settings/AssistantStatusSections.qml", status(failed), "agentActionMessage", QAccessible::Notification,
         noNode},
        {"an agent action that worked", "settings/AssistantStatusSections.qml", status(succeeded), "agentActionMessage",
         QAccessible::Notification, QStringLiteral("Agent restarted.")},
        {"the first-run setup's notice", "onboarding/OnboardingV2View.qml",
         {{QStringLiteral("page"), QVariantMap{{QStringLiteral("notice"), noDictation}, {QStringLiteral("phase"), 3}}}}, "notice",
         QAccessible::Notification, noDictation},
        {"a hint for a few seconds", "overlay/CommandHintBanner.qml", {{QStringLiteral("text"), QStringLiteral("Found 1. Moved 1. Failed 0.")}},
         "message", QAccessible::Notification, QStringLiteral("Found 1. Moved 1. Failed 0.")},
        {"the card of a saved note", "overlay/NodePreviewCard.qml",
         {{QStringLiteral("type"), QStringLiteral("note")}, {QStringLiteral("text"), QStringLiteral("buy oat milk")}}, "nodePreviewCard",
         QAccessible::Notification, QStringLiteral("Quick Note: buy oat milk")},
    };
    for (const AnnouncedText& c : cases) {
        SCOPED_TRACE(c.name);
        const test::OffscreenView page(QString::fromLatin1(c.view), c.initial);
        ASSERT_TRUE(page.item()) << page.error().toStdString();
        QQuickItem* shown = page.named(QString::fromLatin1(c.item));
        ASSERT_TRUE(shown) << c.item;
        ASSERT_TRUE(shown->isVisible()) << c.item;
        QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(shown);
        ASSERT_NE(announced, nullptr);
        EXPECT_EQ(announced->role(), c.role);
        EXPECT_EQ(announced->text(QAccessible::Name), c.words);
    }
}

// A refusal and the field it speaks of: the field the user goes back to describes why it was
// refused, and says nothing once the reason is gone.
TEST(AnnouncedTexts, TheDictionaryFieldDescribesWhyItsTextWasRefused)
{
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQuickWindow window;
    const QString refused = QStringLiteral("\"Kubernetes\" is already in your dictionary.");
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/dictionary/DictionaryEditorModal.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{QStringLiteral("title"), QStringLiteral("Add word")}, {QStringLiteral("text"), QStringLiteral("kubernetes")}, {QStringLiteral("error"), refused}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    window.show();
    test::processEvents();
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(test::itemNamed(qobject_cast<QQuickItem*>(root.get()), QStringLiteral("entryField")));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Description), refused);
    root->setProperty("error", QString());
    test::processEvents();
    EXPECT_EQ(field->text(QAccessible::Description), QString());
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(test::itemNamed(qobject_cast<QQuickItem*>(root.get()), QStringLiteral("editorError")));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(QAccessible::Name), QString()) << "a line that went says nothing";
}

// What a reader hears of a text that came up and of words said unasked, as what they lie in (a
// page under a sheet, a step) hides and shows again: nothing more. The text is then read where it
// stands, as a text; the words said unasked are gone. New words are heard again.
TEST(AnnouncedTexts, WordsHeardOnceAreNotHeardAgainAsTheirPageShowsAgain)
{
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Ploxen.Controls
        Item {
            property alias pageShown: page.visible
            property alias words: answer.text
            width: 400; height: 300
            Item {
                id: page
                anchors.fill: parent
                PloxenAnnouncedText { id: answer; objectName: "answer"; visible: text.length > 0; width: 300 }
                PloxenAnnouncement { objectName: "news" }
            }
        })", QUrl(QStringLiteral("qrc:/AnnouncedTextsTest.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QQuickWindow window;
    auto* view = qobject_cast<QQuickItem*>(root.get());
    view->setParentItem(window.contentItem());
    window.show();
    QQuickItem* answer = test::itemNamed(view, QStringLiteral("answer"));
    QQuickItem* news = test::itemNamed(view, QStringLiteral("news"));
    ASSERT_TRUE(answer && news);
    // The notifications the announcer shows now, by their words.
    const auto saying = [&] {
        QStringList words;
        for (QQuickItem* notice : news->childItems()) {
            if (notice->isVisible())
                words << QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name);
        }
        return words;
    };
    const auto answerRead = [&] {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(answer);
        return std::make_pair(read->role(), read->text(QAccessible::Name));
    };
    const QString none = QStringLiteral("No notes match \u201cquince\u201d.");
    const QString created = QStringLiteral("Calendar event created for Friday, 10:00.");

    root->setProperty("words", none);
    QMetaObject::invokeMethod(news, "announce", Q_ARG(QVariant, created));
    test::processEvents();
    EXPECT_EQ(answerRead(), std::make_pair(QAccessible::Notification, none));
    EXPECT_EQ(saying(), QStringList{created});

    // A sheet over the page and gone again.
    root->setProperty("pageShown", false);
    test::processEvents();
    root->setProperty("pageShown", true);
    test::processEvents();
    EXPECT_EQ(answerRead(), std::make_pair(QAccessible::StaticText, none)) << "heard again as its page showed";
    EXPECT_EQ(saying(), QStringList()) << "said again as its page showed";

    // Other words are news; so are the same words once they went and came back.
    const QString other = QStringLiteral("No notes match \u201cquinces\u201d.");
    root->setProperty("words", other);
    test::processEvents();
    EXPECT_EQ(answerRead().first, QAccessible::Notification);
    root->setProperty("pageShown", false);
    test::processEvents();
    root->setProperty("words", QString());
    root->setProperty("pageShown", true);
    test::processEvents();
    root->setProperty("words", other);
    test::processEvents();
    EXPECT_EQ(answerRead(), std::make_pair(QAccessible::Notification, other));
}

}  // namespace
}  // namespace ploxen
