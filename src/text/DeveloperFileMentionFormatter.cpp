#include "text/DeveloperFileMentionFormatter.h"

#include "text/RegexReplacementRule.h"
#include "text/TextTools.h"

#include <QSet>

namespace ploxen::DeveloperFileMentionFormatter {

namespace {

constexpr char16_t kTokenTrimSet[] = u"\"'“”„’‘()[]{}";

const QStringList& spokenFileExtensions()
{
    static const QStringList extensions{
        QStringLiteral("swift"), QStringLiteral("m"),  QStringLiteral("mm"),   QStringLiteral("h"),    QStringLiteral("c"),
        QStringLiteral("cpp"),   QStringLiteral("cc"), QStringLiteral("cxx"),  QStringLiteral("java"), QStringLiteral("kt"),
        QStringLiteral("kts"),   QStringLiteral("js"), QStringLiteral("jsx"),  QStringLiteral("ts"),   QStringLiteral("tsx"),
        QStringLiteral("json"),  QStringLiteral("yaml"), QStringLiteral("yml"), QStringLiteral("md"),  QStringLiteral("py"),
        QStringLiteral("rb"),    QStringLiteral("go"), QStringLiteral("rs"),   QStringLiteral("sql"),  QStringLiteral("sh")};
    return extensions;
}

const QSet<QString>& spokenDotTokens()
{
    static const QSet<QString> tokens{QStringLiteral("."), QStringLiteral("dot"), QStringLiteral("punkt"), QStringLiteral("point")};
    return tokens;
}

// Words that may stand before a spoken base name without belonging to it. Besides verbs and
// articles this holds the words that name what follows ("Datei", "file", "called") and the
// pronouns of a request ("show me"), so "Die Datei app delegate punkt swift" names
// "appdelegate.swift".
const QSet<QString>& leadingContextStopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char16_t* word :
             {u"a",      u"add",      u"an",     u"and",    u"as",     u"at",       u"aus",     u"bitte",   u"by",
              u"check",  u"compare",  u"create", u"die",    u"dies",   u"diese",    u"diesem",  u"dieser",  u"do",
              u"edit",   u"eine",     u"einem",  u"einen",  u"einer",  u"erwähne",  u"erwaehne", u"file",   u"find",
              u"fix",    u"for",      u"from",   u"füge",   u"fuege",  u"in",       u"inspect", u"look",    u"mention",
              u"mit",    u"nutze",    u"oder",   u"on",     u"open",   u"please",   u"prüfe",   u"pruefe",  u"reference",
              u"sag",    u"see",      u"show",   u"the",    u"to",     u"und",      u"update",  u"use",     u"with",
              u"der",    u"das",      u"den",    u"dem",    u"datei",  u"dateien",  u"files",   u"me",      u"my",
              u"mein",   u"meine",    u"meinen", u"this",   u"that",   u"called",   u"named",   u"namens",  u"öffne",
              u"oeffne"})
            set.insert(QString::fromUtf16(word));
        return set;
    }();
    return words;
}

const Regex& fileRegex()
{
    static const Regex regex = [] {
        QStringList escaped;
        for (const QString& extension : spokenFileExtensions())
            escaped << Regex::escapedPattern(extension);
        return makeConstantRegex(QStringLiteral("\\b([A-Za-z0-9_./-]+\\.(?:") + escaped.join(QLatin1Char('|')) + QStringLiteral("))\\b"),
                                 Regex::CaseInsensitive);
    }();
    return regex;
}

const Regex& basenameTokenRegex()
{
    static const Regex regex = makeConstantRegex(QStringLiteral("^[A-Za-z0-9_/-]+$"));
    return regex;
}

QString trimToken(const QString& token)
{
    return TextTools::trimmedOf(token, kTokenTrimSet);
}

// The white-space delimited token around a position.
QString tokenAround(const QString& text, qsizetype position)
{
    qsizetype start = position;
    while (start > 0 && !TextTools::isWhitespace(text.at(start - 1).unicode()))
        --start;
    qsizetype end = position;
    while (end < text.size() && !TextTools::isWhitespace(text.at(end).unicode()))
        ++end;
    return text.mid(start, end - start);
}

}  // namespace

