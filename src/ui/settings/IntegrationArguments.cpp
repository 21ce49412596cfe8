/*
 * Converts between an argument list and one editable line; join escapes exactly what split undoes,
 * so the two must be changed together.
 */
#include "ui/settings/IntegrationArguments.h"

#include <algorithm>

namespace ploxen::IntegrationArguments {

QStringList split(const QString& text)
{
    QStringList out;
    QString word;
    // Tracks a started word apart from its text, so that "" yields an empty argument while plain
    // spaces yield none.
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside double quotes a backslash escapes only a double quote or another backslash and
        // otherwise stays. A quote left open runs to the end of the text, and a b"c d"e gives two
        // words, a and bc de.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else if (c == u'\\' && quote == u'"' && i + 1 < text.size() && (text[i + 1] == u'"' || text[i + 1] == u'\\'))
                word += text[++i];
            else
                word += c;
            continue;
        }
        if (c.isSpace()) {
            if (inWord)
                out << word;
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'\\' && i + 1 < text.size())
            word += text[++i];
        else
            word += c;
    }
    if (inWord)
        out << word;
    return out;
}

QString join(const QStringList& arguments)
{
    QStringList parts;
    for (const QString& argument : arguments) {
        const bool plain = !argument.isEmpty()
                           && std::none_of(argument.begin(), argument.end(), [](QChar c) {
                                  return c.isSpace() || c == u'"' || c == u'\'' || c == u'\\';
                              });
        if (plain) {
            parts << argument;
            continue;
        }
        QString quoted = argument;
        // Backslashes are doubled first; the other order would double the ones just added before
        // quotes. The argument a"b becomes "a\"b".
        quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\")).replace(QStringLiteral("\""), QStringLiteral("\\\""));
        parts << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace ploxen::IntegrationArguments
