#pragma once

// The llama.cpp library, opened at run time from the pinned npm package the bootstrap script
// installs, with its CPU backends loaded from the same folder. Missing files or symbols give a
// reason, never a crash. The library cannot be unloaded (dlclose leaves it mapped), so one process
// opens it once and keeps it.

#include "inference/worker/LlamaCppAbi.h"

#include <QString>

#include <memory>

namespace ploxen {

class LlamaCppLibrary {
public:
    LlamaCppLibrary(const LlamaCppLibrary&) = delete;
    LlamaCppLibrary& operator=(const LlamaCppLibrary&) = delete;

    // The folder of libllama: $PLOXEN_LLAMA_CPP_FOLDER, else the package folder the build was
    // configured with.
    static QString defaultFolder();
    // The opened library, or null with the reason in `error`. Silences the library's own log
    // except errors, which go to standard error.
    static std::unique_ptr<LlamaCppLibrary> open(const QString& folder, QString* error);

    QString version;
    // Any other symbol of libllama, for the ABI test's getters.
    void* symbol(const char* name) const;

    llama::ModelDefaultParamsFn modelDefaultParams = nullptr;
    llama::ContextDefaultParamsFn contextDefaultParams = nullptr;
    llama::ModelLoadFromFileFn modelLoadFromFile = nullptr;
    llama::ModelFreeFn modelFree = nullptr;
    llama::InitFromModelFn initFromModel = nullptr;
    llama::FreeFn free = nullptr;
    llama::ModelGetVocabFn modelGetVocab = nullptr;
    llama::ModelNParamsFn modelNParams = nullptr;
    llama::ModelIsRecurrentFn modelIsRecurrent = nullptr;
    llama::ModelIsRecurrentFn modelIsHybrid = nullptr;
    llama::ModelChatTemplateFn modelChatTemplate = nullptr;
    llama::NCtxFn nCtx = nullptr;
    llama::NCtxFn nBatch = nullptr;
    llama::NThreadsFn nThreads = nullptr;
    llama::SetNThreadsFn setNThreads = nullptr;
    llama::VocabNTokensFn vocabNTokens = nullptr;
    llama::VocabIsEogFn vocabIsEog = nullptr;
    llama::TokenizeFn tokenize = nullptr;
    llama::TokenToPieceFn tokenToPiece = nullptr;
    llama::ChatApplyTemplateFn chatApplyTemplate = nullptr;
    llama::BatchGetOneFn batchGetOne = nullptr;
    llama::DecodeFn decode = nullptr;
    llama::GetMemoryFn getMemory = nullptr;
    llama::MemoryClearFn memoryClear = nullptr;
    llama::MemorySeqRmFn memorySeqRm = nullptr;
    llama::MemorySeqPosMaxFn memorySeqPosMax = nullptr;
    llama::StateSeqGetSizeFn stateSeqGetSize = nullptr;
    llama::StateSeqGetDataFn stateSeqGetData = nullptr;
    llama::StateSeqSetDataFn stateSeqSetData = nullptr;
    llama::SetAbortCallbackFn setAbortCallback = nullptr;
    llama::SamplerChainDefaultParamsFn samplerChainDefaultParams = nullptr;
    llama::SamplerChainInitFn samplerChainInit = nullptr;
    llama::SamplerChainAddFn samplerChainAdd = nullptr;
    llama::SamplerInitGreedyFn samplerInitGreedy = nullptr;
    llama::SamplerInitDistFn samplerInitDist = nullptr;
    llama::SamplerInitTopPFn samplerInitTopP = nullptr;
    llama::SamplerInitTempFn samplerInitTemp = nullptr;
    llama::SamplerInitPenaltiesFn samplerInitPenalties = nullptr;
    llama::SamplerSampleFn samplerSample = nullptr;
    llama::SamplerFreeFn samplerFree = nullptr;

private:
    LlamaCppLibrary() = default;
    void* handle_ = nullptr;
};

}  // namespace ploxen
