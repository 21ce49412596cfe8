#pragma once

// The dynamic loader's tables of a loaded library: its symbols, their names and hash, its symbol
// versions and its relocations. The loader reads them while the library loads and binds its
// calls; afterwards only a call bound for the first time or a symbol looked up (a library loaded
// later) reads a few of their pages. They lie at the start of the library's read-only mapping.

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

}  // namespace ploxen
