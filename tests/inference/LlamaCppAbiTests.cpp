#include "inference/worker/LlamaCppLibrary.h"

#include "support/RealComponents.h"
#include "support/TinyGgufModel.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace ploxen {
namespace {

// Every field the worker sets is set through our own declaration to a value other than the
// library's default and proven by the library's own behaviour or getters: a shifted offset shows
// as a wrong value, a refused context or an abort that never comes.
class LlamaCppAbiTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::llamaCppInstalled())
            PLOXEN_MISSING_REAL_COMPONENT() << test::llamaCppUnavailableReason().toStdString();
        modelPath = folder.filePath(QStringLiteral("tiny.gguf"));
        ASSERT_TRUE(test::writeTinyGgufModel(modelPath)) << test::tinyGgufUnavailableReason().toStdString();
        QString error;
        library = LlamaCppLibrary::open(test::llamaCppTestFolder(), &error);
        ASSERT_TRUE(library) << error.toStdString();
    }

    llama::Model* loadModel(llama::ModelParams params)
    {
        const QByteArray path = QFile::encodeName(modelPath);
        return library->modelLoadFromFile(path.constData(), params);
    }

    QTemporaryDir folder;
    QString modelPath;
    std::unique_ptr<LlamaCppLibrary> library;
};

TEST_F(LlamaCppAbiTests, ModelParametersReachTheLibraryAtTheirOffsets)
{
    EXPECT_EQ(library->version, QStringLiteral("0.9.0-dev"));
    llama::ModelParams defaults = library->modelDefaultParams();
    EXPECT_EQ(defaults.nGpuLayers, -1);
    EXPECT_EQ(defaults.splitMode, 1);
    EXPECT_TRUE(defaults.useExtraBufts);
    EXPECT_FALSE(defaults.noAlloc);
    EXPECT_FALSE(defaults.vocabOnly);

    // The progress callback and its data (0x30, 0x38) are called during a load.
    struct Progress {
        int calls = 0;
        float last = 0;
    } progress;
    llama::ModelParams params = defaults;
    params.progressCallback = [](float fraction, void* data) {
        auto* seen = static_cast<Progress*>(data);
        ++seen->calls;
        seen->last = fraction;
        return true;
    };
    params.progressCallbackUserData = &progress;
    llama::Model* model = loadModel(params);
    ASSERT_NE(model, nullptr);
    EXPECT_GT(progress.calls, 0);
    EXPECT_FLOAT_EQ(progress.last, 1.0f);
    const uint64_t parameters = library->modelNParams(model);
    EXPECT_GT(parameters, 100000u);
    EXPECT_LT(parameters, 200000u);
    library->modelFree(model);

    // A callback that refuses stops the load.
    params.progressCallback = [](float, void*) { return false; };
    EXPECT_EQ(loadModel(params), nullptr);

    // n_gpu_layers (0x10) as the worker sets it: no device, the model still loads on the CPU.
    llama::ModelParams cpuOnly = defaults;
    cpuOnly.nGpuLayers = 0;
    model = loadModel(cpuOnly);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(library->vocabNTokens(library->modelGetVocab(model)), 5 + 256 + 47);
    library->modelFree(model);
}

TEST_F(LlamaCppAbiTests, ContextParametersReachTheLibraryAtTheirOffsets)
{
    llama::Model* model = loadModel(library->modelDefaultParams());
    ASSERT_NE(model, nullptr);
    llama::ContextParams defaults = library->contextDefaultParams();
    EXPECT_EQ(defaults.nCtx, 512u);
    EXPECT_EQ(defaults.nBatch, 2048u);
    EXPECT_EQ(defaults.nUbatch, 512u);
    EXPECT_EQ(defaults.typeK, llama::ggmlF16);
    EXPECT_EQ(defaults.typeV, llama::ggmlF16);
    EXPECT_EQ(defaults.flashAttnType, llama::flashAttnAuto);
    EXPECT_EQ(defaults.moeCacheBytes, 0u);

    using GetterFn = uint32_t (*)(const llama::Context*);
    auto nUbatch = reinterpret_cast<GetterFn>(library->symbol("llama_n_ubatch"));
    auto nSeqMax = reinterpret_cast<GetterFn>(library->symbol("llama_n_seq_max"));
    using ThreadsFn = int32_t (*)(llama::Context*);
    auto nThreadsBatch = reinterpret_cast<ThreadsFn>(library->symbol("llama_n_threads_batch"));
    ASSERT_TRUE(nUbatch && nSeqMax && nThreadsBatch);

    llama::ContextParams params = defaults;
    params.nCtx = 1024;
    params.nBatch = 256;
    params.nUbatch = 128;
    params.nSeqMax = 2;
    params.nThreads = 3;
    params.nThreadsBatch = 2;
    llama::Context* context = library->initFromModel(model, params);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(library->nCtx(context), 1024u);
    EXPECT_EQ(library->nBatch(context), 256u);
    EXPECT_EQ(nUbatch(context), 128u);
    EXPECT_EQ(nSeqMax(context), 2u);
    EXPECT_EQ(library->nThreads(context), 3);
    EXPECT_EQ(nThreadsBatch(context), 2);

    // One decode of a few tokens; the state of sequence 0 has a size that depends on the cache type.
    std::vector<llama::Token> tokens{3, 270, 271, 272, 4, 3};
    ASSERT_EQ(library->decode(context, library->batchGetOne(tokens.data(), int32_t(tokens.size()))), 0);
    const size_t f16State = library->stateSeqGetSize(context, 0);
    EXPECT_GT(f16State, 0u);
    library->free(context);

    // type_k and type_v (0x68, 0x6c): each 8-bit cache alone makes the sequence's state smaller; a
    // quantized value cache needs flash attention (0x34), without it the context is refused.
    for (const bool keys : {true, false}) {
        llama::ContextParams quantized = params;
        (keys ? quantized.typeK : quantized.typeV) = llama::ggmlQ8_0;
        if (!keys) {
            quantized.flashAttnType = llama::flashAttnDisabled;
            EXPECT_EQ(library->initFromModel(model, quantized), nullptr);
            quantized.flashAttnType = llama::flashAttnEnabled;
        }
        context = library->initFromModel(model, quantized);
        ASSERT_NE(context, nullptr) << (keys ? "keys" : "values");
        ASSERT_EQ(library->decode(context, library->batchGetOne(tokens.data(), int32_t(tokens.size()))), 0);
        EXPECT_LT(library->stateSeqGetSize(context, 0), f16State) << (keys ? "keys" : "values");
        library->free(context);
    }

    // abort_callback and its data (0x78, 0x80): a decode is called off.
    struct Abort {
        int calls = 0;
    } abort;
    llama::ContextParams aborting = params;
    aborting.abortCallback = [](void* data) {
        ++static_cast<Abort*>(data)->calls;
        return true;
    };
    aborting.abortCallbackData = &abort;
    context = library->initFromModel(model, aborting);
    ASSERT_NE(context, nullptr);
    EXPECT_NE(library->decode(context, library->batchGetOne(tokens.data(), int32_t(tokens.size()))), 0);
    EXPECT_GT(abort.calls, 0);
    library->free(context);
    library->modelFree(model);
}

}  // namespace
}  // namespace ploxen
