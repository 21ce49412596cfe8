// Saving the selection on a spoken command: which commands name a save, which captured texts are
// only an echo of the command, and what a save answers.

#include "agent/AssistantActionRouter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

TEST(AssistantActionRouter, ACapturedTextThatOnlyRepeatsTheCommandIsAnEcho)
{
    const struct {
        const char* captured;
        const char* command;
        bool echo;
    } cases[] = {
        {"Save this as a note.", "save this as a note", true},
        {"SAVE THIS AS A NOTE", "please save this as a note", true},
        {"save this as", "save this as a note", true},  // three of the command's five words
        {"save this", "save this as a note", false},     // two words may well be the selection
        {"note", "save this as a note", false},
        {"Buy oat milk", "save this as a note", false},
        {"save this as a note and send it to Bob", "save this as a note", false},
        {"Notiz, speichern", "notiz speichern", true},  // punctuation is dropped
        {"to-do", "save as todo", false},              // "todo" is not "to do"
        {"", "save this as a note", false},
        {"save this as a note", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssistantActionRouter::selectionCaptureLooksLikeCommandEcho(QString::fromUtf8(c.captured), QString::fromUtf8(c.command)),
                  c.echo)
            << c.captured << " / " << c.command;
}

TEST(AssistantActionRouter, TheCommandNamesWhatTheTrimmedSelectionIsSavedAs)
{
    const struct {
        const char* command;
        const char* selection;
        std::optional<QString> directive;
        std::optional<AssistantActionIntent> intent;
    } cases[] = {
        {"Save this as a note", "  Buy oat milk \n", QStringLiteral("note"), AssistantActionIntent::createNote},
        {"save this to my to-do list", "Call the plumber", QStringLiteral("todo"), AssistantActionIntent::createTask},
        {"remember this", "Gate code 4711", QStringLiteral("remember"), AssistantActionIntent::createNote},
        {"speichere das als Notiz", "Milch kaufen", QStringLiteral("note"), AssistantActionIntent::createNote},
        {"save this as a note", "   ", std::nullopt, std::nullopt},
        {"   ", "Buy oat milk", std::nullopt, std::nullopt},
        {"translate this", "Buy oat milk", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto request = AssistantActionRouter::routeSelectionCaptureIntent(QString::fromUtf8(c.command), QString::fromUtf8(c.selection));
        ASSERT_EQ(request.has_value(), c.directive.has_value()) << c.command;
        if (!request)
            continue;
        EXPECT_EQ(request->payload.value(AssistantActionRouter::kDirectiveKey), *c.directive) << c.command;
        EXPECT_EQ(request->payload.value(AssistantActionRouter::kTextKey), QString::fromUtf8(c.selection).trimmed()) << c.command;
        EXPECT_EQ(request->intent, *c.intent) << c.command;
    }
}

TEST(AssistantActionRouter, SavesTheSelectionWordForWordForTheDictationsAccountOnly)
{
    const QUuid saved = QUuid::fromString(QStringLiteral("{0b7e6f2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b}"));
    const AccountDataLease lease{QUuid::createUuid(), QUuid::createUuid()};
    const struct {
        const char* command;
        bool accepted;  // the store takes the note for this lease
        ActionResult expected;
        QString call;
    } cases[] = {
        {"save this as a note", true, ActionResult::success(QStringLiteral("Saved to Notes"), saved.toString(QUuid::WithoutBraces)),
         QStringLiteral("add(Buy oat milk,-,false)")},
        {"save this as a to-do", true, ActionResult::success(QStringLiteral("Saved as a to-do"), saved.toString(QUuid::WithoutBraces)),
         QStringLiteral("add(Buy oat milk,-,true)")},
        {"remember this", true, ActionResult::success(QStringLiteral("Saved to To Remember"), saved.toString(QUuid::WithoutBraces)),
         QStringLiteral("add(Buy oat milk,remember,false)")},
        {"save this as a note", false,
         ActionResult::failure(QStringLiteral("I couldn't save the selection."), QStringLiteral("Check that you are signed in, then try again.")),
         QStringLiteral("add(Buy oat milk,-,false)")},
    };
    for (const auto& c : cases) {
        QStringList calls;
        AssistantActionRouter::Operations ops;
        ops.addNote = [&](const QString& text, std::optional<NoteSection> section, bool asTask,
                          const AccountDataLease& owner) -> std::optional<QUuid> {
            calls << QStringLiteral("add(%1,%2,%3)").arg(text, section ? toString(*section) : QStringLiteral("-"),
                                                         asTask ? QStringLiteral("true") : QStringLiteral("false"));
            EXPECT_EQ(owner, lease);
            return c.accepted ? std::optional(saved) : std::nullopt;
        };
        const auto request = AssistantActionRouter::routeSelectionCaptureIntent(QString::fromUtf8(c.command), QStringLiteral("Buy oat milk"));
        ASSERT_TRUE(request) << c.command;
        EXPECT_EQ(AssistantActionRouter(ops).execute(*request, lease), c.expected) << c.command;
        EXPECT_EQ(calls, QStringList{c.call}) << c.command;
    }

    AssistantActionRequest empty;
    empty.payload.insert(AssistantActionRouter::kDirectiveKey, QStringLiteral("note"));
    EXPECT_EQ(AssistantActionRouter({}).execute(empty, lease).status, AssistantActionResultStatus::failed);
}

}  // namespace
