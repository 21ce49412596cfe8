#include "platform/LoaderTables.h"

#include <QFile>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>

namespace ploxen {
namespace {

// How many of the pages from `start` on are mapped into this process now.
int residentPages(std::uintptr_t start, std::size_t bytes)
{
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    if (!pagemap.open(QIODevice::ReadOnly))
        return -1;
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    int resident = 0;
    for (std::uintptr_t at = start; at < start + bytes; at += page) {
        std::uint64_t entry = 0;
        if (!pagemap.seek(qint64(at / page * sizeof entry)) || pagemap.read(reinterpret_cast<char*>(&entry), sizeof entry) != sizeof entry)
            return -1;
        resident += (entry >> 63) ? 1 : 0;
    }
    return resident;
}

// The core's tables, read whole as it loaded, go back to the system; a symbol looked up through
// them afterwards is still found, where it was.
TEST(LoaderTables, TheCoresTablesGoBackAndALookupThroughThemStillFindsItsSymbol)
{
    const std::optional<LoaderTablesPages> tables = loaderTablesOf(reinterpret_cast<const void*>(&releaseOwnLoaderTables));
    ASSERT_TRUE(tables.has_value());
    EXPECT_GT(tables->bytes, std::size_t(512 * 1024)) << "the core's symbols, their names and relocations";
    ASSERT_GT(residentPages(tables->start, tables->bytes), 0) << "read as it loaded";

    EXPECT_EQ(releaseOwnLoaderTables(), tables->bytes);
    EXPECT_EQ(residentPages(tables->start, tables->bytes), 0);

    void* found = dlsym(RTLD_DEFAULT, "_ZN6ploxen14loaderTablesOfEPKv");
    EXPECT_EQ(found, reinterpret_cast<void*>(&loaderTablesOf));
    EXPECT_GT(residentPages(tables->start, tables->bytes), 0) << "read again where the lookup needed it";
}

TEST(LoaderTables, AnAddressNoLibraryHoldsHasNone)
{
    const int onTheStack = 0;
    EXPECT_FALSE(loaderTablesOf(&onTheStack).has_value());
    EXPECT_EQ(releaseLoaderTables(&onTheStack), std::size_t(0));
}

}  // namespace
}  // namespace ploxen
