#pragma once

// The dynamic loader's tables of a loaded library: its symbols, their names and hash, its symbol
// versions and its relocations. The loader reads them while the library loads and binds its
// calls; afterwards only a call bound for the first time or a symbol looked up (a library loaded
// later) reads a few of their pages. They lie at the start of the library's read-only mapping.
// And the library's code, which stays resident once it has run.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ploxen {

// Where those tables lie in memory, in whole pages, for the library holding `address`; none when
// no library holds it or its layout does not put the tables apart from its code and data.
struct LoaderTablesPages {
    std::uintptr_t start = 0;
    std::size_t bytes = 0;
};
std::optional<LoaderTablesPages> loaderTablesOf(const void* address);

// Hands the pages of those tables of the library holding `address` back to the system: they stay
// mapped, and a later lookup reads what it needs again from the library's file (never written,
// they come back as they were). Returns the bytes handed back: 0 when the library's layout does
// not put the tables apart from its code and data.
std::size_t releaseLoaderTables(const void* address);

// The same for the library that holds this function (the core).
std::size_t releaseOwnLoaderTables();

// The pages of the code of the library holding `address`, in whole pages: none when no library's
// code holds it.
struct CodePages {
    std::uintptr_t start = 0;
    std::size_t bytes = 0;
};
std::optional<CodePages> codeOf(const void* address);

// Hands the resident pages of that library's code back to the system, as its tables above: they
// stay mapped, and the code that runs next reads its pages again from the library's file (from the
// page cache, where they stay as long as the system keeps them). A page written in this process (a
// debugger's breakpoint, a probe) is its own copy and stays. Returns the bytes handed back (0 where
// the pages cannot be told apart, /proc/self/pagemap unreadable).
std::size_t releaseCode(const void* address);

// The same for the core: much of its code runs only at start, on a window's first showing or in a
// dictation, and stays resident after.
std::size_t releaseOwnCode();

}  // namespace ploxen
