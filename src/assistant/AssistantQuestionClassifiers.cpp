#include "assistant/AssistantQuestionClassifiers.h"

#include "platform/Regex.h"
#include "records/SpokenApplicationNames.h"
#include "text/CommandPaddingNormalizer.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace ploxen::AssistantQuestionClassifiers {

namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> phrases)
{
    for (const char* phrase : phrases) {
        if (text.contains(QString::fromUtf8(phrase)))
            return true;
    }
    return false;
}

// `phrase` standing alone in the text: at its start or after a non-letter, and at its end or before
// a non-letter ("hi" is in "hi there", not in "which").
bool containsWordPhrase(const QString& text, const QString& phrase)
{
    for (qsizetype at = text.indexOf(phrase); at >= 0; at = text.indexOf(phrase, at + 1)) {
        const qsizetype after = at + phrase.size();
        if ((at == 0 || !text.at(at - 1).isLetterOrNumber()) && (after == text.size() || !text.at(after).isLetterOrNumber()))
            return true;
    }
    return false;
}

bool containsAnyWord(const QString& text, std::initializer_list<const char*> phrases)
{
    for (const char* phrase : phrases) {
        if (containsWordPhrase(text, QString::fromUtf8(phrase)))
            return true;
    }
    return false;
}

// A question that asks for something: a fact, a how-to, a task. Small-talk replies never answer one.
bool asksSomething(const QString& text)
{
    return containsAnyWord(text, {"what", "what's", "whats", "which", "who", "whom", "whose", "where", "when", "why", "how much",
                                  "how many", "how long", "how far", "how big", "how tall", "how old", "how do", "how does", "how can",
                                  "how to", "is there", "are there", "can you", "could you", "tell me", "explain", "define",
                                  "calculate", "convert", "translate", "was ist", "wer", "wo", "wann", "warum", "welche", "welcher",
                                  "wie viel", "wie viele"});
}

bool equalsAny(const QString& text, std::initializer_list<const char*> phrases)
{
    for (const char* phrase : phrases) {
        if (text == QString::fromUtf8(phrase))
            return true;
    }
    return false;
}

// What a text leaves once the greeting it opens with is taken off ("hi there, how are you? I'm
// planning a trip" leaves "I'm planning a trip"), and whether it opened with one. Whole words
// only; a greeting may name its addressee and ask how things are.
struct GreetingRemainder {
    bool greeted = false;
    QString rest;
};

