#include "text/DictationRepairMarkerPolicy.h"

#include "platform/Regex.h"
#include "text/RegexReplacementRule.h"
#include "text/TextTools.h"

#include <algorithm>

namespace ploxen::DictationRepairMarkerPolicy {

namespace {

QStringList fromLiterals(std::initializer_list<const char16_t*> literals)
{
    QStringList out;
    for (const char16_t* literal : literals)
        out << QString::fromUtf16(literal);
    return out;
}

// Longest first; equal lengths keep their earlier order.
QStringList longestFirst(QStringList phrases)
{
    std::stable_sort(phrases.begin(), phrases.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return phrases;
}

QString alternationOf(const QStringList& phrases)
{
    QStringList escaped;
    escaped.reserve(phrases.size());
    for (const QString& phrase : phrases)
        escaped << Regex::escapedPattern(phrase);
    return escaped.join(QLatin1Char('|'));
}

struct CompiledMarkerExpressions {
    Regex strongMarker;
    std::vector<Regex> weakInline;
    std::vector<Regex> timeRepair;
};

const CompiledMarkerExpressions& compiled()
{
    static const CompiledMarkerExpressions expressions = [] {
        const QString strong = markerBoundaryPattern(strongSelfCorrectionMarkerAlternationPattern());
        const QString weak = markerBoundaryPattern(weakSelfCorrectionMarkerAlternationPattern());
        const QString all = markerBoundaryPattern(selfCorrectionMarkerAlternationPattern());
        const QString time = explicitTimeExpression();
        CompiledMarkerExpressions e{makeConstantRegex(strong, Regex::CaseInsensitive), {}, {}};
        e.weakInline.push_back(makeConstantRegex(QStringLiteral("[,;]\\s*") + weak + QStringLiteral("\\s*,?\\s+\\S+"),
                                                 Regex::CaseInsensitive));
        e.weakInline.push_back(makeConstantRegex(weak + QStringLiteral("\\s*,\\s*(?:ich|i|we|wir|je|yo|eu|ik)\\b"),
                                                 Regex::CaseInsensitive));
        e.timeRepair.push_back(makeConstantRegex(QStringLiteral("(?:") + time + QStringLiteral(").{0,36}") + all
                                                     + QStringLiteral(".{0,36}(?:") + time + QStringLiteral(")"),
                                                 Regex::CaseInsensitive));
        e.timeRepair.push_back(
            makeConstantRegex(strong + QStringLiteral(".{0,36}(?:") + time + QStringLiteral(")"), Regex::CaseInsensitive));
        e.timeRepair.push_back(makeConstantRegex(QStringLiteral("[,;:]\\s*") + weak + QStringLiteral("\\s*,?\\s+.{0,24}(?:")
                                                     + time + QStringLiteral(")"),
                                                 Regex::CaseInsensitive));
        return e;
    }();
    return expressions;
}

}  // namespace

const std::vector<QStringList>& correctionMarkersByLanguage()
{
    static const std::vector<QStringList> lists{
        fromLiterals({u"no wait", u"i mean", u"actually", u"wait", u"sorry", u"rather", u"instead", u"scratch that",
                      u"correction", u"no"}),
        fromLiterals({u"ne ich glaube", u"ehe ich meinte", u"äh ich meinte", u"ich meinte", u"ich meine", u"warte",
                      u"nee", u"nein", u"quatsch", u"doch", u"eigentlich", u"anders", u"stattdessen", u"ne"}),
        fromLiterals({u"je veux dire", u"en fait", u"attends", u"pardon", u"plutôt", u"au lieu de", u"non"}),
        fromLiterals({u"quiero decir", u"en realidad", u"espera", u"perdón", u"mejor dicho", u"más bien", u"no"}),
        fromLiterals({u"voglio dire", u"in realtà", u"aspetta", u"scusa", u"anzi", u"piuttosto", u"no"}),
        fromLiterals({u"quero dizer", u"na verdade", u"espera", u"desculpa", u"melhor dizendo", u"em vez disso", u"não"}),
        fromLiterals({u"ik bedoel", u"eigenlijk", u"wacht", u"sorry", u"liever", u"in plaats daarvan", u"nee"}),
    };
    return lists;
}

const QSet<QString>& weakStandaloneMarkers()
{
    static const QSet<QString> set = [] {
        const QStringList list =
            fromLiterals({u"no", u"non", u"não", u"ne", u"eigentlich", u"doch", u"actually", u"eigenlijk"});
        return QSet<QString>(list.begin(), list.end());
    }();
    return set;
}

const QStringList& correctionMarkers()
{
    static const QStringList markers = [] {
        QStringList all;
        for (const QStringList& language : correctionMarkersByLanguage()) {
            for (const QString& marker : language) {
                if (!all.contains(marker))
                    all << marker;
            }
        }
        return longestFirst(all);
    }();
    return markers;
}

const QStringList& strongCorrectionMarkers()
{
    static const QStringList markers = [] {
        QSet<QString> weakFolded;
        for (const QString& weak : weakStandaloneMarkers())
            weakFolded.insert(TextTools::folded(weak));
        QStringList strong;
        for (const QString& marker : correctionMarkers()) {
            if (!weakFolded.contains(TextTools::folded(marker)))
                strong << marker;
        }
        return strong;
    }();
    return markers;
}

const QString& selfCorrectionMarkerAlternationPattern()
{
    static const QString pattern = alternationOf(correctionMarkers());
    return pattern;
}

const QString& strongSelfCorrectionMarkerAlternationPattern()
{
    static const QString pattern = alternationOf(strongCorrectionMarkers());
    return pattern;
}

const QString& weakSelfCorrectionMarkerAlternationPattern()
{
    static const QString pattern = alternationOf(longestFirst(
        fromLiterals({u"eigentlich", u"eigenlijk", u"actually", u"doch", u"non", u"não", u"no", u"ne"})));
    return pattern;
}

const QString& explicitTimeExpression()
{
    static const QString expression = QString::fromUtf16(
        uR"re((?:[01]?\d|2[0-3])(?:[\.:]\d{1,2})?\s*(?:uhr|am|pm)|(?:[01]?\d|2[0-3])[\.:]\d{1,2}|(?:noon|midday|midnight|midi|minuit|mediod[ií]a|mezzogiorno|meia-noite|middag|middernacht)|(?:eins|zwei|drei|vier|fuenf|fünf|sechs|sieben|acht|neun|zehn|elf|zwoelf|zwölf|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|un|une|deux|trois|quatre|cinq|six|sept|huit|neuf|dix|uno|dos|tres|cuatro|cinco|seis|siete|ocho|nueve|diez|due|tre|quattro|otto|nove|dez|dois|duas|sete|oito|een|twee|drie|vier|vijf|zes|zeven|acht|negen|tien)\s*(?:uhr|am|pm))re");
    return expression;
}

QString markerBoundaryPattern(const QString& alternation)
{
    return QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}-])(?:") + alternation + QStringLiteral(")(?![\\p{L}\\p{M}\\p{N}-])");
}

bool containsSelfCorrectionMarker(const QString& text)
{
    const CompiledMarkerExpressions& e = compiled();
    if (e.strongMarker.matches(text))
        return true;
    if (weakSelfCorrectionMarkerAlternationPattern().isEmpty())
        return false;
    return std::any_of(e.weakInline.begin(), e.weakInline.end(), [&](const Regex& r) { return r.matches(text); });
}

bool containsTimeRepairMarker(const QString& text)
{
    const CompiledMarkerExpressions& e = compiled();
    return std::any_of(e.timeRepair.begin(), e.timeRepair.end(), [&](const Regex& r) { return r.matches(text); });
}

}  // namespace ploxen::DictationRepairMarkerPolicy
