/*
 * Carries out a parsed voice command and reports the outcome as an ExecutionResult: success, a
 * message for the user and, for some commands, text to inject. The executor reaches the desktop,
 * the clipboard, the note store and the language models through the operations it was built with.
 * execute runs on the main thread and finishes at once; executeAsync takes notes and automatically
 * routed questions, which have to wait, and passes the rest to execute. Commands that press keys
 * first bring back the previous application, then check its focus, and deletions are also checked
 * against the last dictated insertion. Text to be typed is not typed here but goes back to the
 * caller in the result.
 */
#include "commands/CommandExecutor.h"

#include "llm/GroqChatClient.h"
#include "platform/Async.h"
#include "platform/InstalledApplications.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Regex.h"
#include "platform/Workspace.h"
#include "settings/WriteConfirmation.h"
#include "text/DeveloperFileMentionFormatter.h"
#include "text/TextPolisher.h"
#include "text/TextTools.h"

#include <limits>

namespace ploxen {

// The three pages are opened bare, with no query in the address: the user's words travel on the
// clipboard and are pasted there.
const QUrl CommandExecutor::kSearchPage(QStringLiteral("https://www.google.com/"));
const QUrl CommandExecutor::kChatGPTPage(QStringLiteral("https://chatgpt.com/"));
const QUrl CommandExecutor::kPerplexityPage(QStringLiteral("https://www.perplexity.ai/"));
// Two prompts exist because the local model may answer with code blocks while the Groq one is
// asked for the plain answer; both ask for the answer alone, since it is handed back as text to
// inject.
const QString CommandExecutor::kLocalAnswerSystemPrompt = QStringLiteral(
    "You are a helpful AI assistant. Answer the user's question concisely. If code is helpful, include code blocks. "
    "Output only the answer.");
const QString CommandExecutor::kGroqAnswerSystemPrompt =
    QStringLiteral("You are a helpful AI assistant. Answer the user's question concisely. Output only the answer.");

namespace {

void executorLogExecutor(const QString& emoji, const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(QStringLiteral("[CommandExecutor]"), emoji, level).text(text);
}

// The injection is set only by commands whose product is text; without it the caller has just the
// message to show.
ExecutionResult executorSucceeded(const QString& message, std::optional<QString> injection = std::nullopt)
{
    return ExecutionResult{true, message, std::move(injection), std::nullopt, std::nullopt};
}

// The error is optional because some failures have no code of their own: a note that could not be
// saved and a cancelled question pass none.
ExecutionResult executorFailed(const QString& message, std::optional<CommandExecutionError> error)
{
    return ExecutionResult{false, message, std::nullopt, error, std::nullopt};
}

QString executorWithoutSuffix(QString text, const QString& suffix)
{
    return text.replace(suffix, QString(), Qt::CaseInsensitive);
}

// Brings desktop entry ids to one comparable form: "org.gnome.Terminal.desktop" becomes
// "org.gnome.terminal", and an id without the ending is only lower-cased.
QString executorDesktopIdBase(const QString& id)
{
    QString base = id.toLower();
    // The text is already lower case here, so an ending written in capitals is found too; 8 is the
    // length of ".desktop".
    if (base.endsWith(QLatin1String(".desktop")))
        base.chop(8);
    return base;
}

// An application's name as said: a recogniser ends the sentence after it ("Close Firefox.") and
// may quote it; those marks are no part of the name.
QString executorSpokenApplicationName(const QString& name)
{
    // The two ends differ on purpose: sentence marks are stripped only at the end, so a name that
    // starts with a dot keeps it, while quotes, brackets and spaces go from both. A name of
    // nothing but marks comes out empty, and the callers answer that with "App not found".
    static const Regex marks(QStringLiteral(R"(^[\s"'\x{201C}\x{2018}(]+|[\s.,!?;:\x{2026}"'\x{201D}\x{2019})]+$)"));
    return TextTools::trimmed(marks.replace(name, QString()));
}

// One name may contain the other only when the contained one has at least three letters: "open a"
// must not launch the first application whose name holds an "a".
bool executorNamesMatch(const QString& base, const QString& target)
{
    // Without this, two empty names would pass the equality test below and count as the same
    // application.
    if (base.isEmpty() || target.isEmpty())
        return false;
    // Equality comes before the length rule, so a two-letter application can still be found by its
    // full name.
    if (base == target)
        return true;
    // Graphemes are counted, not code units, so a letter with a combining accent counts once.
    const auto longEnough = [](const QString& text) { return TextTools::graphemeCount(text) >= 3; };
    // Containment works both ways: said "chrome" finds "google chrome", and said "firefox browser"
    // finds "firefox". The length test is on the contained name in each case.
    return (longEnough(target) && base.contains(target)) || (longEnough(base) && target.contains(base));
}

// A negative count becomes 0 and a huge one stops at kMaxBackspaces, so a wrong count cannot send
// an endless run of backspaces.
int executorClampedDeletions(int count)
{
    return std::clamp(count, 0, CommandExecutor::kMaxBackspaces);
}

}  // namespace

