#include "text/CommandPaddingNormalizer.h"

#include "platform/Regex.h"
#include "records/SpokenApplicationNames.h"
#include "text/DictationRepairMarkerPolicy.h"
#include "text/SelfCorrectionResolver.h"
#include "text/TextTools.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
// The padding before the command is read in a window at the start of the text, so that taking
// one piece off costs what the piece is long, not what the text is: at least this long, and
// widened when a pass leaves less than the margin of it (a rule may have needed more to see).
constexpr qsizetype kPaddingLeadingWindow = 128;
constexpr qsizetype kPaddingLeadingMargin = 48;
constexpr int kPaddingPreambleMostSplits = 32;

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
// conversions, voice edits, translations, messages and file requests.
const QString& paddingCommandOpenings()
{
    static const QString openings = paddingPattern(
        uR"re((?:remind|reminder|set|start|begin|stop|pause|resume|cancel|end|kill|scrap|clear|take|make|add|put|jot|note|brain|braindump|save|write|keep|)re"
        uR"re(remember|create|delete|trash|erase|scratch|undo|redo|lose|remove|replace|swap|translate|convert|change|rephrase|summari[sz]e|tell|show|)re"
        uR"re(give|find|look|search|check|move|copy|duplicate|rename|drag|drop|stick|place|shift|transfer|relocate|leave|stash|organi[sz]e|tidy|)re"
        uR"re(open|list|book|schedule|email|text|message|shoot|ping|send|get|what|what['’]?s|whats|how|how['’]?s|)re"
        uR"re(when|where|who|which|is|are|will|does|do|timer|countdown|track|weather|new|turn)\b)re");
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
    static const QStringList words = QString::fromUtf16(
        u"erinnere erinnerung uhr mich mir bitte morgen heute notiz notiere stelle stell setze setz wecker übersetze wetter wie "
        u"ist und der das den dem einen eine minuten stunden halb viertel zwei drei vier fünf sechs sieben acht neun zehn zwölf "
        u"kannst könntest würdest erinnern stopp stoppe stoppen beende beenden lösche brich weck wecke wecken die meine meinen mein "
        u"benenne benenn verschiebe verschieb kopiere kopier finde suche öffne lege mache rückgängig zurück")
                                         .split(QLatin1Char(' '));
    static const Regex german(QStringLiteral("\\b(?:") + words.join(QLatin1Char('|')) + QStringLiteral(")\\b"));
    // A word the pattern finds has none of the words' letters beside it (a letter there would be
    // a word character, and no boundary): a text with no run of those letters that is one of the
    // words is passed over without the pattern.
    static const QSet<QString> wordSet(words.cbegin(), words.cend());
    static const QString letters = [] {
        QString all;
        for (const QString& word : words) {
            for (const QChar c : word) {
                if (!all.contains(c))
                    all += c;
            }
        }
        return all;
    }();
    // A sentence opens with a capital ("Erinnerung um 10: ..."), and nouns are written with one.
    const QString lower = text.toLower();
    bool candidate = false;
    for (qsizetype at = 0; at < lower.size() && !candidate;) {
        qsizetype end = at;
        while (end < lower.size() && letters.contains(lower.at(end)))
            ++end;
        candidate = end > at && wordSet.contains(lower.mid(at, end - at));
        at = end + 1;
    }
    return candidate && german.matches(lower);
}

bool paddingIsBlank(QChar c)
{
    return TextTools::isWhitespace(c.unicode());
}

// What may stand between padding and the words around it: blanks and sentence marks.
bool paddingIsSeparator(QChar c)
{
    static const QString marks = QString::fromUtf16(u",;.!?\u2026-");
    return paddingIsBlank(c) || marks.contains(c);
}

// The last word before `position`, lower-cased, its punctuation trimmed. Reads back from
// `position` only as far as that word.
QString paddingWordBefore(const QString& text, qsizetype position)
{
    qsizetype end = std::min(position, text.size());
    while (end > 0 && paddingIsBlank(text.at(end - 1)))
        --end;
    qsizetype start = end;
    while (start > 0 && !paddingIsBlank(text.at(start - 1)))
        --start;
    return TextTools::trimmedOfPunctuation(text.mid(start, end - start)).toLower();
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
                                     QStringLiteral("our"),  QStringLiteral("some"), QStringLiteral("set"),  QStringLiteral("remind"),
                                     QStringLiteral("new")};
    return words;
}

