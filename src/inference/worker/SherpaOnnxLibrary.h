#pragma once

// The sherpa-onnx C library, opened at run time from the pinned npm package the bootstrap script
// installs. Missing library or missing symbols give a reason, never a crash.

#include "inference/worker/SherpaOnnxAbi.h"

#include <QString>

#include <memory>

namespace ploxen {

class SherpaOnnxLibrary {
public:
    ~SherpaOnnxLibrary();
    SherpaOnnxLibrary(const SherpaOnnxLibrary&) = delete;
    SherpaOnnxLibrary& operator=(const SherpaOnnxLibrary&) = delete;

    // Where the library is looked for: $PLOXEN_SHERPA_ONNX_LIBRARY, else the package folder the
    // build was configured with.
    static QString defaultPath();
    // The opened library, or null with the reason in `error`.
    static std::unique_ptr<SherpaOnnxLibrary> open(const QString& path, QString* error);

    sherpa::CreateOfflineRecognizerFn createOfflineRecognizer = nullptr;
    sherpa::DestroyOfflineRecognizerFn destroyOfflineRecognizer = nullptr;
    sherpa::CreateOfflineStreamFn createOfflineStream = nullptr;
    sherpa::CreateOfflineStreamWithHotwordsFn createOfflineStreamWithHotwords = nullptr;
    sherpa::DestroyOfflineStreamFn destroyOfflineStream = nullptr;
    sherpa::AcceptWaveformOfflineFn acceptWaveformOffline = nullptr;
    sherpa::DecodeOfflineStreamFn decodeOfflineStream = nullptr;
    sherpa::GetOfflineStreamResultFn getOfflineStreamResult = nullptr;
    sherpa::DestroyOfflineRecognizerResultFn destroyOfflineRecognizerResult = nullptr;

private:
    SherpaOnnxLibrary() = default;
    void* handle_ = nullptr;
};

}  // namespace ploxen
