/*
 * Turns tool-call data into display text with free functions that keep no state. The JSON
 * formatter uses the parser only as a check and then rewrites the original characters, and the
 * result is cut by whole graphemes.
 */
#include "ui/agent/AgentToolTraceText.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTextBoundaryFinder>

namespace ploxen::AgentToolTraceText {

QString sectionLabel(int traceCount)
{
    return QStringLiteral("%1 tool%2 used").arg(traceCount).arg(traceCount == 1 ? QString() : QStringLiteral("s"));
}

QString extraMarksLabel(int traceCount)
{
    return traceCount > shownMarks ? QStringLiteral("+%1").arg(traceCount - shownMarks) : QString();
}

// Walks the source text instead of printing the parsed document, which would reorder keys and
// respell numbers. {"a":[1,2]} becomes six lines, with 1 and 2 indented by four spaces.
QString formatJSON(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return text;

    QString out;
    int depth = 0;
    // Reads depth by reference, so depth has to be changed before the call: an opening bracket
    // indents what follows, a closing one steps back first.
    const auto newline = [&] { out += u'\n' + QString(depth * 2, u' '); };
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            // An escaped "/" is already written "\/".
            const bool wasEscaped = escaped;
            // A backslash escapes just the next character. In a pair the second one is itself
            // escaped and clears the flag, so a quote after the pair ends the string.
            escaped = !wasEscaped && c == u'\\';
            if (!wasEscaped && c == u'"')
                inString = false;
            out += (c == u'/' && !wasEscaped) ? QStringLiteral("\\/") : QString(c);
            continue;
        }
        switch (c.unicode()) {
        case u'"':
            inString = true;
            out += c;
            break;
        case u'{':
        case u'[': {
            // Looks past blanks for the matching close, so that "{ }" is written "{}" on one line;
            // i then skips to the closing bracket.
            qsizetype next = i + 1;
            while (next < text.size() && text.at(next).isSpace())
                ++next;
            const QChar close = c == u'{' ? u'}' : u']';
            if (next < text.size() && text.at(next) == close) {
                out += c;
                out += close;
                i = next;
                break;
            }
            out += c;
            ++depth;
            newline();
            break;
        }
        case u'}':
        case u']':
            // Cannot fall below zero, as the parser has already accepted the brackets as balanced.
            --depth;
            newline();
            out += c;
            break;
        case u',':
            out += c;
            newline();
            break;
        case u':':
            out += QStringLiteral(" : ");
            break;
        case u' ':
        case u'\t':
        case u'\n':
        case u'\r':
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString shortenedResult(const QString& result)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, result);
    // Counts graphemes, while position() is an index in UTF-16 units, so the cut does not split an
    // emoji or a combined letter. Shorter text runs out of boundaries and is returned whole.
    for (int count = 0; graphemes.toNextBoundary() >= 0;) {
        if (++count == resultCharacters)
            return result.left(graphemes.position());
    }
    return result;
}

bool showsToolName(const QString& friendlyName, const QString& toolName)
{
    return friendlyName != toolName;
}

}  // namespace ploxen::AgentToolTraceText
