#include "support/CommandProduct.h"

#include <QSet>

#include <algorithm>

namespace ploxen::CommandProduct {

QString Said::told() const
{
    return QStringLiteral("\"%1\" (%2, %3, phrase %4%5)")
        .arg(words, language == Language::german ? QStringLiteral("de") : QStringLiteral("en"), CommandGrammar::name(shape))
        .arg(phrase)
        .arg(object ? QStringLiteral(", object %1").arg(*object) : QString());
}

namespace {

using CommandGrammar::Mood;
using CommandGrammar::Phrase;

struct Token {
    QStringList alternatives;
    bool object = false;
    bool carried = false;
    bool number = false;
    // Said with the mark that sets it off ("Notiz:").
    bool setOff = false;
    bool optional = false;
};

QList<Token> tokensOf(const char* form)
{
    QList<Token> out;
    for (QString word : QString::fromUtf8(form).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Token token;
        while (word.size() > 1 && (word.endsWith(QLatin1Char('?')) || word.endsWith(QLatin1Char(':')))) {
            token.setOff = token.setOff || word.endsWith(QLatin1Char(':'));
            token.optional = token.optional || word.endsWith(QLatin1Char('?'));
            word.chop(1);
        }
        token.object = word == u"{}";
        token.carried = word == u"...";
        token.number = word == u"#";
        if (!token.object && !token.carried && !token.number)
            token.alternatives = word.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        out << token;
    }
    return out;
}

// The forms of the verb a phrase may be said with: its first word's alternatives, the English
// gerunds left for the shapes that take them.
QStringList verbForms(const QList<Token>& tokens, Language language)
{
    for (const Token& token : tokens) {
        if (token.alternatives.isEmpty())
            continue;
        QStringList forms;
        for (const QString& alternative : token.alternatives)
            if (language == Language::german || !alternative.endsWith(QLatin1String("ing")))
                forms << alternative;
        return forms.isEmpty() ? token.alternatives : forms;
    }
    return {QString()};
}

QList<Shape> shapesOf(const Phrase& phrase, const QList<Token>& tokens)
{
    if (!phrase.shapes.isEmpty())
        return phrase.shapes;
    const bool objectFirst = !tokens.isEmpty() && tokens.first().object;
    // What it carries said first, the infinitive after it: "die Notiz zum Klempner nach Arbeit
    // verschieben".
    const bool carriedFirst = !tokens.isEmpty() && tokens.first().carried;
    QList<Shape> shapes;
    if (phrase.language == Language::english) {
        shapes << Shape::imperative << Shape::question << Shape::wish;
        if (objectFirst || carriedFirst)
            shapes = {Shape::nounFirst};
        return shapes;
    }
    switch (phrase.mood) {
    case Mood::imperative: shapes << Shape::imperative; break;
    case Mood::infinitive: shapes << Shape::question << Shape::wish; break;
    case Mood::finite: shapes << Shape::wish; break;
    case Mood::any: shapes << Shape::imperative; break;
    }
    if ((objectFirst && phrase.mood != Mood::finite) || (carriedFirst && phrase.mood == Mood::infinitive))
        shapes << Shape::nounFirst;
    return shapes;
}

const QSet<QString>& contracting()
{
    static const QSet<QString> words{QStringLiteral("beim"), QStringLiteral("vom"), QStringLiteral("zum"), QStringLiteral("im"),
                                     QStringLiteral("am"), QStringLiteral("zur"), QStringLiteral("ins")};
    return words;
}

const QSet<QString>& dativePrepositions()
{
    static const QSet<QString> words{QStringLiteral("mit"), QStringLiteral("bei"), QStringLiteral("von"), QStringLiteral("aus"),
                                     QStringLiteral("nach"), QStringLiteral("zu"), QStringLiteral("seit")};
    return words;
}

struct Choice {
    int verb = 0;
    const Object* object = nullptr;
    QString carried;
    Shape shape = Shape::imperative;
    QString secondCarried {};
    // What `Values::carriedAt` says in each carried place, in order, where it says them.
    QStringList places {};
};

// The parts of a carried text said by each of a phrase's carried texts: a text split by " | "
// ("am Freitag daran | die Steuer abzugeben") is said before the verb and after it by a phrase
// that carries two ("mich … erinnern, …"), its first part by the first and its last by the last;
// by a phrase that carries one, whole, its parts set off by a comma. A carried text between them
// is left out, as one the phrase may leave out is when the text is not split.
QStringList carriedPartsOf(const QList<Token>& tokens, const QString& carried)
{
    QList<qsizetype> places;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (tokens.at(i).carried)
            places << i;
    const QStringList parts = carried.split(QStringLiteral(" | "));
    QStringList said(tokens.size());
    if (places.isEmpty())
        return said;
    if (places.size() == 1 || parts.size() == 1) {
        said[places.first()] = parts.join(QStringLiteral(", "));
        return said;
    }
    said[places.first()] = parts.first();
    said[places.last()] = parts.mid(1).join(QStringLiteral(", "));
    return said;
}

// The phrase's words as said in `choice`: its first word in the chosen form, the others in their
// first, the words that may be left out said, the object in the case its place asks for.
QStringList frameWords(const QList<Token>& tokens, const Phrase& phrase, const Choice& choice)
{
    const bool german = phrase.language == Language::german;
    const QStringList carried = carriedPartsOf(tokens, choice.carried);
    QStringList out;
    bool verbSaid = false;
    int carriedSaid = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens.at(i);
        if (token.object) {
            const Object& object = *choice.object;
            const QString before = out.isEmpty() ? QString() : out.constLast().toLower();
            // Bare after the words that stand for its article ("new to-do", "neue Aufgabe", "which
            // tasks").
            static const QSet<QString> articleLike{QStringLiteral("new"), QStringLiteral("short"), QStringLiteral("neue"),
                                                   QStringLiteral("neues"), QStringLiteral("neuer"), QStringLiteral("neuen"),
                                                   QStringLiteral("kurze"), QStringLiteral("which"), QStringLiteral("what"),
                                                   QStringLiteral("welche"), QStringLiteral("viele")};
            if ((i == 0 && choice.shape == Shape::nounFirst) || articleLike.contains(before))
                out << object.bare;
            else if (!german)
                out << object.accusative;
            else if (contracting().contains(before))
                out << object.bare;
            else if (dativePrepositions().contains(before))
                out << object.dative;
            else if (choice.shape == Shape::stateQuestion && before != u"um")
                out << object.nominative;
            else
                out << object.accusative;
        } else if (token.carried) {
            if (!choice.places.isEmpty()) {
                out << choice.places.value(carriedSaid++);
                continue;
            }
            // A phrase's second text drawn from its own values ("move ... to ...": where it goes),
            // or the parts of one text split for a phrase that carries it in two places.
            if (!choice.secondCarried.isEmpty()) {
                out << (carriedSaid++ == 0 ? choice.carried : choice.secondCarried);
                continue;
            }
            if (carried.at(i).isEmpty())
                continue;
            // A second part is set off from the verb before it.
            bool second = false;
            for (qsizetype k = 0; k < i; ++k)
                second = second || (tokens.at(k).carried && !carried.at(k).isEmpty());
            if (second && !out.isEmpty())
                out.last() += QLatin1Char(',');
            out << carried.at(i);
        } else if (token.number) {
            out << QStringLiteral("10");
        } else if (!verbSaid) {
            out << verbForms(tokens, phrase.language).value(choice.verb, token.alternatives.first());
            verbSaid = true;
        } else {
            out << token.alternatives.first();
        }
        if (token.setOff)
            out.last() += QLatin1Char(':');
    }
    return out;
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

struct Fillers {
    QString before;
    QString inside;
    QString after;
};

Fillers fillersOf(Language language, int turn)
{
    if (language == Language::german)
        return turn % 2 == 0 ? Fillers{QStringLiteral("äh,"), QStringLiteral("mal kurz"), QStringLiteral(", danke")}
                             : Fillers{QStringLiteral("also,"), QStringLiteral("bitte"), QStringLiteral(" bitte")};
    return turn % 2 == 0 ? Fillers{QStringLiteral("okay so,"), QStringLiteral("just"), QStringLiteral(", thanks")}
                         : Fillers{QStringLiteral("um,"), QStringLiteral("please"), QStringLiteral(" please")};
}

bool startsWithCarried(const Phrase& phrase)
{
    const QList<Token> tokens = tokensOf(phrase.form);
    return !tokens.isEmpty() && tokens.first().carried;
}

// The sentence: the shape's lead, the frame's words, the mark, with the fillers of `filler`.
// A phrase that names its noun first and no verb ("{} ...") is asked for and wished for as a
// thing: "can I get a reminder …", "I'd like a reminder …".
QString sentence(const Phrase& phrase, const QStringList& frame, const Choice& choice, int filler, int turn, bool aThing)
{
    const bool german = phrase.language == Language::german;
    QStringList lead;
    QStringList words = frame;
    QString mark;
    switch (choice.shape) {
    case Shape::imperative:
    case Shape::nounFirst: break;
    case Shape::question:
        lead = german ? QStringList{QStringLiteral("kannst"), QStringLiteral("du")}
               : aThing ? QStringList{QStringLiteral("can"), QStringLiteral("I"), QStringLiteral("get")}
                        : QStringList{QStringLiteral("can"), QStringLiteral("you")};
        mark = QStringLiteral("?");
        break;
    case Shape::wish:
        // The noun first said alone is wished for as a thing ("I'd like a to-do for …", "ich hätte
        // gern eine Notiz, dass …"), the rest as a deed; a phrase that opens with what it carries
        // is wished for as it is ("I'd like my note about … in Ideas").
        if (phrase.mood == Mood::any && !tokensOf(phrase.form).isEmpty() && tokensOf(phrase.form).first().object)
            lead = german ? QStringList{QStringLiteral("ich"), QStringLiteral("hätte"), QStringLiteral("gern")}
                          : QStringList{QStringLiteral("I'd"), QStringLiteral("like")};
        else if (!german && (aThing || startsWithCarried(phrase)))
            lead = {QStringLiteral("I'd"), QStringLiteral("like")};
        else if (!german)
            lead = {QStringLiteral("I'd"), QStringLiteral("like"), QStringLiteral("you"), QStringLiteral("to")};
        else if (phrase.mood == Mood::finite)
            lead = {QStringLiteral("ich"), QStringLiteral("möchte,"), QStringLiteral("dass"), QStringLiteral("du")};
        else
            lead = {QStringLiteral("ich"), QStringLiteral("möchte")};
        break;
    case Shape::done:
        if (!german)
            lead = {QStringLiteral("I'm"), QStringLiteral("done"), QStringLiteral("with")};
        else if (turn % 2 == 0)
            lead = {QStringLiteral("ich"), QStringLiteral("bin"), QStringLiteral("fertig"), QStringLiteral("mit")};
        else {
            lead = {QStringLiteral("ich"), QStringLiteral("bin"), QStringLiteral("mit")};
            words << QStringLiteral("fertig");
        }
        break;
    case Shape::stateQuestion: mark = QStringLiteral("?"); break;
    case Shape::none: break;
    }
    const Fillers f = fillersOf(phrase.language, turn);
    if (filler == 2) {
        // Inside: after the lead, or, for an English imperative, before the verb, and for a German
        // one after it.
        if (!lead.isEmpty())
            lead << f.inside;
        else if (german || choice.shape == Shape::nounFirst) {
            // Before a first word a mark sets off ("bitte Notiz: …"), or one the carried text
            // follows ("just work timer onboarding"): after it the filler would be the carried
            // text's.
            const QList<Token> tokens = tokensOf(phrase.form);
            const bool carriedNext = tokens.size() > 1 && tokens.at(1).carried;
            if (!words.isEmpty() && (words.first().endsWith(QLatin1Char(':')) || carriedNext)) {
                words.prepend(f.inside);
            } else {
                words.insert(std::min<qsizetype>(1, words.size()), f.inside);
            }
        }
        else
            words.prepend(f.inside);
    }
    QString text = (lead + words).join(QLatin1Char(' '));
    if (filler == 1)
        text = f.before + QLatin1Char(' ') + text;
    if (filler == 3)
        text += f.after;
    text += mark;
    return turn % 3 == 0 ? capitalised(text) : text;
}

QList<Said> said(const CommandGrammar::Table& table, const Values& values, bool all)
{
    QList<Said> out;
    int turn = 0;
    const std::vector<Phrase>& phrases = table.phrases();
    for (int p = 0; p < int(phrases.size()); ++p) {
        const Phrase& phrase = phrases.at(std::size_t(p));
        const QList<Token> tokens = tokensOf(phrase.form);
        const bool hasObject = std::any_of(tokens.cbegin(), tokens.cend(), [](const Token& t) { return t.object; });
        const bool carries = std::any_of(tokens.cbegin(), tokens.cend(), [](const Token& t) { return t.carried; });
        const bool aThing = tokens.size() == 2 && tokens.first().object && tokens.last().carried;
        QList<const Object*> objects;
        for (const Object& object : values.objects)
            if (object.language == phrase.language && (!values.fits || values.fits(phrase, object)))
                objects << &object;
        if (!hasObject)
            objects = {nullptr};
        if (objects.isEmpty())
            continue;
        QStringList carried = phrase.language == Language::german ? values.carriedGerman : values.carriedEnglish;
        if (!carries || carried.isEmpty())
            carried = {QString()};
        const bool carriesTwo = std::count_if(tokens.cbegin(), tokens.cend(), [](const Token& t) { return t.carried; }) > 1;
        QStringList second = phrase.language == Language::german ? values.secondCarriedGerman : values.secondCarriedEnglish;
        if (!carriesTwo || second.isEmpty())
            second = {QString()};
        const QStringList verbs = verbForms(tokens, phrase.language);
        // What `carriedAt` says in each carried place, by the word said before it; every choice
        // of one in each place for the whole product.
        QList<QStringList> placeOptions;
        if (values.carriedAt) {
            for (qsizetype i = 0; i < tokens.size(); ++i) {
                if (!tokens.at(i).carried)
                    continue;
                const Token* before = i > 0 ? &tokens.at(i - 1) : nullptr;
                const QString word = !before ? QString() : before->object ? QStringLiteral("{}") : before->alternatives.value(0).toLower();
                const QStringList options = values.carriedAt(phrase.meaning, int(placeOptions.size()), phrase.language, word);
                placeOptions << (options.isEmpty() ? QStringList{QString()} : options);
            }
        }
        QList<QStringList> everyPlacing{QStringList()};
        for (const QStringList& options : std::as_const(placeOptions)) {
            QList<QStringList> longer;
            for (const QStringList& texts : std::as_const(everyPlacing))
                for (const QString& option : options)
                    longer << texts + QStringList{option};
            everyPlacing = longer;
        }
        for (const Shape shape : shapesOf(phrase, tokens)) {
            const auto addPlaced = [&](int verb, const Object* object, const QStringList& places, int filler) {
                const Choice choice{verb, object, places.value(0), shape, places.value(1), places};
                Said s;
                s.words = sentence(phrase, frameWords(tokens, phrase, choice), choice, filler, turn++, aThing);
                s.language = phrase.language;
                s.shape = shape;
                s.phrase = p;
                s.meaning = phrase.meaning;
                if (object)
                    s.object = object->meaning;
                s.carried = places.value(0);
                s.secondCarried = places.value(1);
                s.carriedTexts = places;
                s.filler = filler;
                out << s;
            };
            if (!placeOptions.isEmpty()) {
                if (all) {
                    for (int verb = 0; verb < verbs.size(); ++verb)
                        for (const Object* object : objects)
                            for (const QStringList& places : std::as_const(everyPlacing))
                                for (int filler = 0; filler < 4; ++filler)
                                    addPlaced(verb, object, places, filler);
                } else {
                    // Each place's texts taking their turns.
                    const int at = turn;
                    QStringList places;
                    for (const QStringList& options : std::as_const(placeOptions))
                        places << options.at(at % options.size());
                    addPlaced(at % int(verbs.size()), objects.at(at % objects.size()), places, at % 4);
                }
                continue;
            }
            const auto add = [&](int verb, const Object* object, const QString& text, const QString& secondText, int filler) {
                // A question word said first asks a question ("Was auf meine Aufgabenliste
                // setzen?"): no one says a command so.
                static const QStringList asking{QStringLiteral("was"), QStringLiteral("what"), QStringLiteral("wie"), QStringLiteral("how")};
                if (startsWithCarried(phrase) && asking.contains(text.section(QLatin1Char(' '), 0, 0).toLower()))
                    return;
                const Choice choice{verb, object, text, shape, secondText};
                Said s;
                s.words = sentence(phrase, frameWords(tokens, phrase, choice), choice, filler, turn++, aThing);
                s.language = phrase.language;
                s.shape = shape;
                s.phrase = p;
                s.meaning = phrase.meaning;
                if (object)
                    s.object = object->meaning;
                s.carried = text;
                s.secondCarried = secondText;
                s.filler = filler;
                out << s;
            };
            if (all) {
                for (int verb = 0; verb < verbs.size(); ++verb)
                    for (const Object* object : objects)
                        for (const QString& text : carried)
                            for (const QString& secondText : second)
                                for (int filler = 0; filler < 4; ++filler)
                                    add(verb, object, text, secondText, filler);
            } else {
                const int at = turn;
                add(at % int(verbs.size()), objects.at(at % objects.size()), carried.at(at % carried.size()), second.at(at % second.size()),
                    at % 4);
            }
        }
    }
    return out;
}

}  // namespace

QList<Said> product(const CommandGrammar::Table& table, const Values& values)
{
    return said(table, values, true);
}

QList<Said> covering(const CommandGrammar::Table& table, const Values& values)
{
    return said(table, values, false);
}

}  // namespace ploxen::CommandProduct