QString paddingWithoutInnerFillers(const QString& text, bool german)
{
    const qsizetype commas = text.count(QLatin1Char(','));
    static const Regex inner(paddingRegex(paddingPattern(
        uR"re((\s*[,;]\s*|\s+)\b(uh+|uhm+|um+|erm+|er|ah+|eh+|ehm|äh+m?|öhm|hmm+|hm|mhm+|you know|like|i guess|let me think|let me see|let['’]s see)\b(\s*(?:[,;]|\.\.\.|\x{2026}))?(?=\s|$))re")));
    return TextTools::replaceEachMatch(inner, text, [&text, german, commas](const RegexMatch& match) -> std::optional<QString> {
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
        const bool commaElsewhere = commas > match.captured(0).count(QLatin1Char(','));
        const bool listing = commaBefore && commaElsewhere && !paddingPhraseWords().contains(paddingWordBefore(text, match.start()));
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

// The first characters a text may begin with for a pattern anchored at its start to match there,
// learnt from the pattern itself the first time a text begins with each: a rule read on every pass
// over every command is passed over at once where the text cannot open with it.
class PaddingStartGate {
public:
    explicit PaddingStartGate(const Regex& regex) : regex_(regex), anchored_(regex.pattern().startsWith(QLatin1Char('^'))) {}

    bool mayMatch(const QString& text) const
    {
        if (!anchored_ || text.isEmpty() || text.front().unicode() >= kLearnt)
            return true;
        const char16_t first = text.front().unicode();
        std::atomic<std::uint8_t>& known = known_[first];
        std::uint8_t answer = known.load(std::memory_order_relaxed);
        if (answer == kUnknown) {
            answer = regex_.mayMatchAtStartOfTextBeginningWith(QString(QChar(first))) ? kMay : kCannot;
            known.store(answer, std::memory_order_relaxed);
        }
        return answer == kMay;
    }

private:
    static constexpr char16_t kLearnt = 0x250;  // Latin letters and marks; any other is read
    static constexpr std::uint8_t kUnknown = 0;
    static constexpr std::uint8_t kMay = 1;
    static constexpr std::uint8_t kCannot = 2;
    const Regex regex_;
    const bool anchored_;
    mutable std::array<std::atomic<std::uint8_t>, kLearnt> known_{};
};

struct PaddingRule {
    Regex regex;
    QString replacement;
    // The padding asks the command as a question ("can you ...?"): the question mark is its own.
    bool asks = false;
    std::shared_ptr<const PaddingStartGate> gate;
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
            return PaddingRule{paddingRegex(pattern), replacement, asks, nullptr};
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
                                       uR"re(hey|hi|hello|hiya|yo|ok|okay|okey|oh|ah+|uh+|uhm+|umm+|erm+|eh+|ehm|äh+m?|öhm|hmm+|hm|mhm+|yeah|yea|yep|yes|yup|ja|jup|jo|well|alright|all\s+right|so|anyway|anyways|also|just|please|pls|kindly|bitte|buddy|bro|good\s+(?:morning|afternoon|evening)|excuse\s+me|right(?=\s*[,.]|\s+(?:so|then|ok|okay|um|uh)\b))re")
                                       + QLatin1Char('|') + SpokenApplicationNames::pattern(),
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
            uR"re(^(?:(?:could|can|may|might)\s+(?:i|we)\s+(?:please\s+)?(?:get|have)|(?:i['’]?d|i\s+would|we['’]?d|we\s+would)\s+like|(?:i|we)\s+(?:want|need)|i['’]?ll\s+(?:have|take)|get\s+me|give\s+me)(?:\s+me)?\s+)re");
        out.push_back(rule(askFor + paddingPattern(uR"re(((?:an?|another|one)\s+(?:[\w'’-]+\s+){0,4}?(?:timer|countdown|alarm)\b))re"),
                           QStringLiteral("set $1"), true));
        out.push_back(rule(askFor + paddingPattern(uR"re(((?:an?|another)\s+(?:[\w'’-]+\s+){0,3}?reminder\b))re"), QStringLiteral("set $1"), true));
        out.push_back(rule(askFor + paddingPattern(uR"re(((?:an?|another)\s+(?:quick\s+)?note\b))re"), QStringLiteral("take $1"), true));
        // A new folder is made ("I need a new folder in my documents called Receipts", "can I have
        // a Receipts folder on the desktop"), and a file wanted elsewhere is moved or copied there
        // ("I'd like report.pdf moved to the Archive folder"): each the change it asks for.
        out.push_back(rule(askFor + paddingPattern(
                                        uR"re(((?:an?|another)\s+(?:new\s+)?(?:empty\s+)?(?:(?!(?:in|on|inside|under|to|into|at|from|of|with|for|called|named|titled)\b)[\w'’-]+\s+){0,3}?(?:folder|directory|subfolder)\b))re"),
                           QStringLiteral("make $1"), true));
        // Only files are moved so: "my car needs to go in for a service" is no move.
        const QString files = paddingPattern(
            uR"re(((?:[\w'’.-]+\s+){0,5}?(?:[\w'’-]+\.[a-z0-9]{2,5}|(?:pdfs?|files?|documents?|docs|folders?|invoices?|receipts?|photos?|pictures?|images?|screenshots?|spreadsheets?|reports?|letters?|scans?|downloads?|tickets?|contracts?|leases?|statements?))(?:\s+files?)?))re");
        const QString toAPlace = paddingPattern(uR"re(\s+(?=(?:to|into|in|onto|over\s+to|back\s+to)\s))re");
        // Or anything at all, named by its own words ("the boat papers", "my tax return"), where
        // it goes is a folder: a home folder by its name, one called a folder, a path. "I'd like
        // the meeting moved to Friday" names no folder, and is no move of files. Only a thing's
        // name: no clause of its own ("I want to find the files I copied to Backup").
        const QString thing = paddingPattern(
            uR"re(((?:(?!(?:to|i|we|you|they|he|she|that|which|who|whom)\b)[\w'’.-]+\s+){0,5}?(?!(?:to|i|we|you|they|he|she|that|which|who|whom)\b)[\w'’.-]+))re");
        const QString toAFolder = paddingPattern(
            uR"re(\s+(?=(?:to|into|in|onto|over\s+to|back\s+to)\s+(?:(?:the|my|our)\s+)?(?:(?:desktop|documents|downloads|pictures|music|videos|home\s+folder)\b|(?:[\w'’.-]+\s+){1,3}?(?:folder|directory)\b|~?/)))re");
        const QString moved = paddingPattern(uR"re(\s+(?:moved|put|placed|filed|transferred))re");
        const QString copied = paddingPattern(uR"re(\s+(?:copied|duplicated))re");
        out.push_back(rule(askFor + files + moved + toAPlace, QStringLiteral("move $1 "), true));
        out.push_back(rule(askFor + files + copied + toAPlace, QStringLiteral("copy $1 "), true));
        out.push_back(rule(askFor + thing + moved + toAFolder, QStringLiteral("move $1 "), true));
        out.push_back(rule(askFor + thing + copied + toAFolder, QStringLiteral("copy $1 "), true));
        // "report.pdf needs to go into Documents", "the invoices should be moved to Archive", "the
        // boat papers need to go in my documents".
        const QString notAQuestion = QStringLiteral("^(?!(?:what|which|who|how|where|when|why|does|do|did|is|are)\\b)");
        const QString needsToGo =
            paddingPattern(uR"re(\s+(?:(?:needs|need|has|have|ought)\s+to|should)\s+(?:go|be\s+moved|be\s+put))re");
        out.push_back(rule(notAQuestion + files + needsToGo + toAPlace, QStringLiteral("move $1 "), true));
        out.push_back(rule(notAQuestion + thing + needsToGo + toAFolder, QStringLiteral("move $1 "), true));
        // Said without a verb at all ("a new folder called Receipts in Documents, please").
        out.push_back(rule(paddingPattern(uR"re(^((?:an?|another)\s+new\s+(?:empty\s+)?(?:folder|directory|subfolder)\b))re"),
                           QStringLiteral("make $1"), true));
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
        // "stell bitte einen Timer ...", "erinnere mich doch mal ...", "stopp bitte den Timer".
        out.push_back(rule(paddingPattern(
                               uR"re(^((?:stell|stelle|setz|setze|mach|mache|start|starte|stopp|stoppe|stop|beende|lösche|brich|halt|halte|pausiere|erinnere|erinner|weck|wecke|erstell|erstelle|leg|lege|lass|lasse|zeig|zeige)(?:\s+(?:mir|mich|uns))?)\s*,?\s+(?:bitte|mal|doch|kurz|eben|schnell)(?:\s+(?:bitte|mal|doch|kurz|eben|schnell))*\b\s*,?\s*)re"),
                           QStringLiteral("$1 ")));
        for (PaddingRule& made : out)
            made.gate = std::make_shared<const PaddingStartGate>(made.regex);
        return out;
    }();
    return rules;
}

