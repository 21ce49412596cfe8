#pragma once

// Lets GoogleTest print what a question finds of the file manager's selection.

#include "platform/FileSelection.h"

#include <ostream>

namespace ploxen {

inline void PrintTo(const FileSelection::Reading& reading, std::ostream* os)
{
    *os << '[' << reading.paths.join(QStringLiteral(", ")).toStdString() << ']' << (reading.unanswered ? " unanswered" : "");
}

}  // namespace ploxen
