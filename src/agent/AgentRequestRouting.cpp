#include "agent/AgentRequestRouting.h"

#include "agent/AgentExecutionCoordinator.h"
#include "agent/AgentVoiceControlPlanner.h"
#include "agent/AssistantActionRouter.h"
#include "agent/FileCommandTable.h"
#include "agent/FilesNamedInWords.h"
#include "agent/LocalDocumentNames.h"
#include "agent/LocalFileSearch.h"
#include "agent/TuskelFolderResolver.h"
#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/Diacritics.h"
#include "text/MultilingualCommandLexicon.h"

#include <QJsonDocument>

#include <initializer_list>

namespace ploxen::AgentRequestRouting {

namespace {

using Mode = AssistantFileOperationMode;
namespace Lexicon = MultilingualCommandLexicon;

// The patterns read at most this much of a request: a longer text is no command a person speaks,
// and some of the patterns backtrack on long input.
constexpr qsizetype kPatternTextLimit = 2000;

bool routingMatches(const Regex& pattern, const QString& text)
{
    return pattern.matches(text.left(kPatternTextLimit));
}

bool containsAnyOf(const QString& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (text.contains(QString::fromUtf8(part)))
            return true;
    }
    return false;
}

// The rule planner's plan of `text`. One routing reads the same few text forms several times, and
// planning is the costly part, so the last few answers are kept (per thread, by exact text).
std::optional<AgentVoiceControlPlan> routingPlan(const QString& text)
{
    struct Planned {
        QString text;
        std::optional<AgentVoiceControlPlan> plan;
    };
    thread_local QList<Planned> recent;
    for (const Planned& planned : recent) {
        if (planned.text == text)
            return planned.plan;
    }
    std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(text);
    if (recent.size() >= 4)
        recent.removeFirst();
    recent.append({text, plan});
    return plan;
}

bool hasExplicitLocalPath(const QString& text, const QString& home)
{
    return ExplicitLocalPathParser::extract(text, home).has_value();
}

bool isInsideHome(const QString& path, const QString& home)
{
    const QString cleanHome = QDir::cleanPath(home);
    return path == cleanHome || path.startsWith(cleanHome + QLatin1Char('/'));
}

// What the user picked in the file manager, asked after or worked on, given the command text: the
// files they copied or selected there ("list the files I copied", "what did I copy in the file
// manager", "which files have I selected", "the selected pdfs", "summarize these files"). Files
// copied somewhere ("the files I copied to Backup") lie in that folder and are looked for there;
// text copied is the clipboard's ("what did I copy").
bool pointsAtTheFileManagersPicks(const QString& command, const QString& home)
{
    const QString n = AgentVoiceControlPlanner::normalized(command);
    if (n.isEmpty())
        return false;
    static const QString kinds = QStringLiteral(
        R"((?:files?|folders?|documents?|docs|pdfs?|items?|images?|photos?|pictures?|screenshots?|spreadsheets?|things|stuff|ones))");
    static const QString past = QStringLiteral(R"((?:copied|selected|picked|highlighted|marked|grabbed))");
    static const QString verb = QStringLiteral(R"((?:copy|copied|select|selected|pick|picked|highlight|highlighted|mark|marked|grab|grabbed))");
    static const QString adverb = QStringLiteral(R"((?:(?:just|already|recently|last|earlier)\s+)?)");
    // "the files I copied", "the documents I've just selected", "the pdfs that I picked".
    static const Regex pickedByTheUser(QStringLiteral(R"(\b%1\s+(?:that\s+|which\s+)?(?:i|we)\s+(?:ve\s+|have\s+|had\s+|d\s+)?%2%3\b)")
                                           .arg(kinds, adverb, past));
    // "the selected files", "my copied pdfs".
    static const Regex pickedKind(QStringLiteral(R"(\b%1\s+%2\b)").arg(past, kinds));
    // "what files did I copy", "which pdfs have I selected", "how many files did I copy".
    static const Regex askedAfter(
        QStringLiteral(R"(\b(?:what|which|how\s+many)\s+(?:of\s+the\s+)?%1\s+(?:did|have|had)\s+(?:i|we)\s+%2%3\b)").arg(kinds, adverb, verb));
    // "what did I copy in the file manager", "what's selected in Thunar".
    static const Regex anyPick(QStringLiteral(R"(\b(?:%1|selection)\b)").arg(verb));
    // "summarize these files", "what do those documents say".
    static const Regex pointedAt(QStringLiteral(
        R"(\b(?:these|those)\s+(?:files|folders|documents|docs|pdfs|images|photos|pictures|screenshots|spreadsheets)\b)"));
    const QString limited = n.left(kPatternTextLimit);
    const bool picks = pickedByTheUser.matches(limited) || pickedKind.matches(limited) || askedAfter.matches(limited)
                    || (AgentVoiceControlPlanner::namesTheFileManager(limited) && anyPick.matches(limited));
    const bool pointed = !picks && pointedAt.matches(limited) && !explicitTargetRootPath(command, home)
                      && !hasExplicitLocalPath(command, home);
    if (!picks && !pointed)
        return false;
    // Where the files went is where they are: "the files I copied to my documents yesterday".
    return !TuskelFolderResolver::spokenTransfer(command).destination;
}

// A question about the page in front in the user's browser, given the command text: "which page
// is open in Firefox", "what's the title of the page in my browser", "what website am I on",
// "summarize the page I have open in Chromium". Reading it is no look at the files, and it opens
// nothing.
bool pointsAtTheBrowserPage(const QString& command)
{
    const QString n = AgentVoiceControlPlanner::normalized(command);
    static const QString page = QStringLiteral(R"((?:page|web\s+page|webpage|tab|site|website|article|url|address|link))");
    static const QString browser = QStringLiteral(
        R"((?:browser|web\s+browser|firefox|chromium|chrome|brave|edge|opera|vivaldi|epiphany))");
    // "the page in my browser", "the tab open in chromium", "the site I have open in firefox".
    static const Regex inTheBrowser(QStringLiteral(R"(\b%1\b(?:\s+\S+){0,5}?\s+(?:in|on|from)\s+(?:my\s+|the\s+)?%2\b)").arg(page, browser));
    // "which website am I on", "the page I'm looking at", "the tab I have open".
    static const Regex inFront(QStringLiteral(
        R"(\b%1\s+(?:that\s+)?(?:i\s+m|i\s+am|am\s+i|i\s+have|i\s+ve\s+got|do\s+i\s+have|i\s+was|i\s+m\s+currently)\s+(?:on|at|open|looking\s+at|reading|viewing|visiting|browsing)\b)"
        R"(|\b(?:what|which)\s+%1\s+(?:am\s+i|is\s+this|is\s+open|do\s+i\s+have\s+open)\b)").arg(page));
    const QString limited = n.left(kPatternTextLimit);
    if (!inTheBrowser.matches(limited) && !inFront.matches(limited))
        return false;
    // Opening an address is the address's own request ("open example.com in firefox").
    const std::optional<AgentVoiceControlPlan> plan = routingPlan(command);
    return !(plan && plan->intent == QLatin1String("openURL"));
}

// A document the user keeps, named by how they came to keep it ("the recipe I saved", "the manual
// I downloaded", "the notes I wrote", "the lease we scanned"), asked about for what it says: "how
// long does the pumpkin go in the oven according to the recipe I saved", "what does the manual I
// downloaded say about the filter". Only finding, opening or changing it asks nothing of its
// words ("open the recipe I saved", "move the lease I scanned to Documents"). Given folded text.
bool asksWhatAKeptDocumentSays(const QString& folded)
{
    static const Regex kept(QStringLiteral(
        R"(\b(?:the|my|our|that|this|those|these)\s+(?:[a-z0-9'\x{2019}-]+\s+){0,3}?)"
        R"((?:recipes?|manuals?|instructions|guides?|contracts?|leases?|letters?|invoices?|receipts?|itinerar(?:y|ies)|timetables?|)"
        R"(schedules?|essays?|reports?|notes|spreadsheets?|documents?|docs|files?|pdfs?|brochures?|tickets?|confirmations?|minutes|)"
        R"(polic(?:y|ies)|statements?|forms?|handbooks?|leaflets?|articles?|papers?|transcripts?|quotes?|estimates?|booklets?|cv|resume))"
        R"(\s+(?:that\s+|which\s+)?(?:i|we)(?:\s*['\x{2019}](?:ve|d)|\s+have|\s+had)?\s+(?:just\s+|already\s+|recently\s+|once\s+)?)"
        R"((?:saved|downloaded|wrote|written|kept|stored|scanned|filed|typed|jotted\s+down|noted\s+down|printed|put\s+(?:in|on|into)|)"
        R"(got\s+from|received)\b)"));
    // What only finds, opens or changes the document, unless it also asks what it says.
    static const Regex handled(QStringLiteral(
        R"(^(?:(?:please|just|now|then)\s+)*(?:where\b|find\b(?!\s+out\b)|locate|open|show\s+me\s+where|move|copy|put|get|send|e-?mail|)"
        R"(share|print|upload|attach|delete|remove|trash|rename|duplicate|zip|back\s+up|sort|organi[sz]e|tidy|list|show|see|look\s+(?:at|in|for)|check)\b)"));
    static const Regex asked(QStringLiteral(
        R"(\b(?:according\s+to|going\s+by|based\s+on|tell\s+me|says?|said|mentions?|what|how|when|which|who|whether)\b)"));
    if (!routingMatches(kept, folded))
        return false;
    return !routingMatches(handled, folded) || routingMatches(asked, folded.mid(folded.indexOf(QLatin1Char(' ')) + 1));
}

// A document named by what it is about, asked what it says: "according to my car service file,
// which garage ...", "what does my letter to the landlord say", "when should the tulips go in
// going by my garden plan", "is the gate code in the welcome letter", "what do the notes from the
// harbour meeting say", "read me my letter to the council", "open my car service file and tell me
// which garage it names". Writing one ("help me write my letter to the landlord", "what should my
// letter say"), the assistant's own notes and lists ("what do my notes say") and a plan that is
// only the day's ("what's my plan for today") ask nothing of a file. Given folded text.
bool asksWhatANamedDocumentSays(const QString& folded)
{
    // A document of the user's: "my", "our", "the", "that" and up to four words before its kind
    // ("my car service file", "the boiler manual"), and what it is to, from or about after it ("my
    // letter to the landlord", "the notes from the harbour meeting"). A plan, a list or a sheet is
    // one only as a kind of its own ("my garden plan", "the packing list"), and the lists the
    // assistant keeps are none.
    static const QString word = QStringLiteral(R"([a-z0-9'\x{2019}-]+)");
    static const QString modifier = QStringLiteral(
        R"((?!(?:a|an|the|my|our|of|in|on|to|for|from|with|and|or|is|are|was|were|be|do|does|did|what|which|when|who|how|where|why|it|i|me|)"
        R"(shopping|grocery|to-?do|todo|task|reading|wish|bucket)\b)%1\s+)").arg(word);
    static const QString kind = QStringLiteral(
        R"((?:letters?|leases?|contracts?|agreements?|invoices?|receipts?|bills?|itinerar(?:y|ies)|timetables?|manuals?|recipes?|cv|resume|)"
        R"(polic(?:y|ies)|warrant(?:y|ies)|certificates?|tickets?|confirmations?|brochures?|handbooks?|leaflets?|booklets?|transcripts?|essays?|)"
        R"(reports?|spreadsheets?|pdfs?|statements?|quotes?|estimates?|instructions|files?|document|doc))");
    static const QString kindOfItsOwn =
        QStringLiteral(R"((?:plans?|lists?|notes|sheets?|forms?|logs?|journals?|papers?|articles?|guides?|documents|docs|minutes))");
    static const QString about = QStringLiteral(
        R"((?:\s+(?:to|from|for|about|on|of|with|regarding)\s+(?:(?:the|my|our|a|an|his|her|their)\s+)?%1(?:\s+%1){0,2}?)?)").arg(word);
    static const QString document =
        QStringLiteral(R"((?:\b(?:my|our|the|that|this|those|these)\s+(?:%1){0,4}?%2\b|\b(?:my|our|the|that|this)\s+(?:%1){1,4}?%3\b)"
                       R"(|\b(?:my|our|the)\s+(?:notes|minutes)(?=\s+(?:from|of)\b))%4)")
            .arg(modifier, kind, kindOfItsOwn, about);
    // Where a question or a command begins: at the start, or after a mark or a word that joins it
    // to what came before ("I keep losing things, so did the contract ...").
    static const QString clauseStart = QStringLiteral(R"((?:^|[,;:.!?]\s*|\b(?:so|and|but|then)\s+))");
    // How the words ask what it says: what it is according to, what it says, what is in it, whether
    // it says a thing, a question answered in it, or a reading of it. A filler said inside "according
    // to" may leave a comma between its words.
    static const Regex asked(QStringLiteral(
        R"(\b(?:according[\s,]+to|going[\s,]+by|based[\s,]+on|as[\s,]+per)\s+%1)"
        R"(|\b(?:what|which|when|who|whom|whose|how|where)\b(?:\s+\S+){0,6}?\s+(?:does|did|do|will)\s+%1\s+)"
        R"((?:say|mention|contain|tell\s+(?:me|us)|have|cover|list|show|include|recommend|suggest|give|name|read)\b)"
        R"(|\bwhat(?:'s|\x{2019}s|s|\s+is|\s+was|\s+are|\s+were)\s+(?:(?:written|noted|listed|mentioned|said|down)\s+)?(?:in|inside|on)\s+%1)"
        R"(|\bwhat\s+%1\s+(?:says?|said|mentions?|mentioned|contains?|lists?|is\s+about|are\s+about)\b)"
        R"(|%2(?:does|do|did|will|would|can)\s+%1\s+(?:say|mention|talk\s+about|list|include|have|contain|cover|tell)\b)"
        R"(|%2(?:what|which|when|who|whose|how|where|is|are|was|were|does|do|did|any|anything)\b.*?\b(?:in|on|inside|from)\s+%1\s*[.?!]*$)"
        R"(|\b(?:read(?:\s+(?:me|out|through))?|summari[sz]e|go\s+through|look\s+through|skim(?:\s+through)?)\s+%1)"
        R"(|\bcheck\s+%1\s+(?:for|and)\b)")
                                  .arg(document, clauseStart));
    // Asked in a second breath after opening or finding it: "... and tell me what it says".
    static const Regex named(document);
    static const Regex thenAsked(QStringLiteral(
        R"(\b(?:tell\s+me|let\s+me\s+know)\s+(?:what|which|when|how|who|whether|if)\b|\bwhat\s+(?:it|they)\s+(?:says?|said|mentions?|contains?)\b)"
        R"(|\bwhat(?:'s|\x{2019}s|\s+is)\s+in\s+(?:it|there)\b|\bread\s+(?:it|them)(?:\s+(?:to\s+me|out))?\b)"));
    static const Regex looked(QStringLiteral(
        R"(%1(?:(?:please|just|now|then)\s+)*(?:open|find|get|pull\s+up|bring\s+up|look\s+(?:at|for)|grab|dig\s+out|locate|show\s+me)\b)")
                                  .arg(clauseStart));
    // Writing one, or asking what it ought to say.
    static const Regex writing(QStringLiteral(
        R"(\b(?:write|writing|draft|drafting|compose|rewrite|redo|improve|proofread|polish|reword|translate|shorten|edit|format|design)\b)"
        R"(|\b(?:what|how|which)\s+(?:should|could|would|might|must|shall)\b|\b(?:should|shall)\s+(?:i|we)\s+(?:put|write|add|include|say|mention)\b)"
        R"(|\bhelp\s+me\s+(?:make|plan|start|put\s+together)\b)"));
    if (!routingMatches(named, folded) || routingMatches(writing, folded))
        return false;
    return routingMatches(asked, folded) || (routingMatches(looked, folded) && routingMatches(thenAsked, folded));
}

bool asksWhatADocumentThereSays(const QString& folded, const QString& home);

// A question about files in general, not about the user's own ("what is a pdf", "how do folders
// work in linux", "tell me a joke about documents"): its file words name a topic, so the file
// tools are no part of its answer. A folder of the user's, a path or a file name makes it theirs.
bool isGeneralQuestionAboutFiles(const QString& folded, const QString& home)
{
    static const Regex general(QStringLiteral(
        R"(^(?:what's\s+(?:a|an|the\s+difference|the\s+point|the\s+best)\b|what\s+(?:a|an|does|do)\b|how\s+(?:do|does|is|are)\b|)"
        R"(why\b|explain\b|define\b|tell\s+me\s+(?:a|an|about)\b|write\s+(?:me\s+)?(?:a|an)\b|)"
        R"((?:which|what)\s+(?:file|document|image)\s+(?:formats?|types?|extensions?|systems?)\b))"));
    static const Regex theirs(QStringLiteral(R"(\b(?:my|mine|our|ours|desktop|downloads)\b)"));
    static const Regex fileName(QStringLiteral(R"(\b[a-z0-9][a-z0-9._-]*\.[a-z0-9]{1,5}\b)"));
    return routingMatches(general, folded) && !routingMatches(theirs, folded) && !routingMatches(fileName, folded)
        && !hasExplicitLocalPath(folded, home) && !pointsAtTheFileManagersPicks(folded, home) && !asksWhatAKeptDocumentSays(folded)
        && !asksWhatANamedDocumentSays(folded) && !asksWhatADocumentThereSays(folded, home);
}

// A question about what the user's own files say: which of them mentions a thing, whether any
// does, what a named one says ("which of my files mentions the crane", "what does report.txt say
// about the figures", "is there anything about the crane in my files"). Only their contents
// answer it, so it is file work, never the chat model's guess. Given folded text. A content word
// alone ("which book mentions the crane", "what does the law say") is no such question, nor is a
// file kind's general make-up ("what do pdf files usually contain", "which file format ...").
bool readsWhatTheirFilesSay(const QString& folded, const QString& home)
{
    // What a file says, or holds: "mentions", "talks about", "is written down in", "noted down",
    // "has the ferry times in it", "is ... in any of my files", "something in my downloads about".
    static const Regex says(QStringLiteral(
        R"(\b(?:mention(?:s|ed|ing)?|says?|saying|said|talk(?:s|ed|ing)?\s+about|contain(?:s|ed|ing)?|refer(?:s|red|ring)?\s+to|)"
        R"(discuss(?:es|ed|ing)?|cover(?:s|ed|ing)?|(?:is|are|was|were)\s+about|(?:has|have|had)\s+the\s+words?|)"
        R"(written(?:\s+down)?|wrote(?:\s+down)?|write\s+down|noted(?:\s+down)?|jotted(?:\s+down)?|)"
        R"((?:has|have|had|with)\s+[^.?!]{1,60}?\s+in\s+it|in\s+(?:any|one|some|either|each)\s+of\s+(?:my|the|these|those)|)"
        R"((?:anything|something|nothing)\b[^.?!]{0,40}?\b(?:about|on|regarding)|)"
        R"(search(?:es|ing)?\s+inside|(?:for|with)\s+the\s+(?:words?|phrase|text)|full\s+text|)"
        R"(what(?:'s|\x{2019}s|\s+is|\s+was)\s+[^?!]{1,80}?\s+about(?=\s*[.?!]*\s*$))\b)"));
    // The files as a thing of the user's: theirs by "my", a named file, or asked after as "which
    // file", "any document", "a pdf that ...". A file kind's own make-up ("file format") is none.
    // What the user downloaded counts as their files ("do any of my downloads mention ...").
    static const Regex kind(QStringLiteral(
        R"(\b(?:files?|documents?|docs|pdfs?|spreadsheets?|text\s+files?|downloads?)\b(?!\s+(?:formats?|types?|systems?|extensions?|names?|sizes?|managers?|buttons?|speeds?)\b))"));
    static const Regex owned(QStringLiteral(R"(\b(?:my|mine|our|ours)\b)"));
    static const Regex askedAfter(QStringLiteral(
        R"(\b(?:which|any|a|one|some|the)\s+(?:(?:of\s+)?(?:the|my|these|those)\s+)?(?:files?|documents?|docs|pdfs?|spreadsheets?|text\s+files?|downloads?)\b)"));
    static const Regex fileName(QStringLiteral(R"(\b[a-z0-9][a-z0-9._-]*\.(?:md|markdown|txt|pdf|docx?|odt|rtf|csv|json|ya?ml|html?|xlsx?|pptx?)\b)"));
    if (asksWhatAKeptDocumentSays(folded) || asksWhatANamedDocumentSays(folded))
        return true;
    if (!routingMatches(says, folded))
        return false;
    if (routingMatches(fileName, folded) || hasExplicitLocalPath(folded, home))
        return true;
    if (!routingMatches(kind, folded))
        return false;
    return routingMatches(owned, folded) || routingMatches(askedAfter, folded)
        || containsAnyOf(folded, {"on my computer", "on this computer", "in downloads", "in documents", "on the desktop"});
}

bool readsTheCalendar(const QString& folded);

// A question about a document the user keeps, in words the rules above do not know, given folded
// command text: what the document says is asked for ("when is the next tenants meeting, going by
// the minutes", "what did the insurance company write about a courtesy car"), and its words name
// a document in the user's folders, by its file name, its title or its subject. Where it is, or a
// change to it, asks nothing of its words.
bool asksWhatADocumentThereSays(const QString& folded, const QString& home)
{
    // At the start, or after what the speaker said first ("I keep losing things, so what ..."); in
    // German as well ("wann ist mein nächster Termin laut meinem Impfplan").
    static const Regex asked(QStringLiteral(
        R"((?:^|[,;:.!?]\s*|\bso\s+|\balso\s+)(?:what|whats|when|which|who|whom|whose|how|why|is|are|was|were|does|do|did|can|could|will|would|should|has|have|had)\b)"
        R"(|\b(?:according\s+to|going\s+by|based\s+on|as\s+per)\b)"
        R"(|(?:^|[,;:.!?]\s*)(?:was|wann|wer|wen|wem|wessen|wie|wieviel|wieviele|welche[rsmn]?|ist|sind|steht|stehen|hat|haben|gibt|muss|soll|darf)\b)"
        R"(|\b(?:laut|gema(?:ss|ß)|zufolge)\b)"));
    static const Regex elsewhere(QStringLiteral(
        R"(^(?:where|find|locate|open|show|list|move|copy|put|delete|remove|rename|make|create|send|share|print)\b)"
        R"(|^(?:what|which)\s+(?:files?|documents?|pdfs?|folders?)\s+(?:do|did|have|are|is)\b|^(?:do|did|have)\s+(?:i|we)\s+(?:still\s+)?(?:have|got|keep|save))"
        R"(|^(?:wo\s+(?:ist|sind|liegt|liegen|habe|hab)|finde|such|suche|offne|oeffne|zeig|zeige|verschieb|verschiebe|kopier|kopiere|losch|losche|benenn|benenne)\b)"));
    // A question of the calendar's is one of the document's too when its words name the document:
    // what is there decides.
    if (!routingMatches(asked, folded) || routingMatches(elsewhere, folded))
        return false;
    return LocalDocumentNames::namedDocument(folded, home).has_value();
}

// The same, read once per text: one routing asks it of the same text many times over (the last
// few answers are kept per thread, by exact text). What is there is looked at afresh.
bool asksWhatTheirFilesSay(const QString& folded, const QString& home)
{
    struct Read {
        QString folded;
        QString home;
        bool says = false;
    };
    thread_local QList<Read> recent;
    for (const Read& read : recent) {
        if (read.folded == folded && read.home == home)
            return read.says || asksWhatADocumentThereSays(folded, home);
    }
    const bool says = readsWhatTheirFilesSay(folded, home);
    if (recent.size() >= 8)
        recent.removeFirst();
    recent.append({folded, home, says});
    return says || asksWhatADocumentThereSays(folded, home);
}

// A short follow-up to a look at files that names another folder, given folded command text:
// "what about downloads", "and the desktop?", "same for pictures", "how about ~/Projects". The
// folder as a home-relative or absolute path; none for any other text.
std::optional<QString> followedUpFolder(const QString& folded)
{
    static const Regex followUp(QStringLiteral(
        R"(^(?:(?:and|ok|okay|so|now|also|then|right|alright|hmm)\s+)*)"
        R"((?:(?:what|how)\s+about|what\s+of|(?:do\s+)?(?:the\s+)?same\s+(?:for|with|in|on)|do|try|check|look\s+(?:in|at))?\s*)"
        R"((?:(?:in|on|inside|for|with|at)\s+)?(?:(?:the|my|our)\s+)?)"
        R"((downloads?|desktop|documents|docs|pictures|photos|images|music|videos|movies|home(?:\s+folder)?|~/\S*|~|/\S+))"
        R"((?:\s+(?:folder|directory))?(?:\s+(?:too|as\s+well|then|now|instead|please))?[\s.?!]*$)"));
    if (folded.size() > 80)
        return std::nullopt;
    const std::optional<RegexMatch> match = followUp.firstMatch(folded);
    if (!match)
        return std::nullopt;
    const QString folder = match->captured(1);
    static const QList<std::pair<const char*, const char*>> named{
        {"download", "~/Downloads"}, {"desktop", "~/Desktop"}, {"doc", "~/Documents"}, {"picture", "~/Pictures"},
        {"photo", "~/Pictures"},     {"image", "~/Pictures"},  {"music", "~/Music"},  {"video", "~/Videos"},
        {"movie", "~/Videos"},       {"home", "~"}};
    for (const auto& [start, path] : named) {
        if (folder.startsWith(QLatin1String(start)))
            return QString::fromLatin1(path);
    }
    return folder;
}

// A question about the user's calendar, given folded command text: its calendar by name, or its
// meetings, appointments and free time to come, asked after, never a change to it.
bool readsTheCalendar(const QString& folded)
{
    // "remind me" before a question asks to be told ("remind me what's on tomorrow"); before a
    // time or "to ..." it sets a reminder ("remind me to check my calendar").
    static const QString remindedOf = QStringLiteral(R"(\bremind\s+(?:me|us)(?:\s+again)?(?:\s+(?:of|about))?\s+)");
    // Asked at the start of the request or of a clause ("I'm double-booked a lot, so am I free ..."),
    // or after "remind me".
    static const Regex asked(QStringLiteral(
        R"((?:^|[,.;:!?]\s+|\b(?:so|and|but|know|wondering)\s+|%1))"
        R"((?:what's|whats|what|which|when|where|is|are|was|do|does|have|has|am|any|anything|how|show|check|list|read|tell|look|see|give|go\s+through|can|could|would|will)\b)")
                                 .arg(remindedOf));
    // Theirs by name: "my calendar", "my work calendar", "on the calendar", "my schedule".
    static const Regex calendar(QStringLiteral(
        R"(\b(?:(?:my|our)\s+(?:[a-z']+\s+)?(?:calendars?|schedule|agenda|diary)|(?:on|in)\s+the\s+calendar)\b)"
        R"((?!\s+(?:apps?|application|program|software|settings?|files?|folders?|formats?|permissions?|access)\b))"));
    // Meetings and appointments to come, and free time.
    static const Regex plans(QStringLiteral(
        R"(\bmy\s+(?:next|upcoming|first)\s+(?:meeting|appointment|event|call)s?\b)"
        R"(|\b(?:meetings?|appointments?|events?|calls?)\s+(?:do|have|did)\s+i\s+(?:have|got)\b)"
        R"(|\b(?:do|have)\s+i\s+(?:have|got)\s+(?:any|many|a|an|other)\s+(?:meetings?|appointments?|events?|calls?)\b)"
        R"(|\b(?:do|have)\s+i\s+(?:have|got)\s+anything\s+(?:on|planned|scheduled|booked|lined\s+up|for)\b)"
        R"(|\b(?:anything|something|what's|what\s+is)\s+(?:scheduled|planned|booked)\s+(?:for|on|this|next|today|tomorrow|tonight)\b)"
        R"(|\bam\s+i\s+(?:free|busy|available|booked)\s+(?:on|at|this|next|today|tonight|tomorrow|in\s+the|all|for)\b)"));
    // The user's own day, asked after with nothing but the day ("what's on tomorrow", "what have I
    // got on Friday", "what am I doing this weekend", "what does tomorrow look like"); "what's on
    // tv tonight" asks after something else.
    static const QString day = QStringLiteral(
        R"((?:today|tonight|tomorrow(?:\s+(?:morning|afternoon|evening|night))?|this\s+(?:morning|afternoon|evening|week|weekend|month)|)"
        R"(next\s+(?:week|weekend|month|(?:mon|tues|wednes|thurs|fri|satur|sun)day)|the\s+weekend|the\s+rest\s+of\s+(?:the\s+)?(?:day|week)|)"
        R"((?:mon|tues|wednes|thurs|fri|satur|sun)day(?:\s+(?:morning|afternoon|evening|night))?))");
    static const Regex theirDay(QStringLiteral(
        R"(\bwhat(?:'s|s|\s+is)\s+(?:on|happening|planned|up|going\s+on)\s+(?:for\s+|on\s+)?%1[\s.?!]*$)"
        R"(|\bwhat\s+(?:am\s+i|are\s+we|i'm|i\s+am|we're|we\s+are)\s+(?:doing|up\s+to)\s+(?:on\s+|for\s+)?%1[\s.?!]*$)"
        R"(|\bwhat\s+(?:(?:have|do|did)\s+(?:i|we)|(?:i|we)(?:'ve|\s+have|\s+had)?)\s+(?:got\s+|have\s+|get\s+)?)"
        R"((?:on\s+|planned\s+|scheduled\s+|booked\s+|lined\s+up\s+)?(?:for\s+|on\s+)?%1[\s.?!]*$)"
        R"(|\bwhat\s+(?:does|will)\s+(?:my\s+)?(?:%1|day|week|weekend|morning|afternoon|evening)\s+look\s+like\b)"
        R"(|\bhow\s+(?:does|is)\s+my\s+(?:day|week|weekend|morning|afternoon|evening)\s+(?:look|looking)\b)")
                                    .arg(day));
    // A change to the calendar, the recorded meetings, a file; a reminder set.
    static const Regex other(QStringLiteral(
        R"(\b(?:add|put|create|book|set\s+up|make|move|moving|cancel|delete|remove|clear|block|invite|sync|update|export|import|share|)"
        R"(schedule\s+(?:a|an|the|my|me|in|it|this|that)|summari[sz]e|transcri(?:be|pt)|recording|recorded|notes?)\b)"
        R"(|\bremind\b(?!\s+(?:me|us)(?:\s+again)?(?:\s+(?:of|about))?\s+(?:what's|whats|what|which|when|where|who|how|whether|if)\b))"
        R"(|\b(?:file|files|folder|folders|pdf|pdfs|document|documents|downloads|desktop)\b|\.[a-z]{2,4}\b)"));
    if (!routingMatches(asked, folded) || routingMatches(other, folded))
        return false;
    return routingMatches(calendar, folded) || routingMatches(plans, folded) || routingMatches(theirDay, folded);
}

// The courtesies people open a command with, one after the other ("could you please", "I'd like
// you to", "tell me" before a question), and the padding the router's normaliser takes off after
// each. Each is read in a window at the start of what is left, widened when the courtesy reaches
// near its end (or to be sure of a miss), so that the whole costs what the text is long.
QString routingWithoutLeadingCourtesies(const QString& command)
{
    // "tell me" and "know" only before the question they carry ("tell me a joke" is the request
    // itself).
    static const Regex leading(QStringLiteral(
        R"((?i)^(?:(?:can|could|would|will)\s+you(?:\s+please)?|(?:i\s+want|i'd\s+like|i\s+would\s+like|i\s+need)(?:\s+you)?\s+to|)"
        R"((?:tell\s+me|let\s+me\s+know|know)(?=\s+(?:what|which|where|whether|if|is|are|do|does|did|how|when|who|any)\b))\s+)"));
    constexpr qsizetype kWindow = 256;
    constexpr qsizetype kMargin = 96;
    qsizetype at = 0;
    qsizetype window = kWindow;
    while (at < command.size()) {
        // The window ends before a blank, so that no word is cut in two.
        qsizetype end = std::min(command.size(), at + window);
        while (end < command.size() && !command.at(end).isSpace())
            ++end;
        const bool whole = end >= command.size();
        const QString head = command.mid(at, end - at);
        const std::optional<RegexMatch> match = leading.firstMatch(head);
        if (!match) {
            if (whole || window > kWindow)
                break;
            window *= 2;
            continue;
        }
        // The router's normaliser only takes words off the start and trims, so what it leaves of
        // the window ends where the window's words end.
        const QString rest = AssistantActionRouter::normalizedActionInput(head.mid(match->end()));
        qsizetype wordsEnd = head.size();
        while (wordsEnd > 0 && head.at(wordsEnd - 1).isSpace())
            --wordsEnd;
        const qsizetype taken = wordsEnd - rest.size();
        if (!whole && taken > head.size() - kMargin) {
            window *= 2;
            continue;
        }
        at += taken;
        window = kWindow;
    }
    return at == 0 ? command : command.mid(at);
}

// The marks and courtesies that close a command ("?", "for me", "please", "thanks", "thank you"),
// read back from the end one word at a time; a courtesy the command carries is its own.
QString routingWithoutTrailingCourtesies(const QString& command)
{
    static const QString marks = QStringLiteral("?!.,;:");
    const auto isMark = [](QChar c) { return c.isSpace() || marks.contains(c); };
    qsizetype end = command.size();
    for (;;) {
        while (end > 0 && isMark(command.at(end - 1)))
            --end;
        // The last word, and the one before it when only blanks stand between them.
        qsizetype lastStart = end;
        while (lastStart > 0 && !isMark(command.at(lastStart - 1)))
            --lastStart;
        const QString last = command.mid(lastStart, end - lastStart).toLower();
        qsizetype start = -1;
        if (last == QLatin1String("please") || last == QLatin1String("thanks")) {
            start = lastStart;
        } else if (last == QLatin1String("me") || last == QLatin1String("you")) {
            qsizetype gap = lastStart;
            while (gap > 0 && command.at(gap - 1).isSpace())
                --gap;
            qsizetype firstStart = gap;
            while (firstStart > 0 && !isMark(command.at(firstStart - 1)))
                --firstStart;
            const QString first = command.mid(firstStart, gap - firstStart).toLower();
            if (gap < lastStart && first == (last == QLatin1String("me") ? QLatin1String("for") : QLatin1String("thank")))
                start = firstStart;
        }
        // A courtesy stands after a blank, and stays where it is what the command carries ("text
        // Anna thanks").
        if (start <= 0 || !command.at(start - 1).isSpace())
            break;
        if (last != QLatin1String("me") && CommandPaddingNormalizer::carriesCourtesy(command, start))
            break;
        end = start;
    }
    return end == command.size() ? command : command.left(end);
}

}  // namespace

