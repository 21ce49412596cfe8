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
};

QList<Token> tokensOf(const char* form)
{
    QList<Token> out;
    for (QString word : QString::fromUtf8(form).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.endsWith(QLatin1Char('?')) && word.size() > 1)
            word.chop(1);
        Token token;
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
    // What each carried place says, in order.
    QStringList carried;
    Shape shape = Shape::imperative;
};

// The phrase's words as said in `choice`: its first word in the chosen form, the others in their
// first, the words that may be left out said, the object in the case its place asks for.
QStringList frameWords(const QList<Token>& tokens, const Phrase& phrase, const Choice& choice)
{
    const bool german = phrase.language == Language::german;
    QStringList out;
    bool verbSaid = false;
    qsizetype place = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens.at(i);
        if (token.object) {
            const Object& object = *choice.object;
            const QString before = out.isEmpty() ? QString() : out.constLast().toLower();
            if (i == 0 && choice.shape == Shape::nounFirst)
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
            out << choice.carried.value(place++);
        } else if (token.number) {
            out << QStringLiteral("10");
        } else if (!verbSaid) {
            out << verbForms(tokens, phrase.language).value(choice.verb, token.alternatives.first());
            verbSaid = true;
        } else {
            out << token.alternatives.first();
        }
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
QString sentence(const Phrase& phrase, const QStringList& frame, const Choice& choice, int filler, int turn)
{
    const bool german = phrase.language == Language::german;
    QStringList lead;
    QStringList words = frame;
    QString mark;
    switch (choice.shape) {
    case Shape::imperative:
    case Shape::nounFirst: break;
    case Shape::question:
        lead = german ? QStringList{QStringLiteral("kannst"), QStringLiteral("du")} : QStringList{QStringLiteral("can"), QStringLiteral("you")};
        mark = QStringLiteral("?");
        break;
    case Shape::wish:
        // "I'd like you to move …"; a phrase that opens with what it carries is wished for as it
        // is ("I'd like my note about … in Ideas").
        if (!german && startsWithCarried(phrase))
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
        else if (german || choice.shape == Shape::nounFirst)
            words.insert(std::min<qsizetype>(1, words.size()), f.inside);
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
        QList<const Object*> objects;
        for (const Object& object : values.objects)
            if (object.language == phrase.language)
                objects << &object;
        if (!hasObject)
            objects = {nullptr};
        if (objects.isEmpty())
            continue;
        // The texts it carries in its places: the lists of `carriedAt` by the word said before
        // each place, else the first place's and the second's.
        QList<QStringList> places;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            if (!tokens.at(i).carried)
                continue;
            QStringList options;
            if (values.carriedAt) {
                const Token* before = i > 0 ? &tokens.at(i - 1) : nullptr;
                const QString word = !before ? QString()
                                     : before->object ? QStringLiteral("{}")
                                                      : before->alternatives.value(0).toLower();
                options = values.carriedAt(phrase.meaning, int(places.size()), phrase.language, word);
            } else if (places.isEmpty()) {
                options = phrase.language == Language::german ? values.carriedGerman : values.carriedEnglish;
            } else {
                options = phrase.language == Language::german ? values.secondCarriedGerman : values.secondCarriedEnglish;
            }
            places << (options.isEmpty() ? QStringList{QString()} : options);
        }
        // Every choice of a text in each place, for the whole product.
        QList<QStringList> carried{QStringList()};
        for (const QStringList& options : std::as_const(places)) {
            QList<QStringList> longer;
            for (const QStringList& texts : std::as_const(carried))
                for (const QString& option : options)
                    longer << texts + QStringList{option};
            carried = longer;
        }
        const QStringList verbs = verbForms(tokens, phrase.language);
        for (const Shape shape : shapesOf(phrase, tokens)) {
            const auto add = [&](int verb, const Object* object, const QStringList& texts, int filler) {
                const Choice choice{verb, object, texts, shape};
                Said s;
                s.words = sentence(phrase, frameWords(tokens, phrase, choice), choice, filler, turn++);
                s.language = phrase.language;
                s.shape = shape;
                s.phrase = p;
                s.meaning = phrase.meaning;
                if (object)
                    s.object = object->meaning;
                s.carried = texts.value(0);
                s.secondCarried = texts.value(1);
                s.carriedTexts = texts;
                s.filler = filler;
                out << s;
            };
            if (all) {
                for (int verb = 0; verb < verbs.size(); ++verb)
                    for (const Object* object : objects)
                        for (const QStringList& texts : carried)
                            for (int filler = 0; filler < 4; ++filler)
                                add(verb, object, texts, filler);
            } else {
                // Each place's texts taking their turns.
                const int at = turn;
                QStringList texts;
                for (const QStringList& options : std::as_const(places))
                    texts << options.at(at % options.size());
                add(at % int(verbs.size()), objects.at(at % objects.size()), texts, at % 4);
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
