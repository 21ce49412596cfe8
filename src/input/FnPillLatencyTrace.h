#pragma once

// The latency trace of one trigger press: every step from the Fn edge to the recording pill being
// on screen logs one line tagged with the press's token and the milliseconds since that press's
// "fn_down". Lines always reach the log; while the marker file exists they are also appended to a
// plain-text trace file, so the file trace can be switched on and off while the application runs.
//
// Both files sit in a folder every user can write to, so neither is ever followed through a
// symbolic link, and only files owned by this user count: a marker or trace file planted by
// someone else is ignored.
//
// Callable from any thread. With an output queue, the caller only formats the line: the log call
// (whose redaction runs regular expressions) and the file work happen on that queue, in order,
// off the key path.

#include "platform/Clock.h"

#include <QMap>
#include <QString>
#include <QUuid>

#include <map>
#include <mutex>
#include <optional>

namespace ploxen {

class SerialQueue;

class FnPillLatencyTrace {
public:
    static constexpr int maxTrackedTokens = 12;

    struct Files {
        QString marker;  // the file trace is on while this file exists
        QString log;
    };

    // Without `output` the line is written before log() returns.
    FnPillLatencyTrace(const Clock& clock, Files files, SerialQueue* output = nullptr);

    // "/tmp/ploxen_fn_pill_latency_trace_enabled" and "/tmp/ploxen_fn_pill_latency_trace.log" on
    // the system clock.
    static FnPillLatencyTrace& shared();

    // Formats and emits one line; never fails toward the caller.
    void log(const QString& event, const std::optional<QUuid>& token, const QMap<QString, QString>& details = {});

    // The first 8 characters of the token's text, or "none".
    static QString tokenLabel(const std::optional<QUuid>& token);
    // Whole milliseconds since the token's start; "fn_down" (or a token seen for the first time)
    // starts its clock now.
    std::optional<qint64> elapsedMilliseconds(const std::optional<QUuid>& token, const QString& event, SteadyTime now);

    int trackedTokenCount() const;

private:
    bool isFileTraceEnabled() const;
    void writeLine(const QString& line, const QDateTime& at);
    void appendFileTraceIfEnabled(const QString& line, const QDateTime& at);

    const Clock& clock_;
    Files files_;
    SerialQueue* output_ = nullptr;
    std::mutex fileMutex_;
    mutable std::mutex mutex_;
    std::map<QUuid, SteadyTime> startsByToken_;
};

}  // namespace ploxen