// The error code has no place in the older result type and is dropped; there the failure is told
// by the flag and the message alone.
CommandExecutionResult ExecutionResult::asLegacyResult() const
{
    return CommandExecutionResult{success, message, injectionText, createdObjectRef};
}

// A few operations are tested before use (the application list, the line-break check, the erasing
// sentence count, the deletion refusal and the note of what was erased) and may be left unset. The
// others are called without a test, so whoever builds the executor has to supply them for the
// commands it will run.
CommandExecutor::CommandExecutor(Operations operations) : ops_(std::move(operations)) {}

// --- Known applications ------------------------------------------------------------------------------

std::optional<QStringList> CommandExecutor::knownDesktopEntryIds(const QString& spokenName)
{
    // One spoken name with its desktop entries in order of preference: callers take the first one
    // that is installed.
    struct Known {
        const char* spoken;
        QStringList ids;
    };
    // Spoken names are written in lower case because the lookup lower-cases what was said before
    // comparing; a row with a capital letter would never match. "chrome" may fall back to
    // Chromium, while "google chrome" names one browser and gets only that.
    static const Known known[] = {
        {"chrome", {QStringLiteral("google-chrome.desktop"), QStringLiteral("chromium.desktop")}},
        {"google chrome", {QStringLiteral("google-chrome.desktop")}},
        {"firefox", {QStringLiteral("firefox-esr.desktop"), QStringLiteral("firefox.desktop")}},
        {"slack", {QStringLiteral("slack.desktop")}},
        {"zoom", {QStringLiteral("Zoom.desktop"), QStringLiteral("zoom.desktop")}},
        {"microsoft teams", {QStringLiteral("teams-for-linux.desktop")}},
        {"teams", {QStringLiteral("teams-for-linux.desktop")}},
        {"notion", {QStringLiteral("notion-app.desktop")}},
        {"cursor", {QStringLiteral("cursor.desktop")}},
        {"vs code", {QStringLiteral("code.desktop")}},
        {"vscode", {QStringLiteral("code.desktop")}},
        {"visual studio code", {QStringLiteral("code.desktop")}},
        {"terminal", {QStringLiteral("org.gnome.Terminal.desktop"), QStringLiteral("org.gnome.Console.desktop"),
                      QStringLiteral("debian-xterm.desktop"), QStringLiteral("xterm.desktop")}},
    };
    // The whole name has to match a row: "Google Chrome" finds one, "chrome browser" does not and
    // is left to the looser searches of the callers.
    const QString key = spokenName.toLower();
    for (const Known& row : known) {
        if (key == QLatin1String(row.spoken))
            return row.ids;
    }
    return std::nullopt;
}

// --- Execution -----------------------------------------------------------------------------------------

ExecutionResult CommandExecutor::execute(const VoiceCommand& command) const
{
    assertMainThread("CommandExecutor::execute");
    switch (command.kind()) {
    case VoiceCommand::Kind::openApp: return openApplication(command.text());
    case VoiceCommand::Kind::closeApp: return closeApplication(command.text());
    case VoiceCommand::Kind::openURL: {
        // An address without a scheme, such as "example.com", is refused as well as one whose
        // scheme is not on the list. The scheme is compared in lower case, so the list has to hold
        // lower-case entries.
        const QString scheme = command.url().scheme().toLower();
        if (scheme.isEmpty() || !ops_.allowedURLSchemes.contains(scheme))
            return executorFailed(QStringLiteral("Invalid URL"), CommandExecutionError::invalidURL);
        ops_.openURL(command.url());
        return executorSucceeded(QStringLiteral("Opening link..."));
    }
    case VoiceCommand::Kind::webSearch:
        // Copying comes first: the page is of no use without the words to paste, so a failed copy
        // opens nothing.
        if (!ops_.copy(command.text()))
            return executorFailed(QStringLiteral("Couldn't copy search to clipboard"), CommandExecutionError::clipboardFailed);
        ops_.openURL(kSearchPage);
        return executorSucceeded(QStringLiteral("Copied search to clipboard"));
    case VoiceCommand::Kind::askAI:
        // Only Perplexity has its own branch; a question for another provider, or with none named,
        // goes to the ChatGPT page.
        return browserHandOff(command.text(), command.provider() == AIProvider::perplexity ? kPerplexityPage : kChatGPTPage);
    // This synchronous route cannot wait for a model, so the question goes straight to the
    // browser. executeAsync tries the models first.
    case VoiceCommand::Kind::askAIAuto: return browserHandOff(command.text(), kChatGPTPage);
    case VoiceCommand::Kind::markdown:
        // The payload is dereferenced unchecked, so a command of this kind must carry one.
        return executorSucceeded(QStringLiteral("Inserting..."), renderMarkdown(*command.markdownCommand()));
    case VoiceCommand::Kind::edit: return runEdit(command.editCommand(), command.editCount());
    case VoiceCommand::Kind::replaceLastSentence: return replaceLastSentence(command.text());
    case VoiceCommand::Kind::note:
        // Reached only when a note is sent through execute directly. It fails rather than adding
        // the note, because "saved" could not be confirmed without waiting for the disk.
        executorLogExecutor(QStringLiteral("⚠️"), QStringLiteral("A note is saved only where its write can be awaited"), LogLevel::Warning);
        return executorFailed(QStringLiteral("Couldn't save the note"), std::nullopt);
    case VoiceCommand::Kind::toggleCommandMode:
        ops_.setCommandModeEnabled(command.isOn());
        return executorSucceeded(command.isOn() ? QStringLiteral("Command mode: ON") : QStringLiteral("Command mode: OFF"));
    case VoiceCommand::Kind::vibeCodingPrompt:
        return executorSucceeded(QStringLiteral("Inserting..."), renderVibeCodingPrompt(command.text()));
    case VoiceCommand::Kind::toggleDeveloperDictationMode:
        ops_.setDeveloperDictationModeEnabled(command.isOn());
        return executorSucceeded(command.isOn() ? QStringLiteral("Developer dictation: ON") : QStringLiteral("Developer dictation: OFF"));
    }
    // The switch has no default, so a compiler that warns about unhandled enum values can point
    // out a newly added kind; a value that matches no case ends here.
    return executorFailed(QStringLiteral("Couldn't run command"), CommandExecutionError::unsupported);
}