GreetingRemainder withoutGreeting(const QString& lowerCased)
{
    static const QStringList greetings{
        QStringLiteral("good morning"), QStringLiteral("good afternoon"), QStringLiteral("good evening"), QStringLiteral("guten morgen"),
        QStringLiteral("guten tag"),    QStringLiteral("guten abend"),    QStringLiteral("greetings"),    QStringLiteral("morning"),
        QStringLiteral("evening"),      QStringLiteral("hello"),          QStringLiteral("hallo"),        QStringLiteral("hiya"),
        QStringLiteral("heya"),         QStringLiteral("howdy"),          QStringLiteral("hey"),          QStringLiteral("hi"),
        QStringLiteral("yo"),           QStringLiteral("moin"),           QStringLiteral("servus")};
    static const QStringList askingHow{
        QStringLiteral("how are you doing today"), QStringLiteral("how are you doing"), QStringLiteral("how are you today"),
        QStringLiteral("how are you"),             QStringLiteral("how's it going"),    QStringLiteral("hows it going"),
        QStringLiteral("how is it going"),         QStringLiteral("how's your day going"), QStringLiteral("how is your day going"),
        QStringLiteral("how's your day"),          QStringLiteral("how have you been"), QStringLiteral("how are things"),
        QStringLiteral("what's up"),               QStringLiteral("whats up"),          QStringLiteral("wie geht es dir"),
        QStringLiteral("wie geht's dir"),          QStringLiteral("wie gehts dir"),     QStringLiteral("wie geht's"),
        QStringLiteral("wie gehts"),               QStringLiteral("wie geht"),          QStringLiteral("was geht")};
    static const QStringList addressees = QStringList{QStringLiteral("there"), QStringLiteral("again"), QStringLiteral("everyone"),
                                                      QStringLiteral("friend"), QStringLiteral("buddy"), QStringLiteral("mate")}
                                          + SpokenApplicationNames::names();
    static const QStringList joins{QStringLiteral("and"), QStringLiteral("so"), QStringLiteral("oh"), QStringLiteral("well"), QStringLiteral("und")};
    QString rest = lowerCased.trimmed();
    rest.replace(QChar(0x2019), QLatin1Char('\''));
    const auto skipMarks = [&rest] {
        qsizetype at = 0;
        while (at < rest.size() && !rest.at(at).isLetterOrNumber())
            ++at;
        rest = rest.mid(at);
    };
    // `phrase` opens the rest as whole words: it is taken off.
    const auto take = [&rest](const QStringList& phrases) {
        for (const QString& phrase : phrases) {
            if (rest.startsWith(phrase) && (rest.size() == phrase.size() || !rest.at(phrase.size()).isLetterOrNumber())) {
                rest = rest.mid(phrase.size());
                return true;
            }
        }
        return false;
    };
    GreetingRemainder found;
    skipMarks();
    // The application addressed by name before the greeting ("Ploxen, how are you?").
    if (take(SpokenApplicationNames::names()))
        skipMarks();
    for (bool took = true; took && !rest.isEmpty();) {
        took = false;
        if (take(greetings) || take(askingHow)) {
            found.greeted = took = true;
        } else if (found.greeted && (take(addressees) || take(joins))) {
            took = true;
        }
        skipMarks();
    }
    found.rest = rest;
    return found;
}

