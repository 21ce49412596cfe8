// What a spoken command over selected text asks to save it as (a to-do, a note or something to
// remember), in English, German, Spanish and French, a to-do asked for that only points at the
// selection, and whether a captured selection only repeats the spoken command. The phrase lists are compared with the canonical form of the words
// as they stand: entries that keep diacritics ("für später") never match, their folded forms do.

#include "agent/AssistantActionRouter.h"

#include "agent/SelectionCaptureRoutingPolicy.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/MultilingualCommandLexicon.h"
#include "text/TextTools.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace ploxen {

namespace {

using Phrases = std::initializer_list<const char*>;

// Plain substring search with no word boundaries, so a short entry also hits inside longer words:
// "it" is found in "with" and "as" in "das". An empty phrase would match every text, so none may
// be added to a list.
bool selectionContainsAny(const QString& text, Phrases phrases)
{
    return std::any_of(phrases.begin(), phrases.end(), [&](const char* phrase) { return text.contains(QString::fromUtf8(phrase)); });
}

// Full commands that decide for a to-do on their own, without a separate verb or object. They are
// tested before every other list, so a phrase placed here wins over the same phrase in the note or
// memory lists.
constexpr Phrases kTodoCommands{
    "save selected text as a todo", "save selected text as a to do", "save the selected text as a todo",
    "save the selected text as a to do", "save selection as a todo", "save selection as a to do", "save it as a todo",
    "save that as a todo", "save this as a todo", "save as a todo", "save this as todo", "save that as todo", "save it as a to do",
    "save that as a to do", "save this as a to do", "save as a to do", "save it as a task", "save that as a task", "save this as a task",
    "save it for me as a todo", "save this for me as a todo", "save that for me as a todo", "save this for later as a todo",
    "save that for later as a todo", "save it as a todo for later", "save it as a to do for later", "save this as a todo for later",
    "save this as a to do for later", "save that as a todo for later", "save that as a to do for later", "save selected text as todo",
    "save selected text as to do", "save the selected text as todo", "save the selected text as to do", "save selection as todo",
    "save selection as to do", "save it as todo", "save it as to do", "save that as todo", "save that as to do", "store this as a todo",
    "store that as a todo", "store this as todo", "store that as todo", "keep this as a todo", "keep that as a todo", "keep this as todo",
    "keep that as todo", "save this as a task for later", "save that as a task for later", "save it as task", "save that as task",
    "save this as task", "speichere das als todo", "speichere das als to do", "speichere dir als todo", "speichere dir als to do",
    "speicher dir als todo", "speicher dir als to do", "speichere den text als todo", "speichere den text als to do",
    "speichere die auswahl als todo", "speichere die auswahl als to do", "speichere die auswahl als aufgabe",
    "speicher die auswahl als aufgabe", "speichere das als to do fur spater", "speichere das als to do für später",
    "speichere das als to do", "speichere es als todo", "speichere es als to do", "speichere dir das als todo",
    "speichere dir das als to do", "speicher dir das als todo", "speicher dir das als to do", "speichere das als aufgabe",
    "speichere es als aufgabe", "speicher das als todo", "speicher das als to do", "speicher das als aufgabe",
    "speicher dir das als aufgabe", "merke dir das als todo", "merke dir das als to do", "merke dir als todo", "merke dir als to do",
    "merke dir das als aufgabe", "merk dir das als todo", "merk dir das als to do", "merk dir als todo", "merk dir als to do",
    "merk dir das als aufgabe", "remember this as a todo", "remember this as a to do", "remember it as a todo",
    "remember it as a to do", "remember that as a todo", "remember that as a to do", "guarda esto como tarea", "guarda eso como tarea",
    "guarda esto como nota", "guarda eso como nota", "recuerda esto como tarea", "recuerda eso como tarea", "recuerda esto como nota",
    "recuerda eso como nota", "enregistre ceci comme tache", "enregistre ceci comme tâche", "enregistre ceci comme note",
    "rappelle toi ceci comme tache", "rappelle toi ceci comme tâche", "rappelle toi ceci comme note"};

// The bare "save it" and "save this" make the note the default for a save that names no kind.
// Because of them, rules that should win over a plain save have to run before this list is tested.
constexpr Phrases kNoteCommands{
    "save it as a note", "save that as a note", "save this as a note", "save as a note", "save it as note", "save that as note",
    "save this as note", "save as note", "save selected text as a note", "save the selected text as a note", "save selection as a note",
    "save selected text as note", "save the selected text as note", "save selection as note", "speichere das als notiz",
    "speichere es als notiz", "speichere den text als notiz", "speichere die auswahl als notiz", "speichere dir als notiz",
    "speicher dir als notiz", "speichere das als eine notiz", "speichere es als eine notiz", "speichere dir das als notiz fuer spaeter",
    "speichere dir das als notiz für später", "speichere dir das als notiz", "speicher dir das als notiz", "speicher das als notiz",
    "merke dir das als notiz", "merk dir das als notiz", "save this as a memo", "save that as a memo", "save this as a note for later",
    "save that as a note for later", "save it as a note for later", "remember this as a note", "remember that as a note",
    "remember it as a note", "guarda esto como nota", "guarda eso como nota", "enregistre ceci comme note", "save it", "save this"};

// Since matching is by containment, the bare "remember" already covers each longer phrase that
// holds it. Text that names a note or a to-do has to be caught before this list is reached.
constexpr Phrases kMemoryCommands{
    "remember", "remember this", "remember that", "remember this or that", "remember it", "save it for later", "save this for later",
    "save that for later", "save for later", "keep this for later", "keep that for later", "store this for later",
    "store that for later", "merke dir das", "merke dir dies", "merke dir es", "merk dir das", "merk dir dies", "merk dir es",
    "merke dir das fuer spaeter", "merke dir das für später", "merke dir das fuer später", "merke dir das für spaeter",
    "speichere das fuer spaeter", "speichere das für später", "speichere es fuer spaeter", "speichere es für später",
    "guarda esto para despues", "guarda esto para después", "guardalo para despues", "guardalo para después",
    "enregistre ceci pour plus tard"};

constexpr Phrases kSaveVerbs{"save", "store", "keep", "remember", "speichere", "speicher", "merke", "merk", "guarda", "enregistre"};
// Differs from kTodoWordsLastRule by "als du" alone. That entry counts as a to-do word here
// because the first rule also demands one of kSelectedObjects next to it.
constexpr Phrases kTodoWordsFirstRule{"todo", "to do", "task", "aufgabe", "tarea", "tache", "tâche", "als du"};
constexpr Phrases kTodoWordsLastRule{"todo", "to do", "task", "aufgabe", "tarea", "tache", "tâche"};
// Every entry of kLinkWords is here too, and the routing leans on that: a saved link with a to-do
// word is taken by the first to-do rule before the link rule sees it. Add a new link word to both
// lists.
constexpr Phrases kSelectedObjects{
    "selected text", "selection", "auswahl", "text", "this", "that", "it", "link", "url", "page", "seite", "webseite", "website",
    "artikel", "article", "current page", "this page", "diese seite", "diesen link", "diese page", "diesen artikel", "this link",
    "the link", "screen", "bildschirm", "what you see", "what you see on screen", "what you see on the screen", "what is on screen",
    "what is on the screen", "was du auf dem bildschirm siehst", "was du auf dem display siehst", "was du siehst",
    "was auf dem bildschirm ist", "auf dem bildschirm", "auf dem screen", "screen text", "screen content"};
constexpr Phrases kLinkWords{"link", "url", "page", "seite", "webseite", "website", "artikel", "article", "current page", "this page",
                             "diese seite", "diesen link", "diese page", "diesen artikel", "this link", "the link"};
// Words that name the kind of item wanted. Finding one stops a saved link from going straight to
// memory.
constexpr Phrases kItemWords{"todo", "to do", "task", "aufgabe", "note", "notiz", "memo", "nota"};
constexpr Phrases kNoteWords{"note", "notiz", "memo", "nota"};
constexpr Phrases kMemoryWords{"remember", "merke", "merk", "for later", "fur spater", "für später"};
// Wider than kSelectedObjects by "das", "dies", "diese" and "display". These are weak evidence, so
// they are consulted in the last rule, after the more specific ones have passed.
constexpr Phrases kShortObjects{
    "this", "that", "it", "das", "dies", "diese", "selection", "auswahl", "text", "screen", "bildschirm", "display", "link", "url",
    "page", "seite", "webseite", "website", "artikel", "article", "what you see", "what you see on the screen",
    "what is on the screen", "what is on screen", "was du siehst", "was du auf dem bildschirm siehst", "was auf dem bildschirm ist",
    "auf dem bildschirm", "auf dem screen"};
constexpr Phrases kLinkingWords{"as", "als", "for later", "fur spater", "für später"};

// Compared as whole words, unlike the lists above, so a two-word entry such as "to do" could never
// match here. The comparison reads entries as Latin-1, so keep them plain ASCII.
constexpr Phrases kEchoCommandWords{"save",  "saved", "store",   "keep",   "remember", "speichere", "speicher",
                                    "merk",  "merke", "note",    "notiz",  "todo",     "task",      "aufgabe",
                                    "later", "spaeter", "spater", "screen", "bildschirm", "display"};
constexpr Phrases kEchoPhrases{
    "das als todo", "das als to do", "als notiz", "as a note", "as note", "save it as a note", "save it as a todo",
    "save it as a to do", "save that as a note", "save that as a todo", "save this as a note", "save this as a todo",
    "speichere dir das als notiz", "speichere das als notiz", "merke dir das als notiz", "speichere dir das als aufgabe",
    "speichere dir als to do", "speichere dir als todo", "speichere dir als notiz", "as a todo", "as a to do", "todo for later",
    "to do for later", "what you see on screen", "what you see on the screen", "what is on the screen", "what is on screen",
    "what you see", "was du auf dem bildschirm siehst", "was auf dem bildschirm ist", "was du auf dem display siehst", "was du siehst",
    "auf dem bildschirm siehst", "auf dem screen"};

}  // namespace

