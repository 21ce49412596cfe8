// Every field of the real `ploxen` that takes a password, an API key or a token, on a desktop of its
// own (see support/PloxenOnDesktop.h), read over the accessibility bus as any program on it can
// read it: the user reaches each field by clicks, as a person does (the tray's account popover, the
// main window's, and the settings pages' key fields), types a secret into it, and the bus names
// the field a password field and gives its text as bullets only, in no element's name,
// description or text and in no text change it carries.

#include "support/AgentSettingsOnDesktop.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kPasswordField{QStringLiteral("password text")};
const QStringList kTextField{QStringLiteral("text"), QStringLiteral("entry")};
const QStringList kButton{QStringLiteral("push button"), QStringLiteral("page tab")};

TEST(SecretFieldsOnDesktop, EveryPasswordKeyAndTokenFieldGivesTheBusItsRoleAndNeverItsText)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    // The backend comes from the user's backend.json, as after setting it in the settings: the
    // Advanced page then offers its key field.
    const QString config = QDir(desktop.environment().value(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Ploxen"));
    ASSERT_TRUE(QDir().mkpath(config));
    QFile backend(QDir(config).filePath(QStringLiteral("backend.json")));
    ASSERT_TRUE(backend.open(QIODevice::WriteOnly));
    backend.write(QJsonDocument(QJsonObject{{QStringLiteral("SUPABASE_URL"), desktop.environment().value(QStringLiteral("PLOXEN_SUPABASE_URL"))},
                                            {QStringLiteral("SUPABASE_ANON_KEY"), desktop.environment().value(QStringLiteral("PLOXEN_SUPABASE_ANON_KEY"))}})
                      .toJson());
    backend.close();
    desktop.environment().remove(QStringLiteral("PLOXEN_SUPABASE_URL"));
    desktop.environment().remove(QStringLiteral("PLOXEN_SUPABASE_ANON_KEY"));
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.listenToOwnTextChanges()) << desktop.error().toStdString();
    test::AgentSettingsOnDesktop settings(desktop, socket);

    // The mouse wheel turned over the scrolling page `scroll` until `name` shows whole in it.
    QString scroll = QStringLiteral("settingsScroll");
    const auto inView = [&](const QString& name) {
        const std::optional<QRect> page = settings.frameOf(scroll);
        const std::optional<QRect> item = settings.frameOf(name);
        return page && item && page->contains(*item);
    };
    const auto scrollTo = [&](const QString& name) {
        for (int turn = 0; turn < 40 && !inView(name); ++turn) {
            const std::optional<QPoint> over = settings.centreOf(scroll);
            if (!over || !desktop.clickAt(*over, 5))
                return false;
            test::waitUntil([&] { return settings.settled(); }, 2s);
        }
        return inView(name);
    };

    QStringList typed;
    QHash<QString, QString> held;
    // The field named `name` clicked (the page turned to it first when `onPage`) and `secret`
    // typed into it; then what the bus gives: that field a password field whose text is one bullet
    // per character it holds, and no secret typed so far anywhere.
    const auto typeSecret = [&](const QString& name, const QString& secret, bool onPage = true) -> ::testing::AssertionResult {
        // The page stands still under the pointer before the click.
        if (onPage && (!scrollTo(name) || !test::waitUntil([&] { return settings.settled(); }, 10s)))
            return ::testing::AssertionFailure() << name.toStdString() << " never showed on the page:\n" << settings.texts().toStdString();
        if (!desktop.clickOwnElement(kPasswordField, name) || !desktop.typeText(secret))
            return ::testing::AssertionFailure() << name.toStdString() << ": " << desktop.error().toStdString() << "; the bus gives:\n"
                                                 << desktop.ownElementsAsTheBusGivesThem().join(QLatin1Char('\n')).toStdString();
        typed << secret;
        held[name] += secret;
        const QString bullets(held[name].size(), QChar(0x25CF));
        QStringList lines;
        const bool masked = test::waitUntil([&] {
            lines = desktop.ownElementsAsTheBusGivesThem();
            return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) {
                return line.startsWith(QStringLiteral("password text | ") + name + QStringLiteral(" | ")) && line.endsWith(QStringLiteral(" | ") + bullets);
            });
        }, 15s);
        for (const QString& line : lines) {
            for (const QString& shown : typed) {
                if (line.contains(shown))
                    return ::testing::AssertionFailure() << name.toStdString() << ": the bus gives \"" << line.toStdString() << "\"";
            }
        }
        if (!masked) {
            QString focused;
            if (const auto snapshot = test::UiSnapshot::describe(socket)) {
                for (const test::UiWindow& window : snapshot->windows) {
                    if (window.focus >= 0 && window.focus < window.items.size())
                        focused += window.title + QStringLiteral(": ") + window.items.at(window.focus).name + QLatin1Char('/') +
                                   window.items.at(window.focus).accessibleName + QLatin1Char(' ');
                }
            }
            return ::testing::AssertionFailure() << name.toStdString() << ": no password field of that name holding the typed text (focus: "
                                                 << focused.toStdString() << "); the bus gives:\n" << lines.join(QLatin1Char('\n')).toStdString();
        }
        return ::testing::AssertionSuccess();
    };

    // The tray's sign-in popover.
    ASSERT_TRUE(desktop.openAccountPopover()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.clickOwnElement(kTextField, QStringLiteral("Email"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("ada@example.com"))) << desktop.error().toStdString();
    EXPECT_TRUE(typeSecret(QStringLiteral("Password"), QStringLiteral("Harbour-Pass-1"), false));
    held.remove(QStringLiteral("Password"));
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowClientArea(QStringLiteral("Ploxen Account")).has_value(); }, 10s));

    // The main window's account popover.
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return settings.settled(); }, 20s)) << settings.windowTitles().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kButton, QStringLiteral("Account"))) << desktop.error().toStdString();
    EXPECT_TRUE(typeSecret(QStringLiteral("Password"), QStringLiteral("Lighthouse-Pass-2"), false));
    held.remove(QStringLiteral("Password"));
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();

    // Settings → Transcription: the own key, typed, then shown on screen.
    ASSERT_TRUE(desktop.clickOwnElement(kButton, QStringLiteral("Settings"))) << desktop.error().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("settingsNav-2"))) << settings.texts().toStdString();
    ASSERT_TRUE(scrollTo(QStringLiteral("Use your own API key"))) << settings.texts().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("Use your own API key"))) << settings.texts().toStdString();
    EXPECT_TRUE(typeSecret(QStringLiteral("API key"), QStringLiteral("sk-own-transcription-3")));
    ASSERT_TRUE(settings.clickItem(QStringLiteral("byokReveal"))) << settings.texts().toStdString();
    EXPECT_TRUE(typeSecret(QStringLiteral("API key"), QStringLiteral("x-shown")));

    // Settings → Assistant: the service key, the Brave key, an integration's variable.
    ASSERT_TRUE(settings.clickItem(QStringLiteral("settingsNav-4"))) << settings.texts().toStdString();
    if (test::waitUntil([&] { return settings.present(QStringLiteral("closeAgentSetup")); }, 10s))
        ASSERT_TRUE(settings.clickItem(QStringLiteral("closeAgentSetup")));
    ASSERT_TRUE(test::waitUntil([&] { return !settings.present(QStringLiteral("closeAgentSetup")) && settings.settled(); }, 20s));
    ASSERT_TRUE(scrollTo(QStringLiteral("disclosure-AI service & model"))) << settings.texts().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("disclosure-AI service & model"))) << settings.texts().toStdString();
    EXPECT_TRUE(typeSecret(QStringLiteral("Service key"), QStringLiteral("sk-assistant-service-4")));
    ASSERT_TRUE(scrollTo(QStringLiteral("disclosure-Tools & search"))) << settings.texts().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("disclosure-Tools & search"))) << settings.texts().toStdString();
    ASSERT_TRUE(scrollTo(QStringLiteral("Optional Brave Search API key"))) << settings.texts().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kButton, QStringLiteral("Optional Brave Search API key"))) << desktop.error().toStdString();
    EXPECT_TRUE(typeSecret(QStringLiteral("Brave Search API key"), QStringLiteral("BSA-brave-search-5")));
    ASSERT_TRUE(scrollTo(QStringLiteral("disclosure-Integrations"))) << settings.texts().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("disclosure-Integrations"))) << settings.texts().toStdString();
    ASSERT_TRUE(scrollTo(QStringLiteral("disclosure-Developer integrations (Advanced)"))) << settings.texts().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("disclosure-Developer integrations (Advanced)"))) << settings.texts().toStdString();
    ASSERT_TRUE(scrollTo(QStringLiteral("addCustomIntegration"))) << settings.texts().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("addCustomIntegration"))) << settings.texts().toStdString();
    ASSERT_TRUE(scrollTo(QStringLiteral("Add an environment variable"))) << settings.texts().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kButton, QStringLiteral("Add an environment variable"))) << desktop.error().toStdString();
    EXPECT_TRUE(typeSecret(QStringLiteral("Variable value"), QStringLiteral("ghp-integration-token-6")));

    // Settings → Advanced: the backend's key; More settings → Transcription: the cloud keys.
    ASSERT_TRUE(settings.clickItem(QStringLiteral("settingsNav-3"))) << settings.texts().toStdString();
    EXPECT_TRUE(typeSecret(QStringLiteral("Anonymous key"), QStringLiteral("eyJ-anonymous-key-7")));
    ASSERT_TRUE(scrollTo(QStringLiteral("openMoreSettings"))) << settings.texts().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("openMoreSettings"))) << settings.texts().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("settingsTab-1"))) << settings.texts().toStdString();
    scroll = QStringLiteral("moreSettingsScroll");
    EXPECT_TRUE(typeSecret(QStringLiteral("Cloud API Key"), QStringLiteral("gsk-cloud-key-8")));
    ASSERT_TRUE(scrollTo(QStringLiteral("Provider OpenAI"))) << settings.texts().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("Provider OpenAI"))) << settings.texts().toStdString();
    ASSERT_TRUE(scrollTo(QStringLiteral("openaiApiKey"))) << settings.texts().toStdString();
    EXPECT_TRUE(typeSecret(QStringLiteral("OpenAI API Key"), QStringLiteral("sk-openai-key-9")));

    // No text change the bus carried gave any of them.
    const QStringList changes = desktop.ownTextChanges();
    for (const QString& change : changes) {
        for (const QString& secret : typed)
            EXPECT_FALSE(change.contains(secret)) << change.toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