// "Kannst du mich morgen um acht an den Müll erinnern?", "Könntest du bitte einen Timer auf fünf
// Minuten stellen?", "Kannst du mich um sechs wecken?", "Kannst du den Timer stoppen?": the German
// question puts the command's verb last, so what is left without it is the command said as an
// infinitive ("mich morgen um acht an den Müll erinnern", "mich daran erinnern, die Wäsche
// aufzuhängen", "einen Timer auf fünf Minuten stellen"), as it is also said bare. Only a
// reminder's, a wake-up's or a timer's: other requests read their question whole.
std::optional<QString> paddingWithoutGermanAsking(const QString& text)
{
    static const Regex asking(paddingRegex(paddingPattern(
        uR"re(^(?:(?:kannst|könntest|konntest|würdest|wurdest)\s+du|(?:können|konnen|könnten|konnten|würden|wurden)\s+sie)(?:\s+(?:bitte|mal|kurz|eben|schnell|noch|vielleicht|gerade))*[\s,]+(.+?)[\s?.!]*$)re")));
    static const Regex command(paddingRegex(paddingPattern(
        uR"re(\b(?:(?:mich|uns)\b.*\berinnern\b.*|(?:mich|uns)\b.*\b(?:wecken|aufwecken)|(?:timer|countdown|wecker|kurzzeitwecker|eieruhr|erinnerung|arbeitstimer|zeiterfassung)\b.*\b(?:stellen|setzen|einstellen|starten|stoppen|beenden|abbrechen|löschen|loschen|anhalten|pausieren|fortsetzen|ausmachen|ausschalten|erstellen|anlegen|machen|laufen\s+lassen|weiterlaufen\s+lassen))(?:\s+bitte)?$)re")));
    const std::optional<RegexMatch> match = asking.firstMatch(text);
    if (!match || !command.firstMatch(match->captured(1)))
        return std::nullopt;
    return match->captured(1);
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

// A character of a word, as a pattern's word boundary reads it.
bool paddingIsBoundaryWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c.category() == QChar::Punctuation_Connector;
}