// A cascade in which the first matching rule wins, so the order is the logic: to-do, then saved
// links, notes, memory, and last a loose mix of weaker signs. Moving a rule changes the answer for
// texts that fit several, such as "remember this as a note", which the note rule must see before
// the memory rule finds "remember".
std::optional<SelectionCaptureDirective> AssistantActionRouter::selectionCaptureDirective(const QString& lowered)
{
    using D = SelectionCaptureDirective;
    const QString t = SelectionCaptureRoutingPolicy::canonicalCaptureText(lowered);
    if (t.isEmpty())
        return std::nullopt;
    // Worked out once because four later rules need it as proof that saving is asked for; an item
    // word alone does not make a command.
    const bool saveVerb = selectionContainsAny(t, kSaveVerbs);
    if (selectionContainsAny(t, kTodoCommands))
        return D::todo;
    // Catches wordings the fixed list lacks by asking for three signs at once. "store the selected
    // text in my to do list" has the verb "store", the word "to do" and the object "selected
    // text".
    if (saveVerb && selectionContainsAny(t, kTodoWordsFirstRule) && selectionContainsAny(t, kSelectedObjects))
        return D::todo;
    const bool linkSave = saveVerb && selectionContainsAny(t, kLinkWords);
    // Must come before the note commands. "save this link" contains "save this", which would make
    // it a note, but a link saved without a named kind is to be remembered.
    if (linkSave && !selectionContainsAny(t, kItemWords))
        return D::remember;
    if (selectionContainsAny(t, kNoteCommands))
        return D::note;
    const bool noteWord = selectionContainsAny(t, kNoteWords);
    // The note counterpart of the three-sign to-do rule: "keep the selection in a memo" matches no
    // fixed command, yet has a verb, an object and a note word.
    if (saveVerb && noteWord && selectionContainsAny(t, kSelectedObjects))
        return D::note;
    // Needs no object, so "remember the milk" is a memory request too.
    if (selectionContainsAny(t, kMemoryCommands))
        return D::remember;
    if (linkSave)
        return D::remember;
    const bool todoWord = selectionContainsAny(t, kTodoWordsLastRule);
    if (saveVerb && (selectionContainsAny(t, kLinkingWords) || selectionContainsAny(t, kShortObjects))
        && (noteWord || todoWord || selectionContainsAny(t, kMemoryWords)))
        return todoWord ? D::todo : noteWord ? D::note : D::remember;
    return std::nullopt;
}