// The words of a text, lower-cased, the typographic apostrophe made plain; letters, digits and
// apostrophes make a word.
QStringList wordsOf(const QString& text)
{
    QStringList words;
    QString word;
    for (QChar c : text.toLower()) {
        if (c == QChar(0x2019))
            c = QLatin1Char('\'');
        if (c.isLetterOrNumber() || (c == QLatin1Char('\'') && !word.isEmpty())) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// Thanks, agreement, praise and laughter: a text of nothing else asks for nothing.
bool isAcknowledgementWord(const QString& word)
{
    static const QSet<QString> words{
        QStringLiteral("ok"),        QStringLiteral("okay"),     QStringLiteral("okey"),      QStringLiteral("k"),
        QStringLiteral("kk"),        QStringLiteral("yes"),      QStringLiteral("yeah"),      QStringLiteral("yea"),
        QStringLiteral("yep"),       QStringLiteral("yup"),      QStringLiteral("sure"),      QStringLiteral("no"),
        QStringLiteral("nope"),      QStringLiteral("nah"),      QStringLiteral("thanks"),    QStringLiteral("thank"),
        QStringLiteral("thx"),       QStringLiteral("ty"),       QStringLiteral("cheers"),    QStringLiteral("cool"),
        QStringLiteral("nice"),      QStringLiteral("great"),    QStringLiteral("awesome"),   QStringLiteral("perfect"),
        QStringLiteral("neat"),      QStringLiteral("sweet"),    QStringLiteral("wow"),       QStringLiteral("lovely"),
        QStringLiteral("excellent"), QStringLiteral("brilliant"), QStringLiteral("amazing"),  QStringLiteral("interesting"),
        QStringLiteral("got"),       QStringLiteral("it"),       QStringLiteral("gotcha"),    QStringLiteral("understood"),
        QStringLiteral("alright"),   QStringLiteral("right"),    QStringLiteral("fine"),      QStringLiteral("good"),
        QStringLiteral("true"),      QStringLiteral("fair"),     QStringLiteral("enough"),    QStringLiteral("makes"),
        QStringLiteral("sense"),     QStringLiteral("sounds"),   QStringLiteral("that's"),    QStringLiteral("thats"),
        QStringLiteral("very"),      QStringLiteral("so"),       QStringLiteral("much"),      QStringLiteral("a"),
        QStringLiteral("lot"),       QStringLiteral("you"),      QStringLiteral("oh"),        QStringLiteral("ah"),
        QStringLiteral("hmm"),       QStringLiteral("hmmm"),     QStringLiteral("hm"),        QStringLiteral("mhm"),
        QStringLiteral("exactly"),   QStringLiteral("indeed"),   QStringLiteral("agreed"),    QStringLiteral("danke"),
        QStringLiteral("super"),     QStringLiteral("klar"),     QStringLiteral("ja"),        QStringLiteral("passt"),
        QStringLiteral("merci"),     QStringLiteral("gracias"),  QStringLiteral("ha"),        QStringLiteral("lmao")};
    static const Regex laughter(QStringLiteral("^(?:(?:ha){2,}|(?:he){2,}|(?:hi){2,}|a(?:ha)+|lo+l)h?$"));
    return words.contains(word) || laughter.matches(word);
}

bool acknowledgesOnly(const QStringList& words)
{
    return !words.isEmpty() && words.size() <= 6 && std::all_of(words.cbegin(), words.cend(), &isAcknowledgementWord);
}

// What a follow-up may carry on with that asks nothing: the other person ("and you?", "me too"),
// a thanks ("and thanks"), a trailing-off ("and so on", "and then").
bool asksNothing(const QStringList& words)
{
    static const QSet<QString> others{QStringLiteral("you"),  QStringLiteral("yourself"), QStringLiteral("u"),     QStringLiteral("ya"),
                                      QStringLiteral("du"),   QStringLiteral("dir"),      QStringLiteral("toi"),   QStringLiteral("vous"),
                                      QStringLiteral("tú"),   QStringLiteral("tu"),       QStringLiteral("me"),    QStringLiteral("myself"),
                                      QStringLiteral("us"),   QStringLiteral("then"),     QStringLiteral("on"),    QStringLiteral("forth"),
                                      QStringLiteral("vice"), QStringLiteral("versa"),    QStringLiteral("all"),   QStringLiteral("here"),
                                      QStringLiteral("to"),   QStringLiteral("too"),      QStringLiteral("again")};
    return words.isEmpty()
           || std::all_of(words.cbegin(), words.cend(), [](const QString& word) { return others.contains(word) || isAcknowledgementWord(word); });
}

// A mood or an acknowledgement ("long day", "not bad"); whole words: "define" holds no "fine",
// "goodbye" no "good".
bool holdsMood(const QString& text)
{
    return containsAnyWord(text, {"tired", "busy", "exhausted", "stressed", "rough day", "long day", "doing okay", "not bad", "okay", "fine",
                                  "good", "müde", "mued", "kaputt", "anstrengend", "same", "yep", "yeah"});
}

// "X too": what X may not hold, since then it tells rather than asks ("I'm tired too", "I love it
// too", "you too", "long day too").
bool tellsRatherThanAsks(const QStringList& words)
{
    if (holdsMood(words.join(QLatin1Char(' '))))
        return true;
    static const QSet<QString> telling{
        QStringLiteral("i"),     QStringLiteral("i'm"),   QStringLiteral("im"),     QStringLiteral("i've"),  QStringLiteral("ive"),
        QStringLiteral("me"),    QStringLiteral("my"),    QStringLiteral("mine"),   QStringLiteral("we"),    QStringLiteral("we're"),
        QStringLiteral("us"),    QStringLiteral("our"),   QStringLiteral("you"),    QStringLiteral("you're"), QStringLiteral("your"),
        QStringLiteral("he"),    QStringLiteral("she"),   QStringLiteral("they"),   QStringLiteral("it"),    QStringLiteral("it's"),
        QStringLiteral("am"),    QStringLiteral("is"),    QStringLiteral("are"),    QStringLiteral("was"),   QStringLiteral("were"),
        QStringLiteral("be"),    QStringLiteral("feel"),  QStringLiteral("love"),   QStringLiteral("like"),  QStringLiteral("want"),
        QStringLiteral("need"),  QStringLiteral("have"),  QStringLiteral("had"),    QStringLiteral("has"),   QStringLiteral("do"),
        QStringLiteral("did"),   QStringLiteral("can"),   QStringLiteral("will"),   QStringLiteral("think"), QStringLiteral("hope"),
        QStringLiteral("agree"), QStringLiteral("guess"), QStringLiteral("know"),   QStringLiteral("same"),  QStringLiteral("ich"),
        QStringLiteral("mir"),   QStringLiteral("mich")};
    return std::any_of(words.cbegin(), words.cend(), [](const QString& word) { return telling.contains(word) || isAcknowledgementWord(word); });
}

// The shapes of a follow-up question, each with what it asks about as group 1. Read on a text
// lower-cased, its marks at both ends taken off.
struct FollowUpShape {
    Regex regex;
    // "X too": a short X that names a thing.
    bool trailing = false;
};

const std::vector<FollowUpShape>& followUpShapes()
{
    // Said before the thing asked about: "tell me", "could you tell me", "let me know".
    static const QString asking = QStringLiteral(
        "(?:(?:(?:could|can|would|will)\\s+you\\s+(?:(?:please|also|just)\\s+)*)?(?:please\\s+)?(?:also\\s+)?(?:tell|show|give)\\s+me|let\\s+me\\s+know)"
        "\\s+(?:also\\s+)?");
    static const QString continuing = QStringLiteral("(?:and|also|plus|und|auch|et|aussi|y|tambi\\x{e9}n)");
    static const QString aboutIt = QStringLiteral("(?:(?:what|how)\\s+about|what\\s+of|was\\s+ist\\s+mit|et\\s+pour|y\\s+qu[e\\x{e9}]\\s+tal)");
    static const QString same = QStringLiteral(
        "(?:(?:do|now\\s+do)\\s+)?(?:the\\s+)?same\\s+(?:(?:question|thing|again)\\s+)?(?:(?:but|just)\\s+)?(?:for|with|about|in|of)");
    const auto shape = [](const QString& pattern, bool trailing = false) {
        return FollowUpShape{Regex(QStringLiteral("^") + pattern + QStringLiteral("$"), Regex::CaseInsensitive), trailing};
    };
    static const std::vector<FollowUpShape> shapes{
        // "and Finland", "and what about Spain", "and the same for Austria", "also Iceland".
        shape(continuing + QStringLiteral("\\s+(?:") + aboutIt + QStringLiteral("\\s+|") + same + QStringLiteral("\\s+)?(.+)")),
        // "what about Spain", "how about Austria".
        shape(aboutIt + QStringLiteral("\\s+(.+)")),
        // "same question for Iceland", "could you tell me the same for Spain".
        shape(QStringLiteral("(?:") + continuing + QStringLiteral("\\s+)?(?:now\\s+|then\\s+)?(?:") + asking + QStringLiteral(")?") + same
              + QStringLiteral("\\s+(.+)")),
        // "now for Spain", "now do Austria".
        shape(QStringLiteral("(?:") + continuing + QStringLiteral("\\s+)?(?:now|then)\\s+(?:for|do)\\s+(.+)")),
        // "what's it for Spain", "what is it in Austria".
        shape(QStringLiteral("(?:what's|whats|what\\s+is|what\\s+are)\\s+(?:it|they|that|the\\s+answer)\\s+(?:for|in)\\s+(.+)")),
        // "Denmark too", "tell me about Spain as well", "Finnland auch".
        shape(QStringLiteral("(?:") + continuing + QStringLiteral("\\s+)?(?:") + asking + QStringLiteral("(?:(?:about|for)\\s+)?)?(.+?)\\s+(?:too|as\\s+well|also|auch|aussi)"),
              true),
    };
    return shapes;
}

// `text` lower-cased, the typographic apostrophe made plain, blanks made one, and the marks at
// both ends taken off.
QString followUpForm(const QString& text)
{
    QString out = text.toLower();
    out.replace(QChar(0x2019), QLatin1Char('\''));
    out = out.simplified();
    static const QString marks = QStringLiteral(" ,.;:!?\u2026-\"'()");
    qsizetype start = 0;
    while (start < out.size() && marks.contains(out.at(start)))
        ++start;
    qsizetype end = out.size();
    while (end > start && marks.contains(out.at(end - 1)))
        --end;
    return out.mid(start, end - start);
}

bool hasFollowUpShape(const QString& form)
{
    if (form.isEmpty())
        return false;
    for (const FollowUpShape& shape : followUpShapes()) {
        const std::optional<RegexMatch> match = shape.regex.firstMatch(form);
        if (!match)
            continue;
        const QStringList topic = wordsOf(match->captured(1));
        if (asksNothing(topic))
            continue;
        if (shape.trailing && (topic.size() > 4 || tellsRatherThanAsks(topic)))
            continue;
        return true;
    }
    return false;
}

}  // namespace

bool queryRequestsStatusContext(const QString& lowerCased)
{
    return containsAny(lowerCased.trimmed(), {"status", "check in", "check-in", "quick updates", "inbox", "pending", "what's left",
                                              "whats left", "open tasks", "reminders", "todo"});
}

bool isSmallTalkQuery(const QString& lowerCased)
{
    const QString text = lowerCased.trimmed();
    // A greeting and nothing else: one that goes on to a request or a question ("hi, I'm planning
    // a trip to Lisbon") is answered as that request.
    const GreetingRemainder greeting = withoutGreeting(text);
    return text.size() <= 120 && greeting.greeted && greeting.rest.isEmpty() && !queryRequestsStatusContext(text);
}

bool queryLikelyNotesOrReminders(const QString& lowerCased)
{
    return containsAny(lowerCased, {"note", "notes", "shopping", "shoppinglist", "grocery", "reminder", "todo", "task", "liste", "einkauf",
                                    "erinnerung", "aufgabe"});
}

bool isConversationalContinuationQuery(const QString& lowerCased)
{
    // After a greeting, what follows it decides: the "good" of "good morning" is no mood.
    const GreetingRemainder greeting = withoutGreeting(lowerCased);
    const QString text = greeting.greeted && !greeting.rest.isEmpty() ? greeting.rest.trimmed() : lowerCased.trimmed();
    if (text.size() > 120 || queryRequestsStatusContext(text) || queryLikelyNotesOrReminders(text))
        return false;
    // "and Finland" asks the last question again; "ok got it" asks nothing.
    if (continuesTheLastQuestion(text))
        return false;
    if (isAcknowledgementOnly(text))
        return true;
    if (containsAny(text, {"how to", "how do i", "what is", "what are", "what do", "why", "when", "where", "who", "wie kann", "was ist",
                           "warum", "wieso", "wann", "wo", "wer", "tell me", "give me", "show me", "list", "steps", "guide", "anleitung",
                           "recipe", "rezept", "explain", "erklär", "erklaer", "summarize", "summarise", "zusammenfass", "translate",
                           "übersetz", "uebersetz", "grammar", "rephrase", "formulier", "write", "schreib", "email"}))
        return false;
    // A question of more than a few words asks for an answer, whatever mood words it holds.
    if (asksSomething(text) || (text.contains(QLatin1Char('?')) && text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > 3))
        return false;
    if (holdsMood(text))
        return true;
    if (text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > 5)
        return false;
    if (containsAny(text, {"?", "remind", "note"}))
        return false;
    if (equalsAny(text, {"ok", "okay", "yes", "yeah", "yep", "sure", "ja", "klar", "passt", "same", "true", "no", "nope", "nah", "hmm", "hmmm"})
        || text.startsWith(QLatin1String("and ")) || text.startsWith(QLatin1String("und ")))
        return true;
    return text.startsWith(QLatin1String("also "));
}

bool continuesTheLastQuestion(const QString& lowerCased)
{
    const QString text = lowerCased.trimmed();
    if (text.isEmpty() || text.size() > 120)
        return false;
    // A lead-in sentence before it ("Great, thanks. And Finland?"): the last sentence asks.
    static const Regex sentenceEnd(QStringLiteral("[.!?\\x{2026}]+\\s+"));
    QString last = text;
    if (const QList<RegexMatch> ends = sentenceEnd.allMatches(text); !ends.isEmpty())
        last = text.mid(ends.last().end());
    for (const QString& said : {text, last}) {
        // As said, and without the padding a command is said with ("um,", "ok", "please"); the
        // padding's "also" is a follow-up's own word, so both are read.
        if (hasFollowUpShape(followUpForm(said)) || hasFollowUpShape(followUpForm(CommandPaddingNormalizer::commandText(said))))
            return true;
    }
    return false;
}

bool isAcknowledgementOnly(const QString& lowerCased)
{
    return acknowledgesOnly(wordsOf(lowerCased));
}

bool isPureConversationalQuery(const QString& lowerCased)
{
    const QString text = lowerCased.trimmed();
    if (text.isEmpty() || queryLikelyNotesOrReminders(text) || queryRequestsStatusContext(text))
        return false;
    return !containsAny(text, {"my note", "my reminder", "my task", "my meeting", "my dictation", "my calendar", "my worklog", "my timer",
                               "my checklist", "meine notiz", "meine erinnerung", "meine aufgabe", "mein meeting", "mein kalender",
                               "mein timer", "last dictation", "letzte diktat", "recent note", "open reminder", "show my",
                               "zeig mir meine", "what did i", "was habe ich", "connector", "inbox", "mailbox"});
}

QStringList normalizedTerms(const QString& text)
{
    static const QStringList stopWords{QStringLiteral("the"), QStringLiteral("and"), QStringLiteral("for"), QStringLiteral("with"),
                                       QStringLiteral("that"), QStringLiteral("this"), QStringLiteral("what"), QStringLiteral("how"),
                                       QStringLiteral("why"), QStringLiteral("ist"), QStringLiteral("und"), QStringLiteral("der"),
                                       QStringLiteral("die"), QStringLiteral("das"), QStringLiteral("mit"), QStringLiteral("ein"),
                                       QStringLiteral("eine")};
    QStringList terms;
    QString piece;
    const auto flush = [&] {
        if (piece.size() >= 3 && !stopWords.contains(piece))
            terms.append(piece);
        piece.clear();
    };
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber())
            piece.append(c);
        else
            flush();
    }
    flush();
    return terms;
}

QStringList expandedTerms(const QStringList& terms, const QString& query)
{
    QStringList expanded;
    const auto add = [&expanded](const QString& term) {
        if (!expanded.contains(term))
            expanded.append(term);
    };
    for (const QString& term : terms)
        add(term);
    const QString lower = query.toLower();
    if (containsAny(lower, {"shopping", "grocery", "einkauf", "shoppinglist"})) {
        for (const char* word : {"shopping", "shop", "grocery", "grocer", "einkauf", "einkaufen", "list", "liste"})
            add(QString::fromUtf8(word));
    }
    if (containsAny(lower, {"reminder", "todo", "to do", "aufgabe"})) {
        for (const char* word : {"reminder", "remind", "todo", "task", "aufgabe", "erinnerung"})
            add(QString::fromUtf8(word));
    }
    for (const QString& term : terms) {
        if (term.endsWith(QLatin1String("lists")))
            add(term.chopped(1));
    }
    return expanded;
}

}  // namespace ploxen::AssistantQuestionClassifiers
