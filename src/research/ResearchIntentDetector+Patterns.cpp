/*
 * Builds the tables of regular expressions that tell one kind of command from another and cut out
 * its topic or number. Every pattern ignores case and is anchored at both ends, so it has to
 * account for the whole text. What was captured is read by group position, which makes the
 * grouping part of the contract with the matching code: a new alternative belongs in a
 * non-capturing group. Several tables overlap, so the order in which a caller tries them matters
 * as much as the order inside each list.
 */
#include "research/ResearchIntentDetector.h"

// The detector's phrase rules, in ICU syntax. Order matters inside each list: the first pattern
// that matches decides.

#include <initializer_list>

namespace ploxen {
namespace {

// Keeps the given order. The sources are UTF-16 literals, so umlauts and accents reach the
// expression unchanged, and raw strings, so backslashes are written once; the `re` delimiter lets
// a pattern contain a quote followed by a parenthesis.
std::vector<Regex> compiled(std::initializer_list<const char16_t*> sources)
{
    std::vector<Regex> patterns;
    patterns.reserve(sources.size());
    for (const char16_t* source : sources)
        patterns.emplace_back(QString::fromUtf16(source));
    return patterns;
}

}  // namespace

// The returned reference stays valid for the rest of the program, so callers may hold on to it
// while matching.
const ResearchIntentDetector::Patterns& ResearchIntentDetector::patterns()
{
    // The lambda runs once, at the first call, because compiling this many expressions for each
    // command would be wasteful. The language makes that first initialisation safe against
    // concurrent callers.
    static const Patterns patterns = [] {
        Patterns p;
        // Group 1 is the optional count, group 2 the topic: "research top five papers on sleep"
        // gives "five" and "sleep". The count slot takes any word, as in "find good papers on
        // sleep", so a match does not prove that group 1 is a number. The topic is matched lazily
        // before the closing blanks, which keeps trailing blanks out of it; the other tables use
        // the same ending.
        p.papersPatterns = compiled({
            uR"re((?i)^\s*research\s+(?:the\s+)?(?:latest\s+)?(?:top\s+)?(\d+|[a-zA-ZäöüÄÖÜß]+)?\s*(?:research\s+)?(?:papers|paper|studies|studien)\s+(?:for|on|about|zu|über)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:find|search)\s+(?:the\s+)?(?:latest\s+)?(?:top\s+)?(\d+|[a-zA-ZäöüÄÖÜß]+)?\s*(?:research\s+)?(?:papers|paper|studies|studien)\s+(?:for|on|about|zu|über)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*top\s+(\d+|[a-zA-ZäöüÄÖÜß]+)\s+(?:latest\s+)?(?:research\s+)?(?:papers|paper|studies|studien)\s+(?:for|on|about|zu|über)\s+(.+?)\s*$)re",
        });
        // Here the topic stands before the noun: "research top 3 quantum computing papers and
        // summarize them" gives "3" and "quantum computing", and the part from "and" on is
        // dropped. The number words are spelled out because the topic follows directly. With an
        // open word slot, "top quantum computing papers" would lose "quantum" to the count.
        p.topicBeforePapersPatterns = compiled({
            uR"re((?i)^\s*research\s+(?:the\s+)?(?:latest\s+)?top\s+(\d+|one|two|three|four|five|six|seven|eight|nine|ten|eins|zwei|drei|vier|fünf|funf|sechs|sieben|acht|neun|zehn)\s+(.+?)\s+(?:research\s+)?(?:papers|paper|studies|studien)(?:\s+(?:and|und)\s+.+)?\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*(?:find|search)\s+(?:the\s+)?(?:latest\s+)?top\s+(\d+|one|two|three|four|five|six|seven|eight|nine|ten|eins|zwei|drei|vier|fünf|funf|sechs|sieben|acht|neun|zehn)\s+(.+?)\s+(?:research\s+)?(?:papers|paper|studies|studien)(?:\s+(?:and|und)\s+.+)?\s*[.!?]?\s*$)re",
        });
        // The last pattern accepts anything after "research", so the narrower two must precede it:
        // "research how to bake bread" gives "bake bread", not "how to bake bread". It also fits
        // requests for papers or news, so a caller that wants those readings has to try their
        // tables before this one.
        p.genericResearchPatterns = compiled({
            uR"re((?i)^\s*research\s+how\s+to\s+(.+?)\s*$)re",
            uR"re((?i)^\s*research\s+(?:about|on)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*research\s+(.+?)\s*$)re",
        });
        // In the German forms the longer "im internet" and "im web" stand before the bare "im".
        // Otherwise "suche im internet nach Wandern" would give the topic "internet nach Wandern"
        // instead of "Wandern".
        p.explicitWebSearchPatterns = compiled({
            uR"re((?i)^\s*(?:websearch|web\s+search)\s*(?:for|about|on|zu|über)?\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:search|find|look\s*up)\s+(?:the\s+)?web\s+(?:for|about|on)?\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:suche|such)\s+(?:im\s+internet|im\s+web|im)\s+(?:nach)?\s*(.+?)\s*$)re",
            uR"re((?i)^\s*(?:im\s+web|im\s+internet)\s+(?:suchen|suche)\s+(?:nach)?\s*(.+?)\s*$)re",
        });
        // Forms with a known link word come before the loose one that takes whatever follows
        // "article": "write an article on bees" gives "bees" through the first pattern, while the
        // loose one would give "on bees". The heading forms read text such as "Article: Bees
        // Research summary: ..." and end the topic before the second heading. "research bees and
        // write a short summary" also fits the general research table, so the order between the
        // two tables decides.
        p.articlePatterns = compiled({
            uR"re((?i)^\s*(?:write|create|draft|compose|schreib(?:e)?|erstelle|verfasse)\s+(?:a|an|einen|einen|einem)?\s*(?:short|kurzen|kurz)?\s*(?:research\s+)?(?:article|artikel)\s+(?:about|on|zu|über)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:research|recherchiere)\s+(.+?)\s+(?:and|und)\s+(?:write|schreib(?:e)?|fasse)\s+(?:a|einen)?\s*(?:short|kurzen|kurz)?\s*(?:article|artikel|summary)\s*$)re",
            uR"re((?i)^\s*(?:short|kurzer)\s+(?:research\s+)?(?:article|artikel)\s+(?:about|on|zu|über)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:write|create|draft|compose|schreib(?:e)?|erstelle|verfasse)\s+(?:me\s+)?(?:a|an|einen|einem)?\s*(?:short|kurzen|kurz)?\s*(?:research\s+)?(?:article|artikel)\s+that\s+(?:outlines|explains|covers|summarizes)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:write|create|draft|compose|schreib(?:e)?|erstelle|verfasse)\s+(?:me\s+)?(?:a|an|einen|einem)?\s*(?:short|kurzen|kurz)?\s*(?:research\s+)?(?:article|artikel)\s+for\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:write|create|draft|compose|schreib(?:e)?|erstelle|verfasse)\s+(?:me\s+|mir\s+)?(?:a|an|einen|einem)?\s*(?:short|kurzen|kurz)?\s*(?:research\s+)?(?:article|artikel)\s*[:,-]?\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:short\s+)?(?:research\s+)?article\s*:\s*(.+?)(?:\s+research\s+summary\s*:.*)?\s*$)re",
            uR"re((?i)^\s*research\s+summary\s*:\s*(.+?)\s*$)re",
            uR"re((?i)^\s*(?:kurzer\s+)?(?:research\s+)?artikel\s*:\s*(.+?)\s*$)re",
        });
        // The German forms with any word between "wie" and "ich" or "man" drop the verb: "wie
        // backe ich Brot" gives just "Brot". The form with "kann ich" keeps it at the end, so "wie
        // kann ich Brot backen" gives "Brot backen".
        p.howToPatterns = compiled({
            uR"re((?i)^\s*how\s+to\s+(.+?)\s*$)re",
            uR"re((?i)^\s*how\s+do\s+i\s+(.+?)\s*$)re",
            uR"re((?i)^\s*how\s+can\s+i\s+(.+?)\s*$)re",
            uR"re((?i)^\s*wie\s+(?:kann\s+ich|mache\s+ich|geht)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*wie\s+\p{L}+\s+ich\s+(.+?)\s*$)re",
            uR"re((?i)^\s*wie\s+\p{L}+\s+man\s+(.+?)\s*$)re",
            uR"re((?i)^\s*anleitung\s+(.+?)\s*$)re",
        });
        // The topic's group depends on the pattern: group 2 in the first, where group 1 is the
        // count, but group 1 in the second. The word "five" is accepted outside the count group,
        // so "find five docs for Qt" matches with group 1 unset. "find docs for Qt" is already
        // taken by the first pattern; the second adds "show".
        p.docsPatterns = compiled({
            uR"re((?i)^\s*(?:find|research|search)\s+(?:(\d+)|five)?\s*(?:official\s+)?(?:docs|documentation)\s+(?:for|on|about)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:find|show)\s+docs\s+for\s+(.+?)\s*$)re",
        });
        // Grouped like the documentation table, with the topic in group 2 and then in group 1.
        // "github" is optional in the first pattern, so "find repos for Qt" is enough; the second
        // requires it.
        p.githubPatterns = compiled({
            uR"re((?i)^\s*(?:find|research|search)\s+(?:(\d+)|five)?\s*(?:github\s+)?(?:repos|repositories)\s+(?:for|on|about)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:find|show)\s+github\s+(?:repos|repositories)\s+for\s+(.+?)\s*$)re",
        });
        // Each pattern has one group, the topic, which may also stand in the middle: "latest rail
        // strike news" gives "rail strike". The two conversational patterns at the end also strip
        // closing punctuation, so "what is the latest news on the rail strike?" gives "the rail
        // strike". A group added for a new lead-in would shift the topic's position and must not
        // capture.
        p.newsPatterns = compiled({
            uR"re((?i)^\s*(?:research)\s+(?:the\s+)?(?:latest|recent)\s+(?:research\s+)?news\s+(?:for|on|about)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:find|search|research)\s+(?:the\s+)?(?:latest|recent)\s+(?:research\s+)?news\s+(?:for|on|about)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:latest|recent)\s+news\s+(?:for|on|about)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:latest|recent)\s+(.+?)\s+news\s*$)re",
            uR"re((?i)^\s*news\s+(?:for|on|about)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:find|search)\s+(?:die\s+)?(?:neuesten|aktuellen)\s+nachrichten\s+(?:zu|über)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:neuste|neueste)\s+nachrichten\s+(?:zu|über)\s+(.+?)\s*$)re",
            uR"re((?i)^\s*(?:neuste|neueste|aktuelle)\s+(.+?)\s+nachrichten\s*$)re",
            // As people ask: "what is the latest news on the rail strike", "any news about
            // SpaceX", "show me today's headlines about the election", "get me the news from Kyiv".
            uR"re((?i)^\s*(?:(?:please\s+)?(?:what\s+is|what\s+are|tell\s+me|give\s+me|show\s+me|get\s+me|read\s+me|find\s+me|find|search\s+for|search|look\s+up|any|is\s+there\s+any|are\s+there\s+any)\s+)?(?:the\s+)?(?:(?:latest|recent|newest|current|top|today's|todays)\s+)?(?:news|headlines|news\s+stories)\s+(?:for|on|about|regarding|around|from|in|out\s+of)\s+(.+?)\s*[?.!]*\s*$)re",
            uR"re((?i)^\s*(?:(?:what\s+is|what\s+are|show\s+me|give\s+me)\s+)?(?:the\s+)?(?:latest|recent|newest|today's|todays)\s+(.+?)\s+(?:news|headlines)\s*[?.!]*\s*$)re",
        });
        // These requests name no topic, so nothing is captured and a match alone is the answer.
        // "research the latest news" also fits the general research table, which would take "the
        // latest news" as its topic; this table has to be asked first to avoid that.
        p.topNewsOfDayPatterns = compiled({
            uR"re((?i)^\s*(?:top\s+)?news\s+of\s+the\s+day\s*[.!?]*\s*$)re",
            uR"re((?i)^\s*(?:find\s+)?top\s+news\s+today\s*[.!?]*\s*$)re",
            uR"re((?i)^\s*(?:what\s+is)\s+(?:the\s+)?(?:latest|recent)\s+news\s*[.!?]*\s*$)re",
            uR"re((?i)^\s*(?:what\s+is)\s+(?:the\s+)?(?:latest|recent)\s+news\s+today\s*[.!?]*\s*$)re",
            uR"re((?i)^\s*(?:latest|recent)\s+news\s+today\s*[.!?]*\s*$)re",
            uR"re((?i)^\s*news\s+today\s*[.!?]*\s*$)re",
            uR"re((?i)^\s*(?:find|search|research)\s+(?:the\s+)?(?:latest|recent)\s+news\s+(?:of\s+today|today|of\s+the\s+day)\s*[.!?]*\s*$)re",
            uR"re((?i)^\s*research\s+(?:the\s+)?(?:latest|recent)\s+news\s*[.!?]*\s*$)re",
            uR"re((?i)^\s*(?:find|search)\s+(?:the\s+)?(?:latest|recent)\s+news\s*[.!?]*\s*$)re",
            uR"re((?i)^\s*(?:die\s+)?top\s+nachrichten\s+(?:heute|des\s+tages)\s*[.!?]*\s*$)re",
            uR"re((?i)^\s*(?:was\s+sind|was\s+ist)\s+(?:die\s+)?(?:neuesten|aktuellen)\s+nachrichten\s*[.!?]*\s*$)re",
            uR"re((?i)^\s*(?:neuste|neueste)\s+nachrichten\s+heute\s*[.!?]*\s*$)re",
        });
        // Group 1 is a single word, not necessarily a number. "summarize result foo" matches on
        // purpose, so that parseFollowUp can stop there instead of guessing. "summarize result two
        // and three" does not match, since only closing punctuation may follow the word.
        p.summarizeResultPatterns = compiled({
            uR"re((?i)^\s*(?:summarize|summarise|summary)\s*[,:]?\s*(?:result|paper|item|ergebnis|resultat)\s+([a-zA-Z0-9äöüÄÖÜß-]+)\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*(?:summary\s+for|zusammenfassung\s+für)\s*(?:result|paper|item|ergebnis|resultat)\s+([a-zA-Z0-9äöüÄÖÜß-]+)\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*fass\s+(?:result|resultat|ergebnis)\s+([a-zA-Z0-9äöüÄÖÜß-]+)\s+zusammen\s*[.!?]?\s*$)re",
        });
        // The number may follow or precede the noun, hence the paired patterns: "guide for result
        // 2" and "guide for the second result" both leave it in group 1. The optional separators
        // accept "step-by-step", "step by step" and "stepbystep" alike.
        p.howToFromResultPatterns = compiled({
            uR"re((?i)^\s*(?:summarize|summarise)\s+(?:and\s+)?(?:give\s+me\s+)?(?:a\s+)?step(?:-|\s)?by(?:-|\s)?step\s+(?:recipe|guide)\s+(?:for|from)\s+(?:the\s+)?(?:result|item|paper)\s+([a-zA-Z0-9äöüÄÖÜß-]+)\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*(?:summarize|summarise)\s+(?:and\s+)?(?:give\s+me\s+)?(?:a\s+)?step(?:-|\s)?by(?:-|\s)?step\s+(?:recipe|guide)\s+(?:for|from)\s+(?:the\s+)?([a-zA-Z0-9äöüÄÖÜß-]+)\s+(?:result|item|paper)\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*step(?:-|\s)?by(?:-|\s)?step\s+(?:recipe|guide)\s+(?:for|from)\s+(?:the\s+)?(?:result|item|paper)\s+([a-zA-Z0-9äöüÄÖÜß-]+)\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*step(?:-|\s)?by(?:-|\s)?step\s+(?:recipe|guide)\s+(?:for|from)\s+(?:the\s+)?([a-zA-Z0-9äöüÄÖÜß-]+)\s+(?:result|item|paper)\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*(?:summarize|summarise)\s+(?:result|item|paper)\s+([a-zA-Z0-9äöüÄÖÜß-]+)\s+as\s+steps\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*rezept\s+in\s+schritten\s+(?:für|aus)\s+(?:resultat|ergebnis)\s+([a-zA-Z0-9äöüÄÖÜß-]+)\s*[.!?]?\s*$)re",
        });
        // Only the two "first n" forms have a group, and parseFollowUp relies on that: a match
        // without a number means all results, while "summarize the first three results" hands over
        // "three". Giving another form a group could turn "all" into a count.
        p.summarizeAllPatterns = compiled({
            uR"re((?i)^\s*(?:summarize|summarise|summary)\s+all\s*(?:results|papers|items)?\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*(?:summarize|summarise)\s+all\s+the\s+others\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*(?:summarize|summarise)\s+the\s+first\s+([a-zA-Z0-9äöüÄÖÜß-]+)\s+(?:results|papers|items)\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*fass\s+alle\s+(?:resultate|ergebnisse)\s+zusammen\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*fass\s+die\s+ersten\s+([a-zA-Z0-9äöüÄÖÜß-]+)\s+(?:resultate|ergebnisse)\s+zusammen\s*[.!?]?\s*$)re",
        });
        // "this", "that" and "das" stand for the selected text, so there is nothing to capture.
        // The patterns end right after those words: "summarize this" matches, but "summarize this
        // result" does not and is left to the later tables. "tl;dr", "tldr" and "tl dr" all match.
        p.summarizeSelectionPatterns = compiled({
            uR"re((?i)^\s*(?:summarize|summarise|summary)\s+(?:this|selected)\s+text\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*(?:summarize|summarise)\s+this\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*(?:sum\s+(?:this|that|it)\s+up|sum\s+up\s+(?:this|that)|tl\s*;?\s*dr(?:\s+(?:this|that))?)\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*(?:fass(?:e)?|zusammenfassen)\s+(?:diesen|den|selektierten)\s+text(?:\s+zusammen)?\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*fass(?:e)?\s+das\s+zusammen\s*[.!?]?\s*$)re",
        });
        // These wordings must refer to the selection and nothing else. "find more information
        // about this" matches, while "find more information about this engine" names a subject of
        // its own and does not.
        p.augmentSelectionPatterns = compiled({
            uR"re((?i)^\s*(?:find|research|search)\s+more\s+(?:information|info)\s+(?:about|on)\s+(?:this|that|selected)\s*(?:text)?\s*(?:and|&)\s*(?:add|append)\s+(?:a\s+)?(?:little\s+|short\s+)?summary\s+in\s+list\s+form\s*$)re",
            uR"re((?i)^\s*(?:find|research)\s+more\s+(?:about|on)\s+this\s+(?:add[- ]?on|addon|topic)\s*(?:and|&)\s*(?:add|append)\s+(?:a\s+)?(?:short\s+)?list\s+summary\s*$)re",
            uR"re((?i)^\s*(?:find|research)\s+more\s+information\s+(?:about|on)\s+this\s*$)re",
        });
        // Whole phrases only, with "safe" beside "save" for misheard speech. Freer wording is left
        // to the heuristic: "save these to my notes" matches nothing here but is still read as
        // saving when the caller allows that stage.
        p.saveAllPatterns = compiled({
            uR"re((?i)^\s*save\s+all\s+to\s+notes\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*safe\s+all\s+to\s+notes\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*safe\s+to\s+notes\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*save\s+to\s+notes\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*save\s+research\s+to\s+notes\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*save\s+results\s+to\s+notes\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*save\s+this\s+research\s+as\s+note\s*[.!?]?\s*$)re",
            uR"re((?i)^\s*speicher(?:e)?\s+alle(?:s)?\s+in\s+notizen\s*[.!?]?\s*$)re",
        });
        // Group 1 is what follows the question words, without the question mark: "how old is the
        // Eiffel Tower?" gives "the Eiffel Tower". "how many" expects no verb, so the rest of the
        // sentence stays in the topic. "wie geht" is listed here and in the how-to table, so for
        // "wie geht Stricken" the table asked first decides.
        p.factualQuestionPatterns = compiled({
            uR"re((?i)^\s*when\s+(?:is|are|was|were|does|do|did|will)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*where\s+(?:is|are|was|were|does|do|did|can|could)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*what\s+time\s+(?:is|are|does|do|did|will)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*who\s+(?:is|are|was|were)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*how\s+much\s+(?:is|are|does|do|did|will|cost|costs)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*how\s+many\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*how\s+old\s+(?:is|are|was|were)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*what\s+(?:is|are)\s+the\s+(?:price|cost)\s+(?:of|for)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*wann\s+(?:ist|war|sind|waren|hat|haben|wird|werden)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*wo\s+(?:ist|war|sind|waren|kann|könnte|befindet)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*was\s+(?:ist|war|sind|waren|kostet|kosten)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*wer\s+(?:ist|war|sind|waren|hat|haben)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*wie\s+(?:viel|viele|ist|war|geht|funktioniert)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*wie\s+alt\s+(?:ist|war|sind|waren)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*warum\s+(?:ist|war|sind|waren|hat|haben)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*cuándo\s+(?:es|fue|son|fueron|está|estaba)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*dónde\s+(?:es|está|estaba|son|están|estaban)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*qué\s+(?:es|fue|son|fueron|cuesta|cuestan)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*quién\s+(?:es|fue|son|fueron)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*cuánto\s+(?:es|cuesta|cuestan)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*qué\s+edad\s+tiene\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*quand\s+(?:est|était|sont|étaient|a|ont)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*où\s+(?:est|était|sont|étaient|se trouve)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*(?:que|qu'est-ce que)\s+(?:est|était|sont|étaient|coûte|coûtent)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*qui\s+(?:est|était|sont|étaient)\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*combien\s+(?:coûte|coûtent|de|d')\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*quel\s+age\s+a\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*quel\s+âge\s+a\s+(.+?)\s*[?]?\s*$)re",
        });
        // Catches questions that lean on the previous one: "what about Berlin?" gives "Berlin".
        // The last pattern, a lone question word such as "why?", has no group, so a reader cannot
        // count on one. "was ist mit Berlin" also fits the factual table, which would give "mit
        // Berlin". Short openers such as "y" and "et" need a following blank, so words that merely
        // begin with them do not match.
        p.followUpQuestionPatterns = compiled({
            uR"re((?i)^\s*and\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*also\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*what\s+about\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*und\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*auch\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*was\s+ist\s+mit\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*y\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*también\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*et\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*aussi\s+(.+?)\s*[?]?\s*$)re",
            uR"re((?i)^\s*(?:why|when|where|who|what|how|warum|wann|wo|wer|was|wie|por qué|cuándo|dónde|quién|qué|pourquoi|quand|où|qui|que)\s*[?]?\s*$)re",
        });
        // Nothing is captured, as the whole text is the question. The word boundary keeps "is"
        // from matching "island hopping", and it is also why "kann" and "kannst" or "erklär" and
        // "erkläre" are listed separately. At least one character must follow the opener, so "can"
        // alone does not match.
        p.conversationalQuestionPatterns = compiled({
            uR"re((?i)^\s*(?:can|could|would|should|do|does|did|is|are|was|were|will|tell me|explain)\b.+[?]?\s*$)re",
            uR"re((?i)^\s*(?:kann|kannst|könnte|könntest|würde|würdest|ist|sind|war|waren|gibt|gibt es|erklär|erkläre|sag mir)\b.+[?]?\s*$)re",
        });
        return p;
    }();
    return patterns;
}

}  // namespace ploxen
