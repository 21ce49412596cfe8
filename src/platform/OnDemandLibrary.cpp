/*
 * Opens the first listed file that the dynamic loader accepts and shares its handle among leases.
 * The object itself keeps only a weak reference, so the last lease closes the library and a later
 * request loads it again.
 */
#include "platform/OnDemandLibrary.h"

#include <QFile>

#include <dlfcn.h>

namespace ploxen {

OnDemandLibrary::OnDemandLibrary(QStringList files) : files_(std::move(files)) {}

// The address is valid only while some lease is held; after the last one the code behind it may be
// unmapped.
void* OnDemandLibrary::Lease::symbol(const char* name) const
{
    return handle_ ? dlsym(handle_.get(), name) : nullptr;
}

OnDemandLibrary::Lease OnDemandLibrary::acquire()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (std::shared_ptr<void> handle = loaded_.lock())
        return Lease(std::move(handle));
    QStringList errors;
    for (const QString& file : files_) {
        // RTLD_LOCAL: its symbols serve only the lease's lookups, never another library's.
        if (void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL)) {
            std::shared_ptr<void> shared(handle, [](void* loaded) { dlclose(loaded); });
            loaded_ = shared;
            error_.clear();
            return Lease(std::move(shared));
        }
        // dlerror describes the latest failure only, so it is read before the next file is tried.
        errors.append(QString::fromLocal8Bit(dlerror()));
    }
    error_ = errors.isEmpty() ? QStringLiteral("no library file named") : errors.join(QStringLiteral("; "));
    return {};
}

QString OnDemandLibrary::errorString() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return error_;
}

}  // namespace ploxen