// Both parameters are taken by value because a coroutine may outlive the caller's arguments. The
// token reaches only the question: a note, once begun, is carried through, and the other commands
// do not wait.
QCoro::Task<ExecutionResult> CommandExecutor::executeAsync(VoiceCommand command, CancellationToken token) const
{
    if (command.kind() == VoiceCommand::Kind::askAIAuto)
        co_return co_await executeAskAIAuto(command.text(), token);
    if (command.kind() == VoiceCommand::Kind::note)
        co_return co_await saveNote(command.text());
    co_return execute(command);
}

ExecutionResult CommandExecutor::browserHandOff(const QString& query, const QUrl& page) const
{
    // The page opens only with the question on the clipboard, ready to paste.
    if (!ops_.copy(query))
        return executorFailed(QStringLiteral("Couldn't copy question to clipboard"), CommandExecutionError::clipboardFailed);
    ops_.openURL(page);
    return executorSucceeded(QStringLiteral("Copied question to clipboard"));
}

// --- Editing -------------------------------------------------------------------------------------------

ExecutionResult CommandExecutor::runEdit(EditCommand command, int words) const
{
    // This goes first because the focus checks and the keys below are about the field in that
    // application, not about whatever was in front when the command was heard.
    ops_.activatePreviousApp();
    if (!ops_.isAccessibilityTrusted()) {
        executorLogExecutor(QStringLiteral("⚠️"), QStringLiteral("Accessibility permission missing - cannot send key events"),
                    LogLevel::Warning);
        return executorFailed(QStringLiteral("Turn on your desktop's accessibility support to use edit commands"),
                      CommandExecutionError::permissionDenied);
    }
    // Keys go only where the user was writing: never into a list, a terminal's scrollback or a
    // desktop that happens to hold the focus.
    if (!ops_.targetFocusIsEditable()) {
        executorLogExecutor(QStringLiteral("⚠️"), QStringLiteral("No editable field focused - edit keys not sent"), LogLevel::Warning);
        return executorFailed(QStringLiteral("No editable text field is focused"), CommandExecutionError::unsupported);
    }
    // Each branch leaves here whether its keys went out, so one test after the switch answers for
    // all of them.
    bool sent = false;
    switch (command) {
    case EditCommand::undo:
    case EditCommand::redo:
    case EditCommand::selectAll:
    case EditCommand::copy:
    case EditCommand::paste:
    case EditCommand::cut: sent = ops_.sendEditShortcut(command); break;
    case EditCommand::newLine:
    case EditCommand::newParagraph:
        // Return in a one-line field confirms a dialog or sends a form: nothing is pressed there.
        if (ops_.targetFocusTakesLineBreaks && !ops_.targetFocusTakesLineBreaks()) {
            executorLogExecutor(QStringLiteral("⚠️"), QStringLiteral("One-line field focused - line break not sent"), LogLevel::Warning);
            return executorFailed(QStringLiteral("This field holds a single line. No line break was added."),
                                  CommandExecutionError::unsupported);
        }
        // Also reached when no line-break check was supplied: the key is then sent on the strength
        // of the editable focus alone.
        sent = ops_.sendEditShortcut(command);
        break;
    case EditCommand::deleteLastInsertion:
    case EditCommand::deleteLastSentence:
    case EditCommand::deleteLastWord: {
        // Asked before anything is counted or sent, so a refused deletion leaves the text
        // untouched and its reason is what the user reads.
        if (const std::optional<QString> refusal = deletionRefusal())
            return executorFailed(*refusal, CommandExecutionError::unsupported);
        // Prefers the count made for erasing when there is one. replaceLastSentence uses the plain
        // sentence count instead, so a change to either count has to be weighed for both commands.
        const auto sentence = [this] {
            return ops_.deletionCountForErasingLastSentence ? ops_.deletionCountForErasingLastSentence() : ops_.deletionCountForLastSentence();
        };
        // The number of words matters only to deleteLastWord; the other two commands ignore it.
        const int count = executorClampedDeletions(command == EditCommand::deleteLastInsertion ? ops_.deletionCountForLastInsertion()
                                                   : command == EditCommand::deleteLastSentence ? sentence()
                                                                                               : ops_.deletionCountForLastWord(words));
        sent = eraseFromLastInsertion(count);
        break;
    }
    }
    // Covers a refused shortcut and backspaces that did not go out; the user gets the same answer
    // for both.
    if (!sent)
        return executorFailed(QStringLiteral("Couldn't run command"), CommandExecutionError::unsupported);
    return executorSucceeded(QStringLiteral("Done"));
}

