// What comes up on screen to tell the user why a request was refused or failed, or how it went (a
// refusal under a field, a failed agent action, a hint that shows for a few seconds, the card of a
// saved note) is said in the words it shows as a notification on the accessibility bus, which a
// screen reader announces as it shows, and read where it stands as a text. Each view is loaded
// offscreen as its page gives it the words.

#include "support/EventLoop.h"
#include "support/OffscreenView.h"
#include "ui/theme/PloxenQml.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace ploxen {
namespace {

// The elements under `root` (itself included) a reader may meet as notifications.
int notificationsUnder(QQuickItem* root)
{
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(root);
    int count = element && element->role() == QAccessible::Notification ? 1 : 0;
    for (QQuickItem* child : root->childItems())
        count += notificationsUnder(child);
    return count;
}

struct AnnouncedText {
    const char* name;
    const char* view;      // under qrc:/qml/
    QVariantMap initial;   // the view's properties as its page sets them
    const char* item;      // the object name of what comes up
    QAccessible::Role role;
    QString words;         // what it is named by
};

TEST(AnnouncedTexts, EveryRefusalFailureAndPassingHintIsSaidInItsWordsAndReadAsItsText)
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
         "editorError", QAccessible::StaticText, refused},
        {"a shortcut refused for its clash", "settings/KeyboardSettingsContent.qml",
         {{QStringLiteral("page"), QVariantMap{{QStringLiteral("rows"), QVariantList()}, {QStringLiteral("choiceOptions"), QVariantList()},
                                               {QStringLiteral("fnKeyOptions"), QVariantList()}, {QStringLiteral("fnKey"), QString()},
                                               {QStringLiteral("triggerKeyTitle"), QStringLiteral("Trigger key (Right Ctrl)")},
                                               {QStringLiteral("conflictMessage"), conflict}}}},
         "shortcutConflict", QAccessible::StaticText, conflict},
        {"feedback not sent, from the popover", "window/FeedbackPopoverContent.qml",
         {{QStringLiteral("feedback"), QVariantMap{{QStringLiteral("errorText"), unsent}}}}, "feedbackPopoverError", QAccessible::StaticText, unsent},
        {"feedback not sent, from Home", "home/FeedbackBox.qml", {{QStringLiteral("feedback"), QVariantMap{{QStringLiteral("errorText"), unsent}}}},
         "feedbackError", QAccessible::StaticText, unsent},
        {"a connector's sign-in went to the browser", "settings/ConnectionsSettingsContent.qml",
         {{QStringLiteral("page"), QVariantMap{{QStringLiteral("message"), opened}, {QStringLiteral("connectors"), QVariantList()}}}},
         "connectorMessage", QAccessible::StaticText, opened},
        {"an agent action that failed", "settings/AssistantStatusSections.qml", status(failed), "agentActionMessage", QAccessible::StaticText,
         noNode},
        {"an agent action that worked", "settings/AssistantStatusSections.qml", status(succeeded), "agentActionMessage",
         QAccessible::StaticText, QStringLiteral("Agent restarted.")},
        {"the first-run setup's notice", "onboarding/OnboardingV2View.qml",
         {{QStringLiteral("page"), QVariantMap{{QStringLiteral("notice"), noDictation}, {QStringLiteral("phase"), 3}}}}, "notice",
         QAccessible::StaticText, noDictation},
        {"a hint for a few seconds", "overlay/CommandHintBanner.qml", {{QStringLiteral("text"), QStringLiteral("Found 1. Moved 1. Failed 0.")}},
         "message", QAccessible::StaticText, QStringLiteral("Found 1. Moved 1. Failed 0.")},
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
        // Said as it shows: a notification in its words shows in its window.
        EXPECT_TRUE(test::saidInWindow(shown).contains(c.words)) << test::saidInWindow(shown).join(QStringLiteral(" | ")).toStdString();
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
// page under a sheet, a step, a page left and made again as it was kept) hides, shows again or
// goes: nothing more. A reader keeps the role it first read of an element and hears a notification each time it
// comes to show, also as Qt Quick takes its page apart (which shows the page's items once more):
// so no element of the page is ever a notification, the text reads as a text where it stands,
// and what is heard is a notification of the window's own coming to show with words. New words
// are heard, as are the same words once they went and came back.
TEST(AnnouncedTexts, WordsHeardOnceAreNotHeardAgainAsWhatTheyLieInShowsAgainOrGoes)
{
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Ploxen.Controls
        Item {
            id: root
            property bool pageShown: true
            property bool pageMade: true
            property string words
            readonly property Item page: page.item
            function tell(words) { page.item.news.announce(words) }
            width: 400; height: 300
            Loader {
                id: page
                anchors.fill: parent
                visible: root.pageShown
                active: root.pageMade
                sourceComponent: Item {
                    property alias news: news
                    PloxenAnnouncedText { objectName: "answer"; keptAs: "answer"; text: root.words; visible: text.length > 0; width: 300 }
                    PloxenAnnouncement { id: news }
                }
            }
        })", QUrl(QStringLiteral("qrc:/AnnouncedTextsTest.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QQuickWindow window;
    auto* view = qobject_cast<QQuickItem*>(root.get());
    view->setParentItem(window.contentItem());
    window.show();
    test::processEvents();
    const QString none = QStringLiteral("No notes match \u201cquince\u201d.");
    const QString created = QStringLiteral("Calendar event created for Friday, 10:00.");
    const QString other = QStringLiteral("No notes match \u201cquinces\u201d.");
    const auto set = [&](const char* property, const QVariant& value) {
        return std::function<void()>([&root, property, value] { root->setProperty(property, value); });
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        QStringList heard;  // the words that come to show
    };
    const Step steps[] = {
        {"a search finds nothing", set("words", none), {none}},
        {"words said unasked", [&] { QMetaObject::invokeMethod(root.get(), "tell", Q_ARG(QVariant, created)); }, {created}},
        {"a sheet over the page", set("pageShown", false), {}},
        {"the sheet gone", set("pageShown", true), {}},
        {"the page left", set("pageMade", false), {}},
        {"the page made again as it was left", set("pageMade", true), {}},
        {"the page left again", set("pageMade", false), {}},
        {"back, with other words", [&] { root->setProperty("words", other); root->setProperty("pageMade", true); }, {other}},
        {"the words go while a sheet covers the page",
         [&] { root->setProperty("pageShown", false); root->setProperty("words", QString()); root->setProperty("pageShown", true); }, {}},
        {"the same words again", set("words", other), {other}},
    };
    auto before = test::showingNotifications(window.contentItem());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        test::processEvents();
        const auto now = test::showingNotifications(window.contentItem());
        QStringList heard;
        for (const auto& shown : now) {
            if (!before.contains(shown))
                heard << shown.second;
        }
        EXPECT_EQ(heard, step.heard);
        for (const auto& shown : now)
            EXPECT_FALSE(shown.second.isEmpty()) << "a notification without words shows";
        if (auto* page = qvariant_cast<QQuickItem*>(root->property("page")))
            EXPECT_EQ(notificationsUnder(page), 0) << "the page holds a notification, which a reader hears again as the page shows or goes";
        before = now;
    }
    // The text reads as a text where it stands.
    QAccessibleInterface* answer = QAccessible::queryAccessibleInterface(test::itemNamed(view, QStringLiteral("answer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::make_pair(answer->role(), answer->text(QAccessible::Name)), std::make_pair(QAccessible::StaticText, other));
}

}  // namespace
}  // namespace ploxen
