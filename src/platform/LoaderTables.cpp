/*
 * Finds the memory range of a loaded library's loader tables or of its code, and gives those pages
 * back with madvise. Each lookup walks the loaded objects with dl_iterate_phdr: a callback picks
 * the object holding the given address and fills a search record, which is then trimmed to whole
 * pages. A record left at zero means that no usable range was found, and the release functions
 * then return 0. For code, the pagemap is read first, so that resident pages which are this
 * process's own copies are left out.
 */
#include "platform/LoaderTables.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ploxen {

namespace {

struct Search {
    std::uintptr_t address = 0;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// Called by dl_iterate_phdr for one object after another: 0 goes on to the next, 1 ends the walk.
// Ending it without filling `search` says that the right library was found but its tables cannot
// be used.
int findTables(dl_phdr_info* info, size_t, void* data)
{
    Search& search = *static_cast<Search*>(data);
    const std::uintptr_t base = info->dlpi_addr;
    bool holds = false;
    const ElfW(Dyn)* dynamic = nullptr;
    std::uintptr_t readOnlyStart = 0;
    std::uintptr_t readOnlyEnd = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const std::uintptr_t start = base + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && search.address >= start && search.address < start + segment.p_memsz)
            holds = true;
        if (segment.p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(start);
        // The tables belong in the mapping that is neither written nor run.
        if (segment.p_type == PT_LOAD && (segment.p_flags & (PF_W | PF_X)) == 0 && segment.p_offset == 0) {
            // Bounded by the size in the file, since only bytes the file backs can be read again
            // from it.
            readOnlyStart = start;
            readOnlyEnd = start + segment.p_filesz;
        }
    }
    if (!holds)
        return 0;
    if (!dynamic || readOnlyEnd == 0)
        return 1;
    // The loader turns some entries into addresses as it loads, others stay offsets.
    const auto at = [base](ElfW(Addr) value) { return value < base ? base + value : std::uintptr_t(value); };
    // Starts at the highest address so that the first table found lowers it; if it is still there
    // after the loop, no table was found.
    std::uintptr_t start = UINTPTR_MAX;
    std::uintptr_t end = 0;
    std::uintptr_t strings = 0, stringsSize = 0, relocations = 0, relocationsSize = 0, plt = 0, pltSize = 0;
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        // These tables have no size read here, so they only pull the start down; the end comes
        // from the three sized tables below.
        case DT_SYMTAB:
        case DT_GNU_HASH:
        case DT_HASH:
        case DT_VERSYM:
        case DT_VERNEED:
            start = std::min(start, at(entry->d_un.d_ptr));
            break;
        case DT_STRTAB:
            strings = at(entry->d_un.d_ptr);
            break;
        // A table's address and its size are separate entries in no assumed order, so they are
        // collected first and combined after the loop.
        case DT_STRSZ:
            stringsSize = entry->d_un.d_val;
            break;
        case DT_RELA:
            relocations = at(entry->d_un.d_ptr);
            break;
        case DT_RELASZ:
            relocationsSize = entry->d_un.d_val;
            break;
        case DT_JMPREL:
            plt = at(entry->d_un.d_ptr);
            break;
        case DT_PLTRELSZ:
            pltSize = entry->d_un.d_val;
            break;
        default:
            break;
        }
    }
    for (const auto& [table, size] : {std::pair{strings, stringsSize}, {relocations, relocationsSize}, {plt, pltSize}}) {
        // A table the library lacks has address 0 and would drag the start down to 0.
        if (table) {
            start = std::min(start, table);
            end = std::max(end, table + size);
        }
    }
    // Only tables the linker laid out together in the read-only mapping, before its data.
    if (start == UINTPTR_MAX || start < readOnlyStart || end > readOnlyEnd || end <= start)
        return 1;
    search.start = start;
    search.end = end;
    return 1;
}

struct CodeSearch {
    std::uintptr_t address = 0;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// Works like findTables, but the segment holding the address must itself be executable and not
// writable. An address in a library's data therefore ends the walk with an empty range.
int findCode(dl_phdr_info* info, size_t, void* data)
{
    CodeSearch& search = *static_cast<CodeSearch*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && search.address >= start && search.address < start + segment.p_memsz) {
            if ((segment.p_flags & PF_X) == 0 || (segment.p_flags & PF_W) != 0)
                return 1;
            search.start = start;
            search.end = start + segment.p_filesz;
            return 1;
        }
    }
    return 0;
}