ExecutionResult CommandExecutor::replaceLastSentence(const QString& text) const
{
    const QString replacement = TextTools::trimmed(text);
    // Checked before the focus moves or a key is pressed: otherwise the old sentence would be
    // erased with nothing to take its place.
    if (replacement.isEmpty())
        return executorFailed(QStringLiteral("Replacement was empty"), CommandExecutionError::unsupported);
    ops_.activatePreviousApp();
    // Up to four thousand backspaces: only into the field the user dictated into.
    if (!ops_.targetFocusIsEditable()) {
        executorLogExecutor(QStringLiteral("⚠️"), QStringLiteral("No editable field focused - replacement not sent"), LogLevel::Warning);
        return executorFailed(QStringLiteral("No editable text field is focused"), CommandExecutionError::unsupported);
    }
    // Being in an editable field is not enough: the last insertion must also still allow the
    // deletion, as for the delete commands.
    if (const std::optional<QString> refusal = deletionRefusal())
        return executorFailed(*refusal, CommandExecutionError::unsupported);
    if (!eraseFromLastInsertion(executorClampedDeletions(ops_.deletionCountForLastSentence())))
        return executorFailed(QStringLiteral("Couldn't run command"), CommandExecutionError::unsupported);
    // The new words take the place of a sentence, so they are typed as one: a capital letter and
    // the mark that ends it, as a dictated sentence gets ("see you on Monday" is typed "See you on
    // Monday.").
    const QString sentence =
        TextPolisher::capitalizeLeadingNaturalSentenceIfNeeded(TextPolisher::ensureTerminalSentencePunctuation(replacement));
    // The old sentence is already gone at this point, and the new one exists only in this result
    // until the caller injects it.
    return executorSucceeded(QStringLiteral("Replacing..."), sentence);
}

// Gives the reason why backspaces must not be sent, or nothing when they may be. Each path that
// erases text asks it before eraseFromLastInsertion.
std::optional<QString> CommandExecutor::deletionRefusal() const
{
    // Without the check the answer is a refusal, not a permission: backspaces are never sent
    // blind.
    const std::optional<QString> refusal = ops_.lastInsertionDeletionRefusal
                                               ? ops_.lastInsertionDeletionRefusal()
                                               : std::optional<QString>(QStringLiteral("Nothing dictated to delete"));
    if (refusal)
        executorLogExecutor(QStringLiteral("⚠️"), QStringLiteral("Backspaces not sent: ") + *refusal, LogLevel::Warning);
    return refusal;
}

// Sends the backspaces and then records them, in that order, so that a failed send leaves the
// record of the insertion as it was. The count is expected to be clamped by the caller.
bool CommandExecutor::eraseFromLastInsertion(int count) const
{
    if (!ops_.sendBackspaces(count))
        return false;
    // Erased once: a repeated command finds the rest of the insertion before the cursor.
    if (ops_.noteLastInsertionErased)
        ops_.noteLastInsertionErased(count);
    return true;
}

// --- Notes ---------------------------------------------------------------------------------------------

QCoro::Task<ExecutionResult> CommandExecutor::saveNote(QString text) const
{
    const QString trimmedText = TextTools::trimmed(text);
    // Tested before the store is touched, so a note of nothing but spaces leaves no entry.
    if (trimmedText.isEmpty())
        co_return executorFailed(QStringLiteral("Note was empty"), std::nullopt);
    const QString body = ops_.normalizeNoteForCapture(trimmedText);
    // The store answers with the new note's id; no id means that it kept nothing, and there is no
    // write to wait for.
    const std::optional<QUuid> noteId = ops_.addNote(body);
    if (!noteId) {
        executorLogExecutor(QStringLiteral("⚠️"), QStringLiteral("Note store kept nothing"), LogLevel::Warning);
        co_return executorFailed(QStringLiteral("Couldn't save the note"), std::nullopt);
    }
    // "Saved" is said only of what reached the disk; a refused write stays in the store, which
    // writes it again.
    QCoro::Task<bool> writing = WriteConfirmation::reachedDisk(ops_.notesWritten);
    const bool written = co_await std::move(writing);
    if (!written) {
        executorLogExecutor(QStringLiteral("❌"), QStringLiteral("Note kept but not written to disk; the store writes it again later"),
                            LogLevel::Error);
        co_return executorFailed(WriteConfirmation::noteNotWrittenMessage, std::nullopt);
    }
    // History and sound come after the confirmed write, so neither announces a note that is not
    // yet on disk. The history holds the normalized body, the same text the store was given.
    ops_.addHistoryEntry(QStringLiteral("Note: ") + body);
    ops_.playNoteSaved();
    ExecutionResult result = executorSucceeded(QStringLiteral("Note saved"));
    // The reference is the note's id in capitals and without braces; code that compares it with an
    // id in another form has to convert one of them.
    result.createdObjectRef = noteId->toString(QUuid::WithoutBraces).toUpper();
    co_return result;
}

