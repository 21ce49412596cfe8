/*
 * Masks secrets, then escapes the result character by character until the length limit is reached.
 * Redaction has to see the raw, whole text, which escaping or cutting first would alter.
 */
#include "diagnostics/DiagnosticsLogText.h"

#include "platform/Log.h"

namespace ploxen::DiagnosticsLogText {

QString escaped(const QString& text)
{
    const QString redacted = Log::redact(text);
    QString out;
    out.reserve(redacted.size());
    for (const QChar c : redacted) {
        // The limit counts escaped output and is tested before each character, so an escape is
        // never split. At 511 characters a six-character escape still goes in, making 517.
        if (out.size() >= maximumCharacters) {
            out += QStringLiteral("…");
            break;
        }
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            // Other control and separator characters (C0, DEL, C1, U+2028/9) as \u escapes.
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

}  // namespace ploxen::DiagnosticsLogText