// Where `text` goes on after the "um"s and "er"s that open it; 0 when none does. In German "um" is
// "at" and "er" is "he", so there only one set off by a mark is a filler.
qsizetype paddingAfterLeadingUmOrEr(const QString& text, bool german)
{
    static const QString marks = QString::fromUtf16(u",.;:!?\u2026-");
    const qsizetype size = text.size();
    qsizetype after = 0;
    for (;;) {
        qsizetype at = after;
        while (at < size && (paddingIsBlank(text.at(at)) || marks.contains(text.at(at))))
            ++at;
        if (at + 2 > size)
            break;
        const QString word = text.mid(at, 2).toLower();
        if (word != QLatin1String("um") && word != QLatin1String("er"))
            break;
        at += 2;
        if (at < size && paddingIsBoundaryWordCharacter(text.at(at)))
            break;
        qsizetype mark = at;
        while (mark < size && paddingIsBlank(text.at(mark)))
            ++mark;
        const bool setOff = mark < size && marks.contains(text.at(mark));
        if (german && !setOff)
            break;
        at = setOff ? mark + 1 : at;
        while (at < size && paddingIsBlank(text.at(at)))
            ++at;
        after = at;
    }
    return after;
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
    // statement before it; one before a question ("remind me what's on tomorrow") asks it.
    static const Regex cueOnly(paddingRegex(QStringLiteral(
        R"(^(?:remind\s+me|(?:set\s+)?(?:a\s+)?reminder)\b)"
        R"((?!\s+(?:again\s+)?(?:what|what's|whats|when|where|who|whom|whose|which|how|whether|if)\b)(?!.*\b(?:to|that|about|of)\s+\w))")));
    if (!opener.matches(text))
        return std::nullopt;
    const bool causalPreamble = causal.matches(text);
    int splits = 0;
    for (const RegexMatch& split : connector.allMatches(text)) {
        // A preamble is a sentence or two: marks with no words between them end none.
        if (++splits > kPaddingPreambleMostSplits)
            return std::nullopt;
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

QSet<QString> paddingWordSet(std::initializer_list<const char*> list)
{
    QSet<QString> set;
    for (const char* word : list)
        set.insert(QString::fromUtf8(word));
    return set;
}

// Words after which "please" or "thanks" are what is said ("say thanks", "send my thanks", "reply
// with thanks", "Nachricht an Mama, dass danke").
const QSet<QString>& paddingCourtesyObjects()
{
    static const QSet<QString> words = paddingWordSet(
        {"say", "says", "said", "saying", "tell", "tells", "telling", "told", "send", "sends", "sending", "sent", "write", "writes",
         "writing", "wrote", "text", "texting", "reply", "replying", "answer", "give", "giving", "a", "an", "the", "my", "our", "his",
         "her", "their", "big", "special", "and", "or", "with", "dass"});
    return words;
}

// The words a courtesy may be made of, as a command's own words: none of them names whom a message
// goes to.
const QSet<QString>& paddingCourtesyWords()
{
    static const QSet<QString> words =
        paddingWordSet({"please", "pls", "bitte", "thanks", "thank", "you", "cheers", "ta", "danke", "many", "much"});
    return words;
}

// Words whose content follows them at once: the text to translate, type or format, a note's words
// ("translate thank you", "type thanks", "take a note thank you", "note to self thanks", "jot down
// thanks", "bold thank you").
const QSet<QString>& paddingContentCarriers()
{
    static const QSet<QString> words = paddingWordSet(
        {"translate", "translating", "type", "typing", "dictate", "insert", "bold", "italic", "note", "saying", "reading", "reads", "quote"});
    return words;
}

// Words that carry what follows them after the word before them: "jot down", "write down", "note
// to self" (not "write it down").
bool paddingCarriesAfter(const QString& word, const QString& wordBefore)
{
    static const QSet<QString> putDown = paddingWordSet({"jot", "write", "put", "note", "take", "get"});
    return (word == QLatin1String("down") && putDown.contains(wordBefore)) || (word == QLatin1String("self") && wordBefore == QLatin1String("to"));
}

// Verbs that carry words to someone: their content follows the one it goes to ("tell Bob thank you",
// "text Anna thanks", "reply to Tom thanks", "message the whole team thanks").
const QSet<QString>& paddingAddressingVerbs()
{
    static const QSet<QString> words = paddingWordSet(
        {"tell", "tells", "told", "telling", "text", "texts", "texted", "texting", "message", "messaging", "email", "e-mail", "emailing",
         "mail", "ping", "reply", "replying", "answer", "respond", "write", "writes", "writing", "wrote", "send", "sends", "sending",
         "sent", "give", "giving", "wish", "say", "says", "said", "saying"});
    return words;
}

// Of those, the verbs that also take a thing ("send the report", "email the file"): a thing after
// them is no one the words go to.
const QSet<QString>& paddingThingVerbs()
{
    static const QSet<QString> words = paddingWordSet(
        {"send", "sends", "sending", "sent", "give", "giving", "email", "e-mail", "emailing", "mail", "write", "writes", "writing", "wrote"});
    return words;
}

const QSet<QString>& paddingLanguageNames()
{
    static const QSet<QString> words = paddingWordSet({"english", "german", "french", "spanish", "italian", "portuguese", "dutch",
                                                       "japanese", "chinese", "korean", "russian", "arabic", "polish", "turkish", "greek",
                                                       "swedish", "norwegian", "danish"});
    return words;
}

// "uh", "uhh", "uhm", "umm", "erm", "ehm", "äh", "ähm", "öhm", "hmm", "um", "er" (lower-case):
// tested letter by letter, as it is asked of every word a courtesy is read back over.
bool paddingIsTailFiller(QStringView word)
{
    const qsizetype size = word.size();
    if (size < 2 || size > 12)
        return false;
    const auto run = [word](qsizetype from, char16_t c) {
        qsizetype at = from;
        while (at < word.size() && word.at(at) == QChar(c))
            ++at;
        return at - from;
    };
    if (word == u"um" || word == u"er" || word == u"ehm" || word == u"öhm")
        return true;
    switch (word.at(0).unicode()) {
    case u'u': {
        const qsizetype hs = run(1, u'h');
        if (hs > 0)
            return 1 + hs == size || (hs == 1 && run(2, u'm') == size - 2);  // uh+, uhm+
        return run(1, u'm') >= 2 && run(1, u'm') == size - 1;                 // umm+
    }
    case u'e': return word.at(1) == QLatin1Char('r') && run(2, u'm') == size - 2 && size > 2;  // erm+
    case u'h': return word.at(1) == QLatin1Char('m') && run(1, u'm') == size - 1 && size > 2;  // hmm+
    case u'\u00e4': {
        const qsizetype hs = run(1, u'h');
        return hs > 0 && (1 + hs == size || (2 + hs == size && word.at(size - 1) == QLatin1Char('m')));  // äh+m?
    }
    default: return false;
    }
}

// Whether the word from `start` to `end` is a filler: "uh", "erm...", or a "like" between commas
// ("translate, like, thank you").
bool paddingIsFillerAt(const QString& text, qsizetype start, qsizetype end)
{
    const QString word = TextTools::trimmedOfPunctuation(text.mid(start, end - start)).toLower();
    if (paddingIsTailFiller(word))
        return true;
    if (word != QLatin1String("like"))
        return false;
    qsizetype before = start;
    while (before > 0 && paddingIsSeparator(text.at(before - 1)))
        --before;
    qsizetype after = end;
    while (after < text.size() && paddingIsSeparator(text.at(after)))
        ++after;
    const QStringView left = QStringView(text).mid(before, start - before);
    const QStringView right = QStringView(text).mid(start, after - start);
    return left.contains(QLatin1Char(',')) && right.contains(QLatin1Char(','));
}

// The words before `position`, nearest first, lower-cased and trimmed of punctuation, fillers left
// out: at most `count`, read back only as far as they go.
QStringList paddingWordsBefore(const QString& text, qsizetype position, int count)
{
    QStringList words;
    words.reserve(count);
    qsizetype at = std::min(position, text.size());
    while (words.size() < count) {
        while (at > 0 && paddingIsBlank(text.at(at - 1)))
            --at;
        if (at == 0)
            break;
        const qsizetype end = at;
        while (at > 0 && !paddingIsBlank(text.at(at - 1)))
            --at;
        if (!paddingIsFillerAt(text, at, end))
            words << TextTools::trimmedOfPunctuation(text.mid(at, end - at)).toLower();
    }
    return words;
}

// Whether `words` (in the order said) name whom a verb's words go to: a name or two ("Bob", "my
// mum", "the whole team", after "to" or "back to"), or no one ("reply thanks").
bool paddingNamesAddressee(QStringList words, bool verbTakesThings)
{
    static const QSet<QString> determiners = paddingWordSet({"the", "my", "our", "your", "his", "her", "their"});
    static const QSet<QString> things = paddingWordSet({"a", "an", "the", "this", "that", "these", "those", "it", "some"});
    static const QSet<QString> noOne = paddingWordSet({"it", "this", "that", "these", "those"});
    if (!words.isEmpty() && words.first() == QLatin1String("back"))
        words.removeFirst();
    if (!words.isEmpty() && words.first() == QLatin1String("to"))
        words.removeFirst();
    if (words.isEmpty())
        return true;
    if (words.size() > 3 || (words.size() == 3 && !determiners.contains(words.first())))
        return false;
    if (verbTakesThings && things.contains(words.first()))
        return false;
    for (const QString& word : words) {
        if (word.isEmpty() || paddingCourtesyWords().contains(word) || noOne.contains(word))
            return false;
    }
    return true;
}

// Whether the courtesy from `position` is what the words before it carry, not said to us: after a
// word of what is said ("say thanks", "a big thank you"), a colon ("note: thank you"), "the French
// for" or "change it to"; and a thanks also as the whole of what is translated, typed or noted
// ("translate thank you") or of what a message says ("text Anna thanks", "tell Bob thank you").
// "please" asks, so only what is said carries it ("say please", not "text Anna please").
bool paddingCourtesyIsCarried(const QString& text, qsizetype position, bool thanking)
{
    static const QSet<QString> namedForIt = paddingWordSet({"word", "phrase", "expression", "term"});
    static const QSet<QString> changedToIt = paddingWordSet({"it", "this", "that", "sentence", "word", "paragraph", "line"});
    static const QSet<QString> pointedAt = paddingWordSet({"the", "a", "that", "this"});
    qsizetype mark = position;
    while (mark > 0 && paddingIsBlank(text.at(mark - 1)))
        --mark;
    if (mark > 0 && text.at(mark - 1) == QLatin1Char(':'))
        return true;
    // A "please" is carried only by the word or two before it.
    const QStringList before = paddingWordsBefore(text, position, thanking ? 5 : 2);
    if (before.isEmpty())
        return false;
    const QString& last = before.first();
    if (paddingCourtesyObjects().contains(last))
        return true;
    // "the word please", not "the last word please".
    if (before.size() > 1 && namedForIt.contains(last) && pointedAt.contains(before[1]))
        return true;
    if (before.size() > 1 && last == QLatin1String("for")
        && (paddingLanguageNames().contains(before[1]) || namedForIt.contains(before[1])))
        return true;
    if (before.size() > 1 && last == QLatin1String("to") && changedToIt.contains(before[1]))
        return true;
    if (!thanking)
        return false;
    if (paddingContentCarriers().contains(last) || (before.size() > 1 && paddingCarriesAfter(last, before[1])))
        return true;
    for (qsizetype verb = 0; verb < before.size(); ++verb) {
        if (paddingAddressingVerbs().contains(before[verb])) {
            QStringList addressee;
            for (qsizetype word = verb - 1; word >= 0; --word)
                addressee << before[word];
            return paddingNamesAddressee(addressee, paddingThingVerbs().contains(before[verb]));
        }
        if (paddingCourtesyWords().contains(before[verb]))
            return false;
    }
    return false;
}

bool paddingIsAsking(const QString& courtesy)
{
    return courtesy == QLatin1String("please") || courtesy == QLatin1String("pls") || courtesy == QLatin1String("bitte");
}

bool paddingSetOff(const QString& separator)
{
    return separator.contains(QLatin1Char(',')) || separator.contains(QLatin1Char(';')) || separator.contains(QLatin1Char('.'))
           || separator.contains(QLatin1Char('!')) || separator.contains(QLatin1Char('?'));
}

// Whether the marks before a courtesy (`separator`, from `gapStart`) set it off from the words
// before it. The marks around a filler between are the filler's ("translate, uh, thank you",
// "translate erm... thank you"), which goes later as a filler inside the command.
bool paddingCourtesySetOff(const QString& text, qsizetype gapStart, const QString& separator)
{
    if (!paddingSetOff(separator))
        return false;
    qsizetype fillerStart = gapStart;
    while (fillerStart > 0 && !paddingIsSeparator(text.at(fillerStart - 1)))
        --fillerStart;
    return fillerStart == gapStart || !paddingIsFillerAt(text, fillerStart, gapStart);
}

// Words after which "for me" pads the command ("a timer for 10 minutes for me", "into French for
// me", "delete the last word for me", "sum this up for me", "add it to my calendar on Monday at
// eleven for me"); after others it may be the wording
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
                              "paragraph", "line", "up", "calendar", "monday", "tuesday", "wednesday", "thursday", "friday",
                              "saturday", "sunday", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                              "eleven", "twelve"})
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