// --- Rendering -----------------------------------------------------------------------------------------

QString CommandExecutor::renderMarkdown(const MarkdownCommand& command)
{
    switch (command.kind()) {
    case MarkdownCommand::Kind::bold: return QStringLiteral("**") + command.text() + QStringLiteral("**");
    case MarkdownCommand::Kind::italic: return QLatin1Char('*') + command.text() + QLatin1Char('*');
    case MarkdownCommand::Kind::inlineCode: return QLatin1Char('`') + command.text() + QLatin1Char('`');
    case MarkdownCommand::Kind::codeBlock:
        // Without a language the opening fence stands alone on its line; with "cpp" it reads
        // "```cpp". The newline before the closing fence keeps that fence on a line of its own.
        return QStringLiteral("```") + command.lang().value_or(QString()) + QLatin1Char('\n') + command.text()
               + QStringLiteral("\n```");
    case MarkdownCommand::Kind::heading:
        // Markdown knows six heading levels, so a level of 0 gives one "#" and a level of 9 gives
        // six.
        return QString(std::clamp(command.level(), 1, 6), QLatin1Char('#')) + QLatin1Char(' ') + command.text();
    case MarkdownCommand::Kind::bullets: {
        QStringList lines;
        for (const QString& item : command.items())
            lines << QStringLiteral("- ") + item;
        return lines.join(QLatin1Char('\n'));
    }
    case MarkdownCommand::Kind::numbered: {
        QStringList lines;
        // Numbers start at 1 for the item at index 0. The number is filled in before the item is
        // appended, so a "%1" within the item's own words is left alone. An empty list gives an
        // empty string.
        for (qsizetype i = 0; i < command.items().size(); ++i)
            lines << QStringLiteral("%1. ").arg(i + 1) + command.items().at(i);
        return lines.join(QLatin1Char('\n'));
    }
    }
    return {};
}

QString CommandExecutor::renderVibeCodingPrompt(const QString& spoken)
{
    const QString request = DeveloperFileMentionFormatter::annotateFileMentions(TextTools::trimmed(spoken));
    // Read from the annotated request, not from the spoken words, so the order of these two steps
    // matters: the list is drawn from the text that is put under the task heading.
    const QStringList files = DeveloperFileMentionFormatter::referencedFiles(request);
    QString out = QStringLiteral("# Task\n\n") + request;
    out += QStringLiteral(
        "\n\n## Constraints\n"
        "- Do not alter current app functionality.\n"
        "- Deterministic, rule-based parsing (no ML inference in parser layer).\n"
        "- Conservative opt-in patterns to prevent false positives.\n"
        "- C++20 (GCC 12) with Qt 6.4 signals and slots, zero external deps for core parsing.\n"
        "- Super low latency.\n"
        "\n"
        "## Context\n"
        "- Platform: Linux (X11)\n"
        "- App: Ploxen (dictation + injection)\n"
        "\n"
        "## Deliverables\n"
        "- VoiceCommand enum + payloads\n"
        "- CommandParser with parse + parseDetailed metadata\n"
        "- Command execution routing\n"
        "- Unit tests + phased rollout + rollback plan\n"
        "\n"
        "## Acceptance Tests\n"
        "- Default settings: no behavior changes (existing dictation + existing commands).\n"
        "- New commands are opt-in and prefix-gated.\n"
        "- Parser is deterministic and thread-safe.\n");
    if (!files.isEmpty()) {
        QStringList lines;
        for (const QString& file : files)
            lines << QStringLiteral("- ") + file;
        // The fixed text ends with a newline, so the one that starts this heading leaves a blank
        // line above it. The joined list ends without a newline, which is why the closing section
        // brings two.
        out += QStringLiteral("\n## Referenced Files\n") + lines.join(QLatin1Char('\n'));
    }
    out += QStringLiteral("\n\n## Rollback Plan\n- Disable advanced categories.\n- Revert parser file if needed.");
    return out;
}

// --- Applications --------------------------------------------------------------------------------------

