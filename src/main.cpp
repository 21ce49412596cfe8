#include "app/ProcessEntry.h"

#if defined(__SANITIZE_ADDRESS__)
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The sanitizer build's defaults for the application: every allocation is unwound in full, so a
// leak report from inside Qt (a system library, built without frame pointers) names the Qt
// function at fault, which the suppressions scripts/test uses can then match exactly. The
// environment's options still apply on top.
//
// Not where a Qt Quick backend was chosen, which can draw through OpenGL: Mesa's llvmpipe registers
// the unwind tables of the code it compiles with libgcc, whose unwinder then allocates while it
// holds its own lock, and a full unwind of that allocation waits for the same lock, so the main
// thread hangs at the first frame. Such a process unwinds through frame pointers instead. The
// sanitizer asks for these defaults before it is set up, when neither the C library's environment
// nor its intercepted functions can be used yet: the kernel's copy of the environment is read with
// plain system calls, in code the sanitizer leaves unchecked.
namespace {
__attribute__((no_sanitize("address", "undefined"))) bool startsWith(const char* text, const char* end, const char* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        if (text == end || *text != *prefix)
            return false;
    }
    return true;
}

__attribute__((no_sanitize("address", "undefined"))) bool quickBackendChosen()
{
    static char environment[1 << 16];
    const long file = ::syscall(SYS_openat, AT_FDCWD, "/proc/self/environ", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    long length = 0;
    for (long n; length < long(sizeof environment) && (n = ::syscall(SYS_read, file, environment + length, sizeof environment - length)) > 0;)
        length += n;
    ::syscall(SYS_close, file);
    const char* const end = environment + length;
    for (const char* entry = environment; entry < end;) {
        if (startsWith(entry, end, "QSG_RHI_BACKEND=") || startsWith(entry, end, "QT_QUICK_BACKEND="))
            return true;
        while (entry < end && *entry)
            ++entry;
        ++entry;
    }
    return false;
}
}  // namespace

extern "C" __attribute__((visibility("default"), used, no_sanitize("address", "undefined"))) const char* __asan_default_options()
{
    if (quickBackendChosen())
        return "malloc_context_size=16";
    return "fast_unwind_on_malloc=0:malloc_context_size=16";
}
#endif

int main(int argc, char* argv[])
{
    ploxen::ProcessEntry::Hooks hooks;
    // The workspace's library beside the executable, else where the build put it (tests run the
    // executable from folders of their own).
    hooks.summaryWorkspace = ploxen::ProcessEntry::summaryWorkspaceFromLibrary(
        {QStringLiteral("libploxen_workspace.so"), QStringLiteral(PLOXEN_WORKSPACE_LIBRARY)});
    return ploxen::ProcessEntry::run(argc, argv, std::move(hooks));
}