enum class PaddingTail { courtesy, condition, tag, restated, forMe, filler };

// The phrases that may close a command as padding, lower-cased, one blank between words; the
// same ask put again is read by its parts (paddingRestatedKind).
const QHash<QString, PaddingTail>& paddingTailPhrases()
{
    static const QHash<QString, PaddingTail> phrases = [] {
        QHash<QString, PaddingTail> map;
        const auto add = [&map](PaddingTail kind, std::initializer_list<const char*> list) {
            for (const char* words : list) {
                const QString phrase = QString::fromUtf8(words);
                map.insert(phrase, kind);
                if (phrase.contains(QLatin1Char('\''))) {
                    map.insert(QString(phrase).replace(QLatin1Char('\''), QChar(0x2019)), kind);
                    map.insert(QString(phrase).remove(QLatin1Char('\'')), kind);
                }
            }
        };
        add(PaddingTail::courtesy, {"please and thank you", "thank you", "thank you very much", "thank you so much", "thank you kindly",
                                    "thanks", "thanks a lot", "thanks so much", "thanks a bunch", "thanks in advance", "many thanks",
                                    "cheers", "ta", "please", "pls", "bitte", "danke", "danke schön"});
        add(PaddingTail::condition, {"if you can", "if you could", "if you would", "if you please", "if you don't mind",
                                     "if you do not mind", "if possible", "if that's ok", "if that's okay", "if that's alright",
                                     "if that's possible", "when you can", "when you get a chance", "when you get a minute",
                                     "when you get a moment", "when you get a sec", "when you get a second", "real quick"});
        add(PaddingTail::tag, {"would you", "will you", "could you", "can you", "ok", "okay", "alright", "right", "yeah", "quickly",
                               "that's all", "that's it", "that is all"});
        add(PaddingTail::forMe, {"for me"});
        add(PaddingTail::restated, {"kannst du es finden", "kannst du sie finden", "kannst du es suchen", "kannst du nachsehen",
                                    "kannst du nachschauen", "kannst du mal nachsehen", "kannst du mal schauen", "könntest du es finden",
                                    "könntest du nachsehen", "könntest du mal nachsehen"});
        return map;
    }();
    return phrases;
}

// The same ask again in a second breath, after a request for something ("where's the lease, can
// you find it", "..., could you look for it", "..., can you check?", "..., can you tell me?"); as a
// condition it is padding wherever it stands ("... if you can find it"). An ask for more ("...,
// can you open it") is none of these. Each is an opening ("can you", "if you can") and what is
// asked again ("find", "look for it", "dig them out", each also "... for me"): read by those two
// parts, not listed whole (their thousands of combinations took 1.7 MB for good).
struct PaddingRestatedOpening {
    QString words;
    PaddingTail kind;
};

const std::vector<PaddingRestatedOpening>& paddingRestatedOpenings()
{
    static const std::vector<PaddingRestatedOpening> openings = [] {
        std::vector<PaddingRestatedOpening> out;
        for (const char* ask : {"can you", "could you", "would you", "will you", "can you please", "could you please", "would you please",
                                "would you mind", "do you mind", "please"})
            out.push_back({QString::fromLatin1(ask), PaddingTail::restated});
        for (const char* condition : {"if you can", "if you could"})
            out.push_back({QString::fromLatin1(condition), PaddingTail::condition});
        return out;
    }();
    return openings;
}

// What is asked again after an opening: "find", "find it", "look for them for me", "dig it out".
const QSet<QString>& paddingRestatedDoings()
{
    static const QSet<QString> doings = [] {
        QSet<QString> set;
        const QStringList verbs{"find", "look", "look for", "look into", "search", "search for", "locate", "check", "check for",
                                "dig out", "dig up", "track down", "hunt down", "tell me", "let me know", "see", "do that",
                                "do it", "help me find", "help me look for", "finding", "looking", "looking for", "searching",
                                "searching for", "checking"};
        const QStringList objects{"", "it", "them", "that", "this", "one", "for it", "for them", "it out", "them out",
                                  "it down", "them down", "it up"};
        for (const QString& verb : verbs) {
            for (const QString& object : objects) {
                // "dig it out", "track them down": the thing between the verb and its particle.
                QString done = verb;
                if (object.endsWith(QLatin1String(" out")) || object.endsWith(QLatin1String(" down")) || object.endsWith(QLatin1String(" up"))) {
                    const qsizetype space = verb.lastIndexOf(QLatin1Char(' '));
                    const QString particle = object.mid(object.indexOf(QLatin1Char(' ')) + 1);
                    if (space < 0 || verb.mid(space + 1) != particle)
                        continue;
                    done = verb.left(space) + QLatin1Char(' ') + object;
                } else if (!object.isEmpty()) {
                    done += QLatin1Char(' ') + object;
                }
                set.insert(done);
                set.insert(done + QStringLiteral(" for me"));
            }
        }
        return set;
    }();
    return doings;
}

// The kind of the phrase `phrase` when it is an opening followed by what is asked again.
std::optional<PaddingTail> paddingRestatedKind(const QString& phrase)
{
    for (const PaddingRestatedOpening& opening : paddingRestatedOpenings()) {
        const qsizetype length = opening.words.size();
        if (phrase.size() > length + 1 && phrase.at(length) == QLatin1Char(' ') && phrase.startsWith(opening.words)
            && paddingRestatedDoings().contains(phrase.mid(length + 1)))
            return opening.kind;
    }
    return std::nullopt;
}