QString commandText(const QString& text)
{
    static const Regex whatIs(QStringLiteral(R"((?i)\bwhat\s+is\b)"));
    static const Regex spaces(QStringLiteral(R"(\s+)"));
    // One routing reads the same request many times over; the padding is taken off once (the last
    // few answers are kept per thread, by exact text).
    struct Read {
        QString text;
        QString command;
    };
    thread_local QList<Read> recent;
    for (const Read& read : recent) {
        if (read.text == text)
            return read.command;
    }
    // The padding the spoken commands are read without (fillers, greetings, a preamble, a
    // taken-back start, courtesies, fillers inside), then the router's own lead-ins and the
    // courtesies around a question.
    QString command = AssistantActionRouter::normalizedActionInput(CommandPaddingNormalizer::commandText(text));
    command = routingWithoutTrailingCourtesies(routingWithoutLeadingCourtesies(command));
    command = whatIs.replace(command, QStringLiteral("what's"));
    command = spaces.replace(command, QStringLiteral(" ")).trimmed();
    if (recent.size() >= 8)
        recent.removeFirst();
    recent.append({text, command});
    return command;
}

QString foldedRequest(const QString& text)
{
    return withoutDiacritics(commandText(text).toLower()).trimmed();
}

QString loweredRequest(const QString& text)
{
    return commandText(text).toLower().trimmed();
}

