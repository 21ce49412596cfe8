#include "commands/CommandExecutor.h"

#include "platform/Async.h"
#include "platform/InstalledApplications.h"
#include "platform/InMemoryWorkspace.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The desktop and services around the executor, each call written to one journal.
struct ExecutorDesktop {
    // Virtual time drives the executor's scheduler, so a test reaches a deadline by advancing the
    // clock instead of waiting for it.
    test::VirtualTime time;
    InMemoryInstalledApplications applications;
    InMemoryWorkspace workspace;
    QStringList journal;
    // What the clipboard reports. With false, a web search still journals its copy attempt, then
    // fails with clipboardFailed and opens no page, since the page would be of no use without the
    // text to paste.
    bool copies = true;
    // With false, the copy shortcut is refused, but only after the previous application was
    // activated. A sentence replacement goes ahead regardless: its backspaces are still sent and
    // its text returned.
    bool trusted = true;
    // With false, deletions and replacements stop after activating the previous application,
    // before a single backspace is sent.
    bool editable = true;
    // With false, a new line is refused before its keys are sent, because in a one-line field the
    // key could do something other than break the line.
    bool multiLine = true;
    // The outcome reported for both edit shortcuts and backspaces.
    bool keysSent = true;
    int insertionCount = 12;
    // Set above the executor's limit on purpose: the 5000 asked for here reaches sendBackspaces as
    // 4000, and the same 4000 is reported as erased.
    int sentenceCount = 5000;
    // The count that includes the blank before the sentence. Deleting uses it, replacing does not:
    // with sentenceCount 4 and this at 5, a delete sends 5 backspaces and a replacement sends 4.
    // Left unset, the operation is not bound at all and a delete uses sentenceCount.
    std::optional<int> erasingSentenceCount;
    // Negative by default, so a case that forgets to set it deletes nothing: the executor raises
    // -3 to 0 before asking for backspaces.
    int wordCount = -3;
    // A text here blocks word, insertion and sentence deletions. It becomes the result's message
    // word for word, and the refusal comes before any words are counted or keys sent.
    std::optional<QString> deletionRefusal;
    // The id addNote hands back. Reset to nullopt it means the note was not kept, and the executor
    // then neither waits for the disk nor touches history or sound.
    std::optional<QUuid> noteId = QUuid::fromString(QStringLiteral("{0b7e6f2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b}"));
    // What notesWritten resolves to. It is separate from noteId because a note can be kept in
    // memory and still fail to reach the disk.
    bool notesReachDisk = true;
    bool localModel = false;
    QString groqKey;
    // Makes a new task on each call, since a task can't be run twice. The inner coroutine lambda
    // is a temporary that is gone once the call expression ends, so it captures nothing and takes
    // what it needs as parameters, which are copied into the coroutine's own frame.
    std::function<QCoro::Task<Result<QString, QString>>()> local = [] {
        return [](QString) -> QCoro::Task<Result<QString, QString>> { co_return QStringLiteral("local answer"); }(QString());
    };
    // Blanks surround the text and a blank line sits inside it, so a test sees that only the ends
    // are trimmed.
    Result<QString, QString> groq = QStringLiteral("  groq answer\n\nsecond line \n");

