#include "text/CommandGrammar.h"

#include "records/SpokenApplicationNames.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/TextTools.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

namespace ploxen::CommandGrammar {

QString name(Shape shape)
{
    switch (shape) {
    case Shape::imperative: return QStringLiteral("imperative");
    case Shape::question: return QStringLiteral("question");
    case Shape::wish: return QStringLiteral("wish");
    case Shape::nounFirst: return QStringLiteral("noun first");
    case Shape::done: return QStringLiteral("done");
    case Shape::stateQuestion: return QStringLiteral("state question");
    case Shape::none: return QStringLiteral("none");
    }
    return {};
}

QString keyOf(const QString& word)
{
    QString key = TextTools::folded(word.normalized(QString::NormalizationForm_C));
    key.replace(QChar(0x2019), QLatin1Char('\''));
    key.replace(QChar(0x2018), QLatin1Char('\''));
    key.replace(QChar(0x00B4), QLatin1Char('\''));
    key.replace(QChar(0x0060), QLatin1Char('\''));
    return key;
}

namespace {

using WordSet = QSet<QString>;

WordSet keys(std::initializer_list<const char*> words)
{
    WordSet set;
    for (const char* word : words)
        set.insert(keyOf(QString::fromUtf8(word)));
    return set;
}

QList<QStringList> sequences(std::initializer_list<const char*> phrases)
{
    QList<QStringList> out;
    for (const char* phrase : phrases) {
        QStringList words;
        for (const QString& word : QString::fromUtf8(phrase).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            words << keyOf(word);
        out << words;
    }
    // Longest first, so that "thank you very much" is taken before "thank you".
    std::stable_sort(out.begin(), out.end(), [](const QStringList& a, const QStringList& b) { return a.size() > b.size(); });
    return out;
}

// --- The words that are not the command -------------------------------------------------------

struct Fillers {
    // Anywhere in the frame, in either language.
    WordSet anywhere = keys({"please", "pls", "plz", "kindly", "just", "quickly", "quick", "now", "thanks", "thx", "cheers",
                             "actually", "maybe", "perhaps", "again", "okay", "ok", "okey", "alright", "bitte", "mal", "kurz",
                             "doch", "eben", "halt", "danke", "jetzt", "gleich", "sofort", "schnell", "einfach", "nun",
                             "vielleicht", "eventuell", "wieder", "erneut", "nochmal", "grad", "gerade", "noch", "bitteschön",
                             "dankeschön", "äh", "ähm", "öhm", "hm", "hmm", "uh", "uhm", "erm", "ehm", "mhm", "übrigens", "schon",
                             "already", "bisher", "bislang"});
    // Only where the words are English ("um 5 Uhr" is a time, "er" a pronoun in German).
    WordSet english = keys({"um", "er"});
    // Only where the words are German ("also" is a word of its own in English).
    WordSet german = keys({"ja", "also"});
    // Only at the start of a clause: discourse words and greetings.
    WordSet opening = keys({"so", "well", "right", "hey", "hi", "hello", "oh", "and", "then", "dann", "na", "gut", "yeah",
                            "yes", "hallo", "hallöchen", "servus", "moin"});
    QList<QStringList> phrases = sequences({"for a sec", "for a second", "for a moment", "for a bit", "for a minute", "for now",
                                            "for the moment", "so far", "until now", "bis jetzt", "real quick", "right now",
                                            "right away", "thank you", "thank you very much", "thanks a lot", "if you can",
                                            "if you could", "if possible", "if you don't mind", "danke schön", "danke sehr",
                                            "vielen dank", "wenn du kannst", "wenn's geht", "wenn es geht", "wenn möglich",
                                            "by the way", "okay so", "ok so", "so yeah", "for me", "for us", "für mich",
                                            // Said before the command, of the user's own day.
                                            "i'm back", "i am back", "ich bin wieder da", "that's it for today",
                                            "that's all for today", "das war's für heute", "das wars für heute"});
    // Phrases that say nothing of the command only at its end or before a mark ("buy a gift for
    // me" keeps its "for me").
    QList<QStringList> tailOnly = sequences({"for me", "for us", "für mich"});
    // The fillers said to us, never the first words of what a command carries unless set off
    // ("merk dir bitte, dass …", "take a note, um, …"): courtesies, hesitations and discourse
    // words. Others ("now", "so far", "noch") may begin a text.
    WordSet toUs = keys({"please", "pls", "plz", "kindly", "bitte", "mal", "kurz", "doch", "eben", "halt", "ja", "also", "äh", "ähm",
                         "öhm", "hm", "hmm", "uh", "uhm", "um", "erm", "ehm", "mhm", "er", "okay", "ok", "okey", "alright", "thanks",
                         "thank", "thx", "cheers", "danke", "dankeschön", "bitteschön", "well", "hey", "hi", "hello", "oh", "na",
                         "yeah", "hallo", "for", "me", "us", "für", "mich"});
};

const Fillers& fillers()
{
    static const Fillers instance;
    return instance;
}

// Articles, possessives and the like: they may stand in the frame before a noun and between a
// phrase's words without being either.
const WordSet& defaultGaps()
{
    static const WordSet gaps = keys({"the", "a", "an", "my", "our", "your", "this", "that", "these", "those", "current",
                                      "currently", "running", "active", "ongoing", "der", "die", "das", "den", "dem", "des",
                                      "ein", "eine", "einen", "einem", "einer", "eines", "mein", "meine", "meinen", "meinem",
                                      "meiner", "meines", "unser", "unsere", "unseren", "unserem", "unserer", "dein", "deine",
                                      "deinen", "deinem", "deiner", "diesen", "diese", "dieses", "diesem", "dieser",
                                      "laufenden", "laufende", "laufender", "laufendes", "aktuellen", "aktuelle", "aktueller",
                                      "beim", "vom", "im", "zum", "zur",
                                      // The dative a frame says of the speaker or of us ("Mach dir eine Notiz",
                                      // "Leg mir einen Termin an", "make yourself a note").
                                      "mir", "dir", "uns", "yourself",
                                      // "der Timer soll weiterlaufen": a wish said of the noun first.
                                      "soll", "sollte"});
    return gaps;
}

// --- Words ---------------------------------------------------------------------------------------

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining;
}

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019) || c == QChar(0x2018);
}

bool isHyphen(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2010) || c == QChar(0x2011);
}

bool isMark(QChar c)
{
    switch (c.unicode()) {
    case u',':
    case u';':
    case u':':
    case u'.':
    case u'!':
    case u'?':
    case 0x2026:  // …
    case 0x2013:  // –
    case 0x2014:  // —
    case 0x00BF:  // ¿
    case 0x00A1:  // ¡
        return true;
    default: return false;
    }
}

bool isQuotationMark(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case u'\'':
    case 0x201C:  // “
    case 0x201D:  // ”
    case 0x201E:  // „
    case 0x2018:  // ‘
    case 0x2019:  // ’
    case 0x00AB:  // «
    case 0x00BB:  // »
        return true;
    default: return false;
    }
}

