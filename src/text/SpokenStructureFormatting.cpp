/*
 * Rewrites spoken layout commands into real layout: paragraph breaks, bullets, section headings,
 * labels, quotes, brackets, emphasis and emoji. Each entry point takes a text and returns a new
 * one, and most test for cheap literal words or a match before doing more. The expressions live in
 * one shared table built on first use and only read afterwards. Passes that replace by position
 * work from the end of the text to the front, so the offsets found earlier stay valid. Within a
 * function the order of the passes matters, because later patterns look for the line breaks and
 * colons that earlier ones insert.
 */
#include "text/SpokenStructureFormatting.h"

#include "text/RegexReplacementRule.h"
#include "text/TextTools.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace ploxen::SpokenStructureFormatting {

namespace {

// Lets the patterns be written as UTF-16 raw literals, so umlauts and backslashes stand as they
// are. Reads up to the terminating zero.
QString structureLiteral(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

// A numbered paragraph marker followed by one of these words is a reference to a paragraph
// ("Paragraph 3 of the contract", "Absatz 2 des Vertrags"), not a command.
const QString kParagraphReferenceGuard =
    QStringLiteral("(?![ \\t]+(?:of|in|from|to|and|or|des|der|vom|von|im|aus|und|oder|bis)(?![\\p{L}]))");

// The result has a top-level "|", so a caller must wrap it in a group, as both uses do. The
// reference guard covers "new paragraph" and "Absatz 3" but not the ordinal branch after it:
// "Absatz 3 des Vertrags" is left alone, while "erster Absatz" is a marker whatever follows.
QString paragraphMarkerAlternation()
{
    return structureLiteral(uR"re((?:neuer|neuen|nächster|naechster|new|next)\s+(?:absatz|paragraph|paragraf)|(?:absatz|paragraph|paragraf)\s+\d{1,2})re")
        + kParagraphReferenceGuard
        + structureLiteral(uR"re(|(?:erster|zweiter|dritter|vierter|fünfter|fuenfter|sechster|siebter|siebenter|achter|neunter|zehnter)\s+(?:absatz|paragraf))re");
}

// Filled by position in structureRegexes(). Nearly all fields have the same type, so an
// initializer in the wrong place compiles and silently swaps two patterns; add a field and its
// initializer at the same position.
struct StructureRegexes {
    Regex paragraphMarker;
    // Takes the white space before the marker and the punctuation after it along, so neither is
    // left hanging at the new break.
    Regex paragraphBreak;
    Regex paragraphBreakWhitespace;
    Regex excessBlankLines;
    // Bullet words match with or without punctuation, but "Absatz" and "new paragraph" need at
    // least one mark after them. That keeps "der Absatz ist lang" out.
    Regex sequentialLayoutCommand;
    Regex sequentialBulletCommand;
    Regex sequentialParagraphCommand;
    Regex newParagraphWords;
    Regex dictatedSectionBlockSpacing;
    Regex inlineListLabel;
    Regex bracketDirective;
    Regex parenthesisDirective;
    Regex englishQuoteDirective;
    Regex germanQuoteDirective;
    // Group 1 is the optional verb of saying, group 2 the body. There is no group for a closing
    // mark, so wrapFirstSpokenQuote must be told to look at the body itself.
    Regex closedSpokenQuote;
    // For a quote whose end is not spoken. The body runs to the next . ! ? or the end of the text,
    // and group 3 holds that mark or is empty.
    Regex openSpokenQuote;
    // Groups in order: the verb, the comma or colon, the body, and the closing mark, which is
    // empty at the end of the text.
    Regex directSpeech;
    Regex subordinateClause;
    // A first word followed by a verb form of reported speech, as in "er sei krank".
    Regex konjunktiv;
    Regex boldDirective;
    Regex italicDirective;
    // The name is matched lazily and usually stops after its first word, so replaceEmojiNames uses
    // only where the name starts and finds its end itself.
    Regex emoji;
    RegexReplacementRules sequentialCleanup;
    // The rules build on their order: a marker at the very start is dropped, one after a sentence
    // keeps the sentence's mark, and the last rule takes the rest. "Absatz 1 Hallo. Absatz 2 Welt"
    // becomes "Hallo.", a blank line and "Welt".
    RegexReplacementRules numberedParagraphs;
    Regex sectionHeading;
    // True once a heading numbered 2 to 9 stands at a line start with its colon, the form that the
    // sectionHeading replacement writes.
    Regex unlabelledFirstSectionGate;
    Regex unlabelledFirstSection;
    Regex labelsWithPunctuation;
    Regex labelRun;
    Regex productBetaVersion;
    RegexReplacementRules headingAndLabelCase;
};

const StructureRegexes& structureRegexes()
{
    static const StructureRegexes r = [] {
        // Shared start of both spoken-quote patterns. It holds exactly one capturing group, the
        // verb; another one would shift the body and end mark that wrapFirstSpokenQuote reads as
        // groups 2 and 3.
        const QString speakVerb = structureLiteral(
            uR"re((\b(?:sagte|sagt|meinte|meint|fragte|fragt|antwortete|erwiderte|schrieb|schrie|schrien|rief|riefen|br(?:ü|u)llte|br(?:ü|u)llten|fl(?:ü|u)sterte|said|says|asked|wrote|replied|shouted|yelled)\b[ \t]*)?(?:in[ \t]+anf(?:u|ü)hrungs(?:zeichen|strichen)|in[ \t]+quotes?|in[ \t]+quotation[ \t]+marks?)[ \t]*[,.:;!?]?[ \t]*)re");
        StructureRegexes x{
            makeConstantRegex(QStringLiteral("(?i)(?<![\\p{L}])(?:") + paragraphMarkerAlternation() + QStringLiteral(")(?![\\p{L}])")),
            makeConstantRegex(QStringLiteral("(?i)(?:^|\\s+)(?:") + paragraphMarkerAlternation()
                              + QStringLiteral(")[ \\t]*(?:[.,:;!?-][ \\t]*)*")),
            makeConstantRegex(QStringLiteral("[ \\t]*\\n\\n[ \\t]*")),
            makeConstantRegex(QStringLiteral("\\n{3,}")),
            makeConstantRegex(structureLiteral(
                uR"re((?i)(?:\b(?:neuer[ \t]+stichpunkt|new[ \t]+bullet[ \t]+point|stichpunkt|bullet[ \t]+point)\b[ \t]*(?:[.,:;!?-][ \t]*)*|\b(?:absatz|new[ \t]+paragraph)\b[ \t]*(?:[.,:;!?-][ \t]*)+))re")),
            makeConstantRegex(structureLiteral(uR"re((?i)^\s*(?:neuer[ \t]+stichpunkt|new[ \t]+bullet[ \t]+point|stichpunkt|bullet[ \t]+point)\b)re")),
            makeConstantRegex(structureLiteral(uR"re((?i)^\s*(?:absatz|new[ \t]+paragraph)\b)re")),
            makeConstantRegex(structureLiteral(uR"re((?i)new[ \t]+paragraph)re")),
            makeConstantRegex(structureLiteral(uR"re((?im)([^\n])\s+((?:Abschnitt|Sektion|Kapitel|Teil|Section|Chapter|Part)\s+\d+:\n))re")),
            makeConstantRegex(structureLiteral(uR"re((?m)([.!?])\s+(Einkaufsliste:\n-))re")),
            makeConstantRegex(structureLiteral(uR"re((?i)\b(?:in\s+brackets?|open\s+brackets?)\s+(.+?)\s+(?:end\s+brackets?|close\s+brackets?)\b)re")),
            makeConstantRegex(structureLiteral(uR"re((?i)\b(?:in\s+parenthes[ei]s|open\s+parenthes[ei]s)\s+(.+?)\s+(?:end\s+parenthes[ei]s|close\s+parenthes[ei]s)\b)re")),
            makeConstantRegex(structureLiteral(uR"re((?i)\b(?:in\s+quotes?|open\s+quote|begin\s+quote|quote)\s+(.+?)\s+(?:end\s+quotes?|close\s+quotes?|unquote)\b)re")),
            makeConstantRegex(structureLiteral(
                uR"re((?i)\b(?:in\s+anf(?:u|ü)hrungszeichen|(?:ö|oe)ffne\s+anf(?:u|ü)hrungszeichen|anf(?:u|ü)hrungszeichen\s+auf|anf(?:u|ü)hrungszeichen)\s+(.+?)\s+(?:ende\s+anf(?:u|ü)hrungszeichen|schlie(?:ss|ß)e?\s+anf(?:u|ü)hrungszeichen|anf(?:u|ü)hrungszeichen\s+zu)\b)re")),
            makeConstantRegex(QStringLiteral("(?i)") + speakVerb + structureLiteral(
                uR"re((.+?)[ \t]*(?:ende\s+anf(?:u|ü)hrung(?:s(?:zeichen|strichen))?|anf(?:u|ü)hrung(?:s(?:zeichen|strichen))?\s+(?:zu|geschlossen)|schlie(?:ss|ß)\s+anf(?:u|ü)hrung(?:szeichen)?|zitat\s+ende|ende\s+zitat|unquote|end\s+quotes?|close\s+quotes?)[ \t]*[.!?]?)re")),
            makeConstantRegex(QStringLiteral("(?i)") + speakVerb + structureLiteral(uR"re(([^.!?\n]{2,}?)[ \t]*([.!?]|$))re")),
            makeConstantRegex(structureLiteral(
                uR"re((?i)(\b(?:sagte|gesagt|meinte|gemeint|fragte|gefragt|antwortete|geantwortet|erwiderte|erz(?:ä|ae)hlte|erz(?:ä|ae)hlt|rief|riefen|gerufen|schrie|schrien|geschrien|br(?:ü|u)llte|gebr(?:ü|u)llt|fl(?:ü|u)sterte|gefl(?:ü|u)stert|said|asked|replied|told|shouted|yelled|whispered|exclaimed))[ \t]*([,:])[ \t]*([^.!?\n]{2,}?)[ \t]*([.!?]|$))re")),
            makeConstantRegex(structureLiteral(
                uR"re((?i)^(?:dass|daß|ob|weil|da|wenn|falls|obwohl|w(?:ä|a)hrend|sodass|so\s+dass|damit|nachdem|bevor|sobald|als|wo|womit|worauf)\b)re")),
            makeConstantRegex(structureLiteral(
                uR"re((?i)^\p{L}+\s+(?:sei|seien|habe|haben|werde|w(?:ü|u)rde|k(?:ö|o)nne|m(?:ü|u)sse|wolle|solle|d(?:ü|u)rfe|h(?:ä|a)tte|w(?:ä|a)re)\b)re")),
            makeConstantRegex(structureLiteral(uR"re((?i)\b(?:make\s+)?bold\s+(.+?)\s+end\s+bold\b)re")),
            makeConstantRegex(structureLiteral(uR"re((?i)\b(?:make\s+)?italic\s+(.+?)\s+end\s+italic\b)re")),
            makeConstantRegex(structureLiteral(uR"re((?i)\bemoji\s+([a-zA-ZäöüÄÖÜß\s]{2,20}?)(?=[\s,.\-!?;:]|$))re")),
            makeRuleTable({
                {uR"re([ \t]*,[ \t]*(?=\n(?:\n|- )))re", u""},
                {uR"re([ \t]*\n-[ \t]+)re", u"\n- "},
                {uR"re([ \t]*\n\n[ \t]*)re", u"\n\n"},
                {uR"re(\n{3,})re", u"\n\n"},
            }),
            makeRuleTable({
                {uR"re((?i)^\s*(?:Absatz|Paragraf|Paragraph)\s+\d+[\.,:]?\s+)re", u""},
                {uR"re((?i)([.!?])\s+(?:Absatz|Paragraf|Paragraph)\s+\d+[\.,:]?\s+)re", u"$1\n\n"},
                {uR"re((?i)(?:^|[\s,;:]+)(?:Absatz|Paragraf|Paragraph)\s+\d+[\.,:]?\s+)re", u"\n\n"},
            }),
            makeConstantRegex(structureLiteral(uR"re((?i)(^|[\s,.;:]+)(Abschnitt|Sektion|Kapitel|Teil|Section|Chapter|Part)\s+(\d+)[\.,:]?\s+)re")),
            makeConstantRegex(structureLiteral(uR"re((?im)^\s*(?:Abschnitt|Section)\s+[2-9]\s*:)re")),
            makeConstantRegex(structureLiteral(uR"re((?i)^\s*(\d+)\s+)re")),
            makeConstantRegex(structureLiteral(uR"re((?i)(^|[,\s]+)(Name|Ort|Location|Produkt|Product|Version|Status)\s*[,;:]\s*)re")),
            makeConstantRegex(structureLiteral(
                uR"re((?i)\b(Name|Ort|Location|Produkt|Product|Version|Status)\s+([^:\n]{1,80}?)\s+(Name|Ort|Location|Produkt|Product|Version|Status)\s+)re")),
            makeConstantRegex(structureLiteral(uR"re((?i)\b(Produkt|Product):\s*([^\n]+?)\s+(Version)\s+(\d+(?:[.,]\d+)?\s*[, ]\s*\d+\s+Beta))re")),
            makeRuleTable({
                {uR"re((?im)^abschnitt\s+(\d+):)re", u"Abschnitt $1:"},
                {uR"re((?im)^sektion\s+(\d+):)re", u"Sektion $1:"},
                {uR"re((?im)^section\s+(\d+):)re", u"Section $1:"},
                {uR"re((?im)^kapitel\s+(\d+):)re", u"Kapitel $1:"},
                {uR"re((?im)^chapter\s+(\d+):)re", u"Chapter $1:"},
                {uR"re((?im)^name:)re", u"Name:"},
                {uR"re((?im)^ort:)re", u"Ort:"},
                {uR"re((?im)^location:)re", u"Location:"},
                {uR"re((?im)^produkt:)re", u"Produkt:"},
                {uR"re((?im)^product:)re", u"Product:"},
                {uR"re((?im)^version:)re", u"Version:"},
                {uR"re((?im)^status:)re", u"Status:"},
            }),
        };
        return x;
    }();
    return r;
}

// Keys must be lower case, 2 to 20 characters long and made of letters and blanks that
// isEmojiNameCharacter accepts; replaceEmojiNames can never reach any other key. Several names may
// share one emoji.
const QHash<QString, QString>& emojiMap()
{
    static const QHash<QString, QString> map = [] {
        const std::pair<const char16_t*, const char16_t*> entries[] = {
            {u"thumbs up", u"👍"}, {u"thumbs down", u"👎"}, {u"heart", u"❤️"}, {u"fire", u"🔥"}, {u"star", u"⭐"},
            {u"check", u"✅"}, {u"check mark", u"✅"}, {u"cross", u"❌"}, {u"warning", u"⚠️"}, {u"rocket", u"🚀"},
            {u"party", u"🎉"}, {u"clap", u"👏"}, {u"wave", u"👋"}, {u"smile", u"😊"}, {u"smiley", u"😊"},
            {u"laugh", u"😂"}, {u"crying", u"😢"}, {u"thinking", u"🤔"}, {u"eyes", u"👀"}, {u"point up", u"☝️"},
            {u"point down", u"👇"}, {u"point right", u"👉"}, {u"point left", u"👈"}, {u"ok", u"👌"}, {u"muscle", u"💪"},
            {u"pray", u"🙏"}, {u"sun", u"☀️"}, {u"moon", u"🌙"}, {u"rainbow", u"🌈"}, {u"sparkle", u"✨"},
            {u"sparkles", u"✨"}, {u"light bulb", u"💡"}, {u"lightbulb", u"💡"}, {u"money", u"💰"}, {u"clock", u"⏰"},
            {u"pin", u"📌"}, {u"link", u"🔗"}, {u"mail", u"📧"}, {u"phone", u"📱"}, {u"computer", u"💻"},
            {u"book", u"📖"}, {u"pencil", u"✏️"}, {u"megaphone", u"📢"}, {u"loudspeaker", u"📢"}, {u"bell", u"🔔"},
            {u"key", u"🔑"}, {u"lock", u"🔒"}, {u"globe", u"🌍"}, {u"flag", u"🚩"}, {u"trophy", u"🏆"},
            {u"gift", u"🎁"}, {u"coffee", u"☕"}, {u"pizza", u"🍕"}, {u"beer", u"🍺"}, {u"wine", u"🍷"},
            {u"cake", u"🎂"}, {u"dog", u"🐕"}, {u"cat", u"🐈"}, {u"butterfly", u"🦋"}, {u"hundred", u"💯"},
            {u"boom", u"💥"}, {u"celebrate", u"🎉"}, {u"sad", u"😢"}, {u"angry", u"😡"}, {u"cool", u"😎"},
            {u"nerd", u"🤓"}, {u"skull", u"💀"}, {u"ghost", u"👻"}, {u"alien", u"👽"}, {u"robot", u"🤖"},
            {u"poop", u"💩"}, {u"devil", u"😈"}, {u"angel", u"😇"}, {u"kiss", u"😘"}, {u"wink", u"😉"},
            {u"tongue", u"😛"}, {u"shrug", u"🤷"}, {u"facepalm", u"🤦"}, {u"raised hand", u"✋"}, {u"high five", u"🙌"},
            {u"writing", u"✍️"}, {u"daumen hoch", u"👍"}, {u"daumen runter", u"👎"}, {u"herz", u"❤️"}, {u"feuer", u"🔥"},
            {u"stern", u"⭐"}, {u"haken", u"✅"}, {u"kreuz", u"❌"}, {u"rakete", u"🚀"}, {u"lachen", u"😂"},
            {u"traurig", u"😢"}, {u"sonne", u"☀️"}, {u"mond", u"🌙"},
        };
        QHash<QString, QString> m;
        for (const auto& [name, emoji] : entries)
            m.insert(QString::fromUtf16(name), QString::fromUtf16(emoji));
        return m;
    }();
    return map;
}

// Works on each line, not only on the first one after a blank line, so text after a single line
// break is raised as well.
QString capitalizeParagraphStarts(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (TextTools::startsWithLowercaseLetter(line))
            line = TextTools::withUppercasedFirst(line);
    }
    return lines.join(QLatin1Char('\n'));
}

// A cheap test before the regular expression. Every branch of the marker pattern contains one of
// these three words, so a new marker word has to be added here too or it will never be tried.
bool mentionsParagraphWord(const QString& text)
{
    return text.contains(QLatin1String("absatz"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("paragraph"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("paragraf"), Qt::CaseInsensitive);
}

// Handles the first match only. "sagte in Anführungszeichen das ist gut Zitat Ende" becomes
// "sagte: „Das ist gut.“". Returns nullopt when nothing matches or the body is shorter than two
// graphemes, which lets the caller try another pattern.
std::optional<QString> wrapFirstSpokenQuote(const QString& text, const Regex& regex, bool bodyCarriesTerminator)
{
    const auto match = regex.firstMatch(text);
    if (!match)
        return std::nullopt;
    const QString speaker = TextTools::trimmedOfBlanks(match->captured(1));
    QString body = TextTools::trimmedOfBlanks(match->captured(2));
    if (TextTools::graphemeCount(body) < 2)
        return std::nullopt;
    if (TextTools::startsWithLowercaseLetter(body))
        body = TextTools::withUppercasedFirst(body);
    // The flag must fit the pattern: true for closedSpokenQuote, where a mark can only be inside
    // the body, false for openSpokenQuote, which captures it as group 3.
    if (bodyCarriesTerminator) {
        if (!body.endsWith(QLatin1Char('.')) && !body.endsWith(QLatin1Char('!')) && !body.endsWith(QLatin1Char('?')))
            body += QLatin1Char('.');
    } else {
        const QString end = match->captured(3);
        // An empty mark means the quote ran to the end of the text, so a full stop closes it.
        body += end.isEmpty() ? QStringLiteral(".") : end;
    }
    const QString quoted = QStringLiteral("„") + body + QStringLiteral("“");
    const QString replacement = speaker.isEmpty() ? quoted : speaker + QStringLiteral(": ") + quoted;
    QString result = text;
    result.replace(match->start(), match->length(), replacement);
    return result;
}

// Turns "er sagte, komm bitte her." into "er sagte: „Komm bitte her.“". Looks at the first match
// only; when one of the checks below rejects that one, the text comes back unchanged, even if
// another verb of saying follows.
QString applyDirectSpeechQuoting(const QString& text)
{
    // The pattern requires a comma or colon after the verb, so a text without either cannot match.
    if (!text.contains(QLatin1Char(':')) && !text.contains(QLatin1Char(',')))
        return text;
    // The expression needs one of its verbs of saying; most dictations have none.
    static const QStringList verbStems{
        QStringLiteral("sagt"),   QStringLiteral("gesagt"), QStringLiteral("meint"),  QStringLiteral("gemeint"),
        QStringLiteral("fragt"),  QStringLiteral("antwort"), QStringLiteral("erwidert"), QStringLiteral("erzähl"),
        QStringLiteral("erzaehl"), QStringLiteral("rief"),  QStringLiteral("gerufen"), QStringLiteral("schrie"),
        QStringLiteral("brüll"),  QStringLiteral("brull"),  QStringLiteral("flüster"), QStringLiteral("fluster"),
        QStringLiteral("said"),   QStringLiteral("asked"),  QStringLiteral("replied"),
        QStringLiteral("told"),   QStringLiteral("shouted"), QStringLiteral("yelled"), QStringLiteral("whispered"),
        QStringLiteral("exclaimed")};
    // Its verbs are followed by blanks and a comma or colon: a stem, the rest of its word, then those.
    const QString lower = TextTools::loweredForLiteralGates(text);
    // Tries every place where the stem occurs, since an early one may lack the comma. In "er sagte
    // es und sagte, komm" the first hit is followed by a word and only the second counts.
    const auto introducesSpeech = [&lower](const QString& stem) {
        for (qsizetype at = lower.indexOf(stem); at >= 0; at = lower.indexOf(stem, at + 1)) {
            // Skips the ending of the verb, so the stem "sagt" covers "sagte" too.
            qsizetype i = at + stem.size();
            while (i < lower.size() && lower.at(i).isLetter())
                ++i;
            while (i < lower.size() && (lower.at(i) == QLatin1Char(' ') || lower.at(i) == QLatin1Char('\t')))
                ++i;
            if (i < lower.size() && (lower.at(i) == QLatin1Char(',') || lower.at(i) == QLatin1Char(':')))
                return true;
        }
        return false;
    };
    // The stems must cover every verb in the directSpeech pattern; a verb added only there would
    // be stopped here.
    if (std::none_of(verbStems.begin(), verbStems.end(), introducesSpeech))
        return text;
    const StructureRegexes& r = structureRegexes();
    const auto match = r.directSpeech.firstMatch(text);
    if (!match)
        return text;
    QString body = TextTools::trimmedOfBlanks(match->captured(3));
    if (TextTools::graphemeCount(body) < 2)
        return text;
    // A body that begins with a quotation mark is already quoted. This is what keeps "sagte: „Das
    // ist gut.“", just written by wrapFirstSpokenQuote, from getting a second pair.
    static const QString alreadyQuoted = QStringLiteral("„“”«»\"'.,;:-");
    if (alreadyQuoted.contains(body.at(0)))
        return text;
    // "sagte, dass er kommt" is reported speech, not a quote. The check applies after a colon as
    // well.
    if (r.subordinateClause.matches(body))
        return text;
    // "sagte, er sei krank" stays as it is, but the same words after a colon are quoted, since the
    // colon announces direct speech.
    if (match->captured(2) == QLatin1String(",") && r.konjunktiv.matches(body))
        return text;
    if (TextTools::startsWithLowercaseLetter(body))
        body = TextTools::withUppercasedFirst(body);
    const QString end = match->captured(4);
    // The comma or colon of group 2 is replaced by the colon, and the closing mark goes inside the
    // quotation marks.
    const QString replacement = match->captured(1) + QStringLiteral(": „") + body + (end.isEmpty() ? QStringLiteral(".") : end)
        + QStringLiteral("“");
    QString result = text;
    result.replace(match->start(), match->length(), replacement);
    return result;
}

// The same characters as the name class of the emoji pattern; the two must change together.
bool isEmojiNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || QStringView(u"äöüÄÖÜß").contains(c) || TextTools::isWhitespace(c.unicode());
}

// In "emoji thumbs up please" the pattern stops at "thumbs", which is no name. Growing the name by
// one character at a time finds "thumbs up", while "thumbs up please" is unknown, so the result is
// "👍 please".
QString replaceEmojiNames(const QString& text)
{
    const QList<RegexMatch> matches = structureRegexes().emoji.allMatches(text);
    QString result = text;
    // Runs from the last match to the first, because a replacement changes the length of the text
    // behind it and would shift the offsets of later matches.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        const qsizetype nameStart = it->start(1);
        std::optional<std::pair<qsizetype, QString>> best;
        for (qsizetype length = 2; length <= 20 && nameStart + length <= result.size(); ++length) {
            if (!isEmojiNameCharacter(result.at(nameStart + length - 1)))
                break;
            const qsizetype end = nameStart + length;
            const bool endsCleanly = end == result.size() || TextTools::isWhitespace(result.at(end).unicode())
                || QStringView(u",.-!?;:").contains(result.at(end));
            // A name must end at a blank, a punctuation mark or the end of the text, so
            // "heartbeat" is not read as "heart" with a leftover.
            if (!endsCleanly)
                continue;
            // Lower-cased to fit the map keys. Blanks inside the name are not collapsed, so two
            // spaces between "thumbs" and "up" find nothing.
            const QString name = TextTools::trimmedOfBlanks(result.mid(nameStart, length)).toLower();
            if (const auto found = emojiMap().constFind(name); found != emojiMap().constEnd())
                best = std::make_pair(end, found.value());
        }
        // The last hit is the longest, so "check mark" wins over "check". The replacement starts
        // at the word "emoji" itself; with no known name the words stay as spoken.
        if (best)
            result.replace(it->start(), best->first - it->start(), best->second);
    }
    return result;
}

}  // namespace