    // Builds a new executor on each call from the fields as they stand. The lambdas hold a pointer
    // to this desktop, so it must stay in place and outlive whatever the executor starts. Most
    // fields are read when an operation is called; erasingSentenceCount alone is also looked at
    // here, to decide whether its operation exists.
    CommandExecutor executor()
    {
        CommandExecutor::Operations ops;
        ops.applications = &applications;
        ops.runningApplications = [this] { return workspace.runningApplications(); };
        // Journals the name first and then passes on the workspace's answer, so a refused request
        // is recorded too.
        ops.requestClose = [this](const RunningApplicationInfo& app) {
            journal << QStringLiteral("close(%1)").arg(app.localizedName);
            return workspace.requestClose(app);
        };
        ops.openURL = [this](const QUrl& url) { journal << QStringLiteral("open(%1)").arg(url.toString()); };
        ops.copy = [this](const QString& text) {
            journal << QStringLiteral("copy(%1)").arg(text);
            return copies;
        };
        ops.activatePreviousApp = [this] { journal << QStringLiteral("activatePrevious"); };
        ops.isAccessibilityTrusted = [this] { return trusted; };
        ops.targetFocusIsEditable = [this] { return editable; };
        ops.targetFocusTakesLineBreaks = [this] { return multiLine; };
        ops.sendEditShortcut = [this](EditCommand command) {
            journal << QStringLiteral("keys(%1)").arg(toString(command));
            return keysSent;
        };
        // Zero backspaces count as a failure even when keys can be sent. That is how a word count
        // of -3, raised to 0, ends as "Couldn't run command" with no erased entry after it.
        ops.sendBackspaces = [this](int count) {
            journal << QStringLiteral("backspaces(%1)").arg(count);
            return keysSent && count > 0;
        };
        ops.deletionCountForLastInsertion = [this] { return insertionCount; };
        ops.deletionCountForLastSentence = [this] { return sentenceCount; };
        // Bound only on request, so that the cases without it exercise the executor's fall-back to
        // the plain sentence count.
        if (erasingSentenceCount)
            ops.deletionCountForErasingLastSentence = [this] { return *erasingSentenceCount; };
        // Journals the number of words asked for, which shows that a plain "delete last word" asks
        // for 1 and deleteLastWords(3) for 3.
        ops.deletionCountForLastWord = [this](int words) {
            journal << QStringLiteral("lastWords(%1)").arg(words);
            return wordCount;
        };
        ops.lastInsertionDeletionRefusal = [this] { return deletionRefusal; };
        // Called after the backspaces went out, with the number really sent, so the record of the
        // last insertion shrinks by what left the field and not by what was first counted.
        ops.noteLastInsertionErased = [this](int count) { journal << QStringLiteral("erased(%1)").arg(count); };
        ops.setCommandModeEnabled = [this](bool on) { journal << QStringLiteral("commandMode(%1)").arg(on ? "true" : "false"); };
        ops.setDeveloperDictationModeEnabled = [this](bool on) { journal << QStringLiteral("developer(%1)").arg(on ? "true" : "false"); };
        ops.aiRoutingMode = [] { return QStringLiteral("localFirstThenGroqThenBrowser"); };
        ops.useLocalLLM = [this] { return localModel; };
        ops.groqApiKey = [this] { return groqKey; };
        // Adds a full stop as a visible mark. A journal entry such as note(call Bob.) proves the
        // text was normalized before it was stored.
        ops.normalizeNoteForCapture = [](const QString& text) { return text + QLatin1Char('.'); };
        ops.addNote = [this](const QString& body) {
            journal << QStringLiteral("note(%1)").arg(body);
            return noteId;
        };
        // A coroutine, because the executor has to await the disk before it may confirm a note.
        // The journal entry is written when the wait begins, whatever the outcome.
        ops.notesWritten = [this]() -> QCoro::Task<bool> {
            journal << QStringLiteral("notesWritten");
            co_return notesReachDisk;
        };
        ops.addHistoryEntry = [this](const QString& text) { journal << QStringLiteral("history(%1)").arg(text); };
        ops.playNoteSaved = [this] { journal << QStringLiteral("sound(noteSaved)"); };
        // Journals the question and then hands over the task that the test's own local function
        // makes, so a case can answer, fail or stall.
        ops.localAnswer = [this](QString question, QString) {
            journal << QStringLiteral("local(%1)").arg(question);
            return local();
        };
        ops.cancelLocalAnswer = [this] { journal << QStringLiteral("cancelLocal"); };
        // Journals the key as the executor passes it, which lets a test see that the blanks around
        // it were removed. The answer is returned untrimmed, since trimming is the executor's
        // part.
        ops.groqAnswer = [this](QString key, QString question, QString) -> QCoro::Task<Result<QString, QString>> {
            journal << QStringLiteral("groq(%1,%2)").arg(key, question);
            co_return groq;
        };
        ops.scheduler = &time.scheduler();
        return CommandExecutor(std::move(ops));
    }

    // Runs one command to its end on virtual time. The temporary executor lives until finishOn
    // returns, so it is there for the whole run.
    ExecutionResult run(const VoiceCommand& command) { return test::finishOn(time, executor().executeAsync(command)); }
    // The same for a question with no provider named, which is the command that goes through the
    // local, Groq and browser routes. The default token is one that nobody cancels.
    ExecutionResult answer(const QString& question, CancellationToken token = {})
    {
        return test::finishOn(time, executor().executeAsync(VoiceCommand::askAIAuto(question), token));
    }
};

// Shortens the expected values in the tables. The last field stays empty, so a saved note, which
// fills in createdObjectRef, can't be compared with this and is checked field by field in its own
// test.
ExecutionResult result(bool success, const char* message, std::optional<QString> text = std::nullopt,
                       std::optional<CommandExecutionError> error = std::nullopt)
{
    return ExecutionResult{success, QString::fromUtf8(message), std::move(text), error, std::nullopt};
}