QList<Word> wordsOf(const QString& text)
{
    QList<Word> words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool joinNext = false;
    while (i < n) {
        const QChar c = text.at(i);
        if (!isWordCharacter(c)) {
            if (!words.isEmpty() && words.constLast().markAfter.isNull()) {
                if (isMark(c))
                    words.last().markAfter = c;
                // A dash set off by blanks is a pause, as a comma is.
                else if (isHyphen(c) && i > 0 && text.at(i - 1).isSpace())
                    words.last().markAfter = QLatin1Char('-');
            }
            ++i;
            continue;
        }
        Word word;
        word.start = i;
        word.joined = joinNext;
        joinNext = false;
        qsizetype end = i;
        while (end < n) {
            const QChar here = text.at(end);
            if (isWordCharacter(here)) {
                ++end;
                continue;
            }
            const bool between = end + 1 < n && end > i && isWordCharacter(text.at(end + 1));
            // "don't", "I'm", "wenn's"; "9:15", "4,50", "19.50" are one word each.
            if (between && isApostrophe(here)) {
                ++end;
                continue;
            }
            if (between && (here == QLatin1Char(':') || here == QLatin1Char(',') || here == QLatin1Char('.')) && text.at(end - 1).isDigit()
                && text.at(end + 1).isDigit()) {
                ++end;
                continue;
            }
            break;
        }
        word.end = end;
        word.key = keyOf(text.mid(i, end - i));
        words << word;
        // "To-do", "Arbeits-Timer": the parts are words of their own, each joined to the one before.
        if (end + 1 < n && isHyphen(text.at(end)) && isWordCharacter(text.at(end + 1))) {
            joinNext = true;
            i = end + 1;
            continue;
        }
        i = end;
    }
    return words;
}

Language languageOf(const QList<Word>& words, const QString& text)
{
    static const WordSet german = keys({"du", "dich", "dir", "mich", "mir", "den", "dem", "der", "die", "das", "ein", "eine",
                                        "einen", "einem", "bitte", "mal", "und", "mit", "auf", "ist", "kannst", "könntest",
                                        "würdest", "ich", "nicht", "noch", "wie", "was", "zu", "für", "von", "bei", "beim", "dass",
                                        "meine", "meinen", "meiner", "mein", "halte", "halt", "stopp", "stoppe", "uhr", "morgen",
                                        "heute", "lass", "mach", "setz", "leg", "erinnere", "merk", "merke", "notiere", "notier",
                                        "schreib", "aufgabe", "notiz", "erinnerung", "hätte", "möchte", "gerne", "gern", "wir",
                                        "uns", "sich", "auch", "aus", "an", "um", "neue", "neuen", "neu", "vom", "zum", "zur", "im", "am", "sie", "es",
                                        "wieder", "weiter", "kurz", "doch", "bin", "fertig", "schluss", "sind", "hab", "habe",
                                        // A short command may hold no other German word ("Termin: Elternabend,
                                        // Donnerstag 18:30").
                                        "termin", "kalender", "liste", "montag", "dienstag", "mittwoch", "donnerstag",
                                        "freitag", "samstag", "sonntag"});
    static const WordSet english = keys({"the", "a", "to", "my", "you", "please", "can", "could", "would", "i", "me", "it", "is",
                                         "on", "for", "of", "and", "what", "how", "i'm", "i'd", "that", "this", "with", "in",
                                         "at", "remind", "set", "add", "put", "note", "make", "take", "stop", "pause", "start",
                                         "reminder", "task", "like", "want", "need", "done", "just", "your", "from",
                                         "be", "are", "have", "has", "do", "don't", "let's", "up", "down", "off", "again"});
    int de = 0;
    int en = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // The parts of a compound ("To-do", "Check-in") are words of either language.
        if (words.at(i).joined || (i + 1 < words.size() && words.at(i + 1).joined))
            continue;
        if (german.contains(words.at(i).key))
            ++de;
        if (english.contains(words.at(i).key))
            ++en;
    }
    for (const QChar c : text) {
        if (c == QChar(0x00E4) || c == QChar(0x00F6) || c == QChar(0x00FC) || c == QChar(0x00DF) || c == QChar(0x00C4)
            || c == QChar(0x00D6) || c == QChar(0x00DC)) {
            ++de;
            break;
        }
    }
    return de > en ? Language::german : Language::english;
}

bool startsClause(const QList<Word>& words, qsizetype at)
{
    if (at == 0)
        return true;
    const QChar mark = words.at(at - 1).markAfter;
    return mark == QLatin1Char('.') || mark == QLatin1Char('!') || mark == QLatin1Char('?') || mark == QLatin1Char(';')
           || mark == QLatin1Char('-') || mark == QChar(0x2013) || mark == QChar(0x2014) || mark == QChar(0x2026);
}

bool setOffAfter(const QList<Word>& words, qsizetype at)
{
    return at + 1 >= words.size() || !words.at(at).markAfter.isNull();
}

void markFillers(QList<Word>& words, Language language)
{
    const Fillers& f = fillers();
    const qsizetype n = words.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QString& key = words.at(i).key;
        for (const QStringList& phrase : f.phrases) {
            if (i + phrase.size() > n)
                continue;
            bool same = true;
            for (qsizetype k = 0; k < phrase.size() && same; ++k)
                same = words.at(i + k).key == phrase.at(k);
            if (!same)
                continue;
            if (f.tailOnly.contains(phrase))
                continue;
            for (qsizetype k = 0; k < phrase.size(); ++k)
                words[i + k].filler = true;
            break;
        }
        if (words.at(i).filler)
            continue;
        // A word of one language's fillers set off by a comma is a filler in either ("um, …",
        // "also, …"): the German "um" of a time and the English "also" are never set off so.
        const bool setOff = words.at(i).markAfter == QLatin1Char(',');
        bool filler = f.anywhere.contains(key) || ((language == Language::english || setOff) && f.english.contains(key))
                      || ((language == Language::german || setOff) && f.german.contains(key));
        if (!filler && f.opening.contains(key)) {
            // At the start of a clause, or after the fillers that open it.
            qsizetype before = i;
            while (before > 0 && words.at(before - 1).filler && words.at(before - 1).markAfter.isNull())
                --before;
            filler = startsClause(words, before) || (before > 0 && !words.at(before - 1).markAfter.isNull());
        }
        // The application addressed: "hey Ploxen", "Ploxen,".
        if (!filler && SpokenApplicationNames::names().contains(key))
            filler = true;
        words[i].filler = filler;
    }
    // "for me" says nothing of the command where a mark sets it off or only fillers follow it
    // ("check the countdown for me please"), or where it stands before the clause the command
    // takes ("remember for me that …", "dir für mich merken, dass …"); "buy a present for me"
    // keeps it.
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (const QStringList& phrase : f.tailOnly) {
            if (i + phrase.size() > n)
                continue;
            bool same = true;
            for (qsizetype k = 0; k < phrase.size() && same; ++k)
                same = words.at(i + k).key == phrase.at(k);
            if (!same)
                continue;
            const qsizetype last = i + phrase.size() - 1;
            bool fillersAfter = true;
            for (qsizetype k = last + 1; k < n && fillersAfter; ++k)
                fillersAfter = words.at(k).filler;
            const auto introducesClause = [&words, n](qsizetype k) {
                return k < n && (words.at(k).key == u"that" || words.at(k).key == u"dass");
            };
            const bool beforeClause = introducesClause(last + 1)
                                      || (last + 2 < n && !words.at(last + 1).markAfter.isNull() && introducesClause(last + 2));
            if (setOffAfter(words, last) || fillersAfter || beforeClause)
                for (qsizetype k = i; k <= last; ++k)
                    words[k].filler = true;
        }
    }
}