bool hasSpokenParagraphMarkers(const QString& text)
{
    return mentionsParagraphWord(text) && structureRegexes().paragraphMarker.matches(text);
}

// "Das ist gut. Neuer Absatz. wir gehen" becomes "Das ist gut.", a blank line and "Wir gehen".
QString applySpokenParagraphBreaks(const QString& text)
{
    if (!hasSpokenParagraphMarkers(text))
        return text;
    const StructureRegexes& r = structureRegexes();
    QString result = r.paragraphBreak.replace(text, QStringLiteral("\n\n"));
    if (result.contains(QLatin1String("\n\n")))
        result = r.paragraphBreakWhitespace.replace(result, QStringLiteral("\n\n"));
    // Two markers in a row leave more than one blank line, which is cut back to one.
    if (result.contains(QLatin1String("\n\n\n")))
        result = r.excessBlankLines.replace(result, QStringLiteral("\n\n"));
    // Trimming removes the break that a marker at the very start or end leaves behind.
    return capitalizeParagraphStarts(TextTools::trimmed(result));
}

// Works in two stages: it first collects the commands, then decides from their number whether to
// apply them at all. Words such as "Stichpunkt" also occur in ordinary sentences, so a single hit
// is weak evidence.
QString applySequentialLayoutCommands(const QString& text)
{
    const StructureRegexes& r = structureRegexes();
    const QList<RegexMatch> matches = r.sequentialLayoutCommand.allMatches(text);
    if (matches.isEmpty())
        return text;
    // Start and end are offsets into the original text, end exclusive, stored in ascending order.
    struct Command {
        qsizetype start;
        qsizetype end;
        bool paragraph;
    };
    std::vector<Command> commands;
    for (const RegexMatch& match : matches) {
        const QString matched = match.captured(0);
        if (r.sequentialParagraphCommand.matches(matched)) {
            // A bare "Absatz" with punctuation counts only at the start or after . ! ?, so "der
            // Absatz, den ich meine" is left alone. "new paragraph" is clear enough to count
            // anywhere.
            if (!r.newParagraphWords.matches(matched)) {
                const QString before = TextTools::trimmed(text.left(match.start()));
                if (!before.isEmpty() && !before.endsWith(QLatin1Char('.')) && !before.endsWith(QLatin1Char('!'))
                    && !before.endsWith(QLatin1Char('?')))
                    continue;
            }
            commands.push_back({match.start(), match.end(), true});
        } else if (r.sequentialBulletCommand.matches(matched)) {
            commands.push_back({match.start(), match.end(), false});
        }
    }
    const qsizetype paragraphs = std::count_if(commands.begin(), commands.end(), [](const Command& c) { return c.paragraph; });
    const qsizetype bullets = qsizetype(commands.size()) - paragraphs;
    // One paragraph command or two bullets are enough.
    bool apply = paragraphs >= 1 || bullets >= 2;
    if (!apply && commands.size() == 1 && !commands.front().paragraph) {
        const Command& only = commands.front();
        const QString matched = text.mid(only.start, only.end - only.start);
        // A lone bullet counts only when it opens the text and has a . , : or ; after it:
        // "Stichpunkt: Milch" becomes "- Milch", while "Stichpunkt Milch" stays.
        apply = TextTools::trimmed(text.left(only.start)).isEmpty()
            && (matched.contains(QLatin1Char('.')) || matched.contains(QLatin1Char(',')) || matched.contains(QLatin1Char(':'))
                || matched.contains(QLatin1Char(';')));
    }
    if (!apply)
        return text;
    QString result = text;
    // Back to front, so the stored offsets of the earlier commands still fit.
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        result.replace(it->start, it->end - it->start, it->paragraph ? QStringLiteral("\n\n") : QStringLiteral("\n- "));
    // Drops the comma left before a break: "Stichpunkt Milch, Stichpunkt Brot" ends as the two
    // lines "- Milch" and "- Brot".
    result = applyRuleTable(result, r.sequentialCleanup);
    return capitalizeParagraphStarts(TextTools::trimmed(result));
}

