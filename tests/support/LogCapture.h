#pragma once

#include "platform/Log.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <mutex>
#include <vector>

namespace ploxen::test {

// Collects the log lines written while it lives, from any thread, instead of letting them reach
// standard error; the previous behaviour comes back when it goes.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        QString text;
    };

    LogCapture()
    {
        Log::setSinkForTesting([this](LogLevel level, const QString& text) {
            std::lock_guard lock(mutex_);
            lines_.push_back({level, text});
        });
    }
    ~LogCapture() { Log::setSinkForTesting({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Line& line : lines())
            out << line.text;
        return out;
    }
    // Lines containing every one of `fragments`.
    int count(std::initializer_list<QString> fragments) const
    {
        int n = 0;
        for (const Line& line : lines()) {
            bool all = true;
            for (const QString& fragment : fragments)
                all = all && line.text.contains(fragment);
            n += all ? 1 : 0;
        }
        return n;
    }
    // Whether some line contains `fragment`, or every one of `fragments`.
    bool contains(const QString& fragment) const { return count({fragment}) > 0; }
    bool contains(std::initializer_list<QString> fragments) const { return count(fragments) > 0; }
    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace ploxen::test