// --- The notation of tables and leads ------------------------------------------------------

enum class ElementKind { literal, object, carried, number };

struct Element {
    ElementKind kind = ElementKind::literal;
    // Words that end so, written "*timer": a compound of the word ("Nudeltimer", "Küchenwecker").
    QStringList suffixes;
    WordSet words;
    bool optional = false;
    // Set off by a mark after it, with only fillers between ("Notiz:", "Task -", "note, …").
    bool setOff = false;
};

QList<Element> elementsOf(const char* form)
{
    QList<Element> out;
    for (const QString& token : QString::fromUtf8(form).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Element element;
        QString word = token;
        for (bool more = true; more && word.size() > 1;) {
            more = false;
            if (word.endsWith(QLatin1Char('?'))) {
                element.optional = more = true;
                word.chop(1);
            } else if (word.endsWith(QLatin1Char(':'))) {
                element.setOff = more = true;
                word.chop(1);
            }
        }
        if (word == u"{}")
            element.kind = ElementKind::object;
        else if (word == u"...")
            element.kind = ElementKind::carried;
        else if (word == u"#")
            element.kind = ElementKind::number;
        else
            for (const QString& alternative : word.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                if (alternative.startsWith(QLatin1Char('*')) && alternative.size() > 1)
                    element.suffixes << keyOf(alternative.mid(1));
                else
                    element.words.insert(keyOf(alternative));
            }
        out << element;
    }
    return out;
}

bool isNumber(const QString& key)
{
    static const WordSet numbers = keys({"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
                                         "twelve", "fifteen", "twenty", "thirty", "forty", "forty-five", "fifty", "sixty", "ninety",
                                         "a", "an", "half", "eins", "ein", "eine", "einen", "zwei", "drei", "vier", "fünf", "sechs",
                                         "sieben", "acht", "neun", "zehn", "elf", "zwölf", "fünfzehn", "zwanzig", "dreißig",
                                         "dreissig", "vierzig", "fünfundvierzig", "fünfzig", "sechzig", "neunzig", "halbe"});
    if (key.isEmpty())
        return false;
    if (numbers.contains(key))
        return true;
    for (const QChar c : key) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char(':'))
            return false;
    }
    return key.at(0).isDigit();
}

// --- Shapes ------------------------------------------------------------------------------------

struct Lead {
    Shape shape;
    QList<Element> words;
    // A word the lead leaves at the end of the clause ("ich bin mit dem Timer fertig").
    QString last {};
    // The verb after it is said as a gerund ("would you mind pausing the timer").
    bool gerund = false;
};

Lead lead(Shape shape, const char* words, const char* last = nullptr)
{
    return {shape, elementsOf(words), last ? keyOf(QString::fromUtf8(last)) : QString()};
}

const QList<Lead>& leads()
{
    static const QList<Lead> all = [] {
        using S = Shape;
        return QList<Lead>{
            // Asking for it.
            lead(S::question, "would you be so kind as to"),
            lead(S::question, "do you think you could"),
            {S::question, elementsOf("would|could|do you mind"), {}, true},
            lead(S::question, "is it possible to"),
            // Asking for what is known: the question that follows is about a state.
            lead(S::stateQuestion, "can|could|would you tell|show me"),
            lead(S::stateQuestion, "tell|show me"),
            lead(S::stateQuestion, "let me know"),
            lead(S::stateQuestion, "do you know"),
            lead(S::stateQuestion, "i want|wanna|need to? know"),
            lead(S::stateQuestion, "i'd|i|id would? like|love to know"),
            lead(S::stateQuestion, "ich möchte|will|würde|wüsste gern|gerne? wissen"),
            lead(S::stateQuestion, "kannst|könntest du mir sagen|zeigen"),
            lead(S::stateQuestion, "sag|zeig|sagst|zeigst mir"),
            lead(S::stateQuestion, "sag mal"),
            lead(S::stateQuestion, "weißt du"),
            lead(S::question, "can|could|would|will you|u"),
            lead(S::question, "you can|could"),
            lead(S::question, "can|could|may we|i get|have"),
            lead(S::question, "wärst|wärest du so nett und"),
            lead(S::question, "sei so nett und"),
            lead(S::question, "kannst|könntest|würdest|wirst|willst|magst du"),
            lead(S::question, "können|könnten|würden sie"),
            lead(S::question, "kann|könnte ich"),
            // Wishing for it.
            lead(S::wish, "i'd|i|id would? like|love you to"),
            lead(S::wish, "i want|need you to"),
            lead(S::wish, "i'd|i|id would? like|love to"),
            lead(S::wish, "i want|need to"),
            lead(S::wish, "i wanna"),
            lead(S::wish, "i'd|i|id would? like|love"),
            lead(S::wish, "i want|need"),
            lead(S::wish, "i'll need"),
            lead(S::wish, "we'd|we would? like|love you? to?"),
            lead(S::wish, "we want|need you? to?"),
            lead(S::wish, "wir möchten|wollen|würden dass du"),
            lead(S::wish, "wir möchten|wollen|brauchen|bräuchten"),
            lead(S::wish, "wir hätten|hätte gern|gerne"),
            lead(S::wish, "let's|lets"),
            lead(S::wish, "let us"),
            lead(S::wish, "ich möchte|will|wollte|würde dass du"),
            lead(S::wish, "ich hätte|hätt|hatte gern|gerne dass du"),
            lead(S::wish, "es wäre nett|schön|super|toll|lieb wenn du"),
            // Said of the thing, not of us: "ich hätte gern, dass der Timer weiterläuft" (after the
            // leads that name us, which go first).
            lead(S::wish, "ich hätte|hätt|hatte gern|gerne dass"),
            lead(S::wish, "ich möchte|will|wollte|würde dass"),
            lead(S::wish, "es wäre nett|schön|super|toll|lieb|gut wenn"),
            lead(S::wish, "ich möchte gern|gerne"),
            lead(S::wish, "ich möchte|will|wollte|brauche|bräuchte|brauch"),
            lead(S::wish, "ich hätte|hätt|hatte gern|gerne"),
            lead(S::wish, "ich würde gern|gerne"),
            lead(S::wish, "lass uns"),
            // Being done with it.
            lead(S::done, "i'm|im done|finished|through with"),
            lead(S::done, "i am done|finished|through with"),
            lead(S::done, "we're|we are? done|finished|through with"),
            lead(S::done, "i've|i have? finished with?"),
            lead(S::done, "done|finished with"),
            lead(S::done, "i'm|im done|finished"),
            lead(S::done, "i am done|finished"),
            lead(S::done, "ich bin fertig|durch mit"),
            lead(S::done, "bin fertig|durch mit"),
            lead(S::done, "fertig mit"),
            lead(S::done, "das war's|wars mit"),
            lead(S::done, "ich bin mit", "fertig"),
        };
    }();
    return all;
}