std::optional<InstalledApplication> CommandExecutor::findInstalledApplication(const QStringList& nameCandidates) const
{
    // The targets are in lower case, trimmed and without a file ending, ready for
    // executorNamesMatch, which compares letter for letter. Candidates that end up empty are left
    // out.
    QStringList targets;
    for (const QString& candidate : nameCandidates) {
        const QString target =
            TextTools::trimmed(executorWithoutSuffix(executorWithoutSuffix(candidate, QStringLiteral(".desktop")), QStringLiteral(".app"))).toLower();
        if (!target.isEmpty())
            targets << target;
    }
    if (targets.isEmpty() || !ops_.applications)
        return std::nullopt;
    const std::vector<InstalledApplication> installed = ops_.applications->installedApplications();
    // Applications are the outer loop, so the first installed one that matches any target wins, in
    // the order the desktop lists them. Nothing ranks a closer match above a looser one, which is
    // why callers try exact names first.
    for (const InstalledApplication& app : installed) {
        const QString name = app.name.toLower();
        const QString base = executorDesktopIdBase(app.id);
        for (const QString& target : targets) {
            if (executorNamesMatch(name, target) || executorNamesMatch(base, target))
                return app;
        }
    }
    // The desktop's own keyword search knows what an application is for ("terminal", "browser").
    for (const QString& target : targets) {
        // The same three-letter minimum as in executorNamesMatch: a keyword search for one or two
        // letters would bring up nearly anything.
        if (TextTools::graphemeCount(target) < 3)
            continue;
        const std::vector<InstalledApplication> found = ops_.applications->search(target);
        // The search's own order decides: its first hit is taken, and the remaining targets are
        // not tried.
        if (!found.empty())
            return found.front();
    }
    return std::nullopt;
}

// Goes from the strictest match to the loosest: an exact id or name, then the table of known
// names, then a partial match or keyword search. Turning the order round would let a name that
// merely contains the spoken one win over the application actually meant.
ExecutionResult CommandExecutor::openApplication(const QString& said) const
{
    const QString trimmedName = executorSpokenApplicationName(said);
    const QString key = trimmedName.toLower();
    QStringList candidates{trimmedName};
    if (key == QLatin1String("comet")) {
        for (const QString& alias : {QStringLiteral("Comet"), QStringLiteral("Comet Browser"), QStringLiteral("Comet.app")}) {
            // Compared without regard to case, so a said "comet" makes the alias "Comet" a
            // duplicate. The list becomes "comet", "Comet Browser", "Comet.app".
            const bool seen = std::any_of(candidates.begin(), candidates.end(),
                                          [&](const QString& c) { return c.toLower() == alias.toLower(); });
            if (!seen)
                candidates << alias;
        }
    }
    if (key.isEmpty() || !ops_.applications)
        return executorFailed(QStringLiteral("App not found: ") + trimmedName, CommandExecutionError::appNotFound);

    // An exact name: the entry's id or its Name.
    const std::vector<InstalledApplication> installed = ops_.applications->installedApplications();
    for (const QString& candidate : candidates) {
        // The id and the name are both compared in this lower-case form without endings, so
        // "Comet.app" is looked up as "comet".
        const QString wanted = executorDesktopIdBase(executorWithoutSuffix(candidate, QStringLiteral(".app")));
        for (const InstalledApplication& app : installed) {
            if (executorDesktopIdBase(app.id) != wanted && app.name.toLower() != wanted)
                continue;
            // A failed launch is not the end here: the loop goes on to the next exact match, and
            // after that to the table and the looser search.
            if (ops_.applications->launch(app.id))
                return executorSucceeded(QStringLiteral("Opening ") + trimmedName + QStringLiteral("..."));
        }
    }

    if (const std::optional<QStringList> ids = knownDesktopEntryIds(key)) {
        for (const QString& id : *ids) {
            // An entry that is not installed is skipped in favour of the next one in the row:
            // "firefox" tries "firefox-esr.desktop" first and then "firefox.desktop".
            if (!ops_.applications->application(id))
                continue;
            const Result<void, QString> launched = ops_.applications->launch(id);
            if (launched)
                return executorSucceeded(QStringLiteral("Opening ") + trimmedName + QStringLiteral("..."));
            executorLogExecutor(QStringLiteral("❌"), QStringLiteral("Failed to launch %1 via desktop entry %2: %3").arg(trimmedName, id, launched.error()),
                        LogLevel::Error);
            // Unlike the exact match above, a failure here ends the search: the entry is installed
            // and is the one meant, so a looser match would only open something else.
            return executorFailed(QStringLiteral("Couldn't open ") + trimmedName, CommandExecutionError::launchFailed);
        }
    }

    const std::optional<InstalledApplication> found = findInstalledApplication(candidates);
    if (!found)
        return executorFailed(QStringLiteral("App not found: ") + trimmedName, CommandExecutionError::appNotFound);
    const Result<void, QString> launched = ops_.applications->launch(found->id);
    if (!launched) {
        executorLogExecutor(QStringLiteral("❌"),
                    QStringLiteral("Failed to launch %1 via entry %2: %3").arg(trimmedName, found->path, launched.error()),
                    LogLevel::Error);
        return executorFailed(QStringLiteral("Couldn't open ") + trimmedName, CommandExecutionError::launchFailed);
    }
    return executorSucceeded(QStringLiteral("Opening ") + trimmedName + QStringLiteral("..."));
}