std::optional<SelectionCaptureDirective> AssistantActionRouter::selectionCaptureDirectiveForInput(const QString& text)
{
    // Leading fillers go first, so "Hey, please save this" is judged as "save this".
    const QString lowered = TextTools::trimmed(normalizedActionInput(text).toLower());
    if (lowered.isEmpty())
        return std::nullopt;
    return selectionCaptureDirective(lowered);
}

// Judges the command alone. A true answer does not promise a request from
// routeSelectionCaptureIntent, which also needs a selection that is not blank.
bool AssistantActionRouter::looksLikeSelectionCaptureIntent(const QString& text)
{
    return selectionCaptureDirectiveForInput(text).has_value();
}

std::optional<AssistantActionRequest> AssistantActionRouter::routeSelectionCaptureIntent(const QString& command, const QString& selectedText)
{
    // The same preparation as in selectionCaptureDirectiveForInput. Keep the two alike, or
    // looksLikeSelectionCaptureIntent and this route could disagree about one command.
    const QString lowered = TextTools::trimmed(normalizedActionInput(command).toLower());
    // A selection of nothing but white space becomes empty here and ends the routing below;
    // otherwise the trimmed text is what the request carries.
    const QString selection = TextTools::trimmed(selectedText);
    if (lowered.isEmpty() || selection.isEmpty())
        return std::nullopt;
    const std::optional<SelectionCaptureDirective> directive = selectionCaptureDirective(lowered);
    if (!directive)
        return std::nullopt;
    return makeSelectionCaptureRequest(*directive, selection);
}