// --- File operations ---------------------------------------------------------------------------

bool isExplicitBatchFileMoveIntent(const QString& request, const QString& home)
{
    if (!hasExplicitLocalPath(request, home))
        return false;
    // "put copies of the pdfs in ~/Downloads into a folder called Backup" copies them.
    if (TuskelFolderResolver::saysCopy(commandText(request)))
        return false;
    const QString n = foldedRequest(request);
    return containsAnyOf(n, {"move ", "move all", "move the", "put ", "collect ", "verschiebe", "packe"})
        && containsAnyOf(n, {" pdf", "pdfs", ".pdf", " image", "images", "screenshot", "screenshots", " doc", "docx", "png", "jpg",
                             "jpeg"})
        && containsAnyOf(n, {" into one folder", " to one folder", " folder called ", " folder named ", " into a folder",
                             " to a folder", " inside "});
}

std::optional<QString> explicitTargetRootPath(const QString& request, const QString& home)
{
    QString unquoted = request;
    unquoted.replace(QLatin1Char('"'), QLatin1Char(' '));
    // The folder travels to the runtime as its working scope: ".." never leaves it unseen.
    if (const std::optional<QString> path = ExplicitLocalPathParser::extract(unquoted, home))
        return QDir::cleanPath(*path);
    const QString lower = request.toLower();
    const QString cleanHome = QDir::cleanPath(home);
    if (lower.contains(u"downloads"))
        return cleanHome + QStringLiteral("/Downloads");
    if (lower.contains(u"desktop"))
        return cleanHome + QStringLiteral("/Desktop");
    if (lower.contains(u"documents"))
        return cleanHome + QStringLiteral("/Documents");
    if (lower.contains(u"home folder") || lower.contains(u"my home"))
        return cleanHome;
    return std::nullopt;
}