// The steps depend on each other: headings get their line and colon first, then labels are split
// off, and the case rules come late because they look only at line starts.
QString formatDictatedSectionParagraphs(const QString& text)
{
    const StructureRegexes& r = structureRegexes();
    QString result = applyRuleTable(text, r.numberedParagraphs);
    // "Abschnitt 2 Ende" becomes a line "Abschnitt 2:" with "Ende" below it. The pattern wants
    // white space after the number, so a heading that ends the text is not changed.
    result = r.sectionHeading.replace(result, QStringLiteral("$1\n\n$2 $3:\n"));
    // Has to follow the heading step, whose colon form the gate looks for. In "1 Einleitung
    // Abschnitt 2 Schluss" the second heading shows that the leading 1 is a section number, and it
    // becomes "Abschnitt 1:".
    if (r.unlabelledFirstSectionGate.matches(result))
        result = r.unlabelledFirstSection.replace(result, QStringLiteral("Abschnitt $1:\n"));
    result = r.labelsWithPunctuation.replace(result, QStringLiteral("\n$2: "));
    // Splits spoken labels without punctuation: "Name Anna Ort Berlin" gives the lines "Name:
    // Anna" and "Ort: Berlin". A label that already has its colon no longer fits, as the pattern
    // wants white space right after it. The loop ends at the first pass that changes nothing, and
    // after three passes at the latest.
    for (int pass = 0; pass < 3; ++pass) {
        const QString next = r.labelRun.replace(result, QStringLiteral("\n$1: $2\n$3: "));
        if (next == result)
            break;
        result = next;
    }
    // Covers a version that shares a line with a product whose colon is already set, which
    // labelRun cannot match: "Product: Phone Version 2, 4 Beta" is split before "Version".
    result = r.productBetaVersion.replace(result, QStringLiteral("$1: $2\n$3: $4"));
    result = applyRuleTable(result, r.headingAndLabelCase);
    return enforceDictatedSectionBlockSpacing(result);
}