std::optional<AssistantActionRequest> AssistantActionRouter::selectedToDoRequest(const QString& text, const QString& selectedText)
{
    // Read as the front reads a to-do, from the command without its padding.
    const QString normalized = normalizedActionInput(text);
    const QString command = TextTools::trimmed(CommandPaddingNormalizer::commandText(normalized));
    // The lexicon gets the command both with and without its padding, while the echo test gets the
    // words as spoken, since it brings both sides to canonical form itself. A selection that
    // merely repeats the command yields no request, so the command is not saved as its own to-do.
    if (!MultilingualCommandLexicon::asksForAToDoItOnlyPointsAt(command, normalized) || selectionCaptureLooksLikeCommandEcho(selectedText, text))
        return std::nullopt;
    return makeSelectionCaptureRequest(SelectionCaptureDirective::todo, selectedText);
}

// Runs from strict to loose: equal texts, then a short piece of the command, then the command's
// words in whatever order. The word limits protect real selections that happen to share words with
// the command.
bool AssistantActionRouter::selectionCaptureLooksLikeCommandEcho(const QString& capturedText, const QString& commandInput)
{
    const QString captured = SelectionCaptureRoutingPolicy::canonicalCaptureText(capturedText);
    const QString command = SelectionCaptureRoutingPolicy::canonicalCaptureText(commandInput);
    // With nothing on one side there is nothing to repeat. This also matters below, because an
    // empty string counts as contained in every command.
    if (captured.isEmpty() || command.isEmpty())
        return false;
    if (captured == command)
        return true;
    const QStringList words = captured.split(QLatin1Char(' '));
    const qsizetype n = words.size();
    const QStringList spokenWords = command.split(QLatin1Char(' '));
    const QSet<QString> commandWords(spokenWords.cbegin(), spokenWords.cend());
    // Counts occurrences, not distinct words, so a command word that appears twice adds two.
    const qsizetype k = std::count_if(words.cbegin(), words.cend(), [](const QString& word) {
        return std::any_of(kEchoCommandWords.begin(), kEchoCommandWords.end(), [&](const char* listed) { return word == QLatin1String(listed); });
    });
    const bool containedInCommand = command.contains(captured);
    // Allows one word outside the command list. For the command "save this as a note", the
    // captured "save this" has n = 2 and k = 1, which meets max(1, 1). The floor of 1 keeps a lone
    // "milk" from "remember milk" out, as its k is 0.
    if (n <= 6 && containedInCommand && k >= std::max<qsizetype>(n - 1, 1))
        return true;
    // Takes fragments with too many small words for the count above. "save this as a note" has
    // five words but k = 2 where 4 are needed; the phrase "as a note" settles it.
    if (n <= 8 && selectionContainsAny(captured, kEchoPhrases) && containedInCommand)
        return true;
    const bool allSpoken = std::all_of(words.cbegin(), words.cend(), [&](const QString& word) { return commandWords.contains(word); });
    // Word order no longer matters, so the limit drops to five words. "note save this" against
    // "save this as a note" has n = 3 and k = 2, and 3 / 2 rounds down to 1, so it is an echo.
    return n <= 5 && allSpoken && k >= std::max<qsizetype>(n / 2, 1);
}

}  // namespace ploxen