bool looksLikeBareLocalFilenameTarget(const QString& folded)
{
    static const Regex extension(QStringLiteral(R"(\.(md|markdown|txt|pdf|docx?|csv|json|yaml|yml|swift|hive)\b)"));
    static const Regex namedFile(
        QStringLiteral(R"(\b[a-z0-9][a-z0-9._-]{1,}\.(md|markdown|txt|pdf|docx?|csv|json|yaml|yml|swift|hive)\b)"));
    if (routingMatches(extension, folded) || routingMatches(namedFile, folded))
        return true;
    const qsizetype words = folded.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    if (!containsAnyOf(folded, {"desktop", "downloads", "documents", "files", "folders", "datei", "ordner", "dokument"}))
        return false;
    return words >= 2 && containsAnyOf(folded, {"open", "öffne", "oeffne", "offne", "find", "search", "locate"});
}

bool requiresFileSearchIntent(const QString& request, const QString& home)
{
    if (const std::optional<AgentVoiceControlPlan> plan = routingPlan(request);
        plan && plan->intent == QLatin1String("manageFiles")
        && (plan->shouldOpenTopLocalFileMatch || plan->fileSearchQuery || !plan->targetRoots.isEmpty() || !plan->fileTypes.isEmpty()
            || !plan->nameHints.isEmpty() || plan->operation))
        return true;
    const QString n = foldedRequest(request);
    if (Lexicon::containsAny(n, Lexicon::fileSearchPhrases()))
        return true;
    if (asksWhatTheirFilesSay(n, home))
        return true;
    // "see my downloads" and "look at my desktop" ask for a look as "show" does.
    static const std::initializer_list<const char*> searchVerbs{
        "find",  "search",   "look for", "list",  "show",  "open", "scan",    "check",   "sort",        "organize",
        "tidy",  "clean up", "finde",    "suche", "such",  "see ", "look at", "look in", "look through"};
    const bool searchVerb = containsAnyOf(n, searchVerbs);
    if (hasExplicitLocalPath(request, home) && searchVerb)
        return true;
    if (n.contains(u" file ") || n.endsWith(u" file") || n.contains(u" folder ") || n.endsWith(u" folder"))
        return true;
    if (looksLikeBareLocalFilenameTarget(n))
        return true;
    static const std::initializer_list<const char*> fileObjects{"file",     "files",     "folder", "folders", "document",
                                                                "documents", "pdf",      "pdfs",   "datei",   "dateien",
                                                                "ordner",    "dokument", "dokumente"};
    const bool fileObject = containsAnyOf(n, fileObjects);
    if (containsAnyOf(n, {"desktop", "downloads", "documents", "document folder", "download folder", "my mac", "this mac",
                          "my computer", "on my computer", "on my mac", "auf dem desktop", "auf meinem desktop", "im desktop",
                          "schreibtisch", "downloads ordner", "dokumente", "auf meinem mac"})
        && (searchVerb || fileObject))
        return true;
    if (fileObject && searchVerb)
        return true;
    static const Regex objectThenVerb(QStringLiteral(
        R"((?i)\b(datei|file|dateien|files?)\b.*\b(suche|finde|find|finden|locate|open|lesen|lesen|zeigen|read)\b)"));
    static const Regex verbThenObject(QStringLiteral(
        R"((?i)\b(find|search|list|show|open|scan|look for)\b.*\b(file|files|folder|folders|document|documents|pdf|pdfs|desktop|downloads|documents)\b)"));
    return routingMatches(objectThenVerb, n) || routingMatches(verbThenObject, n);
}

