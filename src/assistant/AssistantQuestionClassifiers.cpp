#include "assistant/AssistantQuestionClassifiers.h"

#include "records/SpokenApplicationNames.h"

#include <initializer_list>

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
    if (containsAny(text, {"how to", "how do i", "what is", "what are", "what do", "why", "when", "where", "who", "wie kann", "was ist",
                           "warum", "wieso", "wann", "wo", "wer", "tell me", "give me", "show me", "list", "steps", "guide", "anleitung",
                           "recipe", "rezept", "explain", "erklär", "erklaer", "summarize", "summarise", "zusammenfass", "translate",
                           "übersetz", "uebersetz", "grammar", "rephrase", "formulier", "write", "schreib", "email"}))
        return false;
    // A question of more than a few words asks for an answer, whatever mood words it holds.
    if (asksSomething(text) || (text.contains(QLatin1Char('?')) && text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > 3))
        return false;
    // Whole words: "define" holds no "fine", "goodbye" no "good".
    if (containsAnyWord(text, {"tired", "busy", "exhausted", "stressed", "rough day", "long day", "doing okay", "not bad", "okay", "fine",
                               "good", "müde", "mued", "kaputt", "anstrengend", "same", "yep", "yeah"}))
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
