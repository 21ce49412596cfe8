#include "commands/SpokenEditCommands.h"

#include "platform/Regex.h"

#include <QStringList>

#include <vector>

namespace ploxen {

namespace {

// The longest command is a handful of words; anything longer is dictation.
constexpr qsizetype kMaxCommandLength = 80;

QString alternation(const QStringList& words)
{
    return QStringLiteral("(?:") + words.join(QLatin1Char('|')) + QLatin1Char(')');
}

// What erases: "delete", "scratch", "get rid of", "lose" ... ("cut" is the clipboard's).
const QString& eraseVerbs()
{
    static const QString verbs = alternation({
        QStringLiteral("delete"), QStringLiteral("erase"), QStringLiteral("remove"), QStringLiteral("scratch"),
        QStringLiteral("strike"), QStringLiteral("undo"), QStringLiteral("lose"), QStringLiteral("drop"),
        QStringLiteral("scrap"), QStringLiteral("ditch"), QStringLiteral("clear"), QStringLiteral("wipe"),
        QStringLiteral("kill"), QStringLiteral("nuke"), QStringLiteral("trash"), QStringLiteral("bin"),
        QStringLiteral("backspace"), QStringLiteral("cross"), QStringLiteral("rub"), QStringLiteral("blank"),
        QStringLiteral("get rid of"), QStringLiteral("take out"), QStringLiteral("take away"), QStringLiteral("throw away"),
        QStringLiteral("throw out"),
    });
    return verbs;
}

// The last dictation as a whole: "that", "that last bit", "what I just said".
const QString& insertionTargets()
{
    static const QString targets = alternation({
        QStringLiteral("that"), QStringLiteral("this"), QStringLiteral("it"),
        QStringLiteral("all (?:of )?(?:that|this|it)"),
        QStringLiteral("(?:that|this|the) (?:last |final |previous |latest )?(?:bit|part|piece|chunk|phrase|dictation)"),
        QStringLiteral("(?:my|the) (?:last|latest|previous|final) (?:dictation|bit|part)"),
        QStringLiteral("last dictation"),
        QStringLiteral("(?:what|everything|all) i (?:just )?(?:said|dictated|typed|wrote)"),
        QStringLiteral("the last thing i (?:said|dictated|typed|wrote)"),
    });
    return targets;
}

const QString& sentenceTargets()
{
    static const QString targets = alternation({
        QStringLiteral("(?:(?:the|my|that) )?(?:last|previous|final|latest) sentence"),
        QStringLiteral("(?:that|this) sentence"),
    });
    return targets;
}

// A count of words as said: a numeral or "one" to "twenty", "a couple of".
const QString& countWords()
{
    static const QString counts = QStringLiteral(
        "(\\d{1,2}|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|"
        "seventeen|eighteen|nineteen|twenty|a couple of|a couple|couple of|couple)");
    return counts;
}

int countOf(const QString& spoken)
{
    static const QStringList numbers = {
        QStringLiteral("zero"),     QStringLiteral("one"),      QStringLiteral("two"),       QStringLiteral("three"),
        QStringLiteral("four"),     QStringLiteral("five"),     QStringLiteral("six"),       QStringLiteral("seven"),
        QStringLiteral("eight"),    QStringLiteral("nine"),     QStringLiteral("ten"),       QStringLiteral("eleven"),
        QStringLiteral("twelve"),   QStringLiteral("thirteen"), QStringLiteral("fourteen"),  QStringLiteral("fifteen"),
        QStringLiteral("sixteen"),  QStringLiteral("seventeen"), QStringLiteral("eighteen"), QStringLiteral("nineteen"),
        QStringLiteral("twenty"),
    };
    if (spoken.isEmpty())
        return 1;
    if (spoken.contains(QLatin1String("couple")))
        return 2;
    bool numeral = false;
    const int value = spoken.toInt(&numeral);
    if (numeral)
        return value;
    return int(numbers.indexOf(spoken));
}

struct EditPattern {
    Regex regex;
    EditCommand command;
};

// Verb, target and an optional "out"/"off"/"away" after either; "take that back".
QString erasePattern(const QString& target)
{
    return QStringLiteral("^(?:") + eraseVerbs() + QStringLiteral("(?: out)? ") + target + QStringLiteral("(?: out| off| away)?|take ")
           + target + QStringLiteral(" (?:back|out|away))$");
}

const std::vector<EditPattern>& erasePatterns()
{
    static const std::vector<EditPattern> patterns = [] {
        const QString& n = countWords();
        // Group 1 of each word pattern is the count, when one was said.
        const QStringList words = {
            QStringLiteral("(?:(?:the|my|that|those|these) )?(?:last|previous|final) (?:") + n + QStringLiteral(" )?words?"),
            QStringLiteral("(?:that|this|those|these) (?:") + n + QStringLiteral(" )?words?"),
            QStringLiteral("(?:the )?") + n + QStringLiteral(" (?:last |previous |final )?words?"),
        };
        std::vector<EditPattern> out;
        for (const QString& target : words)
            out.push_back({Regex(erasePattern(QStringLiteral("(?:") + target + QLatin1Char(')'))), EditCommand::deleteLastWord});
        out.push_back({Regex(erasePattern(sentenceTargets())), EditCommand::deleteLastSentence});
        out.push_back({Regex(erasePattern(insertionTargets())), EditCommand::deleteLastInsertion});
        return out;
    }();
    return patterns;
}

// "new line", "start a new paragraph", "insert a line break", "go to the next line".
const Regex& layoutPattern()
{
    static const Regex regex(QStringLiteral(
        "^(?:(?:start|begin|insert|add|put|put in|give me|make|type|go to|move to|skip to|jump to|drop to) )?(?:(?:a|an|the) )?"
        "(?:(new line|newline|next line|line break|linebreak|fresh line)|"
        "(new paragraph|next paragraph|paragraph break|fresh paragraph|new para|paragraph|blank line|empty line))$"));
    return regex;
}

}  // namespace

namespace SpokenEditCommands {

std::optional<SpokenEdit> detect(const QString& normalizedCommandText)
{
    const QString& text = normalizedCommandText;
    if (text.isEmpty() || text.size() > kMaxCommandLength)
        return std::nullopt;
    if (const std::optional<RegexMatch> layout = layoutPattern().firstMatch(text))
        return SpokenEdit{layout->hasGroup(1) ? EditCommand::newLine : EditCommand::newParagraph, 1};
    for (const EditPattern& pattern : erasePatterns()) {
        const std::optional<RegexMatch> match = pattern.regex.firstMatch(text);
        if (!match)
            continue;
        if (pattern.command != EditCommand::deleteLastWord)
            return SpokenEdit{pattern.command, 1};
        // The count group is the first that took part (the verb form and "take ... back" each
        // carry one).
        QString spoken;
        for (int group = 1; group <= match->groupCount(); ++group) {
            if (match->hasGroup(group)) {
                spoken = match->captured(group);
                break;
            }
        }
        const int count = countOf(spoken);
        if (count < 1 || count > kMaxWordCount)
            return std::nullopt;
        return SpokenEdit{EditCommand::deleteLastWord, count};
    }
    return std::nullopt;
}

bool isLayoutCommand(const QString& normalizedCommandText)
{
    return normalizedCommandText.size() <= kMaxCommandLength && layoutPattern().firstMatch(normalizedCommandText).has_value();
}

}  // namespace SpokenEditCommands

}  // namespace ploxen