std::optional<AssistantFileOperationContext> detectedFileOperationContext(const QString& request, const QString& home)
{
    const QString normalised = commandText(request);
    if (isExplicitBatchFileMoveIntent(normalised, home))
        return std::nullopt;
    const std::optional<QString> root = explicitTargetRootPath(normalised, home);
    const QString n = foldedRequest(request);

    std::optional<AssistantFileSortMode> sort;
    if (containsAnyOf(n, {"alphabet", "a-z"}))
        sort = AssistantFileSortMode::alphabetical;
    else if (containsAnyOf(n, {"date", "modified", "newest", "oldest"}))
        sort = AssistantFileSortMode::dateModified;
    else if (containsAnyOf(n, {"size", "largest", "smallest"}))
        sort = AssistantFileSortMode::size;
    else if (containsAnyOf(n, {"type", "file type"}))
        sort = AssistantFileSortMode::fileType;

    std::optional<AssistantFileOrganizationStrategy> strategy;
    if (containsAnyOf(n, {"by topic", "topic-based", "topics"}))
        strategy = AssistantFileOrganizationStrategy::byTopic;
    else if (containsAnyOf(n, {"by type", "by file type", "file type"}))
        strategy = AssistantFileOrganizationStrategy::byType;
    else if (containsAnyOf(n, {"organize", "sort", "cleanly"}))
        strategy = AssistantFileOrganizationStrategy::hybridTopicType;

    const bool sortedListing = n.contains(u"sort") && containsAnyOf(n, {"find", "search", "look for", "list", "show", "scan", "check"});
    const bool organizes = containsAnyOf(
        n, {"organize",        "sort",           "tidy",           "clean up",         "cleanly",           "put into folders",
            "move into folders", "put them in one folder", "into one folder", "collect into", "group into",    "subfolder",
            "subfolders",      "labeled subfolders", "labelled subfolders", "rename", "renaming",          "duplicates",
            "duplicate",       "deduplicate",    "remove duplicates", "delete older",   "delete the older",  "screenshots",
            "by topic",        "by type"});
    const bool organizeTarget =
        containsAnyOf(n, {"desktop", "downloads", "documents", "folder", "files", "file", "pdf", "pdfs", "png", "jpg", "jpeg",
                          "image", "images", "screenshot", "screenshots", "duplicate", "duplicates", "directory", "directories",
                          "project", "projects", "my mac", "computer"});

    AssistantFileOperationContext context;
    context.targetRootPath = root;
    context.requestedSort = sort;
    // A request the planner reads as a change to files (a move, a copy into a folder, a new
    // folder, a rename) is never handed on as a read-only inspection: it carries its change and
    // waits for the user's confirmation.
    if (const std::optional<AgentVoiceControlPlan> plan = routingPlan(normalised); plan && plan->operation) {
        static const QStringList writes{"move", "move_files", "copy", "copy_file", "copy_to_folder", "create_folder", "rename",
                                        "rename_file"};
        if (writes.contains(*plan->operation)) {
            context.mode = Mode::execute;
            if (!plan->targetRoots.isEmpty()) {
                const QString named = plan->targetRoots.first();
                if (named == QLatin1String("~") || named.startsWith(QLatin1String("~/")))
                    context.targetRootPath = QDir::cleanPath(QDir::cleanPath(home) + named.mid(1));
            }
            context.requiresConfirmation = true;
            return context;
        }
    }
    // The files picked in the file manager are named by the selection: a look at them, with no
    // folder to search, unless the words ask to put them in order.
    if (pointsAtTheFileManagersPicks(normalised, home)
        && !containsAnyOf(n, {"organize", "organise", "sort", "tidy", "clean up", "group ", "into folders", "deduplicate",
                              "remove duplicates"})) {
        context.mode = Mode::inspect;
        context.targetRootPath.reset();
        context.requestedSort.reset();
        context.requiresConfirmation = false;
        return context;
    }
    if (organizes && !sortedListing && (organizeTarget || root)) {
        context.mode = Mode::plan;
        context.organizationStrategy = strategy.value_or(AssistantFileOrganizationStrategy::hybridTopicType);
        context.requiresConfirmation = true;
        return context;
    }
    if (!requiresFileSearchIntent(n, home))
        return std::nullopt;
    context.mode = Mode::inspect;
    context.organizationStrategy = strategy;
    // Looking at the whole disk or at another user's files is the user's call, not the words'.
    context.requiresConfirmation = root && !isInsideHome(*root, home);
    return context;
}

// --- Tool families -----------------------------------------------------------------------------

bool requiresLocalFileSearchIntent(const QString& text, const std::optional<AssistantFileOperationContext>& fileOperation,
                                   const QString& home)
{
    if (isExplicitBatchFileMoveIntent(text, home))
        return true;
    if (!requiresFileSearchIntent(text, home))
        return false;
    if (hasExplicitLocalPath(text, home)
        && !containsAnyOf(foldedRequest(text), {"find", "search", "locate", "suche", "finde", "such"}))
        return false;
    if (fileOperation && fileOperation->mode != Mode::inspect)
        return fileOperation->mode == Mode::plan;
    // The file manager's selection names the files: there is nothing to search for.
    if (pointsAtTheFileManagersPicks(commandText(text), home))
        return false;
    return !isDirectoryInspectionIntent(text, home);
}

