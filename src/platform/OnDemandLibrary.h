#pragma once

// A shared library mapped only while something uses it: the first lease loads it and the last
// one lets it go, so a process at rest holds none of its code or tables. Thread-safe.

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace ploxen {

class OnDemandLibrary {
public:
    // Keeps the library loaded while held; empty when it could not be loaded.
    class Lease {
    public:
        Lease() = default;
        explicit operator bool() const { return handle_ != nullptr; }
        // The address of `name`, or null when the library has no such symbol.
        void* symbol(const char* name) const;
        template <typename Function>
        Function* function(const char* name) const
        {
            return reinterpret_cast<Function*>(symbol(name));
        }

    private:
        friend class OnDemandLibrary;
        explicit Lease(std::shared_ptr<void> handle) : handle_(std::move(handle)) {}
        std::shared_ptr<void> handle_;
    };

    // `files` are tried in order: a path, or a name the dynamic loader looks up.
    explicit OnDemandLibrary(QStringList files);

    Lease acquire();
    // Why the last `acquire` failed.
    QString errorString() const;

private:
    const QStringList files_;
    mutable std::mutex lock_;
    std::weak_ptr<void> loaded_;
    QString error_;
};

}  // namespace ploxen
