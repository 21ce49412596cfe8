/*
 * Works out from a line's wording which mark should close it, then appends that mark or swaps it
 * for a dictated period. Text comes in whole; the last non-blank line goes through a chain of
 * exits for lists, labels, single words and lines already closed, and what remains is judged first
 * as a question, then as an exclamation, else as a statement. The developer variant puts a
 * natural-language test in front of the same path. Capitalizing and white space clean-up are
 * separate steps that no other method here calls. All of them share one read-only table of word
 * sets and patterns.
 */
#include "text/TextPolisher.h"

#include "text/TextTools.h"

#include <QSet>

// Making a dictation look like a finished sentence: the terminal mark of the last line (chosen by
// whether it reads as a question or an exclamation in German, English, French or Spanish), the
// leading capital, white space that keeps the layout, and the developer-dictation variant that
// leaves code alone.

namespace ploxen {

namespace {

// Membership is an exact string match, so the lists are written in lower case and without accents,
// to meet the folded line they are compared with.
QSet<QString> punctuationWordSet(std::initializer_list<const char16_t*> words)
{
    QSet<QString> set;
    for (const char16_t* word : words)
        set.insert(QString::fromUtf16(word));
    return set;
}

// The Unicode symbol categories cover signs such as "+" or "€", which are not punctuation by
// category but can cling to a word all the same.
bool isPunctuationOrSymbolCharacter(char32_t c)
{
    if (TextTools::isPunctuation(c))
        return true;
    switch (QChar::category(c)) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

// Cuts at the two ends only, so "¿como" gives "como" while the hyphen in "est-ce" stays. A word
// made up of nothing but marks comes back empty.
QString trimmedOfPunctuationAndSymbols(const QString& word)
{
    qsizetype start = 0;
    qsizetype end = word.size();
    // Steps over two code units for a character outside the BMP, so that a surrogate pair is not
    // cut in half.
    while (start < end && isPunctuationOrSymbolCharacter(TextTools::codePointAt(word, start)))
        start += QChar::requiresSurrogates(TextTools::codePointAt(word, start)) ? 2 : 1;
    while (end > start && isPunctuationOrSymbolCharacter(TextTools::codePointBefore(word, end)))
        end -= QChar::requiresSurrogates(TextTools::codePointBefore(word, end)) ? 2 : 1;
    return word.mid(start, end - start);
}

// Filled by position in punctuationTables(), so fields and initializers must keep the same order.
// Two neighbouring patterns swapped in one place would still compile and match the wrong thing.
struct PunctuationTables {
    // Holds no ASCII period, "!" or "?": those are recognized by endsExpressive and
    // endsWithPeriod, which can treat a period differently from the other two.
    QSet<char32_t> nativeSentenceTerminators;
    // Skipped from the end of a line backwards, so that a native terminator inside a closing quote
    // or bracket still counts as the end of the sentence.
    QSet<char32_t> terminalClosingPunctuation;
    // These words also open statements and headings; a capitalized second word is taken as the
    // sign of that.
    QSet<QString> mannerWords;
    // A cheap gate before spanishQuestionOpening. A new alternative in that pattern needs its
    // first word in this set as well, or it is never tried.
    QSet<QString> spanishOpeners;
    QSet<QString> frenchOpeners;
    QSet<QString> questionWords;
    Regex spanishQuestionOpening;
    Regex frenchQuestionOpening;
    std::vector<Regex> tagEndings;
    Regex whitespaceRuns;
    Regex numberedItem;
    Regex endsExpressive;
    Regex endsWithPeriod;
    // The lookahead leaves the closers out of the match, so a replacement changes the period and
    // keeps the quotes or brackets after it.
    Regex periodBeforeClosers;
    Regex spaceRuns;
    Regex spacesAroundLineBreak;
    Regex excessLineBreaks;
    Regex spacesAroundTab;
    Regex leadingGlyphs;
    Regex codeOperators;
    Regex bracesOrBrackets;
    // Apart from "#", "/" and "@", each opening must be a whole word: "import" counts as code,
    // "important" does not. Case is ignored, since dictation may capitalize the first word.
    Regex codeOpening;
};

const PunctuationTables& punctuationTables()
{
    // Built on the first call and shared from then on, because compiling these patterns for each
    // line would be costly. C++ makes the initialization of a local static thread-safe.
    static const PunctuationTables t{
        {0x3002, 0xFF01, 0xFF1F, 0xFF61, 0x061F, 0x06D4, 0x0589, 0x1362, 0x0964, 0x0965, 0x037E, 0x055E, 0x05C3, 0x203D,
         0x2047, 0x2048, 0x2049, 0x203C},
        {0x0022, 0x0027, 0x201D, 0x2019, 0x00BB, 0x203A, 0x0029, 0x005D, 0x007D, 0xFF09, 0x3011, 0x300D, 0x300F, 0x3015,
         0x3009, 0x300B},
        punctuationWordSet({u"wie", u"how", u"comment", u"como"}),
        punctuationWordSet({u"por", u"que", u"quien", u"quienes", u"donde", u"como"}),
        punctuationWordSet({u"pourquoi", u"combien", u"lequel", u"laquelle", u"lesquels", u"lesquelles", u"est-ce",
                            u"qu'est-ce", u"y", u"comment", u"quand", u"ou", u"qui", u"que", u"quel", u"quelle", u"quels",
                            u"quelles", u"est", u"es", u"sommes", u"etes", u"sont", u"ai", u"as", u"a", u"avons", u"avez",
                            u"ont", u"peux", u"peut", u"pouvons", u"pouvez", u"peuvent", u"dois", u"doit", u"devons",
                            u"devez", u"doivent", u"vais", u"vas", u"va", u"allons", u"allez", u"vont"}),
        punctuationWordSet({u"wer", u"wie", u"was", u"wann", u"wo", u"warum", u"wieso", u"weshalb", u"kann", u"kannst",
                            u"konnen", u"koennen", u"konntest", u"koenntest", u"ist", u"sind", u"hast", u"haben", u"hat",
                            u"willst", u"wollen", u"soll", u"sollen", u"magst", u"meinst", u"weisst", u"who", u"what",
                            u"when", u"where", u"why", u"how", u"can", u"could", u"would", u"will", u"is", u"are", u"am",
                            u"do", u"does", u"did", u"have", u"has", u"should"}),
        makeConstantRegex(QString::fromUtf16(
            uR"re(^(?:(?:por[ \t]+que)(?!\p{L})|(?:que[ \t]+hora[ \t]+es)(?!\p{L})|(?:quien(?:es)?[ \t]+(?:es|son))(?!\p{L})|(?:donde[ \t]+(?:esta|estan))(?!\p{L})|(?:como[ \t]+(?:funciona|puedo|podemos|puede|puedes))(?!\p{L})))re")),
        makeConstantRegex(QString::fromUtf16(
            uR"re(^(?:(?:pourquoi|combien|lequel|laquelle|lesquels|lesquelles|est-ce|qu['’]est-ce)(?!\p{L})|(?:y[ \t]+a-t-il)(?!\p{L})|(?:comment[ \t]+(?:fonctionne|marche)(?!\p{L})(?=[^,;.!?\n]{0,160}$))|(?:comment[ \t]+(?:ca|cela|est|faire|fait|peut|pourrait|doit|vais|vas|va|allons|allez|puis|pouvons))(?!\p{L})|(?:quand[ \t]+(?:est-ce|arrive|peut|doit|vas|va|allons|allez|sera|serons))(?!\p{L})|(?:quand[ \t]+(?:[\p{L}’'-]+[ \t]+){1,4}[\p{L}’'-]+-(?:t-)?(?:je|tu|il|elle|on|nous|vous|ils|elles))(?!\p{L})|(?:ou[ \t]+(?:est|sont|se|peut|doit|vas|va|allons|allez))(?!\p{L})|(?:qui[ \t]+(?:est|a|peut|veut|doit|va|sera|sont|ont))(?!\p{L})|(?:que[ \t]+(?:fait|font|doit|doivent|peut|peuvent|veut|veulent))(?!\p{L})|(?:quel(?:le)?s?[ \t]+(?:est|sont|sera|seront))(?!\p{L})|(?:quel(?:le)?s?[ \t]+(?:[\p{L}’'-]+[ \t]+){1,3}(?:est|sont|sera|seront|a|ont|peut|doit)-(?:t-)?(?:je|tu|il|elle|on|nous|vous|ils|elles))(?!\p{L})|(?:que[ \t]+(?:[\p{L}’'-]+[ \t]+){0,2}[\p{L}’'-]+-(?:t-)?(?:je|tu|il|elle|on|nous|vous|ils|elles))(?!\p{L})|(?:(?:est|es|sommes|etes|sont|ai|as|a|avons|avez|ont|peux|peut|pouvons|pouvez|peuvent|dois|doit|devons|devez|doivent|vais|vas|va|allons|allez|vont)-(?:t-)?(?:je|tu|il|elle|on|nous|vous|ils|elles))(?!\p{L})))re")),
        {makeConstantRegex(QStringLiteral("\\b(oder|oder was|stimmt das|richtig|korrekt)\\s*$")),
         makeConstantRegex(QStringLiteral("\\b(or what|right|correct)\\s*$"))},
        makeConstantRegex(QStringLiteral("\\s+")),
        makeConstantRegex(QStringLiteral("^\\d+\\.\\s+")),
        makeConstantRegex(QString::fromUtf16(uR"re([!?…]["'”’)\]]*$)re")),
        makeConstantRegex(QString::fromUtf16(uR"re(\.["'”’)\]]*$)re")),
        makeConstantRegex(QString::fromUtf16(uR"re(\.(?=["'”’)\]]*$))re")),
        makeConstantRegex(QStringLiteral("[ ]{2,}")),
        makeConstantRegex(QStringLiteral(" *\\n *")),
        makeConstantRegex(QStringLiteral("\\n{3,}")),
        makeConstantRegex(QStringLiteral(" *\\t *")),
        makeConstantRegex(QString::fromUtf16(uR"re(^[<>\-–—=~→←↔•*]+\s*)re")),
        makeConstantRegex(QString::fromUtf16(uR"re(`|->|=>|::|==|!=|<=|>=|\|\||&&|\\[ntr])re")),
        makeConstantRegex(QString::fromUtf16(uR"re([{}\[\]])re")),
        makeConstantRegex(QString::fromUtf16(
            uR"re((?i)^(?:[#/@]|func\b|let\b|var\b|const\b|class\b|struct\b|enum\b|protocol\b|extension\b|import\b|guard\b|if\b|else\b|switch\b|case\b|return\b|async\b|await\b|throws\b|task\b|mark\b|reference\b|camel\b|pascal\b|snake\b|kebab\b|slash\b|underscore\b|backtick\b|print\b|console\b))re")),
    };
    return t;
}

}  // namespace

// Runs from the strongest sign to the weakest, and the first rule that decides ends the search.
// Original case is kept in the tokens for the capital test; the rest works on the folded line.
bool TextPolisher::looksLikeQuestionLine(const QString& line)
{
    const PunctuationTables& t = punctuationTables();
    // Removes opening quotes and brackets, so that "(¿Vienes" is still seen to begin with the
    // inverted question mark.
    const QString opened = TextTools::trimmedOf(line, u" \t\"'“‘([");
    if (opened.startsWith(QChar(0x00BF)))
        return true;
    const QStringList tokens = TextTools::words(opened);
    const QString normalized = TextTools::folded(line).simplified();
    const qsizetype space = normalized.indexOf(QLatin1Char(' '));
    const QString firstWord = trimmedOfPunctuationAndSymbols(space < 0 ? normalized : normalized.left(space));
    // "Wie Peter sagte" is a statement because "Peter" is capitalized, while "Wie geht es dir"
    // goes on and is caught by questionWords. The return is final: a tag at the end of the line is
    // not looked at any more.
    if (t.mannerWords.contains(firstWord) && tokens.size() >= 2) {
        const QString second = trimmedOfPunctuationAndSymbols(tokens[1]);
        if (!second.isEmpty() && QChar::category(TextTools::firstCodePoint(second)) == QChar::Letter_Uppercase)
            return false;
    }
    // A comma or semicolon suggests a subordinate clause: "como puedes ver, funciona" is no
    // question, "como funciona esto" is one.
    if (t.spanishOpeners.contains(firstWord) && !normalized.contains(QLatin1Char(',')) && !normalized.contains(QLatin1Char(';'))
        && t.spanishQuestionOpening.matches(normalized))
        return true;
    // French openers are ambiguous alone, so the following words decide: "quand arrive le train"
    // matches, "quand tu arrives" does not.
    if (t.frenchOpeners.contains(firstWord) && t.frenchQuestionOpening.matches(normalized))
        return true;
    // "am" opens an English question only before "I" ("am I late"); a German line opens with
    // the preposition ("Am dritten März fliegen wir").
    const bool germanAm = firstWord == QLatin1String("am")
                          && (tokens.size() < 2 || trimmedOfPunctuationAndSymbols(TextTools::folded(tokens[1])) != QLatin1String("i"));
    if (t.questionWords.contains(firstWord) && !germanAm)
        return true;
    // The tag patterns end at the end of the line, and the simplified line ends without a blank:
    // one of their words must close it before they can match.
    static const QStringList tagWords{QStringLiteral("oder"),   QStringLiteral("oder was"), QStringLiteral("stimmt das"),
                                      QStringLiteral("richtig"), QStringLiteral("korrekt"), QStringLiteral("or what"),
                                      QStringLiteral("right"),   QStringLiteral("correct")};
    // A plain suffix test that spares most lines the patterns. It ignores word boundaries, so
    // "bright" passes here by way of "right" and is then rejected by the \b in the pattern. A new
    // tag has to be added both here and in tagEndings.
    if (std::none_of(tagWords.begin(), tagWords.end(), [&](const QString& word) { return normalized.endsWith(word); }))
        return false;
    return std::any_of(t.tagEndings.begin(), t.tagEndings.end(), [&](const Regex& r) { return r.matches(normalized); });
}

// The caller asks this only after the question test has failed, so a question mark wins over an
// exclamation mark. The words come from the caller, which has already split the line.
bool TextPolisher::looksLikeExclamationLine(const QString& line, const QStringList& words)
{
    if (words.size() > 12)
        return false;
    const QString folded = TextTools::trimmed(TextTools::folded(line));
    for (const char* interjection : {"wow", "krass", "unglaublich", "unfassbar", "mega", "amazing", "awesome", "incredible"}) {
        const QString word = QString::fromLatin1(interjection);
        // The interjection must stand alone or be followed by a space or a comma and space: "mega
        // gut" counts, "megabyte" does not.
        if (folded == word || folded.startsWith(word + QLatin1Char(' ')) || folded.startsWith(word + QStringLiteral(", ")))
            return true;
    }
    return false;
}

// Returns the line trimmed on every path, even when no mark is added; a caller that needs the
// indent has to put it back.
QString TextPolisher::ensureTerminalSentencePunctuationInLine(const QString& rawLine)
{
    const PunctuationTables& t = punctuationTables();
    const QString line = TextTools::trimmed(rawLine);
    if (line.isEmpty() || line.startsWith(QLatin1String("- ")) || line.startsWith(QString::fromUtf16(u"• "))
        || line.startsWith(QLatin1String("* ")))
        return line;
    if (t.numberedItem.matches(line))
        return line;
    const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
    // A short text after the last colon reads as a label with its value: "Treffpunkt: Café am
    // Markt" has three words there and gets no mark. A colon between two digits is a time, so
    // "Termin: morgen um 14:30" goes on and is closed with a period.
    if (colon >= 0) {
        const bool clock = colon > 0 && colon + 1 < line.size() && line.at(colon - 1).isDigit() && line.at(colon + 1).isDigit();
        if (!clock) {
            const QString after = TextTools::trimmed(line.mid(colon + 1));
            if (!after.isEmpty() && TextTools::words(after).size() <= 4)
                return line;
        }
    }
    const QStringList words = TextTools::words(line);
    // A single word may be a name, a command or a search term, so it is left without a mark.
    if (words.size() < 2)
        return line;
    // Only the index moves; the line keeps its closers. For a line ending in 。」 the loop passes 」
    // and the next test finds 。, so nothing is added.
    qsizetype end = line.size();
    while (end > 0 && t.terminalClosingPunctuation.contains(TextTools::codePointBefore(line, end)))
        end -= QChar::requiresSurrogates(TextTools::codePointBefore(line, end)) ? 2 : 1;
    if (end > 0 && t.nativeSentenceTerminators.contains(TextTools::codePointBefore(line, end)))
        return line;
    const QString mark = looksLikeQuestionLine(line) ? QStringLiteral("?")
        : looksLikeExclamationLine(line, words)      ? QStringLiteral("!")
                                                     : QStringLiteral(".");
    // An existing "!", "?" or "…" stands, even where the wording suggested another mark.
    if (t.endsExpressive.matches(line))
        return line;
    // A period is the one mark that may be overruled: "Wie geht es dir." becomes "Wie geht es
    // dir?", and any closing quote after the period stays in place.
    if (t.endsWithPeriod.matches(line)) {
        if (mark == QLatin1String("."))
            return line;
        return t.periodBeforeClosers.replace(line, mark);
    }
    // With no period to replace, the mark goes after any closers: "(wie geht es dir)" becomes
    // "(wie geht es dir)?".
    return line + mark;
}

// Touches the last non-blank line alone; line breaks inside the text and the lines before it stay
// as they are.
QString TextPolisher::ensureTerminalSentencePunctuation(const QString& text)
{
    const QString trimmed = TextTools::trimmed(text);
    if (trimmed.isEmpty())
        return trimmed;
    if (!trimmed.contains(QLatin1Char('\n')) && !trimmed.contains(QLatin1Char('\r')))
        return ensureTerminalSentencePunctuationInLine(trimmed);
    QStringList lines = trimmed.split(QLatin1Char('\n'));
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (TextTools::trimmed(lines[i]).isEmpty())
            continue;
        // The single-line method trims its input, so the leading spaces and tabs are measured
        // first and put back in front of its result.
        qsizetype indent = 0;
        while (indent < lines[i].size() && (lines[i].at(indent) == QLatin1Char(' ') || lines[i].at(indent) == QLatin1Char('\t')))
            ++indent;
        lines[i] = lines[i].left(indent) + ensureTerminalSentencePunctuationInLine(lines[i]);
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

// Looks at the very first character and skips nothing, so a leading blank or quote leaves the text
// unchanged. Web addresses, paths and handles are left alone because a capital would alter them.
QString TextPolisher::capitalizeLeadingNaturalSentenceIfNeeded(const QString& text)
{
    if (text.isEmpty() || text.startsWith(QLatin1String("http")) || text.startsWith(QLatin1String("www"))
        || text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('@')))
        return text;
    const char32_t first = TextTools::firstCodePoint(text);
    if (first > 0x1F000 || QChar::isDigit(first) || QChar::category(first) == QChar::Number_Letter
        || QChar::category(first) == QChar::Number_Other)
        return text;
    if (QChar::category(first) != QChar::Letter_Lowercase)
        return text;
    return TextTools::withUppercasedFirst(text);
}

// The steps depend on their order: CRLF is reduced first since the later patterns know only "\n".
// Spaces that indent a line are dropped, tabs are kept.
QString TextPolisher::normalizeWhitespacePreservingLayout(const QString& text)
{
    const PunctuationTables& t = punctuationTables();
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Each rule needs its character; most lines have neither a double space nor a line break.
    if (result.contains(QLatin1String("  ")))
        result = t.spaceRuns.replace(result, QStringLiteral(" "));
    if (result.contains(QLatin1Char('\n'))) {
        // Must run before the limit on blank lines: in "a\n \n \nb" the breaks become adjacent
        // only once the spaces are gone, and then shrink to "a\n\nb".
        result = t.spacesAroundLineBreak.replace(result, QStringLiteral("\n"));
        result = t.excessLineBreaks.replace(result, QStringLiteral("\n\n"));
    }
    if (result.contains(QLatin1Char('\t')))
        result = t.spacesAroundTab.replace(result, QStringLiteral("\t"));
    return TextTools::trimmed(result);
}

// The line comes back trimmed, and nullopt means that the text holds nothing but white space.
std::optional<QString> TextPolisher::lastNonEmptyLine(const QString& text)
{
    if (!text.contains(QLatin1Char('\n'))) {
        const QString trimmed = TextTools::trimmed(text);
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString trimmed = TextTools::trimmed(*it);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

// Leans towards false: one hint of code, or too few real words, is enough to leave the line
// without a mark.
bool TextPolisher::looksLikeNaturalLanguageDeveloperDictation(const QString& rawLine)
{
    const PunctuationTables& t = punctuationTables();
    QString line = TextTools::trimmed(rawLine);
    if (line.isEmpty())
        return false;
    // Has to come before the operator test, otherwise the arrow in "-> open the file" would make
    // the whole line count as code.
    line = t.leadingGlyphs.replaceFirst(line, QString());
    if (line.isEmpty())
        return false;
    if (t.codeOperators.matches(line) || t.bracesOrBrackets.matches(line) || t.codeOpening.matches(line))
        return false;
    const QStringList words = TextTools::words(line);
    if (words.size() < 3)
        return false;
    QStringList lettered;
    for (const QString& word : words) {
        if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
            lettered << word;
    }
    // Numbers and bare signs do not count as words here: "retry 3 times 5" has four words but only
    // two with letters, so it is refused.
    if (lettered.size() <= 2)
        return false;
    // At least two words need more than two characters, which "open the file" meets and "go to it"
    // does not.
    return std::count_if(lettered.begin(), lettered.end(), [](const QString& w) { return TextTools::graphemeCount(w) > 2; }) >= 2;
}

// The last line alone is judged because it is the only one that would receive a mark; code in
// earlier lines does not prevent it. When the test fails, the text is still returned trimmed.
QString TextPolisher::maybeApplyDeveloperModeTerminalSentencePunctuation(const QString& text)
{
    const QString trimmed = TextTools::trimmed(text);
    if (trimmed.isEmpty())
        return trimmed;
    const auto last = lastNonEmptyLine(trimmed);
    if (!last || !looksLikeNaturalLanguageDeveloperDictation(*last))
        return trimmed;
    return ensureTerminalSentencePunctuation(trimmed);
}

}  // namespace ploxen