// The kind of padding `phrase` (lower-cased, one blank between words) is; none when it is none.
std::optional<PaddingTail> paddingTailKind(const QString& phrase)
{
    if (const auto kind = paddingTailPhrases().constFind(phrase); kind != paddingTailPhrases().constEnd())
        return *kind;
    return paddingRestatedKind(phrase);
}

constexpr int kPaddingTailLongestPhrase = 9;

// The last words of a phrase: "you", "thank you", "very much", "it", "find it", ...
void insertPaddingEndings(QSet<QString>& set, const QString& phrase)
{
    const QStringList words = phrase.split(QLatin1Char(' '));
    for (qsizetype from = 0; from < words.size(); ++from)
        set.insert(words.mid(from).join(QLatin1Char(' ')));
}

// Whether `phrase` is how a padding phrase ends: a scan back goes on only while what it read may
// end one. The endings of the listed phrases and of what is asked again are kept; one reaching
// into an opening ("you find it", "mind checking") is read as an opening's ending and a doing.
bool paddingMayEndTail(const QString& phrase)
{
    static const QSet<QString> endings = [] {
        QSet<QString> set;
        for (auto phrase = paddingTailPhrases().constBegin(); phrase != paddingTailPhrases().constEnd(); ++phrase)
            insertPaddingEndings(set, phrase.key());
        for (const QString& doing : paddingRestatedDoings())
            insertPaddingEndings(set, doing);
        return set;
    }();
    static const QSet<QString> openingEndings = [] {
        QSet<QString> set;
        for (const PaddingRestatedOpening& opening : paddingRestatedOpenings())
            insertPaddingEndings(set, opening.words);
        return set;
    }();
    if (endings.contains(phrase))
        return true;
    for (qsizetype space = phrase.indexOf(QLatin1Char(' ')); space > 0; space = phrase.indexOf(QLatin1Char(' '), space + 1)) {
        if (openingEndings.contains(phrase.left(space)) && paddingRestatedDoings().contains(phrase.mid(space + 1)))
            return true;
    }
    return false;
}

struct PaddingTailMatch {
    // Where the padding begins: the blanks and marks before its first word are its own.
    qsizetype start = 0;
    QString separator;
    PaddingTail kind = PaddingTail::courtesy;
    QString phrase;
};

// The padding phrase that closes `text` before `end` (only blanks and closing marks after it), as
// a scan back over the last few words: the longest phrase wins.
std::optional<PaddingTailMatch> paddingTailBefore(const QString& text, qsizetype end)
{
    static const QString closingMarks = QString::fromUtf16(u".!?\u2026,");
    qsizetype at = end;
    while (at > 0 && (paddingIsBlank(text.at(at - 1)) || closingMarks.contains(text.at(at - 1))))
        --at;
    std::optional<PaddingTailMatch> found;
    QString phrase;
    for (int count = 1; count <= kPaddingTailLongestPhrase; ++count) {
        const qsizetype wordEnd = at;
        qsizetype wordStart = wordEnd;
        while (wordStart > 0 && !paddingIsSeparator(text.at(wordStart - 1)))
            --wordStart;
        if (wordStart == wordEnd || wordStart == 0)
            break;
        qsizetype gapStart = wordStart;
        bool blanksOnly = true;
        while (gapStart > 0 && paddingIsSeparator(text.at(gapStart - 1))) {
            blanksOnly = blanksOnly && paddingIsBlank(text.at(gapStart - 1));
            --gapStart;
        }
        const QString word = text.mid(wordStart, wordEnd - wordStart).toLower();
        phrase = count == 1 ? word : word + QLatin1Char(' ') + phrase;
        if (const std::optional<PaddingTail> kind = paddingTailKind(phrase))
            found = PaddingTailMatch{gapStart, text.mid(gapStart, wordStart - gapStart), *kind, phrase};
        else if (count == 1 && paddingIsTailFiller(word))
            found = PaddingTailMatch{gapStart, text.mid(gapStart, wordStart - gapStart), PaddingTail::filler, word};
        // The words of one phrase stand apart by blanks alone.
        if (!blanksOnly || !paddingMayEndTail(phrase))
            break;
        at = gapStart;
    }
    return found;
}

qsizetype paddingCarriedWordsStart(const QString& text, int& addressee);
bool paddingHasMoreWordsThan(QStringView text, int count);

// Whether `position` lies inside the words the command carries (a message's, a note's, a
// reminder's), past the words naming whom they go to.
bool paddingInsideCarriedWords(const QString& text, qsizetype position)
{
    int addressee = 0;
    const qsizetype carried = paddingCarriedWordsStart(text, addressee);
    return carried >= 0 && position >= carried
           && paddingHasMoreWordsThan(QStringView(text).mid(carried, position - carried), addressee);
}

// Where `text` ends without the padding that closes it before `end`; none when what closes it is
// no padding (or when nothing would be left before it).
std::optional<qsizetype> paddingWithoutTail(const QString& text, qsizetype end, bool german)
{
    const std::optional<PaddingTailMatch> match = paddingTailBefore(text, end);
    if (!match || match->start == 0)
        return std::nullopt;
    const bool setOff = paddingSetOff(match->separator);
    const QString before = paddingWordBefore(text, match->start);
    bool padding = false;
    switch (match->kind) {
    // Set off by a mark, a courtesy is said to us; else it may be what the command carries. A
    // "ta" is one only set off ("..., ta").
    case PaddingTail::courtesy:
        padding = paddingCourtesySetOff(text, match->start, match->separator)
                  || (match->phrase != QLatin1String("ta")
                      && !paddingCourtesyIsCarried(text, match->start, !paddingIsAsking(match->phrase)));
        break;
    case PaddingTail::condition: padding = true; break;
    case PaddingTail::tag: padding = setOff; break;
    // Set off by a comma or a dash: said after the request, not what it asks ("ask Tom can you
    // find it" carries it).
    case PaddingTail::restated: padding = (setOff || match->separator.contains(QLatin1Char('-'))) && !paddingInsideCarriedWords(text, match->start); break;
    case PaddingTail::forMe: padding = setOff || paddingForMeFollows(before); break;
    case PaddingTail::filler:
        padding = !german || setOff || (match->phrase != QLatin1String("um") && match->phrase != QLatin1String("er"));
        break;
    }
    if (!padding)
        return std::nullopt;
    return match->start;
}

bool paddingHasMoreWordsThan(QStringView text, int count)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool blank = paddingIsBlank(c);
        if (!blank && !inWord && ++words > count)
            return true;
        inWord = !blank;
    }
    return false;
}

