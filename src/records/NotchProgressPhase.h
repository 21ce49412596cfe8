#pragma once

// The stage a presentation at the notch has reached: the four research stages and the agent's
// steps, each with the label the compact shows when the caller gives none. The tool-name table
// also labels agent tool calls elsewhere (the step parser, the action router), so it lives here.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct NotchProgressPhase {
    enum class Kind { agentToolCall, agentToolResult, finding, collecting, structuring, ready, agentThinking, agentStreaming };

    Kind kind = Kind::finding;
    QString toolName;      // agentToolCall, agentToolResult
    bool isError = false;  // agentToolResult

    static NotchProgressPhase agentToolCall(const QString& toolName) { return {Kind::agentToolCall, toolName, false}; }
    static NotchProgressPhase agentToolResult(const QString& toolName, bool isError)
    {
        return {Kind::agentToolResult, toolName, isError};
    }
    static NotchProgressPhase finding() { return {Kind::finding, {}, false}; }
    static NotchProgressPhase collecting() { return {Kind::collecting, {}, false}; }
    static NotchProgressPhase structuring() { return {Kind::structuring, {}, false}; }
    static NotchProgressPhase ready() { return {Kind::ready, {}, false}; }
    static NotchProgressPhase agentThinking() { return {Kind::agentThinking, {}, false}; }
    static NotchProgressPhase agentStreaming() { return {Kind::agentStreaming, {}, false}; }

    // Equal when the case and its payload are; a payload a case does not carry plays no part.
    friend bool operator==(const NotchProgressPhase& a, const NotchProgressPhase& b);

    QString defaultLabel() const;
    // Position in the research stages (finding, collecting, structuring, ready); none for an
    // agent step.
    std::optional<int> researchStageIndex() const;
    // The case name with its payload ("agentToolResult(web_search,true)"), for change keys and logs.
    QString description() const;

    // A raw tool name as a short word: the first table pattern found anywhere in the lower-cased
    // name decides; a name no pattern matches comes back in words, lower case, its underscores,
    // hyphens and camel case as blanks ("getWeather_now" is "get weather now"), "tool" when it
    // has none.
    static QString friendlyToolName(const QString& toolName);
    // Every short word of that table, in its order.
    static QStringList friendlyToolNames();
};

}  // namespace ploxen
