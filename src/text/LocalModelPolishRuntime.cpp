/*
 * Turns the task and reasoning mode values into lower-case names; with no default branch, a value
 * outside the enumerators falls through to a null QString.
 */
#include "text/LocalModelPolishRuntime.h"

namespace ploxen {

QString toString(LocalModelPolishTask value)
{
    switch (value) {
    case LocalModelPolishTask::format: return QStringLiteral("format");
    case LocalModelPolishTask::rewrite: return QStringLiteral("rewrite");
    }
    return {};
}

QString toString(LocalModelReasoningMode value)
{
    switch (value) {
    case LocalModelReasoningMode::fast: return QStringLiteral("fast");
    case LocalModelReasoningMode::thinking: return QStringLiteral("thinking");
    }
    return {};
}

}  // namespace ploxen