bool requiresFilesystemMCPIntent(const QString& text, const std::optional<AssistantFileOperationContext>& fileOperation,
                                 const QString& home)
{
    if (fileOperation && fileOperation->mode != Mode::inspect)
        return false;
    if (!hasExplicitLocalPath(text, home))
        return false;
    if (isExplicitBatchFileMoveIntent(text, home))
        return true;
    if (!containsAnyOf(foldedRequest(text), {"open ", "read ", "preview ", "inspect "}))
        return false;
    return !requiresLocalFileSearchIntent(text, fileOperation, home);
}

bool isDirectoryInspectionIntent(const QString& text, const QString& home)
{
    const QString n = foldedRequest(text);
    // "what's on my calendar" and "what's on the page in my browser" name no folder.
    if (readsTheCalendar(n) || pointsAtTheBrowserPage(commandText(text)))
        return false;
    if (containsAnyOf(n, {"show me files in", "list files in", "list the files in", "list files on", "list the files on",
                          "list everything in", "list everything on", "show everything in", "show everything on", "show files in",
                          "show files on", "show the files in", "show the files on", "what's in", "whats in", "contents of", "inside",
                          "scan folder", "scan the folder", "sorted by", "sort by date"}))
        return true;
    const bool folderKnown = explicitTargetRootPath(text, home).has_value();
    // "what's on my desktop" looks at a folder; "what's on tv tonight" and "what's on tomorrow"
    // name none.
    if (containsAnyOf(n, {"what's on", "whats on"}) && (folderKnown || n.contains(u" folder") || n.contains(u"directory")))
        return true;
    if (folderKnown
        && containsAnyOf(n, {"just folders", "only folders", "folders only", "just files", "only files", "files only", "nur ordner",
                             "nur verzeichnisse", "nur dateien"}))
        return true;
    // "anything new in my downloads" asks for a listing as much as "list my downloads" does.
    const bool listing =
        containsAnyOf(n, {"list", "show", "scan", "check", "what's", "whats", "contents", "anything new", "anything in"});
    const bool folderNamed = folderKnown || n.contains(u" folder") || n.contains(u"directory");
    if (containsAnyOf(n, {" open ", " read ", " preview ", " inspect "}))
        return false;
    return listing && folderNamed;
}

bool isUndoFileOperationFollowUpIntent(const QString& text)
{
    const QString n = foldedRequest(text);
    if (n.isEmpty())
        return false;
    if (n.contains(u"rueckgaengig") || n.contains(QStringLiteral("rückgängig")))
        return true;
    static const Regex undo(QStringLiteral(
        R"(\b(undo|undo\s+(that|it|this|last|previous|the\s+(move|rename|organize|file action|file operation|change)))\b)"));
    return routingMatches(undo, n);
}

bool requiresFetchIntent(const QString& text)
{
    return Lexicon::containsAny(foldedRequest(text), Lexicon::fetchPhrases());
}

bool isWorkspaceShellIntent(const QString& text)
{
    const QString n = foldedRequest(text);
    return containsAnyOf(n, {"run command", "execute command", "terminal command", "shell command"}) || n.startsWith(u"run ")
        || n.startsWith(u"execute ");
}

QString shortcutNormalizedInput(const QString& text)
{
    return withoutDiacritics(text.toLower()).trimmed();
}

bool mentionsMacOSShortcut(const QString& text)
{
    static const Regex keyboard(QStringLiteral(R"(\b(keyboard shortcut|hotkey|key binding|tastenkuerzel|tastenkurzel)\b)"));
    static const Regex system(QStringLiteral(R"(\b(shortcuts?|macos shortcut|apple shortcut|kurzbefehl|kurzbefehle)\b)"));
    return !routingMatches(keyboard, text) && routingMatches(system, text);
}

bool looksLikeShortcutListIntent(const QString& text)
{
    static const Regex listing(QStringLiteral(R"(\b(list|show|which|what|available|installed|can you run|zeige|liste)\b)"));
    const QString s = shortcutNormalizedInput(text);
    return mentionsMacOSShortcut(s) && routingMatches(listing, s);
}

bool looksLikeShortcutRunIntent(const QString& text)
{
    static const Regex running(
        QStringLiteral(R"(\b(run|start|execute|trigger|launch|perform|ausfuhren|ausfuehren|starte)\b)"));
    const QString s = shortcutNormalizedInput(text);
    return mentionsMacOSShortcut(s) && routingMatches(running, s);
}

AgentToolingRequirements agentToolingRequirements(const QString& request,
                                                  const std::optional<AssistantFileOperationContext>& fileOperation,
                                                  const QString& home)
{
    const QString t = loweredRequest(request);
    const bool mcp = requiresFilesystemMCPIntent(t, fileOperation, home);
    const bool local = requiresLocalFileSearchIntent(t, fileOperation, home);
    const bool filesInScope = fileOperation || isDirectoryInspectionIntent(t, home) || isUndoFileOperationFollowUpIntent(t);
    const bool webWords = !local && !mcp
                       && containsAnyOf(t, {"latest", "pricing", "price ", "prices", "news", "stock", "weather", "search the web",
                                            "look up", "check online"});
    const std::optional<AgentVoiceControlPlan> plan = routingPlan(t);
    const auto planIs = [&](const char* intent) { return plan && plan->intent == QLatin1String(intent); };

    AgentToolingRequirements r;
    r.requiresFilesystemTools = local || mcp || filesInScope;
    r.requiresFilesystemMCP = mcp;
    r.requiresLocalFileSearch = local;
    r.requiresFetchTools = webWords || requiresFetchIntent(t);
    r.requiresWorkspaceShellTools = planIs("runCommand") || isWorkspaceShellIntent(t);
    r.requiresLocalAppTools = planIs("openApplication");
    r.requiresOpenURLTools = planIs("openURL");
    // The page in front in the browser is read as the application in front is.
    r.requiresDesktopContextTools = planIs("activeApplication") || pointsAtTheBrowserPage(commandText(t));
    r.requiresSelectedTextTools = planIs("selectedText");
    r.requiresClipboardTools = planIs("clipboard");
    r.requiresMacOSAutomationTools = looksLikeShortcutListIntent(t) || looksLikeShortcutRunIntent(t);
    if (asksWhatTheirFilesSay(foldedRequest(t), home) && (!fileOperation || fileOperation->mode == Mode::inspect))
        r = withTheToolsToReadAFile(t, r, home);
    return r;
}

AgentToolingRequirements withTheToolsToReadAFile(const QString& request, AgentToolingRequirements requirements, const QString& home)
{
    requirements.requiresFilesystemTools = true;
    const bool pathGiven = hasExplicitLocalPath(request, home)
                        && !containsAnyOf(foldedRequest(request), {"find", "search", "locate", "suche", "finde", "such"});
    if (!pathGiven && !pointsAtTheFileManagersPicks(commandText(request), home) && !isDirectoryInspectionIntent(request, home))
        requirements.requiresLocalFileSearch = true;
    return requirements;
}

void handOffTheFileToRead(const QString& request, const AgentVoiceControlPlan& found, AgentToolingRequirements& requirements,
                          std::optional<AssistantFileOperationContext>& fileOperation, std::optional<AgentVoiceControlPlan>& plan,
                          const QString& home)
{
    requirements = withTheToolsToReadAFile(request, requirements, home);
    if (!fileOperation) {
        AssistantFileOperationContext look;
        look.mode = Mode::inspect;
        look.targetRootPath = explicitTargetRootPath(commandText(request), home);
        // Looking at the whole disk or at another user's files is the user's call, not the words'.
        look.requiresConfirmation = look.targetRootPath && !isInsideHome(*look.targetRootPath, home);
        fileOperation = look;
    }
    if (plan && plan->fileSearchQuery)
        return;
    // The file is read to answer, never opened in front of the user nor changed.
    AgentVoiceControlPlan read = found;
    read.intent = QStringLiteral("manageFiles");
    read.operation = QStringLiteral("find");
    read.shouldOpenTopLocalFileMatch = false;
    read.apps.clear();
    read.safetyChecks = {QStringLiteral("Read-only search only.")};
    plan = std::move(read);
}

std::optional<QString> encodedVoicePlanPayload(const AgentVoiceControlPlan& plan)
{
    // The document writes an object's keys in sorted order.
    return QString::fromUtf8(QJsonDocument(toJson(plan)).toJson(QJsonDocument::Compact));
}

bool matchesWorkflowHintHeuristic(const QString& text)
{
    const QString n = withoutDiacritics(text.toLower()).trimmed();
    return containsAnyOf(n, {"check my github", "check github", "check notion", "check slack", "open this website",
                             "browse this page", "fetch this page", "search my", "check my", "find me", "look for", "on my mac",
                             "on my computer", "organize my", "sort my", "tidy my", "clean up my"})
        || Lexicon::containsAny(n, Lexicon::fileSearchPhrases()) || Lexicon::containsAny(n, Lexicon::fetchPhrases());
}

// --- The calendar --------------------------------------------------------------------------------

bool asksWhatIsOnTheCalendar(const QString& text, const QString& home)
{
    // What is there comes first: "when is my next check-up according to my vaccination schedule",
    // with that schedule in Documents, asks what the document says.
    const QString folded = foldedRequest(text);
    return readsTheCalendar(folded) && !asksWhatTheirFilesSay(folded, home);
}

bool asksWhatTheFilesSay(const QString& text, const QString& home)
{
    return asksWhatTheirFilesSay(foldedRequest(text), home);
}

bool asksAboutTheFileManagersPicks(const QString& text, const QString& home)
{
    return pointsAtTheFileManagersPicks(commandText(text), home);
}