// Finds the application a name stands for by the same three steps as openApplication, but starts
// nothing. closeApplication uses it to learn which entry's windows to look for.
std::optional<InstalledApplication> CommandExecutor::applicationNamed(const QString& name) const
{
    if (name.isEmpty() || !ops_.applications)
        return std::nullopt;
    const QString wanted = executorDesktopIdBase(executorWithoutSuffix(name, QStringLiteral(".app")));
    for (const InstalledApplication& app : ops_.applications->installedApplications()) {
        if (executorDesktopIdBase(app.id) == wanted || app.name.toLower() == wanted)
            return app;
    }
    if (const std::optional<QStringList> ids = knownDesktopEntryIds(name.toLower())) {
        for (const QString& id : *ids) {
            if (std::optional<InstalledApplication> app = ops_.applications->application(id))
                return app;
        }
    }
    return findInstalledApplication({name});
}

ExecutionResult CommandExecutor::closeApplication(const QString& said) const
{
    const QString trimmedName = executorSpokenApplicationName(said);
    const QString key = trimmedName.toLower();
    if (key.isEmpty())
        return executorFailed(QStringLiteral("App not found: ") + trimmedName, CommandExecutionError::appNotFound);

    // Only the spoken name itself, or the start of a name when at least three letters were said:
    // "quit it" must not close an application whose name merely contains "it".
    const bool mayMatchPrefix = TextTools::graphemeCount(key) >= 3;
    // Rates a running application against the spoken name: 3 for the same name, 2 for a name that
    // begins with it, 0 for no match. With "fire", "firefox" gets 2; with "it", only an
    // application called exactly "it" gets any points.
    const auto score = [&](const RunningApplicationInfo& app) -> qint64 {
        const QString appName = TextTools::trimmed(app.localizedName).toLower();
        // A nameless window gets the lowest value there is, so any named application ranks above
        // it.
        if (appName.isEmpty())
            return std::numeric_limits<qint64>::min();
        if (appName == key)
            return 3;
        if (mayMatchPrefix && appName.startsWith(key))
            return 2;
        return 0;
    };
    const std::vector<RunningApplicationInfo> running = ops_.runningApplications();
    // Points into the running list, which therefore has to stay unchanged until the close request
    // is made.
    const RunningApplicationInfo* best = nullptr;
    qint64 bestScore = std::numeric_limits<qint64>::min();
    for (const RunningApplicationInfo& app : running) {
        const qint64 s = score(app);
        // The first application is taken whatever its score, so the pointer is set whenever
        // something runs. After that only a strictly higher score replaces it, and of two equal
        // matches the earlier one stays.
        if (!best || s > bestScore) {
            best = &app;
            bestScore = s;
        }
    }
    // A score below 1 means that nothing matched by name. With nothing running at all, the lookup
    // of installed applications is spared.
    if ((!best || bestScore < 1) && !running.empty()) {
        // A name the desktop knows another way ("Chrome" runs as "Google-chrome"): the windows of
        // the application that name opens, by its entry's id.
        if (const std::optional<InstalledApplication> app = applicationNamed(trimmedName)) {
            const QString id = executorDesktopIdBase(app->id);
            // A window often carries only the last part of a dotted id: "org.gnome.terminal" gives
            // "terminal". An id without dots, such as "google-chrome", is its own last part.
            const QString lastPart = id.section(QLatin1Char('.'), -1);
            for (const RunningApplicationInfo& candidate : running) {
                const QString runs = TextTools::trimmed(candidate.bundleIdentifier).toLower();
                const QString named = TextTools::trimmed(candidate.localizedName).toLower();
                // The whole id or its last part must equal the window's identifier or name;
                // partial matches do not count here. The test for an empty last part keeps an id
                // that ends in a dot from matching a window without a name.
                if (runs == id || named == id || (!lastPart.isEmpty() && (runs == lastPart || named == lastPart))) {
                    best = &candidate;
                    // Just enough to pass the test below, which counts anything under 1 as not
                    // running.
                    bestScore = 1;
                    break;
                }
            }
        }
    }
    if (!best || bestScore < 1)
        return executorFailed(QStringLiteral("App not running: ") + trimmedName, CommandExecutionError::appNotFound);
    // The window's own name is shown, so the user sees which application was picked: "chrome" may
    // be answered with "Google-chrome".
    const QString display = best->localizedName.isEmpty() ? trimmedName : best->localizedName;
    if (!ops_.requestClose(*best))
        return executorFailed(QStringLiteral("Couldn't close ") + display, CommandExecutionError::unsupported);
    return executorSucceeded(QStringLiteral("Closing ") + display + QStringLiteral("..."));
}

// --- Questions -----------------------------------------------------------------------------------------

