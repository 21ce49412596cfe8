#include "text/DictationFormattingContract.h"

#include "text/RegexReplacementRule.h"
#include "text/TextTools.h"

namespace ploxen::DictationFormattingContract {

QString repairObviousLetterNameQuoteReferences(const QString& text)
{
    static const Regex patterns[] = {
        makeConstantRegex(QString::fromUtf16(uR"re(\b(das)\s+["“„]?(\p{L})["“”]?\s+(in|von)\s+["“„]?([\p{L}\p{M}][\p{L}\p{M}'’\-]{1,})["“”]?)re"),
                          Regex::CaseInsensitive),
        makeConstantRegex(QString::fromUtf16(uR"re(\b(the)\s+["“„]?(\p{L})["“”]?\s+(in|of)\s+["“„]?([\p{L}\p{M}][\p{L}\p{M}'’\-]{1,})["“”]?)re"),
                          Regex::CaseInsensitive),
    };
    QString result = text;
    for (const Regex& pattern : patterns) {
        result = TextTools::replaceEachMatch(pattern, result, [](const RegexMatch& match) -> std::optional<QString> {
            if (match.groupCount() != 4)
                return std::nullopt;
            QString name = TextTools::trimmed(match.captured(4));
            if (!name.isEmpty() && name == name.toLower())
                name = TextTools::withUppercasedFirst(name);
            return match.captured(1) + QStringLiteral(" \"") + TextTools::trimmed(match.captured(2)).toUpper()
                + QStringLiteral("\" ") + match.captured(3) + QStringLiteral(" \"") + name + QLatin1Char('"');
        });
    }
    return result;
}

}  // namespace ploxen::DictationFormattingContract
