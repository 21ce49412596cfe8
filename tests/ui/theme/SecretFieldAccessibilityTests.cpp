// Every field of the application that holds a password, an API key or a token, loaded offscreen
// as its page shows it with a secret in it: what the accessibility interface gives any client of
// the bus is a named password field whose text is bullets, and the text changes code makes in it
// reach the bus masked. A plain field beside them keeps its text.

#include "support/OffscreenView.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SecretFieldAccessibility.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace ploxen {
namespace {

const QString kSecret = QStringLiteral("Harbour-Pass-1");

struct SecretFieldCase {
    const char* view;     // under qrc:/qml/
    QVariantMap initial;  // the view's properties as its page gives them, the secret among them
    const char* field;    // the field's object name
    QString name;         // what the bus names it
};

// A page's key: its text, and no message about it.
QVariantMap storedKey() { return {{QStringLiteral("text"), kSecret}, {QStringLiteral("message"), QString()}, {QStringLiteral("problem"), false}}; }

TEST(SecretFieldAccessibility, EverySecretFieldIsANamedPasswordFieldWhoseTextTheBusNeverGets)
{
    const QVariantMap ownKeyOn{{QStringLiteral("useOwnApiKey"), true}, {QStringLiteral("byokProvider"), QStringLiteral("openai")}};
    const QVariantMap server{{QStringLiteral("id"), QStringLiteral("server-1")}, {QStringLiteral("name"), QStringLiteral("Files")},
                             {QStringLiteral("serverType"), QStringLiteral("stdio")},
                             {QStringLiteral("env"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("variable-1")},
                                                                              {QStringLiteral("key"), QStringLiteral("API_TOKEN")},
                                                                              {QStringLiteral("value"), kSecret}}}}};
    const SecretFieldCase cases[] = {
        {"account/AccountPopoverContent.qml", {{QStringLiteral("popover"), QVariantMap{{QStringLiteral("password"), kSecret}}}}, "passwordField",
         QStringLiteral("Password")},
        {"settings/TranscriptionSettingsContent.qml",
         {{QStringLiteral("page"), QVariantMap{{QStringLiteral("values"), ownKeyOn}, {QStringLiteral("apiKey"), storedKey()}}}}, "byokApiKey",
         QStringLiteral("API key")},
        // Shown on screen by the user's choice: still a secret on the bus.
        {"settings/TranscriptionSettingsContent.qml",
         {{QStringLiteral("page"),
           QVariantMap{{QStringLiteral("values"), ownKeyOn}, {QStringLiteral("apiKey"), storedKey()}, {QStringLiteral("showingApiKey"), true}}}},
         "byokApiKey", QStringLiteral("API key")},
        {"settings/AssistantSettingsContent.qml",
         {{QStringLiteral("page"), QVariantMap{{QStringLiteral("values"), QVariantMap()}, {QStringLiteral("serviceKey"), storedKey()},
                                               {QStringLiteral("braveKey"), storedKey()}}}},
         "assistantServiceKey", QStringLiteral("Service key")},
        {"settings/AssistantSettingsContent.qml",
         {{QStringLiteral("page"), QVariantMap{{QStringLiteral("values"), QVariantMap()}, {QStringLiteral("serviceKey"), storedKey()},
                                               {QStringLiteral("braveKey"), storedKey()}}}},
         "braveKey", QStringLiteral("Brave Search API key")},
        {"settings/TranscriptionContent.qml",
         {{QStringLiteral("page"), QVariantMap{{QStringLiteral("values"), ownKeyOn}, {QStringLiteral("groqKey"), storedKey()},
                                               {QStringLiteral("openaiKey"), storedKey()}, {QStringLiteral("showingApiKey"), true}}}},
         "groqApiKey", QStringLiteral("Cloud API Key")},
        {"settings/TranscriptionContent.qml",
         {{QStringLiteral("page"), QVariantMap{{QStringLiteral("values"), ownKeyOn}, {QStringLiteral("groqKey"), storedKey()},
                                               {QStringLiteral("openaiKey"), storedKey()}}}},
         "openaiApiKey", QStringLiteral("OpenAI API Key")},
        {"settings/MCPServerRow.qml", {{QStringLiteral("server"), server}, {QStringLiteral("page"), QVariantMap()}, {QStringLiteral("expanded"), true}},
         "environmentValue", QStringLiteral("Variable value")},
        // The anonymous key starts empty: the user types it.
        {"settings/AdvancedSettingsContent.qml", {{QStringLiteral("page"), QVariantMap{{QStringLiteral("values"), QVariantMap()}}}}, "backendKey",
         QStringLiteral("Anonymous key")},
    };
    const QString bullets = SecretFieldAccessibility::masked(kSecret);
    ASSERT_EQ(bullets.size(), kSecret.size());
    for (const SecretFieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.field);
        const test::OffscreenView page(QString::fromLatin1(c.view), c.initial);
        ASSERT_TRUE(page.item()) << page.error().toStdString();
        QQuickItem* field = page.named(QString::fromLatin1(c.field));
        ASSERT_TRUE(field);
        if (field->property("text").toString().isEmpty())
            field->setProperty("text", kSecret);
        ASSERT_EQ(field->property("text").toString(), kSecret);

        QAccessibleInterface* bus = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(bus->role(), QAccessible::EditableText);
        EXPECT_TRUE(bus->state().passwordEdit);
        EXPECT_EQ(bus->text(QAccessible::Name), c.name);
        EXPECT_EQ(bus->text(QAccessible::Value), bullets);
        QAccessibleTextInterface* text = bus->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->characterCount(), kSecret.size());
        EXPECT_EQ(text->text(0, text->characterCount()), bullets);
        int start = 0;
        int end = 0;
        EXPECT_EQ(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end), bullets);
        // It sits in the tree where its parent lists it.
        ASSERT_NE(bus->parent(), nullptr);
        EXPECT_GE(bus->parent()->indexOfChild(bus), 0);

        // A change made by code (a key loaded, a field cleared) carries the old and the new text.
        QList<std::pair<QString, QString>> reached;
        QAccessibleTextUpdateEvent cleared(field, 0, kSecret, kSecret + QStringLiteral("-2"));
        SecretFieldAccessibility::forwardMasked(&cleared, [&](QAccessibleEvent* event) {
            ASSERT_EQ(event->type(), QAccessible::TextUpdated);
            const auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
            reached.append({update->textRemoved(), update->textInserted()});
        });
        ASSERT_EQ(reached.size(), 1);
        EXPECT_EQ(reached.first().first, bullets);
        EXPECT_EQ(reached.first().second, SecretFieldAccessibility::masked(kSecret + QStringLiteral("-2")));
        QAccessibleTextInsertEvent typed(field, 3, QStringLiteral("xyz"));
        SecretFieldAccessibility::forwardMasked(&typed, [&](QAccessibleEvent* event) {
            EXPECT_EQ(static_cast<QAccessibleTextInsertEvent*>(event)->textInserted(), SecretFieldAccessibility::masked(QStringLiteral("xyz")));
            EXPECT_EQ(static_cast<QAccessibleTextInsertEvent*>(event)->changePosition(), 3);
        });
    }
}