bool asksAboutTheBrowserPage(const QString& text)
{
    return pointsAtTheBrowserPage(commandText(text));
}

bool aFileSearchAnswers(const QString& text, const QString& home)
{
    const QString n = foldedRequest(text);
    if (n.isEmpty() || asksWhatTheirFilesSay(n, home))
        return false;
    // A statement of the speaker's may come first ("I keep losing things, so ..."), and courtesies.
    static const QString opening = QStringLiteral(
        R"(^(?:[^.?!]{1,80}?(?:,?\s+so|[.!])\s+)?(?:(?:please|just|now|then|so|and|ok|okay)\s+)*)");
    static const QString kinds = QStringLiteral(
        R"((?:files?|documents?|docs?|pdfs?|folders?|spreadsheets?|images?|photos?|pictures?|screenshots?|downloads?|ones?))");
    // Which files there are, whether one is there, what a folder holds.
    static const QString findQuestions = QStringLiteral(
        R"((?:which|what|how\s+many|any)\s+(?:of\s+(?:my|the)\s+)?(?:\S+\s+)?%1|is\s+there|are\s+there|)"
        R"((?:do|did|have)\s+(?:i|we)\s+(?:have|got|keep|kept|save|saved|download|downloaded|still\s+have)|what(?:'s|\x{2019}s|\s+is)\s+in)")
                                         .arg(kinds);
    // Asking for files, where they are, whether they are there or which there are; or naming them
    // alone ("the invoice from March").
    static const Regex finding(QStringLiteral(
        R"(%1(?:find|search|look\s+(?:for|up|in|through|at)|locate|where|show|list|open|get|grab|fetch|pull\s+up|bring\s+up|)"
        R"(dig\s+(?:out|up)|track\s+down|hunt\s+down|give\s+me|i\s+need|i\s+want|i\s+m\s+looking|i'm\s+looking|%2|my|the|a|an|that|this)\b)")
                                   .arg(opening, findQuestions));
    // A question of its own, unless it is one of those.
    static const Regex question(QStringLiteral(
        R"(%1(?:what|when|which|who|whom|whose|how|why|does|do|did|is|are|was|were|should|can|could|will|would)\b)").arg(opening));
    static const Regex findQuestion(QStringLiteral(R"(%1(?:%2)\b)").arg(opening, findQuestions));
    // What it asks beyond them: what they say, or a further question.
    static const Regex more(QStringLiteral(
        R"(\b(?:according\s+to|going\s+by|based\s+on|as\s+per|read|summari[sz]e|explain|translate|laut|steht|stand|zusammenfassen)\b)"
        R"(|\b(?:tell\s+me|let\s+me\s+know)\s+(?!(?:where|if|whether)\b)|\bwhat\s+(?:it|they)\s+(?:says?|said|mentions?|contains?)\b)"
        R"(|(?:[,;]|\band\b|\bthen\b)\s*(?:what|when|which|who|how|why|does|do|is|are|should|can)\b)"));
    if (routingMatches(more, n))
        return false;
    // A find or an open the files' table reads, in either language ("wo habe ich die
    // Bootspapiere hingelegt", "finde meine Steuererklärung"), is what a search answers.
    if (const std::optional<FileCommandTable::Command> command = FileCommandTable::read(commandText(text));
        command && (command->meaning == FileCommandTable::find || command->meaning == FileCommandTable::open))
        return true;
    if (!routingMatches(finding, n))
        return false;
    return !routingMatches(question, n) || routingMatches(findQuestion, n);
}

std::optional<QString> lookAtFilesFollowedUp(const QString& input, const AssistantActionRouter::VoicePlanContext& context,
                                             const QString& home)
{
    std::optional<QString> folder = followedUpFolder(foldedRequest(input));
    if (!folder || !context.recentUserMessages)
        return std::nullopt;
    // A path as it was written: folder names have their case.
    if (folder->startsWith(QLatin1Char('~')) || folder->startsWith(QLatin1Char('/'))) {
        const QString command = commandText(input);
        if (const qsizetype at = command.indexOf(*folder, 0, Qt::CaseInsensitive); at >= 0)
            folder = command.mid(at, folder->size());
    }
    // The look the follow-up continues is the user's turn before it, or the look those
    // follow-ups before it continue ("what about downloads", then "and the desktop?"), read back
    // over a long run of them at most.
    constexpr int kMostFollowUps = 64;
    int followUps = 0;
    for (const QString& message : context.recentUserMessages()) {
        if (followedUpFolder(foldedRequest(message))) {
            if (++followUps > kMostFollowUps)
                return std::nullopt;
            continue;
        }
        const std::optional<AssistantFileOperationContext> look = detectedFileOperationContext(message, home);
        if (!(look && look->mode == Mode::inspect) && !isDirectoryInspectionIntent(message, home))
            return std::nullopt;
        // The same look at the folder now named: what the look asked for stays ("which pdfs do I
        // have in downloads", then "what about the desktop?").
        static const Regex place(QStringLiteral(
            R"((?i)\b(?:(in|on|inside|from|at|of)\s+)?(?:(?:the|my|our)\s+)?)"
            R"((?:downloads?|desktop|documents|pictures|photos|music|videos|home\s+folder)(?:\s+(?:folder|directory))?\b)"
            R"(|(?:\b(in|on|inside|from|at|of)\s+)?(?:~|/(?:home|Users|media|mnt|tmp))/?[^\s,;:?!]*)"));
        const QString command = commandText(message);
        const QString appended = command + QStringLiteral(" in ") + *folder;
        const std::optional<RegexMatch> named = place.firstMatch(command);
        if (!named)
            return appended;
        const QString there = (named->hasGroup(1) || named->hasGroup(2) ? QStringLiteral("in ") : QString()) + *folder;
        const QString moved = command.left(named->start()) + there + command.mid(named->end());
        const std::optional<AssistantFileOperationContext> movedLook = detectedFileOperationContext(moved, home);
        return movedLook && movedLook->mode == Mode::inspect ? moved : appended;
    }
    return std::nullopt;
}

namespace {

// The file a follow-up to a change names, the folder it names, if any, and the change it says
// with a verb of its own ("copy the ferry tickets as well").
struct FollowedChange {
    QString subject;
    std::optional<QString> destination;
    std::optional<QString> operation;
};

// "and the travel booking pdf too, into documents", "the lease as well", "also the ferry tickets",
// "same with the boarding passes", "now the invoice too, to the Archive folder", given the command
// text: a file named after "and", "also", "same with" or before "too" / "as well". A question, a
// command of its own, a pronoun or a folder alone is none.
std::optional<FollowedChange> followedChange(const QString& command, const QString& said = QString())
{
    static const Regex followUp(QStringLiteral(
        R"((?i)^(?:(?:and|also|plus|oh|then|now|ok|okay|so)\s+)*((?:(?:and|also|plus)\s+)?)(?:(?:do\s+)?(?:the\s+)?same\s+(?:with|for)\s+)?)"
        R"((.+?)(?:\s+(too|as\s+well|also))?(?:\s*,?\s*(?:(?:and\s+)?(?:(?:put|move|copy)\s+(?:it|them)\s+)?)"
        R"((?:into|to|in|onto|over\s+to|in\s+with)\s+((?:the\s+|my\s+)?[^,.;?!]+?)))?(?:\s+(too|as\s+well))?[\s.?!,]*$)"));
    static const Regex opened(QStringLiteral(
        R"((?i)^(?:\W*(?:um+|uh+|erm*|hmm+|hey|oh|ok|okay|so|then|now|right)\b)*\W*(?:and|also|plus|(?:do\s+)?(?:the\s+)?same\s+(?:with|for))\b)"));
    static const Regex notAFile(QStringLiteral(
        R"((?i)^(?:(?:what|which|who|how|where|when|why|is|are|can|could|would|will|do|does|did|please|thanks|thank|move|copy|put|find|show|list|open|make|create|tell|undo)\b))"
        R"(|^(?:(?:the|my|our)\s+)?(?:it|them|that|this|those|these|one|ones|desktop|downloads?|documents|docs|pictures|photos|music|videos|home)(?:\s+(?:folder|directory))?$)"));
    if (command.size() > 160)
        return std::nullopt;
    const std::optional<RegexMatch> match = followUp.firstMatch(command);
    if (!match)
        return std::nullopt;
    // Named by its kind or its file name, a file said alone after a change is the next one it is
    // for ("the hotel receipt"); the padding reader takes an opening "also" or "and" off.
    static const Regex aFile(QStringLiteral(
        R"((?i)\.[a-z0-9]{2,5}$|\b(?:pdfs?|files?|documents?|docs?|invoices?|receipts?|letters?|tickets?|bookings?|confirmations?|)"
        R"(contracts?|leases?|statements?|scans?|photos?|pictures?|images?|screenshots?|spreadsheets?|reports?|notes|passes|forms?|)"
        R"(certificates?|polic(?:y|ies)|bills?|quotes?|itinerar(?:y|ies)|slides|presentations?|drafts?|payslips?|warrant(?:y|ies))\b)"));
    QString subject = match->captured(2).trimmed();
    const bool added = match->hasGroup(3) || match->hasGroup(5) || routingMatches(opened, command)
                    || (!said.isEmpty() && routingMatches(opened, said));
    // A change said whole, by whatever verb, with where it goes ("get the receipt out of my
    // downloads and into documents", "send the lease to the Archive folder") is a change of its
    // own unless words add it to the one before: read as a follow-up it took that change's verb.
    if (!added) {
        const std::optional<AgentVoiceControlPlan> plan = routingPlan(command);
        const QString planned = plan ? plan->operation.value_or(QString()) : QString();
        const std::optional<QString> to = FileCommandTable::transfer(command).destination;
        if ((planned == QLatin1String("move") || planned == QLatin1String("copy_to_folder")) && to && !to->trimmed().isEmpty())
            return std::nullopt;
    }
    // "copy the ferry tickets as well", "and move the lease too", "copy the boat insurance
    // letter": the change said again, of another file, with the word that adds it to the one
    // before or with no place of its own. "put a copy of the invoice on my desktop" is a change
    // of its own.
    static const Regex verbFirst(QStringLiteral(R"((?i)^(move|put|send|copy|duplicate)\s+(.+)$)"));
    std::optional<QString> operation;
    if (const std::optional<RegexMatch> verb = verbFirst.firstMatch(subject);
        verb
        && (added
            || (routingMatches(aFile, verb->captured(2)) && !match->hasGroup(4)
                && !TuskelFolderResolver::spokenTransfer(command).destination))) {
        const QString word = verb->captured(1).toLower();
        operation = word == QLatin1String("copy") || word == QLatin1String("duplicate") ? QStringLiteral("copy_to_folder")
                                                                                          : QStringLiteral("move");
        subject = verb->captured(2).trimmed();
    }
    const bool marked = added || routingMatches(aFile, subject);
    if (!marked || subject.isEmpty() || subject.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > 8 || routingMatches(notAFile, subject))
        return std::nullopt;
    FollowedChange change{subject, std::nullopt, operation};
    if (match->hasGroup(4))
        change.destination = match->captured(4).trimmed();
    return change;
}

}  // namespace

