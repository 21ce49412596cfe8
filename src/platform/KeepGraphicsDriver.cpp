#include "platform/KeepGraphicsDriver.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>
#endif

namespace ploxen {

void keepGraphicsDriverLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const char* name = info->dlpi_name;
            const size_t length = name ? std::strlen(name) : 0;
            static constexpr char kSuffix[] = "_dri.so";
            if (length >= sizeof kSuffix && std::strcmp(name + length - (sizeof kSuffix - 1), kSuffix) == 0)
                static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            return 0;
        },
        &drivers);
    // Only a driver already loaded is marked; none is loaded here for the mark's sake. The handle is
    // left open on purpose.
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace ploxen