// The fields beside them hold no secret: their text and its changes reach the bus as typed, a
// settings field (which could hold one) as a plain one.
TEST(SecretFieldAccessibility, APlainFieldKeepsItsText)
{
    const QString address = QStringLiteral("https://api.example.com/v1");
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent plain(&engine);
    plain.setData("import QtQuick\nimport QtQuick.Controls\nTextField { Accessible.name: \"Base URL\" }", QUrl(QStringLiteral("qrc:/plain.qml")));
    QQmlComponent settings(&engine, QUrl(QStringLiteral("qrc:/qml/settings/SettingsTextField.qml")));
    for (QQmlComponent* component : {&plain, &settings}) {
        SCOPED_TRACE(component->url().toString().toStdString());
        std::unique_ptr<QObject> field(component->createWithInitialProperties({{QStringLiteral("text"), address}, {QStringLiteral("name"), QStringLiteral("Base URL")}}));
        ASSERT_TRUE(field) << component->errorString().toStdString();
        EXPECT_FALSE(SecretFieldAccessibility::holdsSecret(field.get()));
        QAccessibleInterface* bus = QAccessible::queryAccessibleInterface(field.get());
        ASSERT_NE(bus, nullptr);
        EXPECT_FALSE(bus->state().passwordEdit);
        EXPECT_EQ(bus->text(QAccessible::Name), QStringLiteral("Base URL"));
        EXPECT_EQ(bus->text(QAccessible::Value), address);
        ASSERT_NE(bus->textInterface(), nullptr);
        EXPECT_EQ(bus->textInterface()->text(0, int(address.size())), address);
        QAccessibleTextInsertEvent typed(field.get(), 0, QStringLiteral("v2"));
        int reached = 0;
        SecretFieldAccessibility::forwardMasked(&typed, [&](QAccessibleEvent* event) {
            ++reached;
            EXPECT_EQ(event, &typed);
        });
        EXPECT_EQ(reached, 1);
    }
}

}  // namespace
}  // namespace ploxen
