#pragma once

// One row of a transcript -> text table, and the loop that checks a table against a function.

#include "support/QtPrinters.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace ploxen::testing {

struct TextCase {
    const char* input;
    const char* expected;
};

inline void expectTextCases(const std::function<QString(const QString&)>& function, std::initializer_list<TextCase> cases)
{
    for (const TextCase& c : cases)
        EXPECT_EQ(function(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << "input: " << c.input;
}

}  // namespace ploxen::testing
