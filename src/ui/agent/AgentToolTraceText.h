#pragma once

// The texts of the agent's tool-call list: the section's label and marks, the arguments
// pretty-printed when they are JSON, and the result cut for display.

#include <QString>

namespace ploxen::AgentToolTraceText {

inline constexpr int shownMarks = 6;
inline constexpr int resultCharacters = 2000;

// "1 tool used", "3 tools used".
QString sectionLabel(int traceCount);
// "+3" for nine traces; empty up to six.
QString extraMarksLabel(int traceCount);
// A JSON object or array pretty-printed from its own tokens: two-space indent, one member per
// line, " : " between key and value, "/" written "\/", numbers and keys' order as written. Any
// other text unchanged.
QString formatJSON(const QString& text);
// The first 2000 user-perceived characters, without a marker.
QString shortenedResult(const QString& result);
// The tool's technical name shows only when it differs from the friendly one.
bool showsToolName(const QString& friendlyName, const QString& toolName);

}  // namespace ploxen::AgentToolTraceText