std::function<QCoro::Task<Result<QString, QString>>(QString, QString, QString)> CommandExecutor::groqAnswerOperation(GroqChatClient& client)
{
    return [&client](QString key, QString question, QString systemPrompt) -> QCoro::Task<Result<QString, QString>> {
        QList<GroqChatClient::Message> messages{GroqChatClient::Message{GroqChatClient::Role::system, systemPrompt},
                                                GroqChatClient::Message{GroqChatClient::Role::user, question}};
        const GroqChatClient::ChatResult<GroqChatClient::CompletionPayload> answer = co_await client.completeDetailed(
            QStringLiteral("llama-3.3-70b-versatile"), std::move(messages), 0.1, 1024, false, std::nullopt, 60000,
            GroqChatClient::CompletionRoute::direct(std::move(key), std::nullopt, QStringLiteral("groqApiKey")));
        // An error without a description is told by its code, as "Groq" followed by the number, so
        // the caller has words to log.
        if (!answer.ok())
            co_return failure(answer.error().description.isEmpty() ? QStringLiteral("Groq %1").arg(answer.error().code)
                                                                   : answer.error().description);
        co_return answer.value().text;
    };
}

// Tries the local model if it is switched on, then Groq if a key is stored, then the browser. A
// failure or an empty answer moves on to the next step; a cancellation ends the whole run.
QCoro::Task<ExecutionResult> CommandExecutor::executeAskAIAuto(QString query, CancellationToken token) const
{
    assertMainThread("CommandExecutor::executeAskAIAuto");
    const Operations ops = ops_;  // the executor may go while an answer is awaited
    // One routing order exists; a stored value of another kind changes nothing.
    Q_UNUSED(aiRoutingModeFromString(ops.aiRoutingMode()))
    const auto cancelled = [] { return executorFailed(QStringLiteral("Cancelled"), std::nullopt); };

    if (ops.useLocalLLM()) {
        QCoro::Task<Result<QString, QString>> local = ops.localAnswer(query, kLocalAnswerSystemPrompt);
        Awaited<Result<QString, QString>> answer =
            co_await withDeadline(std::move(local), *ops.scheduler, std::chrono::milliseconds(kLocalAnswerDeadlineMs), token);
        // Cancelling ends the run here and also tells the local model to stop. A timeout stops the
        // model in the same way but goes on to the next step.
        if (answer.status == AwaitStatus::Cancelled) {
            ops.cancelLocalAnswer();
            co_return cancelled();
        }
        if (answer.status == AwaitStatus::TimedOut) {
            ops.cancelLocalAnswer();
            executorLogExecutor(QStringLiteral("⚠️"), QStringLiteral("Local ask-ai failed, falling back: timed out"), LogLevel::Warning);
        } else if (answer.status == AwaitStatus::Completed && answer.value && answer.value->ok()) {
            // Trimming serves only the test for an empty answer; the local text is returned with
            // its spacing intact, whereas the Groq answer is trimmed.
            const QString text = answer.value->value();
            if (!TextTools::trimmed(text).isEmpty())
                co_return executorSucceeded(QStringLiteral("Answer ready"), text);
            executorLogExecutor(QStringLiteral("⚠️"), QStringLiteral("Local ask-ai failed, falling back: empty answer"), LogLevel::Warning);
        } else {
            // The value may be missing altogether, so it is tested before its error is read;
            // "failed" stands in when there is no reason to quote.
            const QString reason = answer.value && !answer.value->ok() ? answer.value->error() : QStringLiteral("failed");
            executorLogExecutor(QStringLiteral("⚠️"), QStringLiteral("Local ask-ai failed, falling back: ") + reason, LogLevel::Warning);
        }
    }
    // Catches a cancellation before the question leaves the machine, including when the local
    // model is switched off and nothing above has looked at the token.
    if (token.isCancelled())
        co_return cancelled();

    // A key of nothing but spaces counts as none, and the question then goes straight to the
    // browser.
    const QString key = TextTools::trimmed(ops.groqApiKey());
    if (!key.isEmpty()) {
        QCoro::Task<Result<QString, QString>> groq = ops.groqAnswer(key, query, kGroqAnswerSystemPrompt);
        // The token is not handed to this call, so a cancellation made meanwhile is noticed only
        // once the answer or an error is in; the test after it then discards the result.
        const Result<QString, QString> answer = co_await std::move(groq);
        if (token.isCancelled())
            co_return cancelled();
        if (answer.ok() && !TextTools::trimmed(answer.value()).isEmpty())
            co_return executorSucceeded(QStringLiteral("Answer ready"), TextTools::trimmed(answer.value()));
        executorLogExecutor(QStringLiteral("⚠️"),
                    QStringLiteral("Groq ask-ai failed, falling back: ") + (answer.ok() ? QStringLiteral("empty answer") : answer.error()),
                    LogLevel::Warning);
    }
    // The last resort still counts as success if the copy works, but its result carries no text to
    // inject: the question waits on the clipboard for the user to paste.
    co_return browserHandOff(query, kChatGPTPage);
}

}  // namespace ploxen