// The words of a lead at `at`, fillers skipped between them: the index after it, or -1.
qsizetype leadEnd(const Lead& lead, const QList<Word>& words, qsizetype at, qsizetype end)
{
    qsizetype i = at;
    for (const Element& element : lead.words) {
        while (i < end && words.at(i).filler)
            ++i;
        if (i < end && element.words.contains(words.at(i).key))
            ++i;
        else if (!element.optional)
            return -1;
    }
    return i;
}

struct ShapeAt {
    Shape shape = Shape::none;
    qsizetype first = 0;
    // Where the clause ends for the command: before a word the lead leaves at its end.
    qsizetype end = 0;
    // The verb the lead asks for as a gerund, read as the verb it is made from; -1: none.
    qsizetype gerund = -1;
};

ShapeAt shapeAt(const QList<Word>& words, qsizetype at)
{
    const qsizetype end = words.size();
    qsizetype first = at;
    while (first < end && words.at(first).filler)
        ++first;
    ShapeAt out{Shape::imperative, at, end};
    if (first >= end) {
        out.shape = Shape::none;
        return out;
    }
    for (const Lead& l : leads()) {
        const qsizetype after = leadEnd(l, words, first, end);
        if (after < 0)
            continue;
        qsizetype clauseLast = end;
        if (!l.last.isEmpty()) {
            qsizetype last = end - 1;
            while (last > after && words.at(last).filler)
                --last;
            if (last <= after || words.at(last).key != l.last)
                continue;
            clauseLast = last;
        }
        // The command is read from the lead's end: a word that may be a filler may also be the
        // command's own ("halt den Timer an").
        const qsizetype next = after;
        // "I'm done, stop the timer": being done said before the command, set off by a mark.
        if (l.shape == Shape::done && l.last.isEmpty() && after > first && !words.at(after - 1).markAfter.isNull()
            && words.at(after - 1).key != u"with" && words.at(after - 1).key != u"mit")
            return {Shape::imperative, next, clauseLast};
        qsizetype gerund = -1;
        if (l.gerund) {
            qsizetype verb = after;
            while (verb < clauseLast && words.at(verb).filler)
                ++verb;
            if (verb < clauseLast && words.at(verb).key.endsWith(QLatin1String("ing")))
                gerund = verb;
        }
        return {l.shape, next, clauseLast, gerund};
    }
    // "where is …", "wo ist …": a question after where a thing is, as "wo" is in German.
    static const WordSet asking = keys({"how", "what", "what's", "whats", "how's", "hows", "which", "wie", "was", "wieviel",
                                        "welche", "welcher", "welches", "welchen", "wo", "is", "are", "läuft", "ist", "where",
                                        "where's", "wheres"});
    static const WordSet state = keys({"long", "much", "many", "left", "lange", "viel", "viele", "weit", "status", "time", "zeit",
                                       "übrig", "'s", "is", "steht", "ist", "are", "sind", "on", "auf", "in", "do", "does", "hab",
                                       "habe", "muss", "have", "has", "still", "bleibt", "läuft"});
    static const WordSet howTo = keys({"do", "can", "should", "would", "to", "does", "could"});
    static const WordSet subjects = keys({"i", "we", "he", "she", "they", "ich", "wir", "er", "sie", "es", "man", "you", "du"});
    static const WordSet notAsking = keys({"why", "when", "warum", "wieso", "weshalb", "wann", "who", "wer"});
    const QString& head = words.at(first).key;
    if (notAsking.contains(head)) {
        out.shape = Shape::none;
        return out;
    }
    if (asking.contains(head)) {
        qsizetype second = first + 1;
        while (second < end && words.at(second).filler)
            ++second;
        const QString next = second < end ? words.at(second).key : QString();
        // "how do I …", "how to …", "wie kann ich …", "wie macht man …": how to do it.
        if (head == u"how" && howTo.contains(next) && next != u"long") {
            out.shape = Shape::none;
            return out;
        }
        if (head == u"wie" && !state.contains(next)) {
            for (qsizetype k = second; k < std::min(end, second + 3); ++k) {
                if (words.at(k).key == u"ich" || words.at(k).key == u"man") {
                    out.shape = Shape::none;
                    return out;
                }
            }
        }
        out.shape = Shape::stateQuestion;
        return out;
    }
    // A statement: a subject, then what it did or does ("I paused the timer yesterday", "Ich habe
    // den Timer angehalten").
    if (subjects.contains(head))
        out.shape = Shape::none;
    static const WordSet negation = keys({"don't", "dont", "do", "never", "nicht", "nie", "niemals"});
    // "don't let me forget …" asks for what it names: no negation of it.
    const qsizetype let = head == u"do" ? first + 2 : first + 1;
    const bool notToForget = let + 2 < end && words.at(let).key == u"let" && (words.at(let + 1).key == u"me" || words.at(let + 1).key == u"us")
                             && words.at(let + 2).key == u"forget";
    if (negation.contains(head) && (head != u"do" || (first + 1 < end && words.at(first + 1).key == u"not")) && !notToForget)
        out.shape = Shape::none;
    return out;
}

struct CompiledPhrase {
    QList<Element> elements;
    int literals = 0;
    // It carries a text: at least one must be said.
    bool carries = false;
};

struct CompiledNoun {
    int meaning = 0;
    QList<Element> elements;
};

}  // namespace

struct Table::Compiled {
    std::vector<CompiledPhrase> phrases;
    std::vector<CompiledNoun> nouns;
    WordSet gaps;
    bool purposeAfterObject = false;
};

Table::Table(std::vector<Phrase> phrases, std::vector<Noun> nouns)
    : Table(std::move(phrases), std::move(nouns), Options{})
{
}

Table::Table(std::vector<Phrase> phrases, std::vector<Noun> nouns, Options options)
    : phrases_(std::move(phrases))
    , nouns_(std::move(nouns))
    , compiled_(std::make_unique<Compiled>())
{
    for (const Phrase& phrase : phrases_) {
        CompiledPhrase compiled{elementsOf(phrase.form), 0};
        for (const Element& element : compiled.elements) {
            compiled.literals += element.kind == ElementKind::literal ? 1 : 0;
            compiled.carries = compiled.carries || element.kind == ElementKind::carried;
        }
        compiled_->phrases.push_back(std::move(compiled));
    }
    for (const Noun& noun : nouns_)
        compiled_->nouns.push_back({noun.meaning, elementsOf(noun.form)});
    // Longest first: "work timer" before "timer".
    std::stable_sort(compiled_->nouns.begin(), compiled_->nouns.end(),
                     [](const CompiledNoun& a, const CompiledNoun& b) { return a.elements.size() > b.elements.size(); });
    compiled_->purposeAfterObject = options.purposeAfterObject;
    compiled_->gaps = defaultGaps();
    for (const QString& gap : options.gaps)
        compiled_->gaps.insert(keyOf(gap));
}