// One row of the table: how to prepare the desktop, the command, and what must come back. The
// journal is compared as a whole, so an extra call or a changed order fails the row as surely as a
// missing one.
struct ExecuteCase {
    const char* name;
    std::function<void(ExecutorDesktop&)> setUp;
    VoiceCommand command;
    ExecutionResult expected;
    QStringList journal;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure;
// otherwise it would print the struct's raw bytes.
void PrintTo(const ExecuteCase& c, std::ostream* os) { *os << c.name; }

class CommandExecutorTableTest : public ::testing::TestWithParam<ExecuteCase> {};

// Each row gets a desktop of its own, so no switch or journal entry carries over to the next.
TEST_P(CommandExecutorTableTest, RunsTheCommandAndReportsOnlyWhatHappened)
{
    const ExecuteCase& c = GetParam();
    ExecutorDesktop desktop;
    // An empty std::function throws when called, so a row may leave its setup out.
    if (c.setUp)
        c.setUp(desktop);
    EXPECT_EQ(desktop.run(c.command), c.expected);
    EXPECT_EQ(desktop.journal, c.journal);
}

// For rows that run on the desktop's defaults: everything permitted, no local model and no Groq
// key.
const auto nothing = [](ExecutorDesktop&) {};
using E = CommandExecutionError;

// Rows with an empty journal, such as a bad URL, a blank note or a blank replacement, must fail
// before anything is touched, even before the previous application is activated. Searches and
// questions open only the site's front page; the words travel by clipboard. QUrl lowers the
// scheme, so HTTPS passes while ftp and a missing scheme don't. The last argument turns each row's
// name into part of the test's name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandExecutorTableTest,
    ::testing::Values(
        ExecuteCase{"url_scheme_in_capitals", nothing, VoiceCommand::openURL(QUrl(QStringLiteral("HTTPS://example.com"))),
                    result(true, "Opening link..."), {QStringLiteral("open(https://example.com)")}},
        ExecuteCase{"ftp_url", nothing, VoiceCommand::openURL(QUrl(QStringLiteral("ftp://example.com"))),
                    result(false, "Invalid URL", std::nullopt, E::invalidURL), {}},
        ExecuteCase{"url_without_scheme", nothing, VoiceCommand::openURL(QUrl(QStringLiteral("example.com"))),
                    result(false, "Invalid URL", std::nullopt, E::invalidURL), {}},
        ExecuteCase{"web_search", nothing, VoiceCommand::webSearch(QStringLiteral("weather in Berlin")),
                    result(true, "Copied search to clipboard"),
                    {QStringLiteral("copy(weather in Berlin)"), QStringLiteral("open(https://www.google.com/)")}},
        ExecuteCase{"web_search_not_copied", [](ExecutorDesktop& d) { d.copies = false; },
                    VoiceCommand::webSearch(QStringLiteral("weather")),
                    result(false, "Couldn't copy search to clipboard", std::nullopt, E::clipboardFailed),
                    {QStringLiteral("copy(weather)")}},
        ExecuteCase{"ask_perplexity", nothing, VoiceCommand::askAI(AIProvider::perplexity, QStringLiteral("what is a quasar")),
                    result(true, "Copied question to clipboard"),
                    {QStringLiteral("copy(what is a quasar)"), QStringLiteral("open(https://www.perplexity.ai/)")}},
        ExecuteCase{"ask_auto_synchronously_goes_to_the_browser", nothing, VoiceCommand::askAIAuto(QStringLiteral("why")),
                    result(true, "Copied question to clipboard"),
                    {QStringLiteral("copy(why)"), QStringLiteral("open(https://chatgpt.com/)")}},
        ExecuteCase{"undo", nothing, VoiceCommand::edit(EditCommand::undo), result(true, "Done"),
                    {QStringLiteral("activatePrevious"), QStringLiteral("keys(undo)")}},
        ExecuteCase{"edit_without_trust_activates_first", [](ExecutorDesktop& d) { d.trusted = false; },
                    VoiceCommand::edit(EditCommand::copy),
                    result(false, "Turn on your desktop's accessibility support to use edit commands", std::nullopt,
                           E::permissionDenied),
                    {QStringLiteral("activatePrevious")}},
        ExecuteCase{"edit_without_editable_focus", [](ExecutorDesktop& d) { d.editable = false; },
                    VoiceCommand::edit(EditCommand::deleteLastInsertion),
                    result(false, "No editable text field is focused", std::nullopt, E::unsupported),
                    {QStringLiteral("activatePrevious")}},
        ExecuteCase{"delete_last_insertion", nothing, VoiceCommand::edit(EditCommand::deleteLastInsertion), result(true, "Done"),
                    {QStringLiteral("activatePrevious"), QStringLiteral("backspaces(12)"), QStringLiteral("erased(12)")}},
        ExecuteCase{"sentence_count_clamped", nothing, VoiceCommand::edit(EditCommand::deleteLastSentence), result(true, "Done"),
                    {QStringLiteral("activatePrevious"), QStringLiteral("backspaces(4000)"), QStringLiteral("erased(4000)")}},
        // Deleted, the sentence takes the blank in front of it; replaced, the new words go after it.
        ExecuteCase{"sentence_deleted_with_its_blank", [](ExecutorDesktop& d) { d.sentenceCount = 4, d.erasingSentenceCount = 5; },
                    VoiceCommand::edit(EditCommand::deleteLastSentence), result(true, "Done"),
                    {QStringLiteral("activatePrevious"), QStringLiteral("backspaces(5)"), QStringLiteral("erased(5)")}},
        ExecuteCase{"sentence_replaced_after_its_blank", [](ExecutorDesktop& d) { d.sentenceCount = 4, d.erasingSentenceCount = 5; },
                    VoiceCommand::replaceLastSentence(QStringLiteral("New one.")), result(true, "Replacing...", QStringLiteral("New one.")),
                    {QStringLiteral("activatePrevious"), QStringLiteral("backspaces(4)"), QStringLiteral("erased(4)")}},
        ExecuteCase{"delete_word_where_the_insertion_no_longer_stands",
                    [](ExecutorDesktop& d) { d.deletionRefusal = QStringLiteral("The text changed since you dictated it. Nothing was deleted."); },
                    VoiceCommand::edit(EditCommand::deleteLastWord),
                    result(false, "The text changed since you dictated it. Nothing was deleted.", std::nullopt, E::unsupported),
                    {QStringLiteral("activatePrevious")}},
        ExecuteCase{"delete_insertion_into_a_password_field",
                    [](ExecutorDesktop& d) { d.deletionRefusal = QStringLiteral("A password field is focused. Nothing was deleted."); },
                    VoiceCommand::edit(EditCommand::deleteLastInsertion),
                    result(false, "A password field is focused. Nothing was deleted.", std::nullopt, E::unsupported),
                    {QStringLiteral("activatePrevious")}},
        ExecuteCase{"replacement_where_the_insertion_no_longer_stands",
                    [](ExecutorDesktop& d) { d.deletionRefusal = QStringLiteral("The field you dictated into is not focused. Nothing was deleted."); },
                    VoiceCommand::replaceLastSentence(QStringLiteral("New one.")),
                    result(false, "The field you dictated into is not focused. Nothing was deleted.", std::nullopt, E::unsupported),
                    {QStringLiteral("activatePrevious")}},
        ExecuteCase{"negative_word_count_posts_nothing", nothing, VoiceCommand::edit(EditCommand::deleteLastWord),
                    result(false, "Couldn't run command", std::nullopt, E::unsupported),
                    {QStringLiteral("activatePrevious"), QStringLiteral("lastWords(1)"), QStringLiteral("backspaces(0)")}},
        ExecuteCase{"three_words_counted_from_the_last_insertion", [](ExecutorDesktop& d) { d.wordCount = 17; },
                    VoiceCommand::deleteLastWords(3), result(true, "Done"),
                    {QStringLiteral("activatePrevious"), QStringLiteral("lastWords(3)"), QStringLiteral("backspaces(17)"),
                     QStringLiteral("erased(17)")}},
        ExecuteCase{"words_where_nothing_was_dictated",
                    [](ExecutorDesktop& d) { d.deletionRefusal = QStringLiteral("Nothing dictated to delete"); },
                    VoiceCommand::deleteLastWords(2),
                    result(false, "Nothing dictated to delete", std::nullopt, E::unsupported), {QStringLiteral("activatePrevious")}},
        ExecuteCase{"new_paragraph", nothing, VoiceCommand::edit(EditCommand::newParagraph), result(true, "Done"),
                    {QStringLiteral("activatePrevious"), QStringLiteral("keys(newParagraph)")}},
        ExecuteCase{"new_line_in_a_one_line_field", [](ExecutorDesktop& d) { d.multiLine = false; },
                    VoiceCommand::edit(EditCommand::newLine),
                    result(false, "This field holds a single line. No line break was added.", std::nullopt, E::unsupported),
                    {QStringLiteral("activatePrevious")}},
        // The new words are typed as a sentence: a capital and the mark that ends it, a question's
        // own, and what the speaker capitalised or ended kept.
        ExecuteCase{"replacement_typed_as_a_sentence", nothing,
                    VoiceCommand::replaceLastSentence(QStringLiteral("see you on Monday at the station")),
                    result(true, "Replacing...", QStringLiteral("See you on Monday at the station.")),
                    {QStringLiteral("activatePrevious"), QStringLiteral("backspaces(4000)"), QStringLiteral("erased(4000)")}},
        ExecuteCase{"replacement_question_typed_as_one", nothing,
                    VoiceCommand::replaceLastSentence(QStringLiteral("can we meet at noon instead")),
                    result(true, "Replacing...", QStringLiteral("Can we meet at noon instead?")),
                    {QStringLiteral("activatePrevious"), QStringLiteral("backspaces(4000)"), QStringLiteral("erased(4000)")}},
        ExecuteCase{"replacement_ended_by_the_speaker", nothing,
                    VoiceCommand::replaceLastSentence(QStringLiteral("thanks for waiting!")),
                    result(true, "Replacing...", QStringLiteral("Thanks for waiting!")),
                    {QStringLiteral("activatePrevious"), QStringLiteral("backspaces(4000)"), QStringLiteral("erased(4000)")}},
        ExecuteCase{"replacement_blank", nothing, VoiceCommand::replaceLastSentence(QStringLiteral("   ")),
                    result(false, "Replacement was empty", std::nullopt, E::unsupported), {}},
        ExecuteCase{"replacement_without_trust", [](ExecutorDesktop& d) { d.trusted = false; },
                    VoiceCommand::replaceLastSentence(QStringLiteral(" New one. ")),
                    result(true, "Replacing...", QStringLiteral("New one.")),
                    {QStringLiteral("activatePrevious"), QStringLiteral("backspaces(4000)"), QStringLiteral("erased(4000)")}},
        ExecuteCase{"replacement_without_editable_focus", [](ExecutorDesktop& d) { d.editable = false; },
                    VoiceCommand::replaceLastSentence(QStringLiteral("New one.")),
                    result(false, "No editable text field is focused", std::nullopt, E::unsupported),
                    {QStringLiteral("activatePrevious")}},
        ExecuteCase{"note_blank", nothing, VoiceCommand::note(QStringLiteral(" \n")), result(false, "Note was empty"), {}},
        ExecuteCase{"note_not_kept", [](ExecutorDesktop& d) { d.noteId.reset(); }, VoiceCommand::note(QStringLiteral("call Bob")),
                    result(false, "Couldn't save the note"), {QStringLiteral("note(call Bob.)")}},
        ExecuteCase{"command_mode_off", nothing, VoiceCommand::toggleCommandMode(false), result(true, "Command mode: OFF"),
                    {QStringLiteral("commandMode(false)")}},
        ExecuteCase{"developer_on", nothing, VoiceCommand::toggleDeveloperDictationMode(true),
                    result(true, "Developer dictation: ON"), {QStringLiteral("developer(true)")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandExecutor, ASavedNoteNamesItsIdAndEntersHistory)
{
    ExecutorDesktop desktop;
    // The blanks around the text are trimmed before it is normalized, so " call the plumber " is
    // stored as "call the plumber." with the full stop directly after the last word.
    const ExecutionResult saved = desktop.run(VoiceCommand::note(QStringLiteral(" call the plumber ")));
    EXPECT_TRUE(saved.success);
    EXPECT_EQ(saved.message, QStringLiteral("Note saved"));
    // The reference is the id in capitals without braces, although QUuid was built from lower case
    // with them. Whoever looks the note up by this text must expect that form.
    EXPECT_EQ(saved.createdObjectRef, QStringLiteral("0B7E6F2A-1C3D-4E5F-8A9B-0C1D2E3F4A5B"));
    // The order is the rule here: store, wait for the disk, and only then write history and play
    // the sound, since both tell the user that the note is saved.
    EXPECT_EQ(desktop.journal, (QStringList{QStringLiteral("note(call the plumber.)"), QStringLiteral("notesWritten"),
                                            QStringLiteral("history(Note: call the plumber.)"), QStringLiteral("sound(noteSaved)")}));
    // The older result type must carry the note's reference as well, so callers that still use it
    // can find the note.
    EXPECT_EQ(saved.asLegacyResult(),
              (CommandExecutionResult{true, QStringLiteral("Note saved"), std::nullopt, saved.createdObjectRef}));
}

// "Note saved" only for a note that reached the disk: a refused write says so, and neither the
// history nor the sound claim it.
TEST(CommandExecutor, ANoteTheDiskRefusedIsNotConfirmed)
{
    ExecutorDesktop desktop;
    // addNote still returns an id, so this is the case of a note that is kept but not yet written,
    // not of one that was turned away.
    desktop.notesReachDisk = false;
    // Created before the command runs, so that the warning logged on the way is caught.
    test::LogCapture log;
    const ExecutionResult refused = desktop.run(VoiceCommand::note(QStringLiteral("call the plumber")));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, QStringLiteral("Note not saved: the disk refused it. Trying again."));
    // No reference is given out for a note that isn't on disk, although its id is already known.
    EXPECT_EQ(refused.createdObjectRef, std::nullopt);
    // The journal ends at the wait for the disk; a history or sound entry after it would be a
    // false confirmation.
    EXPECT_EQ(desktop.journal, (QStringList{QStringLiteral("note(call the plumber.)"), QStringLiteral("notesWritten")}));
    EXPECT_TRUE(log.contains(QStringLiteral("Note kept but not written to disk")));

    // The road that cannot wait for the disk confirms nothing.
    desktop.notesReachDisk = true;
    EXPECT_FALSE(desktop.executor().execute(VoiceCommand::note(QStringLiteral("call the plumber"))).success);
}

TEST(CommandExecutor, RendersMarkdown)
{
    // Heading levels are held between 1 and 6: 0 and -2 give one mark, 9 gives six. A code block
    // without a language has a bare opening fence, list items are joined without a closing line
    // break, and an empty list gives an empty text.
    const std::pair<MarkdownCommand, const char*> cases[] = {
        {MarkdownCommand::bold(QStringLiteral("b")), "**b**"},
        {MarkdownCommand::italic(QStringLiteral("i")), "*i*"},
        {MarkdownCommand::inlineCode(QStringLiteral("c")), "`c`"},
        {MarkdownCommand::codeBlock(QString(), QStringLiteral("ls")), "```\nls\n```"},
        {MarkdownCommand::codeBlock(QStringLiteral("bash"), QStringLiteral("ls")), "```bash\nls\n```"},
        {MarkdownCommand::heading(0, QStringLiteral("T")), "# T"},
        {MarkdownCommand::heading(-2, QStringLiteral("T")), "# T"},
        {MarkdownCommand::heading(9, QStringLiteral("T")), "###### T"},
        {MarkdownCommand::bullets({QStringLiteral("a"), QStringLiteral("b")}), "- a\n- b"},
        {MarkdownCommand::numbered({QStringLiteral("a"), QStringLiteral("b")}), "1. a\n2. b"},
        {MarkdownCommand::numbered({}), ""},
    };
    // The expected text is printed with a failure, as the rows have no names.
    for (const auto& [command, text] : cases)
        EXPECT_EQ(CommandExecutor::renderMarkdown(command), QString::fromUtf8(text)) << text;
}

TEST(CommandExecutor, TheCodingPromptListsReferencedFilesOnlyWhenThereAreSome)
{
    // The task has blanks on both sides and names no file, so this covers trimming and the form
    // without a file section.
    const QString plain = CommandExecutor::renderVibeCodingPrompt(QStringLiteral("  add a login page "));
    EXPECT_TRUE(plain.startsWith(QStringLiteral("# Task\n\nadd a login page\n\n## Constraints\n")));
    // With no files, the section's place stays empty but its line breaks remain: two blank lines
    // come before the rollback heading instead of one.
    EXPECT_TRUE(plain.contains(QStringLiteral("- Parser is deterministic and thread-safe.\n\n\n## Rollback Plan\n")));
    EXPECT_FALSE(plain.contains(QStringLiteral("Referenced Files")));
    // The prompt ends with its last word, with no line break after it.
    EXPECT_TRUE(plain.endsWith(QStringLiteral("- Revert parser file if needed.")));
    EXPECT_TRUE(plain.contains(QStringLiteral(", zero external deps for core parsing.\n")));

    // The file name is picked out of the spoken task itself; nothing else tells the executor about
    // it.
    const QString withFile = CommandExecutor::renderVibeCodingPrompt(QStringLiteral("fix the bug in main.cpp"));
    // The match runs from the end of the constraints to the rollback heading, so it pins the
    // section's place, the @ before the name and the single blank line on either side.
    EXPECT_TRUE(withFile.contains(QStringLiteral("thread-safe.\n\n## Referenced Files\n- @main.cpp\n\n## Rollback Plan\n"))) << withFile.toStdString();
}

// --- Applications ----------------------------------------------------------------------------------

InstalledApplication installed(const char* id, const char* name)
{
    // The path is made from the id, so applications with different ids have different paths.
    return InstalledApplication{QString::fromLatin1(id), QString::fromLatin1(name), QStringLiteral("/apps/") + QString::fromLatin1(id)};
}

// The launches are the attempts in order, failed ones included, so the list is longer than one
// where the executor tries again.
struct LaunchCase {
    const char* name;
    QString spoken;
    ExecutionResult expected;
    std::vector<QString> launches;
};

TEST(CommandExecutor, OpensTheApplicationTheNameMeans)
{
    // The rows go through the ways a name can match. "gedit" is an id without its ending, while
    // that application's name is "Text Editor"; "vs code" appears in no name and needs the known
    // names; "studio" is part of both Android Studio and Visual Studio Code, and the former must
    // win; "browser" is found only by keyword search. "ed" occurs in "Text Editor" but is too
    // short to match inside a name. The broken application is tried twice before the failure is
    // reported.
    const LaunchCase cases[] = {
        {"exact_name", QStringLiteral(" XTerm "), result(true, "Opening XTerm..."), {QStringLiteral("debian-xterm.desktop")}},
        {"exact_id", QStringLiteral("gedit"), result(true, "Opening gedit..."), {QStringLiteral("gedit.desktop")}},
        {"known_name", QStringLiteral("vs code"), result(true, "Opening vs code..."), {QStringLiteral("code.desktop")}},
        {"name_contained", QStringLiteral("studio"), result(true, "Opening studio..."), {QStringLiteral("android-studio.desktop")}},
        {"keyword_search", QStringLiteral("browser"), result(true, "Opening browser..."), {QStringLiteral("firefox-esr.desktop")}},
        {"terminal", QStringLiteral("terminal"), result(true, "Opening terminal..."), {QStringLiteral("debian-xterm.desktop")}},
        {"two_letters_match_nothing_inside", QStringLiteral("ed"), result(false, "App not found: ed", std::nullopt, E::appNotFound), {}},
        {"blank", QStringLiteral("  "), result(false, "App not found: ", std::nullopt, E::appNotFound), {}},
        {"launch_failed", QStringLiteral("broken"), result(false, "Couldn't open broken", std::nullopt, E::launchFailed),
         {QStringLiteral("broken-app.desktop"), QStringLiteral("broken-app.desktop")}},
    };
    for (const LaunchCase& c : cases) {
        ExecutorDesktop desktop;
        desktop.applications.setInstalled({installed("android-studio.desktop", "Android Studio"),
                                           installed("debian-xterm.desktop", "XTerm"), installed("gedit.desktop", "Text Editor"),
                                           installed("code.desktop", "Visual Studio Code"),
                                           installed("firefox-esr.desktop", "Firefox ESR"), installed("broken-app.desktop", "Broken")});
        // Only "browser" has search results, so no other row can pass by way of the search.
        desktop.applications.setSearchResults(QStringLiteral("browser"), {QStringLiteral("firefox-esr.desktop")});
        desktop.applications.setLaunchFailure(QStringLiteral("broken-app.desktop"), QStringLiteral("exec failed"));
        EXPECT_EQ(desktop.run(VoiceCommand::openApp(c.spoken)), c.expected) << c.name;
        // Launches are recorded by the application list itself and not in the desktop's journal.
        EXPECT_EQ(desktop.applications.launches(), c.launches) << c.name;
    }
}

RunningApplicationInfo runningApp(const char* name, qint64 pid)
{
    // The one name fills the first two fields, so a match on either gives the same outcome in
    // these tests.
    return RunningApplicationInfo{QString::fromLatin1(name), QString::fromLatin1(name), pid};
}

TEST(CommandExecutor, ClosesOnlyAnExactOrLongEnoughPrefixMatchAndNeverKills)
{
    // "note" begins Notes but not Notion, which differs at the fourth letter. "term" is inside
    // XTerm but not at its start, and closing the wrong application costs more than opening it, so
    // it matches nothing. "it" is too short as well, while the three letters of "Kit" pass because
    // they are the whole name. An empty name is "not found" rather than "not running", since there
    // was nothing to look for.
    const struct {
        const char* spoken;
        ExecutionResult expected;
        QStringList journal;
    } cases[] = {
        {"note", result(true, "Closing Notes..."), {QStringLiteral("close(Notes)")}},
        {"XTERM", result(true, "Closing XTerm..."), {QStringLiteral("close(XTerm)")}},
        {"it", result(false, "App not running: it", std::nullopt, E::appNotFound), {}},
        {"term", result(false, "App not running: term", std::nullopt, E::appNotFound), {}},
        {"Kit", result(true, "Closing Kit..."), {QStringLiteral("close(Kit)")}},
        {"", result(false, "App not found: ", std::nullopt, E::appNotFound), {}},
    };
    for (const auto& c : cases) {
        ExecutorDesktop desktop;
        // Notes runs twice, under 11 and 14, and Notion stands before both. The expected journal
        // has a single close(Notes), so one command asks one process to close.
        desktop.workspace.setRunningApplications({runningApp("Notion", 10), runningApp("Notes", 11), runningApp("XTerm", 12),
                                                  runningApp("Kit", 13), runningApp("Notes", 14)});
        EXPECT_EQ(desktop.run(VoiceCommand::closeApp(QString::fromLatin1(c.spoken))), c.expected) << c.spoken;
        EXPECT_EQ(desktop.journal, c.journal) << c.spoken;
    }
    // Covers an application that declines to close, which must end in a plain failure with nothing
    // stronger tried.
    ExecutorDesktop refusing;
    refusing.workspace.setRunningApplications({runningApp("XTerm", 12)});
    refusing.workspace.setCloseRefused(true);
    // The message uses the running application's own spelling, XTerm, and not the spoken "xterm".
    EXPECT_EQ(refusing.run(VoiceCommand::closeApp(QStringLiteral("xterm"))),
              result(false, "Couldn't close XTerm", std::nullopt, E::unsupported));
    // The request did reach the workspace, with the right process, so the failure comes from the
    // refusal and not from a missed match.
    EXPECT_EQ(refusing.workspace.closeRequests().front().processIdentifier, 12);
}

// The name as a recogniser writes it, ended or quoted, and a name the desktop runs under another
// ("Chrome" as "Google-chrome"): closed as the application the name opens.
TEST(CommandExecutor, ClosesTheApplicationTheSpokenNameOpens)
{
    // Closing marks and quotes are stripped before matching, and messages name the running
    // application, not the spoken one. "Slack." is installed but not running, so it is reported as
    // such with its full stop gone. "it." is still too short once stripped, and " . " has nothing
    // left, which makes it an empty name.
    const struct {
        const char* spoken;
        ExecutionResult expected;
        QStringList journal;
    } cases[] = {
        {"Firefox.", result(true, "Closing firefox-esr..."), {QStringLiteral("close(firefox-esr)")}},
        {"Chrome.", result(true, "Closing Google-chrome..."), {QStringLiteral("close(Google-chrome)")}},
        {"google chrome!", result(true, "Closing Google-chrome..."), {QStringLiteral("close(Google-chrome)")}},
        {"\"Text Editor\"", result(true, "Closing Gedit..."), {QStringLiteral("close(Gedit)")}},
        {"Slack.", result(false, "App not running: Slack", std::nullopt, E::appNotFound), {}},
        {"it.", result(false, "App not running: it", std::nullopt, E::appNotFound), {}},
        {" . ", result(false, "App not found: ", std::nullopt, E::appNotFound), {}},
    };
    for (const auto& c : cases) {
        ExecutorDesktop desktop;
        // The installed list is the bridge between the spoken name and the running one. "Text
        // Editor" shares nothing with the running "Gedit"; only the id org.gnome.gedit.desktop
        // ties the two together.
        desktop.applications.setInstalled({installed("google-chrome.desktop", "Google Chrome"), installed("firefox-esr.desktop", "Firefox ESR"),
                                           installed("org.gnome.gedit.desktop", "Text Editor"), installed("slack.desktop", "Slack")});
        desktop.workspace.setRunningApplications({runningApp("Google-chrome", 20), runningApp("firefox-esr", 21), runningApp("Gedit", 22)});
        EXPECT_EQ(desktop.run(VoiceCommand::closeApp(QString::fromUtf8(c.spoken))), c.expected) << c.spoken;
        EXPECT_EQ(desktop.journal, c.journal) << c.spoken;
    }
}

TEST(CommandExecutor, OpensTheApplicationNamedAtTheEndOfASentence)
{
    ExecutorDesktop desktop;
    desktop.applications.setInstalled({installed("firefox-esr.desktop", "Firefox ESR")});
    // Unlike closing, opening repeats the spoken name, cleaned of its full stop, instead of the
    // application's full name "Firefox ESR".
    EXPECT_EQ(desktop.run(VoiceCommand::openApp(QStringLiteral("Firefox."))), result(true, "Opening Firefox..."));
    EXPECT_EQ(desktop.applications.launches(), std::vector<QString>{QStringLiteral("firefox-esr.desktop")});
}

// --- Questions -------------------------------------------------------------------------------------

TEST(CommandExecutor, AQuestionIsAnsweredByTheFirstRouteThatHasAnAnswer)
{
    // A model that reports an error. The executor logs the reason and moves on to the next route.
    const auto failingLocal = [] {
        return [](QString) -> QCoro::Task<Result<QString, QString>> { co_return failure(QStringLiteral("no model")); }(QString());
    };
    // A model that succeeds with nothing but blanks. After trimming no text is left, so the
    // executor treats it as no answer and goes on.
    const auto emptyLocal = [] {
        return [](QString) -> QCoro::Task<Result<QString, QString>> { co_return QStringLiteral(" \n"); }(QString());
    };
    // Each journal shows which routes were tried and in what order. The key " gsk_secret " reaches
    // Groq without its blanks, and a key of blanks alone means Groq is not called at all. Whatever
    // happens on the way, a question that ends in the browser counts as a success, with no text to
    // insert.
    const struct {
        const char* name;
        bool localModel;
        std::function<QCoro::Task<Result<QString, QString>>()> local;
        QString key;
        Result<QString, QString> groq;
        ExecutionResult expected;
        QStringList journal;
        QString warning;  // the one fall-back line logged, if any
    } cases[] = {
        {"local_answers", true, {}, QStringLiteral("gsk_secret"), QStringLiteral("g"), result(true, "Answer ready", QStringLiteral("local answer")),
         {QStringLiteral("local(why)")}},
        {"local_fails_groq_answers_trimmed", true, failingLocal, QStringLiteral(" gsk_secret "), QStringLiteral("  groq answer\n\nsecond \n"),
         result(true, "Answer ready", QStringLiteral("groq answer\n\nsecond")), {QStringLiteral("local(why)"), QStringLiteral("groq(gsk_secret,why)")},
         QStringLiteral("⚠️ [CommandExecutor] Local ask-ai failed, falling back: no model")},
        {"empty_local_answer_is_no_answer", true, emptyLocal, QString(), QStringLiteral("g"),
         result(true, "Copied question to clipboard"),
         {QStringLiteral("local(why)"), QStringLiteral("copy(why)"), QStringLiteral("open(https://chatgpt.com/)")}},
        {"blank_key_is_no_key", false, {}, QStringLiteral("   "), QStringLiteral("g"), result(true, "Copied question to clipboard"),
         {QStringLiteral("copy(why)"), QStringLiteral("open(https://chatgpt.com/)")}},
        {"groq_refuses", false, {}, QStringLiteral("gsk_secret"), failure(QStringLiteral("Groq 401")),
         result(true, "Copied question to clipboard"),
         {QStringLiteral("groq(gsk_secret,why)"), QStringLiteral("copy(why)"), QStringLiteral("open(https://chatgpt.com/)")},
         QStringLiteral("⚠️ [CommandExecutor] Groq ask-ai failed, falling back: Groq 401")},
        {"groq_empty_answer", false, {}, QStringLiteral("gsk_secret"), QString(), result(true, "Copied question to clipboard"),
         {QStringLiteral("groq(gsk_secret,why)"), QStringLiteral("copy(why)"), QStringLiteral("open(https://chatgpt.com/)")}},
    };
    for (const auto& c : cases) {
        // A new capture for each row, made before the question is asked, so lines from an earlier
        // row can't satisfy this one's check.
        test::LogCapture logs;
        ExecutorDesktop desktop;
        desktop.localModel = c.localModel;
        // A row without a local function keeps the desktop's default, which answers "local
        // answer".
        if (c.local)
            desktop.local = c.local;
        desktop.groqKey = c.key;
        desktop.groq = c.groq;
        EXPECT_EQ(desktop.answer(QStringLiteral("why")), c.expected) << c.name;
        EXPECT_EQ(desktop.journal, c.journal) << c.name;
        // Checked for each row, the failing ones above all: a fall-back line repeats the reason
        // for the failure and must not bring the key along.
        EXPECT_TRUE(logs.texts().filter(QStringLiteral("gsk_secret")).isEmpty()) << c.name << ": the key is never logged";
        // Looks only for an expected line. A row with an empty warning makes no claim about what
        // else was logged.
        if (!c.warning.isEmpty())
            EXPECT_TRUE(logs.contains(c.warning)) << c.name << ": " << logs.texts().join(QLatin1Char('|')).toStdString();
    }
}

// Takes the two ways a pending local answer can end early: at the deadline, where the next route
// takes over, and by the caller's cancel, where nothing follows.
TEST(CommandExecutor, ASlowOrCancelledLocalAnswerIsCalledOff)
{
    ExecutorDesktop desktop;
    desktop.localModel = true;
    desktop.groqKey = QStringLiteral("gsk_secret");
    // The sleep is longer than the deadline, so the model's own text can't arrive in time. The
    // scheduler is passed as a parameter because the inner lambda is gone by the time the
    // coroutine wakes.
    desktop.local = [&desktop] {
        return [](Scheduler& scheduler) -> QCoro::Task<Result<QString, QString>> {
            co_await sleepFor(scheduler, 10min);
            co_return QStringLiteral("too late");
        }(desktop.time.scheduler());
    };
    std::optional<ExecutionResult> answered;
    // Starts the question without waiting for its end, so the test can move the clock in steps.
    // The optional stays empty until the task has finished.
    auto running = test::storeResult(desktop.executor().executeAsync(VoiceCommand::askAIAuto(QStringLiteral("why"))), &answered);
    // One millisecond short of the deadline the executor must still be waiting.
    desktop.time.advance(std::chrono::milliseconds(CommandExecutor::kLocalAnswerDeadlineMs - 1));
    EXPECT_FALSE(answered);
    // Two more milliseconds make it the deadline plus one, just past the limit.
    desktop.time.advance(2ms);
    ASSERT_TRUE(answered);
    EXPECT_EQ(*answered, result(true, "Answer ready", QStringLiteral("groq answer\n\nsecond line")));
    // The local model is called off before Groq is asked, so the two don't work on the same
    // question at once.
    EXPECT_EQ(desktop.journal, (QStringList{QStringLiteral("local(why)"), QStringLiteral("cancelLocal"), QStringLiteral("groq(gsk_secret,why)")}));

    // A second desktop without a Groq key. If the executor took the cancel for a mere failure, it
    // would go on to the browser and leave copy and open entries.
    ExecutorDesktop cancelled;
    cancelled.localModel = true;
    cancelled.local = [&cancelled] {
        return [](Scheduler& scheduler) -> QCoro::Task<Result<QString, QString>> {
            co_await sleepFor(scheduler, 10min);
            co_return QStringLiteral("too late");
        }(cancelled.time.scheduler());
    };
    // Cancelling works through a const token, and the executor's copy sees it, because copies
    // share one state.
    const CancellationToken token;
    std::optional<ExecutionResult> ended;
    auto waiting = test::storeResult(cancelled.executor().executeAsync(VoiceCommand::askAIAuto(QStringLiteral("why")), token), &ended);
    // Lets the local model get under way first, so the cancel meets a question in progress and not
    // one that hasn't started.
    cancelled.time.advance(1s);
    token.cancel();
    // Lets the work that the cancel set off run through before the result is read.
    cancelled.time.settle();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->success);
    EXPECT_EQ(cancelled.journal, (QStringList{QStringLiteral("local(why)"), QStringLiteral("cancelLocal")})) << "nothing opens after a cancel";

    // These local models ignore the call-off: they end at their own pace, before the test does.
    desktop.time.advance(10min);
    // Both sleeps were set for ten minutes from their start, so another ten minutes is sure to
    // pass their end, and the coroutines finish while their scheduler still exists.
    cancelled.time.advance(10min);
}

}  // namespace