// Where the words a command carries begin: after its first colon, or after the first word that
// carries words (with up to `addressee` words after it naming whom they go to); -1 when none does.
qsizetype paddingCarriedWordsStart(const QString& text, int& addressee)
{
    addressee = 0;
    QString previous;
    for (qsizetype at = 0; at < text.size();) {
        while (at < text.size() && paddingIsBlank(text.at(at)))
            ++at;
        const qsizetype start = at;
        while (at < text.size() && !paddingIsBlank(text.at(at)))
            ++at;
        if (at == start)
            break;
        const QString raw = text.mid(start, at - start);
        const qsizetype colon = raw.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            return start + colon + 1;
        const QString word = TextTools::trimmedOfPunctuation(raw).toLower();
        if (paddingAddressingVerbs().contains(word)) {
            addressee = 2;
            return at;
        }
        if (paddingContentCarriers().contains(word))
            return at;
        if ((word == QLatin1String("down") || word == QLatin1String("self")) && paddingCarriesAfter(word, previous))
            return at;
        previous = word;
    }
    return -1;
}

// "set a timer for me for 10 minutes", "remind me, please, to ..."; a "please" set off inside what
// the command carries is the user's ("note: yes, please, call me").
QString paddingWithoutInnerCourtesy(const QString& text)
{
    static const Regex forMe(paddingRegex(QStringLiteral(R"(\b(timer|countdown|reminder|note|alarm)\s+for\s+me\b)")));
    static const Regex setOffPlease(paddingRegex(QStringLiteral(R"(\s*,\s*please\s*,\s*)")));
    const QString out = forMe.replace(text, QStringLiteral("$1"));
    int addressee = 0;
    const qsizetype carried = paddingCarriedWordsStart(out, addressee);
    return TextTools::replaceEachMatch(setOffPlease, out, [&out, carried, addressee](const RegexMatch& match) -> std::optional<QString> {
        // Past the words that name whom the words go to, the "please" is inside them.
        if (carried >= 0 && match.start() >= carried && paddingHasMoreWordsThan(QStringView(out).mid(carried, match.start() - carried), addressee))
            return std::nullopt;
        return QStringLiteral(" ");
    });
}

}  // namespace

bool carriesCourtesy(const QString& text, qsizetype start)
{
    if (start <= 0 || start >= text.size())
        return false;
    qsizetype gap = start;
    while (gap > 0 && paddingIsSeparator(text.at(gap - 1)))
        --gap;
    if (paddingCourtesySetOff(text, gap, text.mid(gap, start - gap)))
        return false;
    qsizetype end = start;
    while (end < text.size() && !paddingIsSeparator(text.at(end)))
        ++end;
    const bool asking = paddingIsAsking(text.mid(start, end - start).toLower())
                        && !QStringView(text).mid(end, 5).trimmed().startsWith(u"and", Qt::CaseInsensitive);
    return paddingCourtesyIsCarried(text, gap, !asking);
}

namespace {

// --- Tidying -------------------------------------------------------------------------------------

const QString& paddingTrailingMarks()
{
    static const QString marks = QString::fromUtf16(u" \t\n\r,;:-");
    return marks;
}

// A doubled comma made one, a run of blanks one blank and blanks before a sentence mark none, and
// the marks at the start (and, with `trimEnd`, at the end) taken off. Every pass of the padding
// readers tidies what it read, most often a text that is tidy already: that comes back as it is
// (or its trimmed part), and only a text with something to tidy is written anew.
QString paddingTidied(const QString& text, bool trimEnd = true)
{
    static const QString leadingMarks = QString::fromUtf16(u" \t\n\r,.;:!?\u2026-");
    static const QString sentenceMarks = QStringLiteral(",.;:!?");
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    const qsizetype size = text.size();
    const QChar* in = text.constData();
    // ",  ," is one comma: the blanks and the second comma go.
    const auto doubledCommaEnd = [in, size](qsizetype comma) {
        qsizetype next = comma + 1;
        while (next < size && paddingIsBlank(in[next]))
            ++next;
        return next < size && in[next] == QLatin1Char(',') ? next + 1 : -1;
    };
    // Something to tidy: a doubled comma, a run of blanks, or blanks before a sentence mark.
    qsizetype firstUntidy = 0;
    for (; firstUntidy < size; ++firstUntidy) {
        const QChar at = in[firstUntidy];
        if (at == QLatin1Char(',')) {
            if (doubledCommaEnd(firstUntidy) >= 0)
                break;
            continue;
        }
        if (!isBlank(at))
            continue;
        qsizetype end = firstUntidy + 1;
        while (end < size && isBlank(in[end]))
            ++end;
        if (end - firstUntidy >= 2 || (end < size && sentenceMarks.contains(in[end])))
            break;
        firstUntidy = end - 1;
    }
    if (firstUntidy >= size) {
        qsizetype start = 0;
        while (start < size && leadingMarks.contains(in[start]))
            ++start;
        qsizetype end = size;
        while (trimEnd && end > start && paddingTrailingMarks().contains(in[end - 1]))
            --end;
        return start == 0 && end == size ? text : text.mid(start, end - start);
    }
    // The commas first, then the blanks, as two scans over the text would: a doubled comma's
    // blanks are gone before blanks are counted.
    QString commas(size, Qt::Uninitialized);
    QChar* c = commas.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < size; ++i) {
        c[n++] = in[i];
        if (in[i] == QLatin1Char(','))
            if (const qsizetype past = doubledCommaEnd(i); past >= 0)
                i = past - 1;
    }
    QString out(n, Qt::Uninitialized);
    QChar* o = out.data();
    qsizetype m = 0;
    for (qsizetype i = 0; i < n;) {
        if (!isBlank(c[i])) {
            o[m++] = c[i++];
            continue;
        }
        qsizetype end = i;
        while (end < n && isBlank(c[end]))
            ++end;
        if (end < n && sentenceMarks.contains(c[end]))
            ;
        else if (end - i >= 2)
            o[m++] = QLatin1Char(' ');
        else
            o[m++] = c[i];
        i = end;
    }
    qsizetype from = 0;
    while (from < m && leadingMarks.contains(o[from]))
        ++from;
    qsizetype to = m;
    while (trimEnd && to > from && paddingTrailingMarks().contains(o[to - 1]))
        --to;
    out.truncate(to);
    return from == 0 ? out : out.mid(from);
}

bool paddingIsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || (c.unicode() >= kPaddingQuotationBase && c.unicode() < kPaddingQuotationBase + kPaddingMostQuotations);
}

bool paddingHasWords(QStringView text)
{
    for (const QChar c : text) {
        if (paddingIsWordCharacter(c))
            return true;
    }
    return false;
}

// Where a window over `text` from `from` that reads at least `length` characters ends: before the
// blanks that follow, so that no word is cut in two; the whole text when no blank follows.
qsizetype paddingWindowEnd(const QString& text, qsizetype from, qsizetype length)
{
    qsizetype end = from + length;
    if (end >= text.size())
        return text.size();
    while (end < text.size() && !paddingIsBlank(text.at(end)))
        ++end;
    while (end > from + 1 && paddingIsBlank(text.at(end - 1)))
        --end;
    return end;
}

