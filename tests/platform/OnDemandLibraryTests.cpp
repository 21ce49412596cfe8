/*
 * Checks that a shared library stays mapped into the process exactly as long as some lease on it
 * is held, by looking for its name among the mapped files, and that a failed load gives an empty
 * lease and an error text.
 */
#include "platform/OnDemandLibrary.h"

#include "support/ProcessMaps.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// A library nothing in this test program links or loads.
constexpr const char* kOnDemandTestLibrary = "libsphinxbase.so.3";

TEST(OnDemandLibrary, IsMappedWhileALeaseIsHeldAndLoadsAgainAfterTheLastOneWent)
{
    ASSERT_FALSE(test::mapsFile(QStringLiteral("libsphinxbase"))) << "something else maps the library";
    // The first candidate cannot load, so a lease that holds shows the list is tried past a
    // failure.
    OnDemandLibrary library({QStringLiteral("/nowhere/libmissing.so"), QString::fromLatin1(kOnDemandTestLibrary)});
    for (int round = 0; round < 2; ++round) {
        OnDemandLibrary::Lease first = library.acquire();
        ASSERT_TRUE(first) << library.errorString().toStdString();
        EXPECT_NE(first.symbol("ckd_free"), nullptr);
        EXPECT_EQ(first.symbol("noSuchFunction"), nullptr);
        std::optional<OnDemandLibrary::Lease> second = library.acquire();
        // Gives up the first lease, leaving `second` alone to keep the library mapped.
        first = {};
        EXPECT_TRUE(test::mapsFile(QStringLiteral("libsphinxbase"))) << "a lease is still held";
        second.reset();
        EXPECT_FALSE(test::mapsFile(QStringLiteral("libsphinxbase"))) << "round " << round;
    }
}

TEST(OnDemandLibrary, ALibraryThatDoesNotLoadGivesAnEmptyLeaseAndSaysWhy)
{
    OnDemandLibrary library({QStringLiteral("/nowhere/libmissing.so")});
    const OnDemandLibrary::Lease lease = library.acquire();
    EXPECT_FALSE(lease);
    // An empty lease may still be asked for symbols and answers null.
    EXPECT_EQ(lease.symbol("anything"), nullptr);
    EXPECT_TRUE(library.errorString().contains(QStringLiteral("libmissing.so"))) << library.errorString().toStdString();
}

}  // namespace
}  // namespace ploxen