Table::~Table() = default;
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;

const std::vector<Phrase>& Table::phrases() const
{
    return phrases_;
}

const std::vector<Noun>& Table::nouns() const
{
    return nouns_;
}

namespace {

struct NounAt {
    int meaning = -1;
    qsizetype length = 0;
};

bool elementTakes(const Element& element, const QString& key)
{
    if (element.kind == ElementKind::number)
        return isNumber(key);
    if (element.words.contains(key))
        return true;
    for (const QString& suffix : element.suffixes)
        if (key.size() > suffix.size() + 1 && key.endsWith(suffix))
            return true;
    return false;
}

// A gerund taken as the verb it is made from: "adding" add, "making" make, "putting" put.
bool takesAsGerund(const Element& element, const QString& key)
{
    if (element.kind != ElementKind::literal || key.size() < 5 || !key.endsWith(QLatin1String("ing")))
        return false;
    const QString stem = key.chopped(3);
    if (element.words.contains(stem) || element.words.contains(stem + QLatin1Char('e')))
        return true;
    const qsizetype n = stem.size();
    return n >= 2 && stem.at(n - 1) == stem.at(n - 2) && element.words.contains(stem.chopped(1));
}

NounAt nounAt(const std::vector<CompiledNoun>& nouns, const QList<Word>& words, qsizetype at, qsizetype end)
{
    for (const CompiledNoun& noun : nouns) {
        qsizetype i = at;
        bool matched = true;
        for (const Element& element : noun.elements) {
            // A filler between a noun's words ("my garden, um, project").
            qsizetype next = i;
            while (next > at && next < end && words.at(next).filler && !elementTakes(element, words.at(next).key))
                ++next;
            if (next < end && elementTakes(element, words.at(next).key)) {
                i = next + 1;
                continue;
            }
            if (element.optional)
                continue;
            matched = false;
            break;
        }
        if (matched && i > at)
            return {noun.meaning, i - at};
    }
    return {};
}

// A filler said to us (Fillers::toUs), never the first word of what a command carries unless a
// colon, a dash or a quotation mark sets it off ("merk dir bitte, dass …", "take a note, please:
// …"; but "note: please call Tom back", "label it "Bitte gießen"").
bool saidToUs(const QString& said, const QList<Word>& words, qsizetype i)
{
    if (!words.at(i).filler || !fillers().toUs.contains(words.at(i).key))
        return false;
    // A courtesy the command carries ("take a note thank you cards for the wedding").
    if (CommandPaddingNormalizer::carriesCourtesy(said, words.at(i).start))
        return false;
    if (i == 0)
        return true;
    const QChar mark = words.at(i - 1).markAfter;
    if (mark == QLatin1Char(':') || mark == QLatin1Char('-') || mark == QChar(0x2013) || mark == QChar(0x2014))
        return false;
    for (qsizetype k = words.at(i - 1).end; k < words.at(i).start; ++k)
        if (isQuotationMark(said.at(k)))
            return false;
    return true;
}

// One phrase matched against the words of a clause, from `first` to `end`.
struct Matcher {
    const QString& said;
    const QList<Word>& words;
    const QList<Element>& elements;
    const QList<NounAt>& nouns;
    const WordSet& gaps;
    bool purposeAfterObject;
    // Which words are fillers said to us (`saidToUs`).
    const QList<bool>& toUs;
    // Where the clause's command begins, and ends.
    qsizetype begin;
    qsizetype end;
    // The verb said as a gerund after its lead ("would you mind adding …"), or -1.
    qsizetype gerund = -1;
    QSet<qint64> failed {};
    // Where each element of the phrase may stand, last first: its word, or a noun for the object.
    std::vector<std::optional<QList<qsizetype>>> places {};

    const QList<qsizetype>& placesOf(qsizetype e)
    {
        if (places.size() < std::size_t(elements.size()))
            places.resize(std::size_t(elements.size()));
        std::optional<QList<qsizetype>>& at = places[std::size_t(e)];
        if (!at) {
            const Element& element = elements.at(e);
            at.emplace();
            for (qsizetype i = end - 1; i >= 0; --i)
                if (element.kind == ElementKind::object ? nouns.at(i).meaning >= 0 : takes(element, i))
                    at->append(i);
        }
        return *at;
    }

    struct Found {
        QList<int> objects;
        qsizetype objectStart = -1;
        qsizetype objectEnd = -1;
        // Each carried text: its first and last word, and whether the phrase may leave it out.
        struct Carried {
            qsizetype first;
            qsizetype last;
            bool optional;
        };
        QList<Carried> carried {};
        int literals = 0;
        // Where the words the phrase leaves to the rest begin (fillers, a reason, a statement).
        qsizetype restFrom = -1;
    };
    Found found {};

    bool skippable(qsizetype i) const { return words.at(i).filler || gaps.contains(words.at(i).key); }

    bool takes(const Element& element, qsizetype i) const
    {
        return elementTakes(element, words.at(i).key) || (i == gerund && takesAsGerund(element, words.at(i).key));
    }

    bool frameOnly(qsizetype i) const { return toUs.at(i); }

    // A German dative of the speaker or of us right after the frame's verb or its lead, before
    // what the command carries, is the frame's ("Trag mir … ein", "Könntest du mir … anlegen?");
    // set off by a mark, quoted, first in the sentence or after "dass" it is the user's ("Notiz:
    // mir fehlt …", "merk dir, dass mir …").
    bool dativeOfTheFrame(qsizetype i) const
    {
        static const WordSet datives = keys({"mir", "dir", "uns"});
        if (i == 0 || i + 1 >= end || !datives.contains(words.at(i).key) || !words.at(i).markAfter.isNull())
            return false;
        const Word& before = words.at(i - 1);
        if (!before.markAfter.isNull() || before.key == u"dass")
            return false;
        for (qsizetype k = before.end; k < words.at(i).start; ++k)
            if (isQuotationMark(said.at(k)))
                return false;
        return true;
    }

    // Where the words after an element set off by a mark go on: after the mark, past the fillers
    // said before it ("Auf die Liste bitte: …"); -1 where no mark sets it off.
    qsizetype afterMark(qsizetype next) const
    {
        qsizetype last = next - 1;
        while (words.at(last).markAfter.isNull() && last + 1 < end && words.at(last + 1).filler)
            ++last;
        if (words.at(last).markAfter.isNull())
            return -1;
        // A mark between letters is part of a name ("notes.txt"), no pause.
        if (last + 1 < words.size()) {
            bool blank = false;
            for (qsizetype k = words.at(last).end; k < words.at(last + 1).start && !blank; ++k)
                blank = said.at(k).isSpace();
            if (!blank)
                return -1;
        }
        return last + 1;
    }

    // Whether the element matched up to `next` may be followed by the rest from there.
    bool goOn(const Element& element, qsizetype e, qsizetype next)
    {
        if (!element.setOff)
            return solve(e + 1, next);
        const qsizetype after = afterMark(next);
        return after >= 0 && solve(e + 1, after);
    }

