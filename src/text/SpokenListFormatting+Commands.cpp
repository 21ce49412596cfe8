/*
 * Finds a spoken request for a list in dictated text, cuts it off and renders what is left as a
 * bulleted or numbered list. applyExplicitDictationFormattingIntents runs the quote, list and
 * suppressed-directive steps in turn, each on the result of the one before. The list step looks
 * for a request at the end of the text before one at the start, then takes its items from an
 * ordered enumeration or else from an unordered body. Refusals are tested while the text is whole:
 * cutting "als Liste" out of "nicht als Liste" would lose the "nicht". An empty optional means the
 * text stays as it was.
 */
#include "text/SpokenListFormatting.h"

#include "text/RegexReplacementRule.h"
#include "text/SpokenListFormattingSupport.h"
#include "text/TextTools.h"

#include <algorithm>

// Spoken list commands in German, English, French and Spanish, before or after the list body,
// with their refusals (negated, revoked, asked, reported), and the explicit formatting pass that
// weighs them against the ordered, inline, shopping and heading sources.

namespace ploxen::SpokenListFormatting {

namespace {

QString commandLiteral(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

// The noun groups must stay non-capturing: they are pasted into patterns whose callers read group
// 1 as the command and group 2 as the list body, and a capturing group in here would shift those
// numbers.
const QString& germanNounGroup()
{
    static const QString g = commandLiteral(uR"re((?:liste|auflistung|aufzählung|aufzaehlung|checkliste|einkaufsliste|stichpunkte[n]?))re");
    return g;
}

// The longer names stand before the bare "liste" because the first alternative that fits wins:
// with "liste" first, "fais une liste de courses lait" would match with "de courses lait" as the
// body.
const QString& frenchNounGroup()
{
    static const QString g = commandLiteral(
        uR"re((?:liste[ \t]+de[ \t]+(?:courses|t[aâ]ches)|liste(?:[ \t]+(?:à|a)[ \t]+puces|[ \t]+num[eé]rot[eé]e)?|points?[ \t]+(?:cl[eé]s|principaux)))re");
    return g;
}

const QString& spanishNounGroup()
{
    static const QString g = commandLiteral(
        uR"re((?:lista[ \t]+de[ \t]+(?:la[ \t]+compra|tareas)|lista(?:[ \t]+(?:con|de)[ \t]+vi(?:ñ|n)etas|[ \t]+numerada)?|vi(?:ñ|n)etas|puntos?[ \t]+(?:clave|principales)))re");
    return g;
}

// Differs from the group above in that a bare "lista" does not count. It follows crea/cree/creen,
// so "crea una lista numerada" is a command there, while "crea una lista" needs "haz" or "escribe"
// in place of the verb to be one.
const QString& strictSpanishNounGroup()
{
    static const QString g = commandLiteral(
        uR"re((?:lista[ \t]+de[ \t]+(?:la[ \t]+compra|tareas)|lista[ \t]+(?:con|de)[ \t]+vi(?:ñ|n)etas|lista[ \t]+numerada|vi(?:ñ|n)etas|puntos?[ \t]+(?:clave|principales)))re");
    return g;
}

// Returns a bare alternation without a group around it, so a pattern that embeds it must wrap it
// in (?:...); otherwise a leading ^ would bind to the first branch alone. The forms without a verb
// come last, so that a full command is tried first.
QString commandAlternatives()
{
    const QString& gn = germanNounGroup();
    const QString& fn = frenchNounGroup();
    const QString& sn = spanishNounGroup();
    // The pieces open and close each other's groups: the group opened in the first literal is
    // closed by the final "\b)". The mach/erstell branch takes the adverb on either side of the
    // pronoun, so "mach mir bitte daraus eine nummerierte Liste" matches as mach, "mir bitte",
    // daraus, eine, nummerierte, Liste.
    const QString german =
        commandLiteral(uR"re((?:bitte[ \t]+)?(?:macht\b[ \t]+(?:daraus|hieraus|davon)[ \t]+(?:eine[ \t]+)?(?:nummerierte[n]?[ \t]+)?)re") + gn
        + commandLiteral(uR"re(\b|(?:mach(?:e)?|erstell(?:e)?)\b[ \t]+(?:(?:(?:jetzt|bitte)[ \t]+)?(?:(?:mir|uns)[ \t]+)?|(?:(?:mir|uns)[ \t]+)(?:jetzt|bitte)[ \t]+)(?:(?:das|dies|es|daraus|hieraus|davon|folgendes)[ \t]+)?(?:eine[ \t]+)?(?:nummerierte[n]?[ \t]+)?)re")
        + gn + commandLiteral(uR"re(\b|schreib(?:e)?\b[ \t]+(?:(?:mir|uns)[ \t]+)?(?:eine[ \t]+)?(?:nummerierte[n]?[ \t]+)?)re") + gn
        + commandLiteral(uR"re(\b|(?:mach(?:e)?|schreib(?:e)?|formatier(?:e)?|wandel(?:e)?|verwandel(?:e)?|setz(?:e)?|glieder(?:e)?)\b(?:[ \t]+(?:das|dies|es|diesen[ \t]+text|den[ \t]+text|die[ \t]+(?:nächsten|naechsten|folgenden)?[ \t]*punkte|folgendes|daraus|hieraus))?[ \t]+(?:als|in|zu)[ \t]+(?:eine[rn]?[ \t]+)?(?:nummerierte[n]?[ \t]+)?)re")
        + gn + QStringLiteral("\\b)");
    const QString english = commandLiteral(
        uR"re((?:please[ \t]+)?(?:(?:make|create|write)\b[ \t]+(?:(?:me|us)[ \t]+)?(?:(?:(?:this|that|it|these|those|the[ \t]+following)(?:[ \t]+(?:text|items?|points?))?)[ \t]+)?(?:a[ \t]+)?(?:(?:bullet(?:ed)?|numbered|shopping|grocery|task|todo|to-do)[ \t]+list|list|checklist|bullet[ \t]+points?)\b|list\b[ \t]+(?:(?:these|those|the[ \t]+following)(?:[ \t]+items?)?)|use\b[ \t]+(?:(?:a[ \t]+)?(?:bullet(?:ed)?[ \t]+|numbered[ \t]+)?list|bullet[ \t]+points?)\b|(?:format|turn|convert|rewrite|organize|make|create|put)\b(?:[ \t]+(?:this|that|it|this[ \t]+text|that[ \t]+text|the[ \t]+text|these[ \t]+items?|those[ \t]+items?|the[ \t]+following[ \t]+items?))?[ \t]+(?:(?:as|into|in)[ \t]+(?:a[ \t]+)?(?:bullet(?:ed)?[ \t]+|numbered[ \t]+)?list|(?:as|into|in)[ \t]+bullet[ \t]+points?)\b|(?:summarize|present|show|give|return)\b[ \t]+(?:(?:me|us)[ \t]+)?(?:this|that|it|this[ \t]+screen|the[ \t]+screen|this[ \t]+text|that[ \t]+text|the[ \t]+text|these[ \t]+items?|those[ \t]+items?|the[ \t]+following[ \t]+items?)[ \t]+(?:(?:as|into|in)[ \t]+(?:a[ \t]+)?(?:bullet(?:ed)?[ \t]+|numbered[ \t]+)?list|(?:as|into|in)[ \t]+bullet[ \t]+points?)\b))re");
    // Two verb families: mets/transforme and the like need "sous forme de" or "en" before the
    // noun, while crée/fais/écris take it directly. The ")" that starts the second literal closes
    // the preposition group of the first.
    const QString french = commandLiteral(
        uR"re((?:(?:s['’]il[ \t]+(?:te|vous)[ \t]+pla[iî]t[ \t]+)?(?:(?:mets|mettez|place|placez|transforme|transformez|convertis|convertissez|formate|formatez)\b(?:[ \t]+(?:ceci|cela|ça|ca|le[ \t]+texte|ces[ \t]+[eé]l[eé]ments))?[ \t]+(?:(?:sous[ \t]+forme[ \t]+de|en)[ \t]+(?:une[ \t]+)?)re")
        + fn + commandLiteral(uR"re()|(?:cr[eé]e|cr[eé]ez|fais|faites|[eé]cris|[eé]crivez)\b[ \t]+(?:(?:moi|nous)[ \t]+)?(?:une[ \t]+)?)re") + fn
        + QStringLiteral("))");
    const QString spanish = commandLiteral(
        uR"re((?:(?:por[ \t]+favor[ \t]+)?(?:(?:pon|ponga|pongan|coloca|coloque|transforma|transforme|convierte|convierta|formatea|formatee)\b(?:[ \t]+(?:esto|eso|el[ \t]+texto|estos[ \t]+elementos))?[ \t]+(?:en|como)[ \t]+(?:una[ \t]+)?)re")
        + sn + commandLiteral(uR"re(|(?:crea|cree|creen)\b[ \t]+(?:una[ \t]+)?)re") + strictSpanishNounGroup()
        + commandLiteral(uR"re(|(?:haz|haga|hagan|escribe|escriba)\b[ \t]+(?:una[ \t]+)?)re") + sn + QStringLiteral("))");
    // Commands without a verb. A bare "Liste" is not among them, since it is too common a word: it
    // needs a preposition or a qualifier, as in "als Liste" or "liste à puces". "Stichpunkte" does
    // stand alone, so "Stichpunkte: Milch, Eier" is a command with the body "Milch, Eier".
    const QString shortCommand =
        commandLiteral(uR"re((?:bitte[ \t]+)?(?:in[ \t]+(?:einer[ \t]+liste|stichpunkten)|als[ \t]+(?:nummerierte[ \t]+)?(?:liste|auflistung|aufzählung|aufzaehlung)|(?:as|in)[ \t]+(?:a[ \t]+)?(?:bullet(?:ed)?[ \t]+|numbered[ \t]+)?list|(?:as|in)[ \t]+bullet[ \t]+points?|(?:sous[ \t]+forme[ \t]+de|en)[ \t]+(?:une[ \t]+)?)re")
        + fn + commandLiteral(uR"re(|en[ \t]+(?:una[ \t]+)?)re") + sn
        + commandLiteral(uR"re(|como[ \t]+(?:una[ \t]+)?(?:lista[ \t]+con[ \t]+vi(?:ñ|n)etas|vi(?:ñ|n)etas|puntos?[ \t]+(?:clave|principales))|stichpunkte|auflistung|aufzählung|aufzaehlung|bullet[ \t]+(?:list|points?)|bullets?|numbered[ \t]+(?:list|points?)|list[ \t]+format|nummerierte[ \t]+liste|liste[ \t]+(?:à|a)[ \t]+puces|liste[ \t]+num[eé]rot[eé]e|lista[ \t]+con[ \t]+vi(?:ñ|n)etas|vi(?:ñ|n)etas)(?:[ \t]+bitte)?)re");
    return german + QLatin1Char('|') + english + QLatin1Char('|') + french + QLatin1Char('|') + spanish + QLatin1Char('|')
        + shortCommand;
}

QStringList phrases(std::initializer_list<const char16_t*> literals)
{
    QStringList out;
    for (const char16_t* literal : literals)
        out << QString::fromUtf16(literal);
    return out;
}

// commandRegexes() fills this struct by position. The order of the fields must match the order of
// its initialisers: two swapped Regex members would still compile and silently trade their
// meanings.
struct CommandRegexes {
    // Matches a command at the start that is followed by punctuation, a linking word such as
    // "with" or "mit", or the end of the text. What follows is a lookahead, so no body is needed:
    // "Mach eine Liste." matches.
    Regex explicitListCommand;
    // Group 1 is the command and group 2 the body; between them stands punctuation plus white
    // space, or a linking word. "Make a list: milk, eggs" gives "Make a list" and "milk, eggs".
    Regex leadingListCommand;
    // The same two groups with no more than a space between them. That also fits ordinary
    // sentences, so stripLeadingListDirective puts further conditions on a match.
    Regex separatorlessLeadingListCommand;
    // Tested on the command part: it must point at something to be turned into a list, such as
    // "daraus" or "this as".
    Regex separatorlessTransformationTarget;
    // Tested on the body: the speaker is weighing a list against something else ("or should ...")
    // or asks to keep prose.
    Regex separatorlessListDeliberation;
    // Tested on the body: a relative clause after a comma (", die ich", ", which I") shows that
    // the commas belong to a sentence and do not separate items.
    Regex separatorlessListClauseContinuation;
    Regex negatedListCommand;
    // Anchored to the end of the text, so "nicht als Liste." refuses the list, while the same
    // words followed by more text do not.
    Regex negatedTrailingListDirective;
    Regex localizedNegatedTrailingListDirective;
    // Not anchored: a correction anywhere counts, as in "Make a list. No, leave it as prose". The
    // gap between the verb and the word for prose is at most 80 characters and cannot cross a
    // sentence end.
    Regex revokedListInstruction;
    Regex reportedSpeechLead;
    // Has to cover the whole text: a heading word, optionally with a possessive before it and
    // "for" plus one word after it.
    Regex listHeading;
    Regex conversationalPrefix;
    Regex trailingTerminators;
    // "and" and "und" match in any case, "et" and "y" in lower case alone, so a capital Y that
    // names something, as in "Plan Y", survives at the end.
    Regex danglingConjunction;
    // The strong phrases are accepted whatever precedes them. The weak ones also occur in normal
    // speech and count when the rest looks like a delimited list and the text is not a question.
    QStringList strongNumbered;
    QStringList strongBulleted;
    QStringList weakNumbered;
    QStringList weakBulleted;
};

// Built once, on the first call; the language makes that initialisation thread-safe. The
// references handed out stay valid for the rest of the process.
const CommandRegexes& commandRegexes()
{
    static const CommandRegexes r = [] {
        const QString c = commandAlternatives();
        const QString& gn = germanNounGroup();
        return CommandRegexes{
            makeConstantRegex(QStringLiteral("(?i)^\\s*((?:") + c
                              + QStringLiteral("))\\s*(?=[.!?:,-](?:\\s|$)|[ \\t]+(?:of|with|containing|mit|aus)[ \\t]+|$)")),
            makeConstantRegex(QStringLiteral("(?i)^\\s*((?:") + c
                              + QStringLiteral("))\\s*(?:[.!?:,-]\\s+|[ \\t]+(?:of|with|containing|mit|aus)[ \\t]+)(.+)$")),
            makeConstantRegex(QStringLiteral("(?i)^\\s*((?:") + c + QStringLiteral("))[ \\t]+(.+)$")),
            makeConstantRegex(commandLiteral(
                uR"re((?i)(?:\b(?:daraus|hieraus|davon)\b|\b(?:das|dies|es|diesen[ \t]+text|den[ \t]+text)\b[^\n]{0,40}\b(?:als|in|zu)\b|\b(?:this|that|it|these|those|the[ \t]+following(?:[ \t]+(?:text|items?|points?))?)\b[ \t]+(?:as|into|in|a)\b|\b(?:ceci|cela|ça|ca|le[ \t]+texte|ces[ \t]+[eé]l[eé]ments)\b[^\n]{0,40}\b(?:sous[ \t]+forme[ \t]+de|en)\b|\b(?:esto|eso|el[ \t]+texto|estos[ \t]+elementos)\b[^\n]{0,40}\b(?:en|como)\b))re")),
            makeConstantRegex(commandLiteral(
                uR"re((?i)\b(?:oder[ \t]+soll|or[ \t]+should|ou[ \t]+(?:faut|devrait)|o[ \t]+(?:deber[ií]a|debo|conviene)|(?:lass(?:e)?[ \t]+(?:es|das)|leave[ \t]+(?:it|this|that)|keep[ \t]+(?:it|this|that)|laisse(?:z)?(?:-le|-la|[ \t]+(?:cela|ça|ca|le|la))|garde(?:z)?(?:-le|-la|[ \t]+(?:cela|ça|ca|le|la))|d[eé]jal[oa]|dejal[oa])[^.!?]{0,40}\b(?:prose|prosa|paragraph|paragraphe|p[aá]rrafo|plain)\b))re")),
            makeConstantRegex(commandLiteral(
                uR"re((?i)[,;]\s*(?:(?:die|der|das|welche|welcher|welches)\s+(?:ich|wir|du|ihr|er|sie|es|man|der|die|das)\b|(?:which|that|who|whose)\s+(?:i|we|you|he|she|they|it|the|this|that)\b|(?:qui|que|dont|où|ou)\s+(?:je|tu|il|elle|nous|vous|ils|elles|on|le|la|les|ce|ces)\b|(?:que|quien|cuyo|donde)\s+(?:yo|tú|tu|[eé]l|ella|nosotros|nosotras|ellos|ellas|luego|despu[eé]s)\b))re")),
            makeConstantRegex(commandLiteral(
                uR"re((?i)\b(?:nicht|kein|keine|keinen|keinem|keiner|ohne|not|never|without|except|but|ne|pas|jamais|sans|mais|no|nunca|sin|pero)\b)re")),
            makeConstantRegex(commandLiteral(uR"re((?i)\b(?:(?:nicht|niemals|nie|not|never|no|anything[ \t]+but)\s+(?:(?:als|in)[ \t]+(?:eine[rn]?[ \t]+)?(?:nummerierte[n]?[ \t]+)?)re")
                              + gn
                              + commandLiteral(uR"re(\b|(?:as|in)[ \t]+(?:a[ \t]+)?(?:bullet[ \t]+|numbered[ \t]+)?list|(?:as|in)[ \t]+bullet[ \t]+points?|bullet[ \t]+points?|numbered[ \t]+(?:list|points?))|(?:kein|keine|keinen|keinem|keiner|ohne)\s+(?:nummerierte[n]?[ \t]+)?)re")
                              + gn + QStringLiteral("\\b)\\s*[.!?]*$")),
            makeConstantRegex(commandLiteral(uR"re((?i)\b(?:(?:(?:mais[ \t]+)?pas|jamais|sans)[ \t]+(?:(?:sous[ \t]+forme[ \t]+de|en)[ \t]+(?:une[ \t]+)?)?)re")
                              + frenchNounGroup()
                              + commandLiteral(uR"re(|(?:(?:pero[ \t]+)?no|nunca|sin)[ \t]+(?:(?:en[ \t]+forma[ \t]+de|como|en)[ \t]+(?:una[ \t]+)?)?)re")
                              + spanishNounGroup() + QStringLiteral(")\\s*[.!?]*$")),
            makeConstantRegex(commandLiteral(
                uR"re((?i)(?:(?:\b(?:non|no|nein)\b\s*[,;:-]\s*(?:laisse(?:z)?|garde(?:z)?|d[eé]jal[oa]|dejal[oa]|leave|keep|lass)\b)|(?:\b(?:actually|en[ \t]+fait|finalement|en[ \t]+realidad|eigentlich)\b\s*[,;:-]\s*(?:laisse(?:z)?|garde(?:z)?|d[eé]jal[oa]|dejal[oa]|leave|keep|lass)\b))[^.!?]{0,80}\b(?:prose|prosa|paragraphe|paragraph|p[aá]rrafo|texte|texto|plain)\b)re")),
            makeConstantRegex(commandLiteral(
                uR"re((?i)^\s*(?:(?:ich|wir|er|sie)[ \t]+(?:sagte|sagen|meinte|meinen|fragte|fragen)|(?:i|we|he|she|they)[ \t]+(?:said|asked|wrote)|(?:il|elle)[ \t]+a[ \t]+(?:dit|demand[eé]|[eé]crit)|(?:ils|elles)[ \t]+ont[ \t]+(?:dit|demand[eé]|[eé]crit)|(?:j['’]ai|nous[ \t]+avons)[ \t]+(?:dit|demand[eé]|[eé]crit)|(?:[eé]l|ella)[ \t]+(?:dijo|pregunt[oó]|escribi[oó])|(?:ellos|ellas)[ \t]+(?:dijeron|preguntaron|escribieron))\b)re")),
            makeConstantRegex(commandLiteral(
                uR"re((?i)^\s*(?:(?:my|our|meine|unsere|ma|mes|notre|nos|mi|mis|nuestra|nuestras)[ \t]+)?(?:list|shopping[ \t]+list|grocery[ \t]+list|things[ \t]+to[ \t]+buy|tasks?|project[ \t]+tasks|task[ \t]+list|todo(?:[ \t]+list)?|to-do[ \t]+list|checklist|steps|agenda|ideas|liste(?:[ \t]+de[ \t]+(?:courses|t[aâ]ches|choses|points|id[eé]es))?|lista(?:[ \t]+de[ \t]+(?:la[ \t]+compra|tareas|cosas|puntos|ideas))?|auflistung|aufzählung|aufzaehlung|einkaufsliste|aufgabenliste|checkliste|stichpunkte|punkte|ideen)(?:[ \t]+(?:für|fuer|for|pour|para)[ \t]+[\p{L}\p{N}_-]+)?\s*$)re")),
            makeConstantRegex(commandLiteral(
                uR"re((?i)^\s*(?:okay|ok|alright|all right|well|so|hey|please|bitte|also|gut|bon|alors|d['’]accord|s['’]il\s+(?:te|vous)\s+pla[iî]t|bueno|vale|entonces|por\s+favor|erstens|zweitens|drittens|viertens|fünftens|fuenftens|first(?:ly)?|second(?:ly)?|third(?:ly)?|fourth(?:ly)?|fifth(?:ly)?|premi[eè]rement|deuxi[eè]mement|troisi[eè]mement|quatri[eè]mement|cinqui[eè]mement|primero|segundo|tercero|cuarto|quinto)\b[,:-]?\s*)re")),
            makeConstantRegex(QStringLiteral("[.!?]+$")),
            makeConstantRegex(QStringLiteral("\\b(?:(?i:and|und)|et|y)\\s*$")),
            phrases({u"format as numbered list", u"format this as numbered list", u"format it as numbered list",
                     u"format that as numbered list", u"make that a numbered list", u"make this a numbered list",
                     u"make it a numbered list", u"turn that into a numbered list", u"turn this into a numbered list",
                     u"turn it into a numbered list", u"mets cela sous forme de liste numérotée",
                     u"mets ceci sous forme de liste numérotée", u"formate ceci en liste numérotée",
                     u"sous forme de liste numérotée", u"pon esto en una lista numerada", u"pon eso en una lista numerada",
                     u"formatea esto como lista numerada"}),
            phrases({u"format as bullet list", u"format as bullet lists", u"format this as bullet list",
                     u"format this as bullet lists", u"format it as bullet list", u"format it as bullet lists",
                     u"format that as bullet list", u"format that as bullet lists", u"format as bullet points",
                     u"format this as bullet points", u"format it as bullet points", u"make that a bullet list",
                     u"make that bullet list", u"make this a bullet list", u"make this bullet list", u"make it a bullet list",
                     u"make it bullet list", u"turn that into a bullet list", u"turn this into a bullet list",
                     u"turn it into a bullet list", u"format as a list", u"format this as a list", u"format it as a list",
                     u"mets cela sous forme de liste à puces", u"mets ceci sous forme de liste à puces",
                     u"mets-le sous forme de liste à puces", u"formate ceci en liste à puces", u"sous forme de liste à puces",
                     u"pon esto en una lista con viñetas", u"pon eso en una lista con viñetas",
                     u"formatea esto como lista con viñetas", u"como lista con viñetas"}),
            phrases({u"numbered list", u"numbered points", u"als nummerierte liste", u"nummerierte liste", u"liste numérotée",
                     u"liste numerotee"}),
            phrases({u"as bullet list", u"as bullet points", u"as a list", u"als liste", u"in stichpunkten", u"als auflistung",
                     u"als aufzählung", u"als aufzaehlung", u"stichpunkte", u"auflistung", u"sous forme de liste",
                     u"liste à puces", u"liste a puces", u"comme liste", u"en forma de lista", u"lista con viñetas"}),
        };
    }();
    return r;
}

// The needles are compared exactly as written, so each has to be spelled the way folding leaves
// the text: "numerote" and "vinetas" rather than the accented forms.
bool foldedContainsAny(const QString& folded, std::initializer_list<const char16_t*> needles)
{
    return std::any_of(needles.begin(), needles.end(),
                       [&](const char16_t* needle) { return folded.contains(QString::fromUtf16(needle)); });
}

// Each word list is a cheap gate in front of its own pattern. Some word of the list must occur in
// every text the pattern can match, otherwise the pattern is not run and the refusal is lost; a
// new target word in a pattern needs an entry here too. Fragments serve several spellings: "rrafo"
// covers both "párrafo" and "parrafo".
bool isRefusedList(const QString& text)
{
    // Each refusal names what it refuses; most texts hold none of those words.
    static const QStringList revokedWords{QStringLiteral("pros"), QStringLiteral("paragraph"), QStringLiteral("rrafo"),
                                          QStringLiteral("text"), QStringLiteral("plain")};
    static const QStringList negatedWords{QStringLiteral("list"),        QStringLiteral("aufzählung"), QStringLiteral("aufzaehlung"),
                                          QStringLiteral("stichpunkte"), QStringLiteral("bullet"),     QStringLiteral("numbered")};
    static const QStringList localizedWords{QStringLiteral("list"), QStringLiteral("point"), QStringLiteral("viñetas"),
                                            QStringLiteral("vinetas"), QStringLiteral("punto")};
    const CommandRegexes& r = commandRegexes();
    return (mayContainAnyOf(text, revokedWords) && r.revokedListInstruction.matches(text))
        || (mayContainAnyOf(text, negatedWords) && r.negatedTrailingListDirective.matches(text))
        || (mayContainAnyOf(text, localizedWords) && r.localizedNegatedTrailingListDirective.matches(text));
}

// A detector supplied by the environment replaces the built-in one completely. The fallback fills
// in the list wish and leaves the other fields of the intent at their defaults.
ComposedTextCommandIntent detectIntent(const QString& text, const Environment& env)
{
    if (env.detectComposedTextCommand)
        return env.detectComposedTextCommand(text);
    ComposedTextCommandIntent intent;
    intent.wantsListFormatting = hasExplicitListFormattingCommand(TextTools::lowered(text));
    return intent;
}

}  // namespace

const Regex& reportedSpeechLeadRegex()
{
    return commandRegexes().reportedSpeechLead;
}

const Regex& listHeadingRegex()
{
    return commandRegexes().listHeading;
}

// Removes one prefix per call: "okay, please make a list" becomes "please make a list". The
// command patterns accept a leading "please", "bitte" and the like themselves, so that remainder
// still matches.
QString stripLeadingConversationalPrefix(const QString& text)
{
    return TextTools::trimmed(commandRegexes().conversationalPrefix.replaceFirst(text, QString()));
}

// `text` must be the very string the match was made on, because the end of group 1 is used as an
// offset into it.
bool isNegatedCommandMatch(const RegexMatch& match, const QString& text)
{
    // Without a captured command there is nothing to verify, so the match counts as refused.
    if (!match.hasGroup(1))
        return true;
    const CommandRegexes& r = commandRegexes();
    // Looks at the command words alone. An item such as "pasta without eggs" must not cancel the
    // list.
    if (r.negatedListCommand.matches(match.captured(1)))
        return true;
    // The rest of the text can still take the command back: in "Make a list: milk, eggs. No, leave
    // it as prose" the refusal lies behind the command.
    return isRefusedList(text.mid(match.end(1)));
}

bool hasExplicitListFormattingCommand(const QString& text)
{
    const QString t = TextTools::trimmed(text);
    const QString folded = TextTools::folded(t);
    // Cheap way out before the large patterns run. A new list noun in the patterns or phrase
    // tables needs a needle here that it contains, or its commands go unnoticed.
    if (!foldedContainsAny(folded, {u"list", u"bullet", u"numbered point", u"stichpunkt", u"auflistung", u"aufzaehl",
                                    u"aufzahl", u"puces", u"vinetas", u"points cles", u"points principaux", u"puntos clave",
                                    u"puntos principales"}))
        return false;
    // The stripped copy serves the first test alone. stripLeadingListDirective removes a prefix
    // itself, so handing it this copy would take off two.
    const QString s = stripLeadingConversationalPrefix(t);
    if (const auto match = commandRegexes().explicitListCommand.firstMatch(s); match && !isNegatedCommandMatch(*match, s))
        return true;
    // Catches what the pattern above cannot: a command that runs into its body without a
    // separator, as in "make this a list milk, eggs, bread".
    if (stripLeadingListDirective(t))
        return true;
    // False, because the refusals at the end of the text have not been checked on this path yet.
    return stripTrailingListDirective(t, false).explicitCommand;
}

// Gate for the separatorless pattern: the head must hold both a list word and a word that points
// at the material. "Mach eine Liste Milch, Eier, Brot" has no such pointer and is turned away
// here. Hits inside other words ("it " in "mit ") are harmless, as the full pattern still has to
// match.
bool mayContainSeparatorlessListCommand(const QString& text)
{
    const QString head = TextTools::folded(TextTools::leadingGraphemes(text, 160));
    if (!foldedContainsAny(head, {u"list", u"bullet", u"numbered point", u"auflistung", u"aufzaehl", u"aufzahl",
                                  u"stichpunkt", u"puces", u"vinetas", u"points cles", u"points principaux", u"puntos clave",
                                  u"puntos principales"}))
        return false;
    if (foldedContainsAny(head, {u"daraus", u"hieraus", u"davon", u"this ", u"that ", u"it ", u"these ", u"those ", u"ceci",
                                 u"cela", u"ça", u" ca "})
        || head.startsWith(QLatin1String("ca ")))
        return true;
    // The nouns have a leading space, so they count as the start of a word inside the sentence and
    // not at the very beginning.
    return foldedContainsAny(head, {u"esto", u"eso", u" text", u" texte", u" texto"});
}

// Splits a command at the start from its body. Nothing is returned when the command is refused,
// has no body, or runs straight into a body that does not look like a list.
std::optional<LeadingListDirective> stripLeadingListDirective(const QString& text)
{
    const CommandRegexes& r = commandRegexes();
    const QString t = TextTools::trimmed(text);
    const QString s = stripLeadingConversationalPrefix(t);
    bool separatorless = false;
    std::optional<RegexMatch> match = r.leadingListCommand.firstMatch(s);
    if (!match) {
        if (!mayContainSeparatorlessListCommand(s))
            return std::nullopt;
        match = r.separatorlessLeadingListCommand.firstMatch(s);
        if (!match)
            return std::nullopt;
        separatorless = true;
    }
    if (isNegatedCommandMatch(*match, s) || !match->hasGroup(2))
        return std::nullopt;
    const QString body = TextTools::trimmed(match->captured(2));
    if (body.isEmpty())
        return std::nullopt;
    // Everything before the body, separator included. Style and language are read from this part,
    // so an item like "numbered tickets" cannot turn a bullet list into a numbered one.
    const QString commandPart = s.left(match->start(2));
    const QString foldedCommand = TextTools::folded(commandPart);
    const ExplicitDictationListStyle style =
        foldedContainsAny(foldedCommand, {u"numbered", u"nummerie", u"numerote", u"numerada"})
        ? ExplicitDictationListStyle::numbered
        : ExplicitDictationListStyle::bulleted;
    ListLanguageFamily language = detectedListLanguage(commandPart);
    // Settles this one phrase as Spanish when the detector gives no answer for it.
    if (language == ListLanguageFamily::unknown && foldedCommand.contains(QLatin1String("crea una lista numerada")))
        language = ListLanguageFamily::spanish;
    // With a separator the speaker has marked where the body starts, so no further evidence is
    // asked for.
    if (!separatorless)
        return LeadingListDirective{body, style, language};
    // Without a separator all of these must hold: not a question, a command that points at its
    // material, no weighing of alternatives, no relative clause, and a body that looks delimited.
    // "Make this a list milk, eggs, bread" passes the first four through "this a", and the
    // delimiter check decides.
    if (t.endsWith(QLatin1Char('?')) || !r.separatorlessTransformationTarget.matches(commandPart)
        || r.separatorlessListDeliberation.matches(body) || r.separatorlessListClauseContinuation.matches(body)
        || !looksLikeDelimitedListBody(body, language, 12, 80, 16))
        return std::nullopt;
    return LeadingListDirective{body, style, language};
}

// Cuts one directive off the end and returns what stands before it, or nothing if no directive
// fits or no text would remain.
std::optional<QString> removeTrailingDirective(const QString& text, const QStringList& directives)
{
    QString t = TextTools::trimmed(text);
    while (!t.isEmpty() && QStringView(u".!?").contains(t.back()))
        t.chop(1);
    t = TextTools::trimmed(t);
    QStringList ordered = directives;
    // Longest first: "nummerierte liste" is also the end of "als nummerierte liste", and trying it
    // first would leave a stray "als" in the body.
    std::stable_sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Compared in place, without a lower-cased copy: lower-casing may change the length of the
    // text ("İ"), and the cut must fall where the directive starts in the text itself.
    for (const QString& directive : ordered) {
        if (!t.endsWith(directive, Qt::CaseInsensitive))
            continue;
        const qsizetype start = t.size() - directive.size();
        // The text is nothing but the directive. Going on to shorter ones would be wrong: "als
        // nummerierte liste" would then match "nummerierte liste" and yield "als" as the body.
        if (start == 0)
            return std::nullopt;
        const char32_t before = TextTools::codePointBefore(t, start);
        // The directive must start at a word boundary: "Hauptstichpunkte" does not end in the
        // directive "stichpunkte". A shorter directive may still fit, so the search goes on.
        if (!TextTools::isWhitespace(before) && !TextTools::isPunctuation(before))
            continue;
        const QString remainder = cleanupDirectiveRemainder(t.left(start));
        if (remainder.isEmpty())
            return std::nullopt;
        return remainder;
    }
    return std::nullopt;
}

// Trims first, so that a conjunction left hanging by the cut is really last and the end-anchored
// pattern finds it: "milk and eggs and" becomes "milk and eggs". The result can be empty.
QString cleanupDirectiveRemainder(const QString& text)
{
    const QString trimmed = TextTools::trimmedOf(text, kRemainderTrimSet);
    return TextTools::trimmed(commandRegexes().danglingConjunction.replaceFirst(trimmed, QString()));
}

TrailingListDirective stripTrailingListDirective(const QString& text, bool revocationAlreadyChecked)
{
    const QString t = TextTools::trimmed(text);
    // Returned both for a refused list and for a text without a directive: the trimmed text, no
    // style, explicitCommand false. Callers tell the outcomes apart by explicitCommand.
    const TrailingListDirective refusal{t, std::nullopt, false, ListLanguageFamily::unknown};
    if (!revocationAlreadyChecked && isRefusedList(t))
        return refusal;
    const CommandRegexes& r = commandRegexes();
    // Strong phrases go before weak ones because many end in a weak one. Taking "as bullet list"
    // off "format this as bullet list" would leave "format this" among the items.
    if (const auto body = removeTrailingDirective(t, r.strongNumbered))
        return {*body, ExplicitDictationListStyle::numbered, true, detectedListLanguage(t)};
    if (const auto body = removeTrailingDirective(t, r.strongBulleted))
        return {*body, ExplicitDictationListStyle::bulleted, true, detectedListLanguage(t)};
    if (!t.endsWith(QLatin1Char('?'))) {
        const ListLanguageFamily language = detectedListLanguage(t);
        if (const auto body = removeTrailingDirective(t, r.weakNumbered); body && looksLikeDelimitedListBody(*body, language))
            return {*body, ExplicitDictationListStyle::numbered, true, language};
        if (const auto body = removeTrailingDirective(t, r.weakBulleted); body && looksLikeDelimitedListBody(*body, language))
            return {*body, ExplicitDictationListStyle::bulleted, true, language};
    }
    return refusal;
}

QString applyExplicitDictationFormattingIntents(const QString& text, const Environment& env)
{
    const QString trimmed = TextTools::trimmed(text);
    if (trimmed.isEmpty())
        return trimmed;
    // Detected once, on the text as dictated. The later steps use this intent even after an
    // earlier step has rewritten the text.
    const ComposedTextCommandIntent intent = detectIntent(trimmed, env);
    // Starts from the untrimmed text, so input that no step applies to comes back unchanged, outer
    // white space included. Blank input has already returned as an empty string.
    QString result = text;
    if (auto quoted = applyContextualQuoteFormattingIfNeeded(result, intent))
        result = *quoted;
    if (auto list = applyExplicitListFormattingIfNeeded(result, intent, env))
        result = *list;
    if (auto shortened = stripSuppressedTrailingTransformDirective(result, intent))
        result = *shortened;
    return result;
}

// Nothing is returned at any point where the evidence fails. The partly stripped body is then
// dropped and the spoken command stays in the text.
std::optional<QString> applyExplicitListFormattingIfNeeded(const QString& text, const ComposedTextCommandIntent& intent,
                                                           const Environment& env)
{
    if (isRefusedList(text))
        return std::nullopt;
    // True, since the refusal test has just run on this same text.
    const TrailingListDirective trailing = stripTrailingListDirective(text, true);
    QString body = trailing.text;
    std::optional<ExplicitDictationListStyle> requestedStyle = trailing.style;
    bool commandPresent = trailing.explicitCommand;
    std::optional<LeadingListDirective> leading;
    // A command at the start is looked for when none was cut from the end and the intent asks for
    // a list. An environment detector that denies the wish therefore also keeps a leading command
    // in the text.
    if (!trailing.explicitCommand && intent.wantsListFormatting) {
        leading = stripLeadingListDirective(body);
        if (leading) {
            body = leading->text;
            requestedStyle = leading->style;
            commandPresent = true;
        }
    }
    const std::optional<InlineListCue> cue = extractInlineUnorderedListCue(body);
    const ExplicitListContext context = parseExplicitListContext(body);
    const std::optional<OrderedListContext> ordered = extractOrderedListContext(context.body, env);

    // Text already laid out in sections is left alone unless a command was really cut from it;
    // otherwise any one source is enough: an ordered enumeration, the intent, a cue or a heading
    // fit for automatic listing.
    if (isSectionStructuredDictation(body)) {
        if (!commandPresent)
            return std::nullopt;
    } else if (!commandPresent && !ordered && !intent.wantsListFormatting && !cue && !context.autoListEligible) {
        return std::nullopt;
    }

    // Without a spoken command, a cue or heading lists only what follows it in its own sentence:
    // "Wir brauchen noch Milch, Eier und Brot. Dann …" stays prose instead of turning the rest of
    // the dictation into items.
    if (!commandPresent && !ordered) {
        // Needs text after the sentence end, so "Milch, Eier und Brot." passes and "Brot. Dann"
        // does not; closing quotes and brackets may stand in between. Ordered enumerations skip
        // this test, as their points may be sentences of their own.
        static const Regex sentenceBreak = makeConstantRegex(QString::fromUtf16(uR"re([.!?]["'”’)\]]*\s+\S)re"));
        if (sentenceBreak.matches(TextTools::trimmed(cue ? cue->body : context.body)))
            return std::nullopt;
    }

    // The spoken command is the best witness for the language, then the cue, then the heading. The
    // body comes last, since a few bare nouns say little about it.
    ListLanguageFamily language = ListLanguageFamily::unknown;
    if (leading && leading->language != ListLanguageFamily::unknown)
        language = leading->language;
    else if (trailing.explicitCommand && trailing.language != ListLanguageFamily::unknown)
        language = trailing.language;
    else if (cue && cue->language != ListLanguageFamily::unknown)
        language = cue->language;
    else if (context.language != ListLanguageFamily::unknown)
        language = context.language;
    else
        language = detectedListLanguage(body);

    // A spoken style beats the form of the dictation: points counted out as first and second still
    // become bullets if bullets were asked for.
    const ExplicitDictationListStyle style = requestedStyle.value_or(
        ordered ? ExplicitDictationListStyle::numbered : ExplicitDictationListStyle::bulleted);

    QStringList items;
    if (ordered) {
        items = ordered->items;
    } else {
        bool shopping = cue.has_value();
        // Without a cue, a shopping heading alone is not enough; a command, the intent or the
        // automatic listing must back it.
        if (!cue)
            shopping = context.isShoppingList && (commandPresent || intent.wantsListFormatting || context.autoListEligible);
        const auto extracted = extractUnorderedListItems(cue ? cue->body : context.body, shopping, language, env);
        if (!extracted)
            return std::nullopt;
        items = *extracted;
    }
    // A single item is no list, so the dictation stays as it was spoken.
    if (items.size() < 2)
        return std::nullopt;

    std::optional<QString> title;
    // A cue settles the title by itself; the heading and the inferred title are consulted when
    // there is no cue.
    if (cue)
        title = cue->title;
    else if (context.title)
        title = context.title;
    else
        title = inferredListTitle(ordered ? ordered->prefix : std::nullopt, body, style, language);

    const QString rendered = renderExplicitList(title, items, style);
    // Text that stood before the items must not get lost. It goes above the list as a paragraph of
    // its own, with the intro of a cue preferred to the prefix of an ordered enumeration.
    QString leadIn;
    if (cue && !cue->intro.isEmpty())
        leadIn = cue->intro;
    else if (ordered && ordered->prefix && !ordered->prefix->isEmpty())
        leadIn = *ordered->prefix;
    leadIn = TextTools::trimmed(leadIn);
    if (leadIn.isEmpty())
        return rendered;
    return linePolish(leadIn, env) + QStringLiteral("\n\n") + rendered;
}

}  // namespace ploxen::SpokenListFormatting
