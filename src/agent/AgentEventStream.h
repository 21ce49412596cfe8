#pragma once

// The runtime's server-sent events as agent steps: the framing (over the platform's event reader,
// so LF, CR LF and CR line ends all work and a character split across reads arrives whole), the
// mapping of an event to a step and the allow list of tool names.

#include "agent/AgentStep.h"
#include "platform/ServerSentEventReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

class Clock;

namespace AgentEventStream {

inline constexpr qsizetype largestDecodedDataBytes = 131072;
inline constexpr qsizetype longestToolName = 96;

// One of the known tools, or a name beginning "open-dozuve-" or "Filesystem_", trimmed, at most
// 96 characters.
bool isAllowedToolName(const QString& name);

// The step of one event (its name, and its data lines joined with line feeds as the event reader
// gives them), or none: data lines are trimmed of spaces and tabs and joined with nothing, so a
// JSON object split over two lines reads whole; empty data and "[DONE]" give none; data that is
// not a JSON object (or above 128 KiB) is a text chunk of the raw data.
std::optional<AgentStep> stepFromEvent(const QString& eventName, const QString& data, const Clock& clock);

// The text of one event as the stream would carry it, without its separating blank line.
std::optional<AgentStep> parseSSEEvent(const QString& eventText, const Clock& clock);

// Reads a response body chunk by chunk into steps. `finish` completes an event the body left open.
class StepReader {
public:
    explicit StepReader(const Clock& clock);
    QList<AgentStep> feed(const QByteArray& chunk);
    QList<AgentStep> finish();

private:
    QList<AgentStep> stepsOf(const QList<ServerSentEvent>& events);

    const Clock& clock_;
    ServerSentEventReader reader_;
};

}  // namespace AgentEventStream

}  // namespace ploxen