    // What may follow the phrase: nothing but fillers, or a clause that says why or while ("…
    // while I grab lunch", "…, weil ich los muss") or a statement set off by a mark ("…, I took
    // the pot off early"). A clause that says when ("… when the pasta is done") asks for later,
    // and a command after it is one more command: neither is this one.
    bool restSkippable(qsizetype from) const
    {
        static const WordSet reasons = keys({"while", "because", "cause", "'cause", "since", "as", "so", "where", "whilst", "weil",
                                             "da", "denn", "damit", "während", "wo", "sodass"});
        qsizetype k = from;
        while (k < end && skippable(k))
            ++k;
        if (k >= end)
            return true;
        if (k == from && reasons.contains(words.at(k).key))
            return true;
        // A statement set off by a mark begins with what it is about: "..., the rice is done",
        // "..., das Telefon klingelt", "..., someone's at the door".
        static const WordSet subjects = keys({"the", "a", "an", "my", "your", "his", "her", "our", "their", "this", "that", "it",
                                              "it's", "its", "someone", "somebody", "someone's", "somebody's", "there", "there's",
                                              "der", "die", "das", "den", "dem", "ein", "eine", "mein", "meine", "jemand", "da"});
        // The clause the mark sets off begins at the first word after it, articles included.
        qsizetype clause = k;
        while (clause > from && words.at(clause - 1).markAfter.isNull())
            --clause;
        if (clause == 0 || words.at(clause - 1).markAfter.isNull())
            return false;
        // What a colon sets off is what the command says, never a statement beside it.
        const bool colon = words.at(clause - 1).markAfter == QLatin1Char(':');
        return reasons.contains(words.at(clause).key) || (!colon && subjects.contains(words.at(clause).key))
               || shapeAt(words, clause).shape == Shape::none;
    }

    // Whether the phrase read the clause to its end, with nothing but fillers and gaps after it.
    bool readsAll() const
    {
        qsizetype k = std::max<qsizetype>(found.restFrom, 0);
        while (k < end && skippable(k))
            ++k;
        return k >= end;
    }

    bool solve(qsizetype e, qsizetype w)
    {
        const qint64 state = (qint64(e) << 32) | qint64(w);
        if (failed.contains(state))
            return false;
        if (attempt(e, w))
            return true;
        failed.insert(state);
        return false;
    }

    bool attempt(qsizetype e, qsizetype w)
    {
        if (e == elements.size()) {
            if (!restSkippable(w))
                return false;
            found.restFrom = w;
            return true;
        }
        const Element& element = elements.at(e);
        switch (element.kind) {
        case ElementKind::literal:
        case ElementKind::number:
            // After an article, a word of the table's nouns (or one that may stand before them) is
            // the noun's, not the phrase's verb: "the note that you gave me", "the new note is on the
            // fridge" ask for no note.
            if (w < end && takes(element, w)
                && !(e == 0 && w > begin && gaps.contains(words.at(w - 1).key)
                     && (nouns.at(w).meaning >= 0 || gaps.contains(words.at(w).key)))) {
                ++found.literals;
                if (goOn(element, e, w + 1))
                    return true;
                --found.literals;
            }
            // A word the phrase may leave out is looked for past the fillers before it is left
            // out ("dass du mal kurz mir … stellst"); a filler said to us is passed before it
            // ("merk dir bitte, dass …" takes its "dass").
            if (element.optional && w < end) {
                qsizetype k = w;
                while (k < end && skippable(k) && nouns.at(k).meaning < 0 && !takes(element, k))
                    ++k;
                if (k > w && k < end && takes(element, k) && solve(e, k))
                    return true;
            }
            if (w < end && frameOnly(w) && nouns.at(w).meaning < 0 && solve(e, w + 1))
                return true;
            if (element.optional && solve(e + 1, w))
                return true;
            return w < end && skippable(w) && !frameOnly(w) && nouns.at(w).meaning < 0 && solve(e, w + 1);
        case ElementKind::object:
            if (w < end && nouns.at(w).meaning >= 0) {
                const Found before = found;
                found.objects << nouns.at(w).meaning;
                if (found.objectStart < 0)
                    found.objectStart = w;
                qsizetype after = w + nouns.at(w).length;
                // Objects said together: "the countdown and the work timer", "Timer und Countdown".
                static const WordSet joins = keys({"and", "und", "&", "sowie", "plus"});
                for (;;) {
                    if (after >= end || !joins.contains(words.at(after).key))
                        break;
                    qsizetype next = after + 1;
                    while (next < end && skippable(next) && nouns.at(next).meaning < 0)
                        ++next;
                    if (next >= end || nouns.at(next).meaning < 0)
                        break;
                    found.objects << nouns.at(next).meaning;
                    after = next + nouns.at(next).length;
                }
                found.objectEnd = after;
                if (goOn(element, e, after))
                    return true;
                // What it is for, said after it: "den Countdown für die Nudeln", "the timer for the
                // eggs" (a few words, none the phrase's own).
                static const WordSet purposes = keys({"for", "für", "fur"});
                if (purposeAfterObject && after < end && purposes.contains(words.at(after).key))
                    for (qsizetype extra = 2; extra <= 4 && after + extra <= end; ++extra) {
                        found.objectEnd = after + extra;
                        if (goOn(element, e, after + extra))
                            return true;
                    }
                found = before;
            }
            if (element.optional && solve(e + 1, w))
                return true;
            return w < end && skippable(w) && nouns.at(w).meaning < 0 && solve(e, w + 1);
        case ElementKind::carried: {
            // The carried text begins at the first word that is not set off before it. Its words
            // are all the user's, fillers too: the edges are trimmed afterwards.
            const qsizetype start = w;
            // One the phrase may leave out is left out where nothing but fillers follows ("mich
            // morgen erinnern, bitte"); one that ends the phrase after the verb or particle that
            // ends its clause is set off from it by a mark ("mich morgen daran erinnern, Oma
            // anzurufen", "leg mir eine Erinnerung für morgen an: Bank anrufen").
            if (element.optional) {
                qsizetype k = w;
                while (k < end && skippable(k))
                    ++k;
                const bool last = e + 1 == elements.size();
                const bool afterVerb = e > 0 && elements.at(e - 1).kind == ElementKind::literal;
                if (k >= end || !last || (afterVerb && (w == 0 || words.at(w - 1).markAfter.isNull())))
                    return solve(e + 1, w) || (!last && start < end && takeCarried(e, start));
            }
            if (start >= end)
                return false;
            return takeCarried(e, start);
        }
        }
        return false;
    }

