#include "assistant/AssistantDrawerNameParser.h"

#include "platform/Regex.h"
#include "records/NoteSection.h"
#include "text/TextTools.h"

#include <array>

namespace ploxen::AssistantDrawerNameParser {

std::optional<QString> parse(const QString& text, const QStringList& knownDrawers)
{
    static const Regex whiteSpace(QStringLiteral("\\s+"));
    const QString normalized = whiteSpace.replace(text, QStringLiteral(" ")).trimmed();
    if (normalized.isEmpty())
        return std::nullopt;
    const QString foldedText = TextTools::folded(normalized);
    for (const QString& drawer : knownDrawers) {
        const QString name = drawer.trimmed();
        if (name.isEmpty())
            continue;
        const QString f = TextTools::folded(name);
        if (foldedText.contains(f + QStringLiteral(" drawer")) || foldedText.contains(f + QStringLiteral(" category"))
            || foldedText.contains(QStringLiteral("drawer ") + f) || foldedText.contains(QStringLiteral("category ") + f))
            return name;
    }
    static const std::array<Regex, 2> patterns{
        Regex(QStringLiteral("(?i)\\b(?:drawer|category)\\s+([A-Za-z0-9][A-Za-z0-9 _\\-\\p{L}]{1,40})\\s*$")),
        Regex(QStringLiteral("(?i)\\b(?:to|into|in|from)\\s+(?:drawer|category)\\s+([A-Za-z0-9][A-Za-z0-9 _\\-\\p{L}]{1,40})\\s*$")),
    };
    static const Regex courtesy(QStringLiteral("(?i)\\b(?:please|thanks|thank you)\\b"));
    for (const Regex& pattern : patterns) {
        if (!pattern.isValid())
            continue;
        const auto match = pattern.firstMatch(normalized);
        if (!match || !match->hasGroup(1))
            continue;
        const QString name = courtesy.replace(match->captured(1), QString()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

QStringList knownDrawers(const QStringList& customCategories)
{
    QStringList drawers;
    for (NoteSection section : allNoteSections())
        drawers.append(title(section));
    drawers.append(customCategories);
    return drawers;
}

bool namesMatch(const QString& a, const QString& b)
{
    return TextTools::folded(a.trimmed()).compare(TextTools::folded(b.trimmed()), Qt::CaseInsensitive) == 0;
}

}  // namespace ploxen::AssistantDrawerNameParser
