#pragma once

#include <QString>

namespace ploxen {

// Where downloaded models are kept, told to the model libraries through their environment before
// any of them can load or download a model.
namespace ModelCacheEnvironment {

struct Folders {
    QString modelHome;  // "<application folder>/huggingface", exported as HF_HOME
    QString hubCache;   // "<model home>/models", exported as HF_HUB_CACHE
};

Folders foldersIn(const QString& applicationFolder);

// Sets HF_HOME and HF_HUB_CACHE to the folders, leaving a variable that already holds its value
// untouched. Called first as the process starts, while it has a single thread: a setenv that adds
// a variable may move the environment's array and free the one another thread's getenv (the time
// zone's as a clock is read, a library's) is reading at that moment.
void exportFolders(const Folders& folders);

// Creates the application folder, the model home and the hub cache (owner-only), stopping at the
// first failure with a log line, and sets HF_HOME and HF_HUB_CACHE either way, replacing inherited
// values. `applicationFolder` is the application's support folder in the running process.
Folders configureHuggingFaceCache(const QString& applicationFolder);

}  // namespace ModelCacheEnvironment
}  // namespace ploxen
