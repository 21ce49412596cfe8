#include "app/ProcessEntry.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build's defaults for the application: every allocation is unwound in full, so a
// leak report from inside Qt (a system library, built without frame pointers) names the Qt
// function at fault, which the suppressions scripts/test uses can then match exactly. The
// environment's options still apply on top.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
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
