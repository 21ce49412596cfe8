#include "platform/LoaderTables.h"

#include <QFile>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>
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

// The core's code that ran goes back to the system, and runs again afterwards: its pages are read
// back from the library's file as they are needed.
TEST(LoaderTables, TheCoresCodeGoesBackAndStillRuns)
{
    const std::optional<CodePages> code = codeOf(reinterpret_cast<const void*>(&releaseOwnCode));
    ASSERT_TRUE(code.has_value());
    EXPECT_GT(code->bytes, std::size_t(1024 * 1024)) << "the core's code";
    const int before = residentPages(code->start, code->bytes);
    ASSERT_GT(before, 0) << "this test's own calls ran in it";

    // The release counts what is resident when it reads the pages: more than was counted above,
    // by the pages its own first call reads in (each fault with its neighbours), many more in a
    // sanitized build, whose checks make that code larger. Only the code's size bounds it.
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t released = releaseOwnCode();
    EXPECT_GT(released, std::size_t(0));
    EXPECT_EQ(released % page, std::size_t(0));
    EXPECT_LE(released, code->bytes);
    // What runs from here on (this test, the call below) reads back only the pages it needs: a
    // release that handed back nothing would leave at least as many as before.
    EXPECT_LT(residentPages(code->start, code->bytes), before);

    EXPECT_TRUE(loaderTablesOf(reinterpret_cast<const void*>(&releaseOwnLoaderTables)).has_value()) << "the code runs again";
    EXPECT_GT(residentPages(code->start, code->bytes), 0);
}

// A page of code written in this process, as a debugger writes its breakpoint, is its own copy:
// handed back it would lose what was written, so it stays.
TEST(LoaderTables, APageOfCodeWrittenInThisProcessStays)
{
    const std::optional<CodePages> code = codeOf(reinterpret_cast<const void*>(&releaseOwnCode));
    ASSERT_TRUE(code.has_value());
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // A page in the middle of the code, far from what this test runs.
    const std::uintptr_t written = code->start + code->bytes / page / 2 * page;
    auto* byte = reinterpret_cast<volatile unsigned char*>(written);
    ASSERT_EQ(mprotect(reinterpret_cast<void*>(written), page, PROT_READ | PROT_WRITE | PROT_EXEC), 0);
    *byte = *byte;
    ASSERT_EQ(mprotect(reinterpret_cast<void*>(written), page, PROT_READ | PROT_EXEC), 0);

    releaseOwnCode();
    EXPECT_EQ(residentPages(written, page), 1);
}

TEST(LoaderTables, AnAddressNoLibraryHoldsHasNone)
{
    const int onTheStack = 0;
    EXPECT_FALSE(loaderTablesOf(&onTheStack).has_value());
    EXPECT_EQ(releaseLoaderTables(&onTheStack), std::size_t(0));
    EXPECT_FALSE(codeOf(&onTheStack).has_value());
    EXPECT_EQ(releaseCode(&onTheStack), std::size_t(0));
}

}  // namespace
}  // namespace ploxen
