/*
 * Works the chat with clicks and keystrokes through the desktop object and judges the outcome from
 * snapshots fetched over the inspection socket. The constructor puts the socket's path into the
 * environment the application is launched with, and the snapshots depend on it. Sending is typing
 * followed by Return, and both steps poll until the composer and the windows show the effect or a
 * time limit passes. Stored messages are read from the account's file on disk instead.
 */
#include "support/ChatOnDesktop.h"

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/UiSnapshot.h"
#include "assistant/AssistantMemoryStore.h"
#include "settings/AccountDataScope.h"
#include "ui/inspect/UiInspectionServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace std::chrono_literals;

namespace ploxen::test {

namespace {

const QStringList kChatTab{QStringLiteral("page tab"), QStringLiteral("push button")};
const QStringList kChatField{QStringLiteral("text"), QStringLiteral("entry")};
const QString kChatWindow = QStringLiteral("Ploxen");
// Between two words typed, as a person types.
constexpr auto kChatWordPause = 250ms;

}  // namespace

ChatOnDesktop::ChatOnDesktop(PloxenOnDesktop& desktop) : desktop_(desktop), socket_(desktop.workPath(QStringLiteral("ui.sock")))
{
    desktop_.environment().insert(kUiInspectionSocketVariable, socket_);
}

QString ChatOnDesktop::composer() const
{
    for (const QString& name : desktop_.ownElementNames(kChatField)) {
        if (name.startsWith(QStringLiteral("Ask ")))
            return name;
    }
    return {};
}

// No snapshot, no main window and no visible input all give nullopt, while an emptied composer
// gives an empty string. Callers rely on the difference: a composer that does not show must not
// pass for one that was sent.
std::optional<QString> ChatOnDesktop::composerText() const
{
    const auto snapshot = UiSnapshot::describe(socket_);
    const UiWindow* window = snapshot ? snapshot->window(kChatWindow) : nullptr;
    for (const UiItem& item : window ? window->items : QList<UiItem>{}) {
        if ((item.kind == QLatin1String("input") || item.kind == QLatin1String("edit")) && item.accessibleName.startsWith(QStringLiteral("Ask "))
            && window->shows(item))
            return item.text;
    }
    return std::nullopt;
}

QString ChatOnDesktop::texts() const
{
    const auto snapshot = UiSnapshot::describe(socket_);
    QStringList shown;
    for (const UiWindow& window : snapshot ? snapshot->windows : QList<UiWindow>{}) {
        for (const UiItem& item : window.items) {
            if (!item.text.isEmpty() && window.shows(item))
                shown.append(item.text);
        }
    }
    return shown.join(QLatin1Char('\n'));
}

::testing::AssertionResult ChatOnDesktop::showsBetween(const QString& said, const QString& above, const QString& below) const
{
    // The page's texts that show, from the top down.
    const auto snapshot = UiSnapshot::describe(socket_);
    const UiWindow* window = snapshot ? snapshot->window(kChatWindow) : nullptr;
    QList<std::pair<double, QString>> shown;
    for (const UiItem& item : window ? window->items : QList<UiItem>{}) {
        if (!item.text.isEmpty() && window->shows(item))
            shown.append({item.rect.top(), item.text});
    }
    // Being stable, the sort leaves texts at the same height in the order the snapshot gave them.
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList page;
    for (const auto& [top, text] : shown)
        page.append(text);
    const qsizetype from = page.lastIndexOf(above);
    // The search for below starts after above, so an earlier one does not count. With above at 2
    // and below at 5, mid(3, 2) takes entries 3 and 4. A below that is given but not found leaves
    // -1 here and fails the check. The words looked for must equal a whole text, not a part of
    // one.
    const qsizetype to = below.isEmpty() || from < 0 ? page.size() : page.indexOf(below, from + 1);
    if (from >= 0 && to >= 0 && page.mid(from + 1, to - from - 1).contains(said))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << said.toStdString() << "\" does not show under \"" << above.toStdString() << "\""
                                         << (below.isEmpty() ? std::string() : " and over \"" + below.toStdString() + "\"") << "; the page shows:\n"
                                         << page.join(QLatin1Char('\n')).toStdString();
}

QStringList ChatOnDesktop::storedMessages(const QString& email) const
{
    const std::optional<FakeSupabaseBackend::User> user = desktop_.backend().user(email);
    if (!user)
        return {};
    const QString base = QDir(desktop_.environment().value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Ploxen"));
    const std::optional<QString> folder = AccountDataScope::directory(base, {user->id, {}});
    QFile file(QDir(folder.value_or(QString())).filePath(AssistantMemoryStore::kFileName));
    // The folder is tested before the open: without one, the path above is relative to the working
    // directory, and a file of that name there must not be read. Unparsable JSON ends as an empty
    // list too, so an empty result does not tell an unknown user from a missing file or an empty
    // chat.
    if (!folder || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList messages;
    for (const QJsonValue& message : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("assistantChatMessages")).toArray())
        messages.append(message.toObject().value(QStringLiteral("content")).toString());
    return messages;
}

::testing::AssertionResult ChatOnDesktop::open()
{
    if (!desktop_.chooseTrayMenuItem(QStringLiteral("Settings...")))
        return ::testing::AssertionFailure() << "the tray menu: " << desktop_.error().toStdString();
    if (!desktop_.clickOwnElement(kChatTab, QStringLiteral("Assistant"), 30s))
        return ::testing::AssertionFailure() << "no Assistant tab: " << desktop_.error().toStdString();
    if (!waitUntil([&] { return !composer().isEmpty(); }, 30s))
        return ::testing::AssertionFailure() << "no composer on the Assistant page:\n" << texts().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChatOnDesktop::type(const QString& words)
{
    const QString name = composer();
    if (name.isEmpty() || !desktop_.clickOwnElement(kChatField, name, 20s))
        return ::testing::AssertionFailure() << "no composer to click: " << desktop_.error().toStdString();
    // A letter the desktop's keyboard map lacks (an umlaut on this desktop's US map) is typed by
    // xdotool through a key it maps to that letter for the one keystroke and maps back after; on a
    // busy machine the application may read the map only once it is back, and the letter is lost.
    // Such words are typed again into the emptied composer; a user's own keyboard has the letter.
    const bool outsideTheMap = std::any_of(words.begin(), words.end(), [](QChar c) { return c.unicode() > 0x7e; });
    for (int attempt = 1;; ++attempt) {
        const QStringList parts = words.split(QLatin1Char(' '));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // The space goes with the word after it: "a b" is typed as "a" and then " b", which
            // together give the words back exactly, double spaces included.
            if (!desktop_.typeText(i == 0 ? parts[i] : QLatin1Char(' ') + parts[i]))
                return ::testing::AssertionFailure() << "typing failed: " << desktop_.error().toStdString();
            pauseFor(kChatWordPause);
        }
        // The composer is not emptied before the first attempt, so text already in it makes this
        // comparison fail.
        if (waitUntil([&] { return composerText() == words; }, 10s))
            return ::testing::AssertionSuccess();
        // Words within ASCII get a single attempt, so a letter lost there is reported; others get
        // up to three.
        if (!outsideTheMap || attempt == 3)
            break;
        // The fallback "-" keeps a composer that does not show from counting as emptied.
        if (!desktop_.pressKey(QStringLiteral("ctrl+a")) || !desktop_.pressKey(QStringLiteral("BackSpace"))
            || !waitUntil([&] { return composerText().value_or(QStringLiteral("-")).isEmpty(); }, 10s))
            break;
    }
    return ::testing::AssertionFailure() << "the composer holds \"" << composerText().value_or(QStringLiteral("(none)")).toStdString()
                                         << "\", not what was typed";
}

::testing::AssertionResult ChatOnDesktop::sendWhatIsTyped()
{
    const QString words = composerText().value_or(QString());
    if (words.isEmpty())
        return ::testing::AssertionFailure() << "the composer holds nothing to send";
    // Shown once in the composer itself.
    const qsizetype before = texts().count(words) - 1;
    // Into the composer, should the keyboard be elsewhere, and Return.
    const QString name = composer();
    if (name.isEmpty() || !desktop_.clickOwnElement(kChatField, name, 20s))
        return ::testing::AssertionFailure() << "no composer to click: " << desktop_.error().toStdString();
    if (!desktop_.pressKey(QStringLiteral("Return")))
        return ::testing::AssertionFailure() << desktop_.error().toStdString();
    // Both conditions are needed: the composer's own copy already lifts the count above before,
    // and an empty composer alone does not show that the message reached the chat.
    if (!waitUntil([&] { return composerText() == QString() && texts().count(words) > before; }, 30s))
        return ::testing::AssertionFailure() << "\"" << words.toStdString() << "\" was not sent; the windows show:\n" << texts().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChatOnDesktop::send(const QString& words)
{
    if (auto typed = type(words); !typed)
        return typed;
    return sendWhatIsTyped();
}

::testing::AssertionResult ChatOnDesktop::waitForText(const QString& text, std::chrono::milliseconds limit)
{
    // Part of a shown text is enough, and one already on show passes at once, so only words not
    // yet in the windows can prove a new reply.
    if (waitUntil([&] { return texts().contains(text); }, limit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text.toStdString() << "\" shows; the windows show:\n" << texts().toStdString();
}

}  // namespace ploxen::test
