/*
 * Opens the ggml and llama.cpp shared objects at run time and fills a table of function pointers,
 * so the worker can call the library without being linked to it. The folder comes from the
 * environment or the build; open then checks that both files exist, loads ggml before llama, looks
 * up each entry point, and only then calls into the library to set the log, load the backends and
 * initialise it. A failure on the way returns null with a reason in the caller's string, so an
 * object that is returned has its whole table filled.
 */
#include "inference/worker/LlamaCppLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include <dlfcn.h>

namespace ploxen {

namespace {

// The names carry the release because the struct layouts in LlamaCppAbi.h hold for that build
// alone. A library of another release under its own file name is reported as not installed instead
// of being called with the wrong layouts.
const char* const kLlamaLibraryFile = "libllama.v0.9.0.so";
const char* const kGgmlLibraryFile = "libggml.v0.9.0.so";

// ggml's levels: 1 debug, 2 info, 3 warn, 4 error, 5 continuation of the previous line.
void llamaLogToStandardError(int level, const char* text, void*)
{
    // A level 5 piece does not say how severe its line is, so the flag remembers it. Error "a",
    // continuation "b", info "c", continuation "d" prints a and b only. It is kept per thread, so
    // one thread's info line does not cut off another thread's error.
    static thread_local bool continuingError = false;
    if (level == 5) {
        if (continuingError && text)
            std::fputs(text, stderr);
        return;
    }
    continuingError = level == 4;
    if (continuingError && text)
        std::fprintf(stderr, "llama.cpp: %s", text);
}

}  // namespace

// An environment variable set to the empty string counts as unset. With neither source the result
// is empty, which open reports as not installed.
QString LlamaCppLibrary::defaultFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("PLOXEN_LLAMA_CPP_FOLDER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef PLOXEN_LLAMA_CPP_DEFAULT_FOLDER
    return QStringLiteral(PLOXEN_LLAMA_CPP_DEFAULT_FOLDER);
#else
    return {};
#endif
}

std::unique_ptr<LlamaCppLibrary> LlamaCppLibrary::open(const QString& folder, QString* error)
{
    const QString libraryPath = QDir(folder).filePath(QLatin1String(kLlamaLibraryFile));
    const QString ggmlPath = QDir(folder).filePath(QLatin1String(kGgmlLibraryFile));
    // The empty folder needs its own test: QDir of an empty path means the current directory, so
    // the files would otherwise be looked for wherever the process was started.
    if (folder.isEmpty() || !QFileInfo(libraryPath).isFile() || !QFileInfo(ggmlPath).isFile()) {
        *error = QStringLiteral("the on-device language-model library is not installed (%1)").arg(folder);
        return nullptr;
    }
    // ggml would attach a debugger to print a backtrace on an assertion. The worker sets this as
    // it starts, before any thread: a setenv that adds a variable may free the environment array
    // another thread's getenv is reading.
    if (!qEnvironmentVariableIsSet("GGML_NO_BACKTRACE"))
        qputenv("GGML_NO_BACKTRACE", "1");
    // RTLD_NOW makes an unresolved reference fail here, where a reason can be reported, and not at
    // some later first call.
    void* ggml = dlopen(QFile::encodeName(ggmlPath).constData(), RTLD_NOW | RTLD_LOCAL);
    void* handle = ggml ? dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    // When ggml fails, the second dlopen is skipped, so dlerror still describes the ggml failure.
    if (!handle) {
        *error = QStringLiteral("the on-device language-model library could not be loaded: %1")
                     .arg(QString::fromLocal8Bit(dlerror()));
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<LlamaCppLibrary> library(new LlamaCppLibrary);
    library->handle_ = handle;
    bool complete = true;
    // The cast takes its type from the slot's declaration; dlsym knows nothing of signatures, so a
    // wrong declaration in the header is not noticed here. A missing symbol does not stop the
    // search, and `error` ends up naming the last one that was missing.
    auto resolveIn = [&](void* from, auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(from, name));
        if (!slot) {
            complete = false;
            *error = QStringLiteral("the on-device language-model library lacks %1").arg(QLatin1String(name));
        }
    };
    auto resolve = [&](auto& slot, const char* name) { resolveIn(handle, slot, name); };
    // These four are needed only while opening, so they stay locals and are not part of the table.
    llama::BackendLoadAllFromPathFn loadBackends = nullptr;
    llama::BackendInitFn backendInit = nullptr;
    llama::LogSetFn logSet = nullptr;
    llama::VersionFn versionFn = nullptr;
    resolveIn(ggml, loadBackends, "ggml_backend_load_all_from_path");
    resolve(backendInit, "llama_backend_init");
    resolve(logSet, "llama_log_set");
    resolve(versionFn, "llama_version");
    resolve(library->modelDefaultParams, "llama_model_default_params");
    resolve(library->contextDefaultParams, "llama_context_default_params");
    resolve(library->modelLoadFromFile, "llama_model_load_from_file");
    resolve(library->modelFree, "llama_model_free");
    resolve(library->initFromModel, "llama_init_from_model");
    resolve(library->free, "llama_free");
    resolve(library->modelGetVocab, "llama_model_get_vocab");
    resolve(library->modelNParams, "llama_model_n_params");
    resolve(library->modelIsRecurrent, "llama_model_is_recurrent");
    resolve(library->modelIsHybrid, "llama_model_is_hybrid");
    resolve(library->modelChatTemplate, "llama_model_chat_template");
    resolve(library->nCtx, "llama_n_ctx");
    resolve(library->nBatch, "llama_n_batch");
    resolve(library->nThreads, "llama_n_threads");
    resolve(library->setNThreads, "llama_set_n_threads");
    resolve(library->vocabNTokens, "llama_vocab_n_tokens");
    resolve(library->vocabIsEog, "llama_vocab_is_eog");
    resolve(library->tokenize, "llama_tokenize");
    resolve(library->tokenToPiece, "llama_token_to_piece");
    resolve(library->chatApplyTemplate, "llama_chat_apply_template");
    resolve(library->batchGetOne, "llama_batch_get_one");
    resolve(library->decode, "llama_decode");
    resolve(library->getMemory, "llama_get_memory");
    resolve(library->memoryClear, "llama_memory_clear");
    resolve(library->memorySeqRm, "llama_memory_seq_rm");
    resolve(library->memorySeqPosMax, "llama_memory_seq_pos_max");
    resolve(library->stateSeqGetSize, "llama_state_seq_get_size");
    resolve(library->stateSeqGetData, "llama_state_seq_get_data");
    resolve(library->stateSeqSetData, "llama_state_seq_set_data");
    resolve(library->setAbortCallback, "llama_set_abort_callback");
    resolve(library->samplerChainDefaultParams, "llama_sampler_chain_default_params");
    resolve(library->samplerChainInit, "llama_sampler_chain_init");
    resolve(library->samplerChainAdd, "llama_sampler_chain_add");
    resolve(library->samplerInitGreedy, "llama_sampler_init_greedy");
    resolve(library->samplerInitDist, "llama_sampler_init_dist");
    resolve(library->samplerInitTopP, "llama_sampler_init_top_p");
    resolve(library->samplerInitTemp, "llama_sampler_init_temp");
    resolve(library->samplerInitPenalties, "llama_sampler_init_penalties");
    resolve(library->samplerSample, "llama_sampler_sample");
    resolve(library->samplerFree, "llama_sampler_free");
    if (!complete)
        return nullptr;
    // Set before the backends load, so that what they log already passes the filter.
    logSet(llamaLogToStandardError, nullptr);
    // Without the backends every model load fails with "no backends are loaded".
    const QByteArray backendFolder = QFile::encodeName(QFileInfo(libraryPath).absolutePath());
    loadBackends(backendFolder.constData());
    backendInit();
    library->version = QString::fromUtf8(versionFn ? versionFn() : "");
    return library;
}

// Gives null for an unknown name. The caller must cast the result to the right function type.
void* LlamaCppLibrary::symbol(const char* name) const
{
    return dlsym(handle_, name);
}

}  // namespace ploxen