    // The carried text `e` from `start`: to the end of the clause where it ends the phrase, else
    // as far as the rest of the phrase needs.
    // A last carried text runs to the end of the clause (its edges are trimmed afterwards), an
    // earlier one as far as the rest of the phrase lets it ("move my note about the key in the
    // pot to ...": the note is all of it up to the last "to"), never ending on a word that is not
    // the command or on what the rest takes next ("die Notiz zum Klempner bitte unter ...", "...
    // rüber nach ...", "make ... into a to-do"), nor, before the object, on its article or its
    // first word ("... den Ordner Personal zuordnen"). The fillers said to us right after the
    // frame are the frame's.
    bool takeCarried(qsizetype e, qsizetype from)
    {
        const bool optional = elements.at(e).optional;
        qsizetype start = from;
        while (start < end && (frameOnly(start) || dativeOfTheFrame(start)))
            ++start;
        if (start >= end)
            return false;
        if (e + 1 == elements.size()) {
            found.carried << Found::Carried{start, end - 1, optional};
            found.restFrom = end;
            return true;
        }
        const Element& next = elements.at(e + 1);
        const bool nextIsWord = next.kind == ElementKind::literal || next.kind == ElementKind::number;
        const bool nextIsObject = next.kind == ElementKind::object;
        // What may come next: the next element, and past one that may be left out the ones after
        // it ("make ... into? {}": neither "into" nor the object's article is carried).
        const auto takenNext = [&](qsizetype last) {
            for (qsizetype k = e + 1; k < elements.size(); ++k) {
                const Element& after = elements.at(k);
                const bool word = after.kind == ElementKind::literal || after.kind == ElementKind::number;
                if (word && takes(after, last))
                    return true;
                if (after.kind == ElementKind::object && (gaps.contains(words.at(last).key) || nouns.at(last).meaning >= 0))
                    return true;
                if (!after.optional)
                    break;
            }
            return false;
        };
        const auto ending = [&](qsizetype last) {
            if (last > start && (words.at(last).filler || takenNext(last)))
                return false;
            const Found before = found;
            found.carried << Found::Carried{start, last, optional};
            if (solve(e + 1, last + 1))
                return true;
            found = before;
            return false;
        };
        if (next.optional || !(nextIsWord || nextIsObject)) {
            for (qsizetype last = end - 1; last >= start; --last)
                if (ending(last))
                    return true;
            return false;
        }
        // The next word must be there: the carried text ends before one of its places, only words
        // the rest skips between (linear in the text however often the words recur).
        for (const qsizetype at : placesOf(e + 1)) {
            if (at <= start)
                break;
            for (qsizetype last = at - 1; last >= start; --last) {
                if (ending(last))
                    return true;
                if (!skippable(last) || nouns.at(last).meaning >= 0)
                    break;
            }
        }
        return false;
    }
};

// The carried text's edges: the words that open it ("um,", "okay,") and the courtesies said to us
// after it ("... please", "..., thank you", "..., for me") are not the user's text; a courtesy
// the text itself carries ("remind me to say thanks") is.
std::pair<qsizetype, qsizetype> trimmedCarried(const Reading& reading, qsizetype first, qsizetype last)
{
    static const WordSet openers = keys({"um", "uh", "er", "erm", "äh", "ähm", "öhm", "okay", "ok", "so", "also", "hmm", "hm"});
    static const WordSet courtesies = keys({"please", "pls", "bitte", "thanks", "thx", "danke", "cheers", "dankeschön", "bitteschön"});
    static const QList<QStringList> tails = sequences({"thank you", "thank you very much", "thanks a lot", "danke schön",
                                                       "danke sehr", "vielen dank", "for me", "for us", "für mich"});
    const QList<Word>& words = reading.words;
    while (first <= last) {
        const Word& word = words.at(first);
        // "so" and "also" open the text only where a mark sets them off ("so many people …").
        const bool setOff = !word.markAfter.isNull() || (word.key != u"so" && word.key != u"also");
        if (!openers.contains(word.key) || !setOff || (word.key == u"um" && reading.language == Language::german))
            break;
        ++first;
    }
    while (first <= last) {
        const Word& word = words.at(last);
        // A quotation closed after it is the user's words as they are ("… should say "thank you,
        // please"").
        const qsizetype next = last + 1 < words.size() ? words.at(last + 1).start : reading.said.size();
        bool quoted = false;
        for (qsizetype k = word.end; k < next && !quoted; ++k)
            quoted = isQuotationMark(reading.said.at(k)) && reading.said.at(k) != QLatin1Char('\'');
        if (quoted)
            break;
        if (courtesies.contains(word.key) && !CommandPaddingNormalizer::carriesCourtesy(reading.said, word.start)) {
            --last;
            continue;
        }
        bool taken = false;
        for (const QStringList& tail : tails) {
            const qsizetype begin = last - tail.size() + 1;
            if (begin <= first)
                continue;
            bool same = true;
            for (qsizetype k = 0; k < tail.size() && same; ++k)
                same = words.at(begin + k).key == tail.at(k);
            // "buy a present for me" keeps its "for me"; "..., for me" and "... thank you" do not.
            if (!same || (tail.first() == u"for" || tail.first() == u"fur")) {
                if (!same || words.at(begin - 1).markAfter.isNull())
                    continue;
            }
            // "… to tell Bob thank you" carries its thanks.
            else if (CommandPaddingNormalizer::carriesCourtesy(reading.said, words.at(begin).start))
                continue;
            last = begin - 1;
            taken = true;
            break;
        }
        if (!taken)
            break;
    }
    return {first, last};
}

QString carriedTextOf(const QString& said, qsizetype start, qsizetype end)
{
    static const QString edges = QStringLiteral(".,:;!?-\u2013\u2014\u2026 \t\n\r");
    QString text = TextTools::trimmedOf(said.mid(start, end - start), edges);
    // Quotation marks around the whole of it.
    static const QList<std::pair<QChar, QChar>> quotes{{QLatin1Char('"'), QLatin1Char('"')}, {QChar(0x201C), QChar(0x201D)},
                                                       {QChar(0x201E), QChar(0x201C)}, {QChar(0x00AB), QChar(0x00BB)},
                                                       {QLatin1Char('\''), QLatin1Char('\'')}};
    // An apostrophe between letters is a word's ("Lena's"), no quotation mark.
    const auto marks = [&text](QChar mark) {
        qsizetype count = 0;
        for (qsizetype k = 0; k < text.size(); ++k)
            count += text.at(k) == mark && !(k > 0 && k + 1 < text.size() && isWordCharacter(text.at(k - 1)) && isWordCharacter(text.at(k + 1)));
        return count;
    };
    for (const auto& [open, close] : quotes) {
        if (text.size() >= 2 && text.front() == open && text.back() == close && marks(open) + (open == close ? 0 : marks(close)) == 2) {
            text = TextTools::trimmedOf(text.mid(1, text.size() - 2), edges);
            break;
        }
    }
    return text;
}

}  // namespace

QList<int> Table::nounsIn(const QString& text) const
{
    const QList<Word> words = wordsOf(text.left(kLongestCommand).normalized(QString::NormalizationForm_C));
    QList<int> found;
    for (qsizetype i = 0; i < words.size();) {
        const NounAt noun = nounAt(compiled_->nouns, words, i, words.size());
        if (noun.meaning < 0) {
            ++i;
            continue;
        }
        found.append(noun.meaning);
        i += noun.length;
    }
    return found;
}