// Puts a blank line before a heading that follows other text. Running it again changes nothing,
// since the white space before the heading is replaced as a whole.
QString enforceDictatedSectionBlockSpacing(const QString& text)
{
    const StructureRegexes& r = structureRegexes();
    QString result = text;
    if (result.contains(QLatin1String(":\n")))
        result = r.dictatedSectionBlockSpacing.replace(result, QStringLiteral("$1\n\n$2"));
    if (result.contains(QLatin1String("\n\n\n")))
        result = r.excessBlankLines.replace(result, QStringLiteral("\n\n"));
    return result;
}

QString separateInlineListLabelIfNeeded(const QString& text)
{
    // Tested with the exact case, as the pattern is case-sensitive too. Only a label right after .
    // ! or ? is moved down by a blank line.
    if (!text.contains(QLatin1String("Einkaufsliste:\n-")))
        return text;
    return structureRegexes().inlineListLabel.replace(text, QStringLiteral("$1\n\n$2"));
}

// Spoken pairs of commands become marks: "open bracket siehe oben close bracket" turns into
// "[siehe oben]". A command without its spoken end stays as words, except for quotes, which may
// run to the end of the sentence.
QString applyInlineFormattingDirectives(const QString& text)
{
    const StructureRegexes& r = structureRegexes();
    QString result = text;
    // The gate words, tested once on the lower-cased text; a directive only shortens words that
    // the later gates look for, so the first reading answers them all.
    const QString lower = TextTools::lowered(text);
    if (lower.contains(QLatin1String("bracket")))
        result = r.bracketDirective.replace(result, QStringLiteral("[$1]"));
    if (lower.contains(QLatin1String("parenthe")))
        result = r.parenthesisDirective.replace(result, QStringLiteral("($1)"));
    if (lower.contains(QLatin1String("quote")))
        result = r.englishQuoteDirective.replace(result, QStringLiteral("\"$1\""));
    // Short enough to cover the spellings with "ü", "u" and "ue". Words such as "Anfang" open the
    // gate as well, and the patterns then decide.
    const bool anf = lower.contains(QLatin1String("anf"));
    if (anf)
        result = r.germanQuoteDirective.replace(result, QStringLiteral("\"$1\""));
    if (anf || lower.contains(QLatin1String("quote")) || lower.contains(QLatin1String("quotatio"))) {
        // The closed form must be tried first. The open pattern would match the same text and take
        // the spoken "Zitat Ende" into the quote as part of its body.
        if (auto wrapped = wrapFirstSpokenQuote(result, r.closedSpokenQuote, true))
            result = *wrapped;
        else if (auto open = wrapFirstSpokenQuote(result, r.openSpokenQuote, false))
            result = *open;
    }
    // Needs no gate here because it tests for itself. It runs after the spoken quotes, so that it
    // sees their quotation marks and leaves those bodies alone.
    result = applyDirectSpeechQuoting(result);
    if (lower.contains(QLatin1String("bold")))
        result = r.boldDirective.replace(result, QStringLiteral("**$1**"));
    if (lower.contains(QLatin1String("italic")))
        result = r.italicDirective.replace(result, QStringLiteral("*$1*"));
    if (lower.contains(QLatin1String("emoji")))
        result = replaceEmojiNames(result);
    return result;
}

}  // namespace ploxen::SpokenStructureFormatting
