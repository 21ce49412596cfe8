#include "text/CommandPaddingNormalizer.h"

#include "platform/Regex.h"
#include "text/DictationRepairMarkerPolicy.h"
#include "text/SelfCorrectionResolver.h"
#include "text/TextTools.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

namespace ploxen::CommandPaddingNormalizer {

namespace {

// A spoken command is a sentence or two; a longer text is a dictated request whose words are all
// the user's, and is read as it stands.
constexpr qsizetype kPaddingLongestCommand = 600;
// Quoted words stand for themselves: each quotation is one private-use character while padding is
// looked for, so that no rule reaches into it.
constexpr char16_t kPaddingQuotationBase = 0xE000;
constexpr qsizetype kPaddingMostQuotations = 64;

QString paddingPattern(const char16_t* pattern)
{
    return QString::fromUtf16(pattern);
}

Regex paddingRegex(const QString& pattern)
{
    return Regex(pattern, Regex::CaseInsensitive);
}

// What may stand between a piece of padding and the command: blanks and sentence marks.
const QString& paddingSeparators()
{
    static const QString separators = paddingPattern(uR"re([\s,.;:!?\x{2026}-])re");
    return separators;
}

// The first words of the families' bare commands: reminders, timers, notes, quick answers,
// conversions, voice edits, translations and file requests.
const QString& paddingCommandOpenings()
{
    static const QString openings = paddingPattern(
        uR"re((?:remind|reminder|set|start|stop|pause|resume|cancel|end|kill|scrap|clear|take|make|add|put|jot|note|save|write|keep|)re"
        uR"re(remember|create|delete|trash|erase|scratch|undo|redo|lose|remove|translate|convert|change|rephrase|summari[sz]e|tell|show|)re"
        uR"re(give|find|look|search|check|move|copy|open|list|book|schedule|email|text|send|get|what|what['’]?s|whats|how|how['’]?s|)re"
        uR"re(when|where|who|which|is|are|will|does|do|timer|countdown|weather|new)\b)re");
    return openings;
}

struct PaddingQuotations {
    QString text;
    QStringList quoted;
};

PaddingQuotations paddingMaskQuotations(const QString& text)
{
    static const Regex quotations(paddingPattern(uR"re("[^"]*"|“[^”]*”|„[^“”]*[“”]|«[^»]*»)re"));
    PaddingQuotations out;
    out.text = TextTools::replaceEachMatch(quotations, text, [&out](const RegexMatch& match) -> std::optional<QString> {
        if (out.quoted.size() >= kPaddingMostQuotations)
            return std::nullopt;
        out.quoted << match.captured(0);
        return QString(QChar(char16_t(kPaddingQuotationBase + out.quoted.size() - 1)));
    });
    return out;
}

QString paddingUnmaskQuotations(const QString& text, const QStringList& quoted)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const qsizetype index = c.unicode() - kPaddingQuotationBase;
        if (index >= 0 && index < quoted.size())
            out += quoted[index];
        else
            out += c;
    }
    return out;
}

// German command words: there "um" is "at" ("um 5 Uhr") and "er" is "he", so neither is a filler
// unless a comma sets it off.
bool paddingLooksGerman(const QString& text)
{
    static const Regex german(paddingPattern(
        uR"re(\b(?:erinnere|erinnerung|uhr|mich|mir|bitte|morgen|heute|notiz|notiere|stelle|stell|setze|setz|wecker|übersetze|wetter|wie|ist|und|der|das|einen|eine|minuten|stunden|halb|viertel|zwei|drei|vier|fünf|sechs|sieben|acht|neun|zehn|zwölf)\b)re"));
    return german.matches(text);
}

// The last word before `position`, lower-cased, its punctuation trimmed.
QString paddingWordBefore(const QString& text, qsizetype position)
{
    const QStringList words = TextTools::words(text.left(position));
    return words.isEmpty() ? QString() : TextTools::trimmedOfPunctuation(words.last()).toLower();
}

// --- Fillers inside the command ------------------------------------------------------------------

// Words after which a filler breaks a phrase in two ("to, um, send"): the comma before the filler
// is the filler's even where the speaker lists things.
const QSet<QString>& paddingPhraseWords()
{
    static const QSet<QString> words{QStringLiteral("to"),   QStringLiteral("in"),   QStringLiteral("at"),   QStringLiteral("on"),
                                     QStringLiteral("for"),  QStringLiteral("the"),  QStringLiteral("a"),    QStringLiteral("an"),
                                     QStringLiteral("my"),   QStringLiteral("me"),   QStringLiteral("by"),   QStringLiteral("of"),
                                     QStringLiteral("with"), QStringLiteral("from"), QStringLiteral("about"), QStringLiteral("into"),
                                     QStringLiteral("is"),   QStringLiteral("be"),   QStringLiteral("and"),  QStringLiteral("or"),
                                     QStringLiteral("that"), QStringLiteral("this"), QStringLiteral("it"),   QStringLiteral("your"),
                                     QStringLiteral("our"),  QStringLiteral("some"), QStringLiteral("set"),  QStringLiteral("remind")};
    return words;
}

QString paddingWithoutInnerFillers(const QString& text, bool german)
{
    static const Regex inner(paddingRegex(paddingPattern(
        uR"re((\s*[,;]\s*|\s+)\b(uh+|uhm+|um+|erm+|er|ah+|eh+|ehm|äh+m?|öhm|hmm+|hm|mhm+|you know|like|i guess|let me think|let me see|let['’]s see)\b(\s*(?:[,;]|\.\.\.|\x{2026}))?(?=\s|$))re")));
    return TextTools::replaceEachMatch(inner, text, [&text, german](const RegexMatch& match) -> std::optional<QString> {
        const QString word = match.captured(2).toLower();
        const bool commaBefore = match.captured(1).contains(QLatin1Char(',')) || match.captured(1).contains(QLatin1Char(';'));
        const bool commaAfter = match.hasGroup(3);
        static const Regex alwaysFiller(QString::fromUtf16(u"^(?:uh+|uhm+|umm+|erm+|ehm|äh+m?|öhm|hmm+|hm|mhm+)$"));
        bool filler = false;
        if (alwaysFiller.matches(word))
            filler = true;
        else if (word == QLatin1String("um"))
            filler = !german || commaAfter;
        else if (word == QLatin1String("er"))
            filler = german ? commaBefore && commaAfter : commaBefore || commaAfter;
        else if (word.startsWith(QLatin1String("ah")) || word.startsWith(QLatin1String("eh")))
            filler = commaBefore || commaAfter;
        else
            filler = commaBefore && commaAfter;
        if (!filler)
            return std::nullopt;
        // The commas around a filler are the filler's, unless the speaker is listing things
        // ("milk, uh, eggs, bread"): then the one before it is the list's.
        const QString rest = text.left(match.start()) + text.mid(match.end());
        const bool listing = commaBefore && rest.contains(QLatin1Char(','))
                             && !paddingPhraseWords().contains(paddingWordBefore(text, match.start()));
        return listing ? QStringLiteral(", ") : QStringLiteral(" ");
    });
}

// --- Padding before the command ------------------------------------------------------------------

// "would you mind setting" asks to "set".
const QHash<QString, QString>& paddingGerunds()
{
    static const QHash<QString, QString> verbs = [] {
        QHash<QString, QString> map;
        for (const char* pair : {"setting:set", "reminding:remind", "taking:take", "making:make", "adding:add", "putting:put",
                                 "jotting:jot", "noting:note", "saving:save", "writing:write", "translating:translate",
                                 "converting:convert", "changing:change", "checking:check", "telling:tell", "showing:show",
                                 "giving:give", "finding:find", "looking:look", "searching:search", "moving:move", "copying:copy",
                                 "creating:create", "opening:open", "starting:start", "stopping:stop", "pausing:pause",
                                 "resuming:resume", "cancelling:cancel", "canceling:cancel", "deleting:delete", "erasing:erase",
                                 "scratching:scratch", "undoing:undo", "removing:remove", "scheduling:schedule", "booking:book",
                                 "rephrasing:rephrase", "summarizing:summarize", "summarising:summarise", "keeping:keep",
                                 "getting:get", "listing:list", "clearing:clear", "ending:end", "killing:kill"}) {
            const QStringList parts = QString::fromLatin1(pair).split(QLatin1Char(':'));
            map.insert(parts[0], parts[1]);
        }
        return map;
    }();
    return verbs;
}

struct PaddingRule {
    Regex regex;
    QString replacement;
    // The padding asks the command as a question ("can you ...?"): the question mark is its own.
    bool asks = false;
};

const std::vector<PaddingRule>& paddingLeadingRules()
{
    static const std::vector<PaddingRule> rules = [] {
        const QString s = paddingSeparators();
        // `words` at the start, with the separators around them; `after` must follow (a lookahead).
        const auto opening = [&s](const QString& words, const QString& after) {
            return QStringLiteral("^") + s + QStringLiteral("*(?:") + words + QStringLiteral(")(?=") + after + QStringLiteral(")") + s
                   + QStringLiteral("*");
        };
        const auto rule = [](const QString& pattern, const QString& replacement = QString(), bool asks = false) {
            return PaddingRule{paddingRegex(pattern), replacement, asks};
        };
        const QString separatorOrEnd = s + QStringLiteral("|$");
        std::vector<PaddingRule> out;
        // Lead-ins that take back what came before: unmistakable ones, and ones that are also
        // ordinary words and so count only set off by a mark ("wait, ...", "sorry, ..."); "look"
        // not where a filler only holds up the look it asks for ("look, uh, at my desktop").
        out.push_back(rule(opening(paddingPattern(uR"re(never\s*mind|forget\s+(?:it|that)|on\s+second\s+thoughts?|change\s+of\s+plans?)re"),
                                   separatorOrEnd)));
        out.push_back(rule(opening(paddingPattern(
                                       uR"re(actually|wait|hold\s+on|hang\s+on|one\s+sec(?:ond)?|sorry|oops|quick\s+question|one\s+more\s+thing|another\s+thing|by\s+the\s+way|(?:ok|okay|oh|no)\s+wait|let\s+me\s+(?:see|think)|let['’]?s\s+see|listen|look(?![\s,.;:!\x{2026}-]+(?:(?:uh+|uhm+|um+|erm+|er|ah+)[\s,.;:!\x{2026}-]+)*(?:at|in|into|inside|through|for|over)\b))re"),
                                   paddingPattern(uR"re(\s*[,.;:!\x{2026}-])re"))));
        // Fillers, greetings and politeness words; "right" only as a filler ("right, ...", "right so").
        out.push_back(rule(opening(paddingPattern(
                                       uR"re(hey|hi|hello|hiya|yo|ok|okay|okey|oh|ah+|uh+|uhm+|umm+|erm+|eh+|ehm|äh+m?|öhm|hmm+|hm|mhm+|yeah|yea|yep|yes|yup|ja|jup|jo|well|alright|all\s+right|so|anyway|anyways|also|just|please|pls|kindly|bitte|tuskel|ploxen|buddy|bro|good\s+(?:morning|afternoon|evening)|excuse\s+me|right(?=\s*[,.]|\s+(?:so|then|ok|okay|um|uh)\b))re"),
                                   separatorOrEnd)));
        // Polite openings that end in the command's own verb.
        out.push_back(rule(opening(paddingPattern(
                                       uR"re((?:i\s+was\s+wondering|i\s+wonder(?:ed)?|i['’]?m\s+wondering)\s+if\s+you\s+(?:could|can|would|might)(?:\s+(?:please|kindly|just))*)re"),
                                   separatorOrEnd),
                           QString(), true));
        out.push_back(rule(opening(paddingPattern(
                                       uR"re((?:do\s+you\s+(?:happen\s+to\s+)?know|any\s+idea|(?:i['’]?d|i\s+would)\s+(?:like|love)\s+to\s+know|i\s+(?:want|need)\s+to\s+know|i\s+wonder(?:ed)?|i\s+was\s+wondering|i['’]?m\s+wondering|i['’]?m\s+curious)(?:\s+(?:about|if\s+you\s+know))?)re"),
                                   s + paddingPattern(uR"re(*(?:what|how|when|where|who|which|whether|if|is|are|will)\b)re"))));
        // Asking for a thing: a timer, a reminder or a note is set or taken; anything else is asked
        // after ("could I get the weather in Paris").
        const QString askFor = paddingPattern(
            uR"re(^(?:(?:could|can|may|might)\s+i\s+(?:please\s+)?(?:get|have)|(?:i['’]?d|i\s+would)\s+like|i\s+(?:want|need)|i['’]?ll\s+(?:have|take)|get\s+me|give\s+me)(?:\s+me)?\s+)re");
        out.push_back(rule(askFor + paddingPattern(uR"re(((?:an?|another|one)\s+(?:[\w'’-]+\s+){0,4}?(?:timer|countdown|alarm)\b))re"),
                           QStringLiteral("set $1"), true));
        out.push_back(rule(askFor + paddingPattern(uR"re(((?:an?|another)\s+(?:quick\s+)?reminder\b))re"), QStringLiteral("set $1"), true));
        out.push_back(rule(askFor + paddingPattern(uR"re(((?:an?|another)\s+(?:quick\s+)?note\b))re"), QStringLiteral("take $1"), true));
        out.push_back(rule(paddingPattern(uR"re(^(?:could|can|may|might)\s+i\s+(?:please\s+)?(?:get|have|know)(?:\s+me)?\s+)re"),
                           QStringLiteral("what is "), true));
        // "tell me the weather in Paris", "give me the time in Tokyo": the live fact asked after.
        out.push_back(rule(paddingPattern(
                               uR"re(^(?:tell|give|get)\s+me\s+(?=the\s+(?:(?:current|local|latest)\s+)?(?:weather|forecast|temperature|time|date|exchange\s+rate|stock\s+price|share\s+price)\b))re"),
                           QStringLiteral("what is ")));
        out.push_back(rule(opening(paddingPattern(
                                       uR"re((?:could|can|would|will)\s+(?:you|ya|u)(?!\s+(?:like|mind)\b)(?:\s+(?:please|kindly|just|possibly|quickly|maybe|perhaps))*|(?:would|could)\s+you\s+be\s+(?:able|so\s+kind\s+as|kind\s+enough)\s+to|are\s+you\s+able\s+to|(?:is\s+it|would\s+it\s+be)\s+possible\s+(?:for\s+you\s+)?to|if\s+you\s+(?:could|can|would)(?:\s+please)?|(?:can|may)\s+i\s+ask\s+you\s+to|(?:i['’]?d|i\s+would)\s+(?:like|love)\s+(?:for\s+)?you\s+to|i\s+(?:want|need)\s+you\s+to|go\s+ahead\s+and)re"),
                                   s),
                           QString(), true));
        out.push_back(rule(opening(paddingPattern(
                                       uR"re((?:i['’]?d|i\s+would)\s+(?:like|love)\s+to|i\s+(?:want|wanna|need)\s+to|i\s+wanna|let['’]?s|let\s+us|help\s+me)re"),
                                   QStringLiteral("\\s+") + paddingCommandOpenings())));
        // "remind me please to ..."
        out.push_back(rule(paddingPattern(
                               uR"re(^((?:remind|set|start|stop|pause|resume|cancel|take|make|add|put|save|translate|convert|tell|show|give|find|check|move|copy|create|open|jot|note)(?:\s+(?:me|down|up))?)\s*,?\s+please\b\s*,?\s*)re"),
                           QStringLiteral("$1 ")));
        return out;
    }();
    return rules;
}

// "would you mind setting a timer" reads "set a timer".
std::optional<QString> paddingWithoutMindOpening(const QString& text)
{
    static const Regex mind(paddingRegex(paddingPattern(
        uR"re(^(?:do|would)\s+you\s+mind(?:\s+(?:just|please|quickly))*\s+(\w+ing)\b)re")));
    const std::optional<RegexMatch> match = mind.firstMatch(text);
    if (!match)
        return std::nullopt;
    const auto verb = paddingGerunds().constFind(match->captured(1).toLower());
    if (verb == paddingGerunds().constEnd())
        return std::nullopt;
    return *verb + text.mid(match->end());
}

// A leading "um" or "er": in German "um" is "at" and "er" is "he", so only set off by a mark.
std::optional<QString> paddingWithoutLeadingUmOrEr(const QString& text, bool german)
{
    static const Regex leading(paddingRegex(paddingPattern(uR"re(^[\s,.;:!?\x{2026}-]*(?:um|er)\b(\s*[,.;:!?\x{2026}-])?\s*)re")));
    const std::optional<RegexMatch> match = leading.firstMatch(text);
    if (!match || (german && !match->hasGroup(1)))
        return std::nullopt;
    return text.mid(match->end());
}

// --- Preamble ------------------------------------------------------------------------------------

// A short statement of the speaker's before the command ("I keep forgetting things, so ...",
// "I'm making pasta. Set a timer ..."). It goes only when the command stands on its own: it begins
// with a command's first word, says more than its cue ("remind me" alone reads its wording from the
// sentence before), and points back at nothing the statement named ("what's the weather there").
std::optional<QString> paddingWithoutPreamble(const QString& text, const std::function<QString(const QString&)>& leadingStripped,
                                              const std::function<bool(const QString&)>& isWholeShortCommand)
{
    static const Regex opener(paddingRegex(paddingPattern(
        uR"re(^(?:i|i['’]m|im|i\s+am|i['’]ve|i\s+have|i['’]ll|i['’]d|we|we['’]re|we['’]ve|my|our|it['’]s|it\s+is|there['’]s|there\s+is|this|today|tonight|honestly|basically|the\s+thing\s+is|long\s+story\s+short|as\s+usual|ugh|man|gosh|since|because|as)\b)re")));
    static const Regex causal(paddingRegex(QStringLiteral("^(?:since|because|as)\\b")));
    static const Regex connector(paddingRegex(paddingPattern(uR"re(\s*[,;]\s*(?:and\s+)?so\b|\s+(?:and\s+)?so\b|[.!?]+(?=\s)|,(?=\s))re")));
    static const Regex opening(paddingRegex(QStringLiteral("^") + paddingCommandOpenings()));
    // "is it", "is there" name nothing ("what time is it", "is there rain").
    static const Regex pointsBack(paddingRegex(QStringLiteral(
        R"((?<!\bis\s|\bare\s|\bwas\s|\bwill\s|\bdoes\s|\bdid\s)\b(?:there|it)\b|\b(?:its|them|him|her|he|she|they|those)\b)")));
    // A reminder cue with no wording of its own ("remind me an hour earlier") reminds of the
    // statement before it.
    static const Regex cueOnly(paddingRegex(QStringLiteral(
        R"(^(?:remind\s+me|(?:set\s+)?(?:a\s+)?reminder)\b(?!.*\b(?:to|that|about|of)\s+\w))")));
    if (!opener.matches(text))
        return std::nullopt;
    const bool causalPreamble = causal.matches(text);
    for (const RegexMatch& split : connector.allMatches(text)) {
        const QString before = text.left(split.start());
        if (TextTools::words(before).size() > 14)
            return std::nullopt;
        // A bare comma ends only a "since ..." or "because ..." clause.
        if (!causalPreamble && split.captured(0) == QLatin1String(","))
            continue;
        const QString after = TextTools::trimmed(text.mid(split.end()));
        const QString command = leadingStripped(after);
        // Two words are a command of their own only as a whole edit ("..., so scratch that").
        const bool shortEdit = TextTools::words(command).size() == 2 && isWholeShortCommand && isWholeShortCommand(command);
        if (!opening.matches(command) || (TextTools::words(command).size() < 3 && !shortEdit) || pointsBack.matches(command)
            || cueOnly.matches(command))
            continue;
        return after;
    }
    return std::nullopt;
}

// --- Padding after the command -------------------------------------------------------------------

// Words after which "please" or "thanks" are what is said ("say thanks", "send my thanks").
const QSet<QString>& paddingCourtesyObjects()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w : {"say", "says", "said", "saying", "tell", "tells", "telling", "told", "send", "sends", "sending", "sent",
                              "write", "writes", "writing", "wrote", "text", "texting", "reply", "replying", "answer", "give", "giving",
                              "a", "an", "the", "my", "our", "his", "her", "their", "big", "special", "and", "or", "with"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

// Words after which "for me" pads the command ("a timer for 10 minutes for me", "into French for
// me", "delete the last word for me", "sum this up for me"); after others it may be the wording
// ("ask Anna to wait for me").
bool paddingForMeFollows(const QString& word)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w : {"timer", "timers", "countdown", "reminder", "note", "alarm", "this", "that", "these", "those", "them",
                              "one", "second", "seconds", "sec", "secs", "minute", "minutes", "min", "mins", "hour", "hours", "hr",
                              "hrs", "day", "days", "am", "pm", "a.m", "p.m", "o'clock", "noon", "midnight", "today", "tomorrow",
                              "tonight", "morning", "afternoon", "evening", "dollar", "dollars", "euro", "euros", "pound", "pounds",
                              "yen", "franc", "francs", "bucks", "usd", "eur", "gbp", "english", "german", "french", "spanish",
                              "italian", "portuguese", "dutch", "japanese", "chinese", "korean", "russian", "arabic", "polish",
                              "turkish", "greek", "swedish", "norwegian", "danish", "word", "words", "sentence", "sentences", "bit",
                              "paragraph", "line", "up"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    if (words.contains(word))
        return true;
    for (const QChar c : word) {
        if (c.isDigit())
            return true;
    }
    return false;
}

std::optional<QString> paddingWithoutTail(const QString& text, bool german)
{
    static const Regex tail(paddingRegex(paddingPattern(
        uR"re(([\s,;.!?\x{2026}-]+)(?:(please\s+and\s+thank\s+you|thank\s+you(?:\s+(?:very\s+much|so\s+much|kindly))?|thanks(?:\s+(?:a\s+lot|so\s+much|a\s+bunch|in\s+advance))?|many\s+thanks|cheers|please|pls|bitte|danke(?:\s+schön)?)|(if\s+you\s+(?:can|could|would|please|don['’]?t\s+mind|do\s+not\s+mind)|if\s+possible|if\s+that['’]?s\s+(?:ok|okay|alright|possible)|when\s+you\s+(?:can|get\s+a\s+(?:chance|minute|moment|sec(?:ond)?))|real\s+quick)|((?:would|will|could|can)\s+you|ok|okay|alright|right|yeah|quickly|that['’]?s\s+(?:all|it)|that\s+is\s+all)|(for\s+me)|(uh+|uhm+|umm+|erm+|ehm|äh+m?|öhm|hmm+|um|er))[\s.!?\x{2026},]*$)re")));
    const std::optional<RegexMatch> match = tail.firstMatch(text);
    if (!match || match->start() == 0)
        return std::nullopt;
    const QString separator = match->captured(1);
    const bool setOff = separator.contains(QLatin1Char(',')) || separator.contains(QLatin1Char(';'))
                        || separator.contains(QLatin1Char('.')) || separator.contains(QLatin1Char('!'))
                        || separator.contains(QLatin1Char('?'));
    const QString before = paddingWordBefore(text, match->start());
    bool padding = false;
    if (match->hasGroup(2))
        padding = setOff || !paddingCourtesyObjects().contains(before);
    else if (match->hasGroup(3))
        padding = true;
    else if (match->hasGroup(4))
        padding = setOff;
    else if (match->hasGroup(5))
        padding = setOff || paddingForMeFollows(before);
    else if (match->hasGroup(6)) {
        const QString word = match->captured(6).toLower();
        padding = !german || setOff || (word != QLatin1String("um") && word != QLatin1String("er"));
    }
    if (!padding)
        return std::nullopt;
    return text.left(match->start());
}

// "set a timer for me for 10 minutes", "remind me, please, to ..."
QString paddingWithoutInnerCourtesy(const QString& text)
{
    static const Regex forMe(paddingRegex(QStringLiteral(R"(\b(timer|countdown|reminder|note|alarm)\s+for\s+me\b)")));
    static const Regex setOffPlease(paddingRegex(QStringLiteral(R"(\s*,\s*please\s*,\s*)")));
    return setOffPlease.replace(forMe.replace(text, QStringLiteral("$1")), QStringLiteral(" "));
}

// --- Tidying -------------------------------------------------------------------------------------

QString paddingTidied(const QString& text)
{
    static const Regex blanks(QStringLiteral("[ \\t]{2,}"));
    static const Regex blankBeforeMark(QStringLiteral("[ \\t]+([,.;:!?])"));
    static const Regex doubledComma(QStringLiteral(",\\s*,"));
    static const QString leadingMarks = QString::fromUtf16(u" \t\n\r,.;:!?\u2026-");
    static const QString trailingMarks = QString::fromUtf16(u" \t\n\r,;:-");
    QString out = doubledComma.replace(text, QStringLiteral(","));
    out = blankBeforeMark.replace(blanks.replace(out, QStringLiteral(" ")), QStringLiteral("$1"));
    qsizetype start = 0;
    while (start < out.size() && leadingMarks.contains(out.at(start)))
        ++start;
    qsizetype end = out.size();
    while (end > start && trailingMarks.contains(out.at(end - 1)))
        --end;
    return out.mid(start, end - start);
}

bool paddingHasWords(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || (c.unicode() >= kPaddingQuotationBase && c.unicode() < kPaddingQuotationBase + kPaddingMostQuotations))
            return true;
    }
    return false;
}

QString paddingStrippedLeading(const QString& text, bool german)
{
    QString out = text;
    bool asked = false;
    for (int pass = 0; pass < 16; ++pass) {
        QString next = paddingTidied(out);
        bool askedNow = false;
        for (const PaddingRule& rule : paddingLeadingRules()) {
            const QString replaced = rule.regex.replaceFirst(next, rule.replacement);
            askedNow = askedNow || (rule.asks && replaced != next);
            next = replaced;
        }
        if (const std::optional<QString> stripped = paddingWithoutLeadingUmOrEr(next, german))
            next = *stripped;
        if (const std::optional<QString> verb = paddingWithoutMindOpening(next)) {
            next = *verb;
            askedNow = true;
        }
        next = paddingTidied(next);
        if (next == out || !paddingHasWords(next))
            break;
        out = next;
        asked = asked || askedNow;
    }
    if (asked && out.endsWith(QLatin1Char('?')))
        out.chop(1);
    return out;
}

QString paddingStripped(const QString& text, bool german, const std::function<bool(const QString&)>& isWholeShortCommand)
{
    QString out = text;
    for (int pass = 0; pass < 16; ++pass) {
        QString next = paddingStrippedLeading(out, german);
        if (const std::optional<QString> command = paddingWithoutPreamble(
                next, [german](const QString& rest) { return paddingStrippedLeading(rest, german); }, isWholeShortCommand))
            next = paddingStrippedLeading(*command, german);
        while (const std::optional<QString> shorter = paddingWithoutTail(next, german)) {
            if (!paddingHasWords(*shorter))
                break;
            next = paddingTidied(*shorter);
        }
        next = paddingTidied(paddingWithoutInnerCourtesy(next));
        if (next == out)
            break;
        out = next;
    }
    return out;
}

// Spoken self-corrections resolved as in dictation. A correction of the command's wording ("remind
// me in 20 minutes to buy milk, actually make that oat milk") is resolved in the wording alone:
// the command's own words before it are no part of what is corrected.
QString paddingResolvedCorrections(const QString& text)
{
    if (text.size() < 11)
        return text;
    const QString whole = SelfCorrectionResolver::resolveSelfCorrections(text);
    if (whole != text || !SelfCorrectionResolver::containsSelfCorrectionMarker(text))
        return whole;
    static const Regex wordingStart(paddingRegex(QStringLiteral(R"((?:\s(?:to|that|about|saying)\s|:\s*))")));
    const auto markers = DictationRepairMarkerPolicy::findMarkers(text, DictationRepairMarkerPolicy::MarkerStrength::any);
    qsizetype start = -1;
    for (const RegexMatch& match : wordingStart.allMatches(text)) {
        if (!markers.isEmpty() && match.end() <= markers.first().first)
            start = match.end();
    }
    if (start <= 0)
        return whole;
    const QString wording = text.mid(start);
    const QString corrected = SelfCorrectionResolver::resolveSelfCorrections(wording);
    return corrected == wording ? whole : text.left(start) + corrected;
}

}  // namespace

QString commandText(const QString& transcript, const std::function<bool(const QString& command)>& isWholeShortCommand)
{
    const QString trimmed = TextTools::trimmed(transcript);
    if (trimmed.isEmpty() || trimmed.size() > kPaddingLongestCommand)
        return trimmed;
    const PaddingQuotations masked = paddingMaskQuotations(trimmed);
    const bool german = paddingLooksGerman(masked.text);
    // The padding around the command first, so that a filler inside it is judged by the command's
    // own commas alone.
    QString out = paddingStripped(paddingTidied(masked.text), german, isWholeShortCommand);
    out = paddingStripped(paddingTidied(paddingWithoutInnerFillers(out, german)), german, isWholeShortCommand);
    // The same resolution dictation gets ("buy milk, sorry, oat milk" keeps "buy oat milk"); what
    // the correction leaves may open or close with padding again.
    const QString resolved = paddingResolvedCorrections(out);
    if (resolved != out)
        out = paddingStripped(paddingTidied(resolved), german, isWholeShortCommand);
    out = paddingUnmaskQuotations(paddingTidied(out), masked.quoted);
    return paddingHasWords(out) ? out : trimmed;
}

}  // namespace ploxen::CommandPaddingNormalizer