Reading read(const QString& said)
{
    Reading reading;
    reading.said = said.normalized(QString::NormalizationForm_C);
    if (reading.said.size() > kLongestCommand)
        return reading;
    reading.words = wordsOf(reading.said);
    reading.language = languageOf(reading.words, reading.said);
    markFillers(reading.words, reading.language);
    const ShapeAt main = shapeAt(reading.words, 0);
    reading.shape = main.shape;
    reading.first = main.first;
    // A command may follow a preamble: a sentence ("It hasn't rained all week. Water the lawn."),
    // or a clause set off by a comma ("I'm back, continue my work timer", "I keep forgetting
    // things, so remind me …").
    for (qsizetype i = 1; i < reading.words.size(); ++i)
        if (startsClause(reading.words, i) || reading.words.at(i - 1).markAfter == QLatin1Char(','))
            reading.clauseStarts << i;
    return reading;
}

struct PresentNouns::Compiled {
    std::vector<CompiledNoun> nouns;
};

PresentNouns::PresentNouns() : compiled_(std::make_shared<const Compiled>()) {}

PresentNouns::PresentNouns(const QList<PresentNoun>& nouns)
{
    auto compiled = std::make_shared<Compiled>();
    for (const PresentNoun& noun : nouns)
        compiled->nouns.push_back({noun.meaning, elementsOf(noun.form.toUtf8().constData())});
    // Longest first, as a table's own.
    std::stable_sort(compiled->nouns.begin(), compiled->nouns.end(),
                     [](const CompiledNoun& a, const CompiledNoun& b) { return a.elements.size() > b.elements.size(); });
    compiled_ = std::move(compiled);
}

PresentNouns::~PresentNouns() = default;
PresentNouns::PresentNouns(const PresentNouns&) = default;
PresentNouns& PresentNouns::operator=(const PresentNouns&) = default;

std::optional<Match> Table::match(const Reading& reading) const
{
    static const PresentNouns none;
    return match(reading, none);
}

std::optional<Match> Table::match(const Reading& reading, const PresentNouns& present) const
{
    if (reading.words.isEmpty())
        return std::nullopt;
    QList<qsizetype> starts{0};
    starts << reading.clauseStarts;
    const Compiled& c = *compiled_;
    const std::vector<CompiledNoun>& there = present.compiled().nouns;
    // A noun of what is there where it says more than the table's own.
    const auto nounHere = [&c, &there, &reading](qsizetype i, qsizetype end) {
        NounAt own = nounAt(c.nouns, reading.words, i, end);
        if (!there.empty())
            if (const NounAt named = nounAt(there, reading.words, i, end); named.length > own.length)
                own = named;
        return own;
    };
    // The nouns and the fillers said to us, read once for every clause the command may begin in:
    // the reading stays linear in the text's length however many clauses it has.
    const qsizetype n = reading.words.size();
    QList<NounAt> nounsToTheEnd(n + 1);
    QList<bool> toUs(n + 1, false);
    for (qsizetype i = 0; i < n; ++i) {
        nounsToTheEnd[i] = nounHere(i, n);
        toUs[i] = saidToUs(reading.said, reading.words, i);
    }
    for (const qsizetype start : starts) {
        const ShapeAt shape = shapeAt(reading.words, start);
        if (shape.shape == Shape::none)
            continue;
        const qsizetype end = shape.end;
        // A clause its lead ends early ("ich bin mit dem Timer fertig") holds only the nouns before
        // its end.
        QList<NounAt> clipped;
        if (end < n) {
            clipped = nounsToTheEnd;
            for (qsizetype i = shape.first; i < end; ++i)
                if (i + clipped.at(i).length > end)
                    clipped[i] = nounHere(i, end);
        }
        const QList<NounAt>& nouns = end < n ? clipped : nounsToTheEnd;
        std::optional<Match> best;
        int bestLiterals = -1;
        bool bestReadsAll = false;
        for (std::size_t p = 0; p < c.phrases.size(); ++p) {
            const Phrase& phrase = phrases_.at(p);
            const QList<Shape> allowed = phrase.shapes;
            const bool shapeAllowed = allowed.isEmpty() ? (shape.shape != Shape::done && shape.shape != Shape::stateQuestion)
                                                        : allowed.contains(shape.shape);
            if (!shapeAllowed)
                continue;
            Matcher matcher{reading.said, reading.words, c.phrases.at(p).elements, nouns, c.gaps, c.purposeAfterObject, toUs, shape.first, end, shape.gerund};
            if (!matcher.solve(0, shape.first))
                continue;
            // The most of its own words wins; of two as many, the one that reads the clause to its
            // end ("Leg ein To-do an, die Balkonpflanzen umtopfen" carries what the comma sets off
            // rather than leaving it as a statement), then the one in the words' language.
            const bool readsAll = matcher.readsAll();
            if (matcher.found.literals < bestLiterals
                || (matcher.found.literals == bestLiterals
                    && (bestReadsAll > readsAll
                        || (bestReadsAll == readsAll && (best->language == reading.language || phrase.language != reading.language)))))
                continue;
            Match m;
            m.meaning = phrase.meaning;
            m.shape = shape.shape;
            m.start = reading.words.at(start).start;
            m.phrase = int(p);
            m.language = phrase.language;
            m.clauseStart = reading.words.at(start).start;
            m.objects = matcher.found.objects;
            if (matcher.found.objectStart >= 0) {
                m.objectText = reading.said.mid(reading.words.at(matcher.found.objectStart).start,
                                                reading.words.at(matcher.found.objectEnd - 1).end
                                                    - reading.words.at(matcher.found.objectStart).start);
                qsizetype head = shape.first;
                while (head < end && reading.words.at(head).filler)
                    ++head;
                if (m.shape == Shape::imperative && matcher.found.objectStart == head)
                    m.shape = Shape::nounFirst;
            }
            // Each carried text trimmed of its edges, with the quotation marks right around it (a
            // quotation is the user's as said); one the phrase needs must hold words, one it may
            // leave out is left out when it holds none.
            bool emptied = false;
            for (const Matcher::Found::Carried& carried : std::as_const(matcher.found.carried)) {
                const auto [first, last] = trimmedCarried(reading, carried.first, carried.last);
                Match::Carried part;
                if (first <= last) {
                    part.start = reading.words.at(first).start;
                    part.end = reading.words.at(last).end;
                    while (part.start > 0 && isQuotationMark(reading.said.at(part.start - 1)))
                        --part.start;
                    while (part.end < reading.said.size() && isQuotationMark(reading.said.at(part.end)))
                        ++part.end;
                    part.text = carriedTextOf(reading.said, part.start, part.end);
                }
                if (part.text.isEmpty()) {
                    emptied = emptied || !carried.optional;
                    continue;
                }
                if (m.carriedStart < 0)
                    m.carriedStart = part.start;
                m.carriedEnd = part.end;
                m.carriedParts << part.text;
                m.carriedTexts << part;
            }
            if (emptied || (c.phrases.at(p).carries && m.carriedParts.isEmpty()))
                continue;
            if (!m.carriedParts.isEmpty())
                m.carried = m.carriedParts.first();
            best = m;
            bestLiterals = matcher.found.literals;
            bestReadsAll = readsAll;
        }
        if (best)
            return best;
    }
    return std::nullopt;
}

}  // namespace ploxen::CommandGrammar
