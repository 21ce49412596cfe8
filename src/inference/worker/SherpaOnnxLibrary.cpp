/*
 * Turns the path of a shared library into an object whose function pointers can be called
 * directly. `defaultPath` picks the path and `open` loads it and looks up each function by name.
 * An object is handed out only when all of them were found, so callers need not test the pointers.
 */
#include "inference/worker/SherpaOnnxLibrary.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace ploxen {

SherpaOnnxLibrary::~SherpaOnnxLibrary()
{
    // The library keeps ONNX Runtime state in globals that outlive any recognizer; it is left
    // mapped until the process ends.
}

QString SherpaOnnxLibrary::defaultPath()
{
    // A variable that is set but empty counts as unset. With no configured default either, the
    // empty path makes `open` report the library as not installed.
    const QString fromEnvironment = qEnvironmentVariable("PLOXEN_SHERPA_ONNX_LIBRARY");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef PLOXEN_SHERPA_ONNX_DEFAULT_LIBRARY
    return QStringLiteral(PLOXEN_SHERPA_ONNX_DEFAULT_LIBRARY);
#else
    return {};
#endif
}

std::unique_ptr<SherpaOnnxLibrary> SherpaOnnxLibrary::open(const QString& path, QString* error)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        *error = QStringLiteral("the on-device recognizer library is not installed (%1)").arg(path);
        return nullptr;
    }
    // RTLD_NOW binds the library's own undefined functions here, so a missing dependency fails
    // with a message instead of in a later call. RTLD_LOCAL keeps its symbols from resolving
    // references in libraries loaded afterwards.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = QStringLiteral("the on-device recognizer library could not be loaded: %1").arg(QString::fromLocal8Bit(dlerror()));
        return nullptr;
    }
    std::unique_ptr<SherpaOnnxLibrary> library(new SherpaOnnxLibrary);
    library->handle_ = handle;
    bool complete = true;
    // The cast takes its type from the slot; `dlsym` checks the name only, so the declared
    // signatures must match the library. The lookup goes on after a miss, and `error` ends up
    // naming the last missing function.
    auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
        if (!slot) {
            complete = false;
            *error = QStringLiteral("the on-device recognizer library lacks %1").arg(QLatin1String(name));
        }
    };
    resolve(library->createOfflineRecognizer, "SherpaOnnxCreateOfflineRecognizer");
    resolve(library->destroyOfflineRecognizer, "SherpaOnnxDestroyOfflineRecognizer");
    resolve(library->createOfflineStream, "SherpaOnnxCreateOfflineStream");
    resolve(library->createOfflineStreamWithHotwords, "SherpaOnnxCreateOfflineStreamWithHotwords");
    resolve(library->destroyOfflineStream, "SherpaOnnxDestroyOfflineStream");
    resolve(library->acceptWaveformOffline, "SherpaOnnxAcceptWaveformOffline");
    resolve(library->decodeOfflineStream, "SherpaOnnxDecodeOfflineStream");
    resolve(library->getOfflineStreamResult, "SherpaOnnxGetOfflineStreamResult");
    resolve(library->destroyOfflineRecognizerResult, "SherpaOnnxDestroyOfflineRecognizerResult");
    if (!complete)
        return nullptr;
    return library;
}

}  // namespace ploxen
