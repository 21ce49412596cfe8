#pragma once

// The kept documents of support/EverydayFileRequests.h written into a home, as files of their
// kinds: a PDF giving its title and subject, a text opening with its heading.

#include <gtest/gtest.h>

#include <QString>

namespace ploxen::test {

::testing::AssertionResult writeKeptDocuments(const QString& home);
// Takes them away again, and the folders they made where those are empty.
void removeKeptDocuments(const QString& home);

}  // namespace ploxen::test