// One pass of the rules for padding before the command over `head`, the tidied start of the text.
QString paddingLeadingPass(const QString& head, bool german, bool trimEnd, bool& asked)
{
    QString next = head;
    asked = false;
    for (const PaddingRule& rule : paddingLeadingRules()) {
        if (!rule.gate->mayMatch(next))
            continue;
        const QString replaced = rule.regex.replaceFirst(next, rule.replacement);
        asked = asked || (rule.asks && replaced != next);
        next = replaced;
    }
    if (const qsizetype after = paddingAfterLeadingUmOrEr(next, german); after > 0)
        next = next.mid(after);
    if (const std::optional<QString> verb = paddingWithoutMindOpening(next)) {
        next = *verb;
        asked = true;
    }
    // The German question is read whole: its verb is at its end.
    if (german && trimEnd) {
        if (const std::optional<QString> command = paddingWithoutGermanAsking(next)) {
            next = *command;
            asked = true;
        }
    }
    return paddingTidied(next, trimEnd);
}

// The padding before the command taken off, pass after pass until none is left. The passes read a
// window at the start of the text (the rules are anchored there), the rest joins it as it is
// taken off: so the whole costs what the text is long, however much of it is padding.
QString paddingStrippedLeading(const QString& text, bool german)
{
    const QString source = paddingTidied(text);
    qsizetype lastWord = source.size() - 1;
    while (lastWord >= 0 && !paddingIsWordCharacter(source.at(lastWord)))
        --lastWord;
    qsizetype window = kPaddingLeadingWindow;
    qsizetype restAt = paddingWindowEnd(source, 0, window);
    QString head = source.left(restAt);
    bool asked = false;
    for (qsizetype pass = 0; pass < source.size() + 16; ++pass) {
        if (head.size() < window && restAt < source.size()) {
            const qsizetype end = paddingWindowEnd(source, restAt, window - head.size());
            head = paddingTidied(head + source.mid(restAt, end - restAt), end >= source.size());
            restAt = end;
        }
        const bool whole = restAt >= source.size();
        bool askedNow = false;
        const QString next = paddingLeadingPass(head, german, whole, askedNow);
        // A pass that took nearly all of the window, or found nothing in it, may have needed more
        // of the text than it saw: it is read again over a wider window (once, for nothing found).
        if (!whole && (next.size() < kPaddingLeadingMargin || (next == head && window == kPaddingLeadingWindow))) {
            window *= 2;
            continue;
        }
        window = kPaddingLeadingWindow;
        if (next == head || !(paddingHasWords(next) || restAt <= lastWord))
            break;
        head = next;
        asked = asked || askedNow;
    }
    QString out = restAt < source.size() ? paddingTidied(head + source.mid(restAt)) : head;
    if (asked && out.endsWith(QLatin1Char('?')))
        out.chop(1);
    return out;
}

// `text` without the padding that closes it, one phrase after the other from the end.
QString paddingWithoutTails(const QString& text, bool german)
{
    qsizetype firstWord = 0;
    while (firstWord < text.size() && !paddingIsWordCharacter(text.at(firstWord)))
        ++firstWord;
    qsizetype end = text.size();
    while (const std::optional<qsizetype> cut = paddingWithoutTail(text, end, german)) {
        if (*cut <= firstWord)
            break;
        end = *cut;
        while (end > 0 && paddingTrailingMarks().contains(text.at(end - 1)))
            --end;
    }
    return end == text.size() ? text : paddingTidied(text.left(end));
}

// `settled`: the last pass changed nothing, so the text that comes back reads as itself again.
QString paddingStripped(const QString& text, bool german, const std::function<bool(const QString&)>& isWholeShortCommand,
                        bool* settled = nullptr)
{
    QString out = text;
    if (settled)
        *settled = false;
    for (int pass = 0; pass < 16; ++pass) {
        QString next = paddingStrippedLeading(out, german);
        if (const std::optional<QString> command = paddingWithoutPreamble(
                next, [german](const QString& rest) { return paddingStrippedLeading(rest, german); }, isWholeShortCommand))
            next = paddingStrippedLeading(*command, german);
        next = paddingWithoutTails(next, german);
        next = paddingTidied(paddingWithoutInnerCourtesy(next));
        if (next == out) {
            if (settled)
                *settled = true;
            break;
        }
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
    // The resolution in its two steps, so that whether the text holds a marker is read once.
    const QString restarted = SelfCorrectionResolver::resolveImplicitFalseStartRestart(text);
    const bool marked = SelfCorrectionResolver::containsSelfCorrectionMarker(restarted);
    const QString whole = marked ? SelfCorrectionResolver::resolveDictationCorrectionChains(restarted) : restarted;
    if (whole != text || !(restarted == text ? marked : SelfCorrectionResolver::containsSelfCorrectionMarker(text)))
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

const QString& addressPattern()
{
    // "Ploxen's settings" names it, it does not address it.
    static const QString pattern = QStringLiteral("(?:(?:hey|hi|hello|hiya|yo|ok|okay|okey)[\\s,!.:;-]*)?\\b(?:")
                                   + SpokenApplicationNames::pattern() + QStringLiteral(")\\b(?![\'’])[\\s,!.:;\\x{2026}-]*");
    return pattern;
}

QString commandText(const QString& transcript, const std::function<bool(const QString& command)>& isWholeShortCommand)
{
    const QString trimmed = TextTools::trimmed(transcript);
    if (trimmed.isEmpty() || trimmed.size() > kPaddingLongestCommand)
        return trimmed;
    const PaddingQuotations masked = paddingMaskQuotations(trimmed);
    const bool german = paddingLooksGerman(masked.text);
    // The padding around the command first, so that a filler inside it is judged by the command's
    // own commas alone.
    bool settled = false;
    QString out = paddingStripped(paddingTidied(masked.text), german, isWholeShortCommand, &settled);
    // A text the padding reader left as it found it is read again only where the fillers inside
    // it went: it would read as itself.
    if (const QString withoutFillers = paddingTidied(paddingWithoutInnerFillers(out, german)); !settled || withoutFillers != out)
        out = paddingStripped(withoutFillers, german, isWholeShortCommand);
    // The same resolution dictation gets ("buy milk, sorry, oat milk" keeps "buy oat milk"); what
    // the correction leaves may open or close with padding again.
    const QString resolved = paddingResolvedCorrections(out);
    if (resolved != out)
        out = paddingStripped(paddingTidied(resolved), german, isWholeShortCommand);
    out = paddingUnmaskQuotations(paddingTidied(out), masked.quoted);
    return paddingHasWords(out) ? out : trimmed;
}

}  // namespace ploxen::CommandPaddingNormalizer
