#include "support/DesktopWords.h"

#include "platform/Regex.h"

namespace ploxen::test {

std::optional<QString> otherDesktopWord(const QString& text)
{
    static const Regex words(QStringLiteral(
        R"(\b(?:Finder|macOS|Spotlight|Dock|Mac|Cmd)\b|System (?:Settings|Preferences)|[⌘⌥]|(?i:menu bar)|Shortcuts (?:app|runtime)|)"
        R"(Apple Maps|(?i:\b(?:on|in) (?:my|this|the) mac\b)|(?i:\bnotch\b)|)"
        R"((?:hold|press|\+)\s*(?:Option|Command)\b|\b(?:Option|Command)(?:\s*\+|\s+key)|\bFn\s*\+)"));
    const std::optional<RegexMatch> found = words.firstMatch(text);
    if (!found)
        return std::nullopt;
    return found->captured(0);
}

}  // namespace ploxen::test