std::optional<QString> changeOfFilesFollowedUp(const QString& input, const AssistantActionRouter::VoicePlanContext& context)
{
    const std::optional<FollowedChange> said = followedChange(commandText(input), input);
    if (!said || !context.recentUserMessages)
        return std::nullopt;
    // The change it continues is the user's turn before it, or the one those follow-ups before it
    // continue ("and the lease too", then "the invoice as well"), read back over a few at most.
    constexpr int kMostFollowUps = 64;
    int followUps = 0;
    const auto isChange = [](const QString& operation) {
        return operation == QLatin1String("move") || operation == QLatin1String("copy_to_folder");
    };
    for (const QString& message : context.recentUserMessages()) {
        const QString command = commandText(message);
        const std::optional<AgentVoiceControlPlan> plan = routingPlan(command);
        const QString before = plan ? plan->operation.value_or(QString()) : QString();
        // A change said whole ("copy the lease to Documents too") is the one followed up, though
        // it is worded as one.
        if (!isChange(before) && followedChange(command)) {
            if (++followUps > kMostFollowUps)
                return std::nullopt;
            continue;
        }
        if (!isChange(before))
            return std::nullopt;
        const QString operation = said->operation.value_or(before);
        std::optional<QString> destination = said->destination;
        if (!destination) {
            // Where the change before it went, said as a folder ("the Finance folder").
            destination = TuskelFolderResolver::spokenTransfer(command).destination;
            static const Regex aFolder(QStringLiteral(
                R"((?i)^[~/]|\b(?:folder|directory|desktop|downloads?|documents|docs|pictures|photos|music|videos|home)$)"));
            if (destination && !destination->trimmed().isEmpty() && !routingMatches(aFolder, destination->trimmed()))
                destination = QStringLiteral("the %1 folder").arg(destination->trimmed());
        }
        if (!destination || destination->trimmed().isEmpty())
            return std::nullopt;
        return QStringLiteral("%1 %2 to %3")
            .arg(operation == QLatin1String("move") ? QStringLiteral("move") : QStringLiteral("copy"), said->subject, *destination);
    }
    return std::nullopt;
}

std::optional<QString> followedUpRequest(const QString& input, const AssistantActionRouter::VoicePlanContext& context, const QString& home)
{
    if (std::optional<QString> look = lookAtFilesFollowedUp(input, context, home))
        return look;
    return changeOfFilesFollowedUp(input, context);
}

QString calendarNotReadableMessage()
{
    // No quotes: the chat's reply style takes them off.
    return QStringLiteral("Ploxen can't read your calendar, so it can't tell you what's on it. It can add events to it; "
                          "for example, ask: create calendar task standup tomorrow at 9 am.");
}

// --- Hand-off to the agent ---------------------------------------------------------------------

bool shouldPreferAgentWorkflow(const QString& input, const AgentHandOffChecks& checks, const QString& home)
{
    const QString t = loweredRequest(input);
    if (checks.isTextTransformCommand && checks.isTextTransformCommand(t))
        return false;
    if (AssistantActionRouter::looksLikeAgentCapabilitiesQuestion(t))
        return false;
    // A calendar check is agent work, as the router's classification has it ("check my
    // calendar"), not a quick answer or a chat model's guess.
    if (readsTheCalendar(withoutDiacritics(t)))
        return true;
    AgentToolingRequirements r = agentToolingRequirements(t, detectedFileOperationContext(t, home), home);
    if (isGeneralQuestionAboutFiles(withoutDiacritics(t), home)) {
        r.requiresFilesystemTools = false;
        r.requiresFilesystemMCP = false;
        r.requiresLocalFileSearch = false;
    }
    if (r.requiresFilesystemTools || r.requiresWorkspaceShellTools || r.requiresLocalAppTools || r.requiresOpenURLTools
        || r.requiresDesktopContextTools || r.requiresSelectedTextTools || r.requiresClipboardTools || r.requiresMacOSAutomationTools)
        return true;
    if (checks.isQuickAnswerRequest && checks.isQuickAnswerRequest(t))
        return false;
    if (r.requiresFetchTools)
        return true;
    return matchesWorkflowHintHeuristic(t);
}

std::optional<AssistantActionRequest> routeToAgentIfAvailable(const QString& input, bool useAssistant2Canary,
                                                              const AgentHandOffChecks& checks,
                                                              const AssistantActionRouter::VoicePlanContext& context,
                                                              const QString& home)
{
    if (AssistantActionRouter::isInlineWritingRequest(input))
        return std::nullopt;
    // A follow-up is read as the request it continues: a look at the folder it names, the same
    // change of the file it names. The request keeps the user's words.
    const std::optional<QString> followed = followedUpRequest(input, context, home);
    const QString read = followed.value_or(input);
    // "where's the boat papers", "open the boat papers": a search of the user's files when a file
    // the words name is there, as the native tools read it.
    std::optional<AgentVoiceControlPlan> findsAFileThere;
    if (context.namesAFileThere) {
        findsAFileThere = AgentVoiceControlPlanner::findAndOpenNamedThingPlan(commandText(read));
        if (!findsAFileThere)
            findsAFileThere = AgentVoiceControlPlanner::findNamedThingPlan(commandText(read));
    }
    const bool thereToFind =
        findsAFileThere && context.namesAFileThere(FilesNamedInWords::namingWords(findsAFileThere->nameHints.join(u' ')));
    if (!shouldPreferAgentWorkflow(read, checks, home) && !thereToFind)
        return std::nullopt;
    const QString n = AssistantActionRouter::normalizedActionInput(read);
    const std::optional<AssistantFileOperationContext> fileOperation = detectedFileOperationContext(n, home);
    AgentToolingRequirements requirements = agentToolingRequirements(n, fileOperation, home);
    if (thereToFind) {
        requirements.requiresFilesystemTools = true;
        requirements.requiresLocalFileSearch = true;
    }

    AssistantActionRequest request;
    request.intent = AssistantActionIntent::agentWorkflow;
    request.details = input;
    // The plan is the command's, as every detector read it: a greeting or a preamble around it
    // would leave the planner with no plan. The query stays as the user put it.
    request.payload = AgentExecutionCoordinator::makeAgentRoutingPayload(
        input, requirements, AssistantActionRouter::resolvedVoicePlan(commandText(read), context), useAssistant2Canary);
    // The run itself asks nothing of the user: every write the runtime wants comes back as a
    // proposal that runs only after the user's click, and a plan carries its own confirmation.
    request.requiresConfirmation = false;
    request.executionMode = AssistantActionExecutionMode::direct;
    request.resolvedFeature = AssistantActionResolvedFeature::aiResearch;
    request.resultKind = AssistantActionResultKind::actionResult;
    if (!fileOperation) {
        request.title = QStringLiteral("Agent workflow");
        LogLine(QStringLiteral("[ASSISTANT_ACTION_ROUTE]"))
            .text(QStringLiteral("intent=agent_workflow detailsChars=%1").arg(input.size()));
        return request;
    }
    request.fileOperation = fileOperation;
    if (fileOperation->mode == AssistantFileOperationMode::plan && !fileOperation->targetRootPath
        && containsAnyOf(n.toLower(), {"whole mac", "entire mac", "everything", "all my files", "entire computer", "whole computer",
                                       "all folders"})) {
        request.title = QStringLiteral("Choose a folder to organize");
        request.resultKind = AssistantActionResultKind::clarification;
        request.clarificationPrompt =
            QStringLiteral("Which folder should I organize? Try Downloads, Desktop, Documents, or a full path like ~/Projects.");
        request.isPartial = true;
        return request;
    }
    request.title = fileOperation->mode == AssistantFileOperationMode::inspect ? QStringLiteral("Inspect files")
                                                                                : QStringLiteral("Plan file organization");
    return request;
}

}  // namespace ploxen::AgentRequestRouting