std::optional<std::pair<QString, QString>> splitExtensionAndSuffix(const QString& token)
{
    const QString trimmed = TextTools::trimmed(token);
    if (trimmed.isEmpty())
        return std::nullopt;
    qsizetype cut = trimmed.size();
    while (cut > 0 && QStringView(u".,!?;:)").contains(trimmed.at(cut - 1)))
        --cut;
    const QString extension = trimmed.left(cut).toLower();
    if (!spokenFileExtensions().contains(extension))
        return std::nullopt;
    return std::make_pair(extension, trimmed.mid(cut));
}

std::optional<std::pair<qsizetype, qsizetype>> spokenBasenameRange(const QStringList& tokens, qsizetype separatorIndex)
{
    if (separatorIndex < 1)
        return std::nullopt;
    qsizetype start = separatorIndex;
    for (qsizetype i = separatorIndex - 1; i >= 0 && i >= separatorIndex - 4; --i) {
        const QString trimmed = trimToken(tokens[i]);
        const bool belongs = !trimmed.isEmpty()
            && (trimmed == QLatin1String("/") || trimmed == QLatin1String("_") || trimmed == QLatin1String("-")
                || basenameTokenRegex().matches(trimmed));
        if (!belongs)
            break;
        start = i;
    }
    if (start == separatorIndex)
        return std::nullopt;
    while (start < separatorIndex && leadingContextStopWords().contains(trimToken(tokens[start]).toLower()))
        ++start;
    if (start == separatorIndex)
        return std::nullopt;
    return std::make_pair(start, separatorIndex);
}

QString normalizeSpokenFileMentions(const QString& text)
{
    QStringList tokens = text.split(QLatin1Char(' '));
    if (tokens.size() < 3)
        return text;
    qsizetype i = 1;
    while (i < tokens.size() - 1) {
        qsizetype next = i + 1;
        if (spokenDotTokens().contains(trimToken(tokens[i]).toLower())) {
            const auto extension = splitExtensionAndSuffix(tokens[i + 1]);
            const auto range = extension ? spokenBasenameRange(tokens, i) : std::nullopt;
            if (extension && range) {
                QString base;
                for (qsizetype k = range->first; k < range->second; ++k) {
                    const QString piece = trimToken(tokens[k]);
                    if (piece.isEmpty())
                        continue;
                    if ((piece == QLatin1String("/") || piece == QLatin1String("_") || piece == QLatin1String("-"))
                        && base.endsWith(piece))
                        continue;
                    base += piece;
                }
                if (!base.isEmpty()) {
                    const QString joined = base + QLatin1Char('.') + extension->first + extension->second;
                    tokens.erase(tokens.begin() + range->first, tokens.begin() + i + 2);
                    tokens.insert(range->first, joined);
                    next = std::max<qsizetype>(1, range->first + 1);
                }
            }
        }
        i = next;
    }
    // Runs of blanks become one space; line breaks stay, so a dictation of several lines keeps them.
    static const Regex whitespaceRuns = makeConstantRegex(QStringLiteral("[^\\S\\n]+"));
    return TextTools::trimmed(whitespaceRuns.replace(tokens.join(QLatin1Char(' ')), QStringLiteral(" ")));
}

QString annotateFileMentions(const QString& text)
{
    const QList<RegexMatch> matches = fileRegex().allMatches(text);
    if (matches.isEmpty())
        return text;
    QString result = text;
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        if (!it->hasGroup(1) || it->length(1) == 0)
            continue;
        const QString name = it->captured(1);
        if (name.contains(QLatin1Char('@')) || (it->start(1) > 0 && text.at(it->start(1) - 1) == QLatin1Char('@')))
            continue;
        const QString token = tokenAround(text, it->start(1));
        if (token.contains(QLatin1String("://")) || token.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            continue;
        result.insert(it->start(1), QLatin1Char('@'));
    }
    return result;
}

QStringList referencedFiles(const QString& text)
{
    const QString annotated = annotateFileMentions(text);
    QStringList files;
    for (const RegexMatch& match : fileRegex().allMatches(annotated)) {
        if (!match.hasGroup(1) || match.length(1) == 0)
            continue;
        const QString mention = QLatin1Char('@') + match.captured(1);
        const bool seen = std::any_of(files.begin(), files.end(),
                                      [&](const QString& f) { return f.compare(mention, Qt::CaseInsensitive) == 0; });
        if (!seen)
            files << mention;
    }
    return files;
}

}  // namespace ploxen::DeveloperFileMentionFormatter
