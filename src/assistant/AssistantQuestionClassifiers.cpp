#include "assistant/AssistantQuestionClassifiers.h"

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

}  // namespace

bool queryRequestsStatusContext(const QString& lowerCased)
{
    return containsAny(lowerCased.trimmed(), {"status", "check in", "check-in", "quick updates", "inbox", "pending", "what's left",
                                              "whats left", "open tasks", "reminders", "todo"});
}

bool isSmallTalkQuery(const QString& lowerCased)
{
    const QString text = lowerCased.trimmed();
    // Whole words only, and never a question that asks for something ("hi, which is the second
    // largest city in Portugal?"): that goes to the model.
    return text.size() <= 120
        && containsAnyWord(text, {"how are you", "how's it going", "hows it going", "wie geht", "wie gehts", "was geht", "hello", "hi",
                                  "hey", "guten morgen", "guten abend", "good morning", "good evening"})
        && !queryRequestsStatusContext(text) && !asksSomething(text);
}

bool queryLikelyNotesOrReminders(const QString& lowerCased)
{
    return containsAny(lowerCased, {"note", "notes", "shopping", "shoppinglist", "grocery", "reminder", "todo", "task", "liste", "einkauf",
                                    "erinnerung", "aufgabe"});
}

bool isConversationalContinuationQuery(const QString& lowerCased)
{
    const QString text = lowerCased.trimmed();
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