// The pagemap's bits: the page is resident, and it is the file's page (not a copy of its own).
constexpr std::uint64_t kPresent = std::uint64_t(1) << 63;
constexpr std::uint64_t kFilePage = std::uint64_t(1) << 61;

// The whole pages inside [start, end): the page the range shares with what lies beside it stays.
template <typename Pages>
std::optional<Pages> wholePagesWithin(std::uintptr_t start, std::uintptr_t end)
{
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down. With 4096-byte pages, 0x1234 to 0x5678 becomes
    // 0x2000 to 0x5000, so 0x3000 bytes. A range that covers no whole page gives nothing, as does
    // the zero range of a failed search.
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    if (end == 0 || last <= first)
        return std::nullopt;
    return Pages{first, last - first};
}

}  // namespace

std::optional<CodePages> codeOf(const void* address)
{
    CodeSearch search;
    search.address = reinterpret_cast<std::uintptr_t>(address);
    dl_iterate_phdr(findCode, &search);
    return wholePagesWithin<CodePages>(search.start, search.end);
}

std::size_t releaseCode(const void* address)
{
    const std::optional<CodePages> code = codeOf(address);
    if (!code)
        return 0;
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::size_t pages = code->bytes / page;
    std::vector<std::uint64_t> entries(pages);
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return 0;
    const std::size_t wanted = pages * sizeof(std::uint64_t);
    // The pagemap holds one 64-bit entry per virtual page, so the page number times 8 is the file
    // offset: address 0x400000 with 4096-byte pages is page 0x400, read at 0x2000. A short read
    // counts as failure, because the missing entries would pass for pages that are not resident.
    const ssize_t got = ::pread(pagemap, entries.data(), wanted, off_t(code->start / page * sizeof(std::uint64_t)));
    ::close(pagemap);
    if (got != ssize_t(wanted))
        return 0;
    // Each run of pages without a copy of this process's own among them, handed back at once.
    std::size_t released = 0;
    std::size_t run = 0;
    std::size_t resident = 0;
    // Covers the pages from `run` up to but not including `end`. A run without resident pages is
    // skipped, as there is nothing to gain, and a failed madvise adds nothing to the total. The
    // caller moves `run` on.
    const auto handBack = [&](std::size_t end) {
        if (end > run && resident > 0
            && madvise(reinterpret_cast<void*>(code->start + run * page), (end - run) * page, MADV_DONTNEED) == 0)
            released += resident * page;
        resident = 0;
    };
    for (std::size_t i = 0; i < pages; ++i) {
        const std::uint64_t entry = entries[i];
        // Dropping such a page would lose what was written to it, so it ends the run and the next
        // one starts behind it. Take four pages: file page, own copy, not resident, file page.
        // Page 0 is handed back alone, then pages 2 and 3 together, and the result counts two
        // pages.
        if ((entry & kPresent) && !(entry & kFilePage)) {
            handBack(i);
            run = i + 1;
        } else if (entry & kPresent) {
            ++resident;
        }
    }
    handBack(pages);
    return released;
}

std::size_t releaseOwnCode()
{
    // The function's own address picks the library, and it lies in an executable segment as
    // findCode demands.
    return releaseCode(reinterpret_cast<const void*>(&releaseOwnCode));
}

std::optional<LoaderTablesPages> loaderTablesOf(const void* address)
{
    Search search;
    search.address = reinterpret_cast<std::uintptr_t>(address);
    dl_iterate_phdr(findTables, &search);
    // The page the tables share with the data after them stays.
    return wholePagesWithin<LoaderTablesPages>(search.start, search.end);
}

std::size_t releaseLoaderTables(const void* address)
{
    const std::optional<LoaderTablesPages> tables = loaderTablesOf(address);
    if (!tables || madvise(reinterpret_cast<void*>(tables->start), tables->bytes, MADV_DONTNEED) != 0)
        return 0;
    // The full size of the range, whether or not its pages were resident, unlike the count in
    // releaseCode.
    return tables->bytes;
}

std::size_t releaseOwnLoaderTables()
{
    // Static, so that it lies in the library's image and not on the stack. An address in data is
    // enough here, since findTables accepts any loaded segment.
    static const char inThisLibrary = 0;
    return releaseLoaderTables(&inThisLibrary);
}

}  // namespace ploxen
