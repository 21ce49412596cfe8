#pragma once

// Our own declarations of the parts of the llama.cpp C library (release 0.9.0 as shipped by the
// npm package @node-llama-cpp/linux-x64 3.22.3, x86-64 Linux) that the worker uses. Older public
// headers are 8 bytes short in both parameter structs and misplace every later field without a
// warning, so the layouts below were measured on that exact build and pinned with static_asserts;
// the ABI test proves each field the worker sets through the library's own getters. Any version
// change needs a new measurement.

#include <cstddef>
#include <cstdint>

namespace ploxen::llama {

using Token = int32_t;
using Pos = int32_t;
using SeqId = int32_t;

struct Model;
struct Context;
struct Vocab;
struct Sampler;
struct MemoryImpl;
using Memory = MemoryImpl*;

using ProgressCallback = bool (*)(float progress, void* userData);
using AbortCallback = bool (*)(void* data);
using LogCallback = void (*)(int level, const char* text, void* userData);

struct ModelParams {
    void* devices;
    void* tensorBuftOverrides;
    int32_t nGpuLayers;
    int32_t splitMode;
    int32_t loadMode;   // -1 auto, 0 none, 1 mmap, 2 mlock, 3 mmap+mlock, 4 direct I/O
    int32_t lazyMode;
    int32_t mainGpu;
    const float* tensorSplit;
    ProgressCallback progressCallback;
    void* progressCallbackUserData;
    const void* kvOverrides;
    bool vocabOnly;
    bool checkTensors;
    bool useExtraBufts;
    bool noHost;
    bool noAlloc;  // true on a normal load aborts the process: never set
    bool loadMtp;
};

static_assert(sizeof(ModelParams) == 80);
static_assert(offsetof(ModelParams, nGpuLayers) == 0x10);
static_assert(offsetof(ModelParams, loadMode) == 0x18);
static_assert(offsetof(ModelParams, mainGpu) == 0x20);
static_assert(offsetof(ModelParams, tensorSplit) == 0x28);
static_assert(offsetof(ModelParams, progressCallback) == 0x30);
static_assert(offsetof(ModelParams, progressCallbackUserData) == 0x38);
static_assert(offsetof(ModelParams, kvOverrides) == 0x40);
static_assert(offsetof(ModelParams, vocabOnly) == 0x48);
static_assert(offsetof(ModelParams, useExtraBufts) == 0x4a);
static_assert(offsetof(ModelParams, noAlloc) == 0x4c);

// ggml tensor types the worker uses for the key-value cache.
enum GgmlType : int32_t { ggmlF32 = 0, ggmlF16 = 1, ggmlQ4_0 = 2, ggmlQ8_0 = 8 };
// Flash attention: -1 auto, 0 off, 1 on.
enum FlashAttnType : int32_t { flashAttnAuto = -1, flashAttnDisabled = 0, flashAttnEnabled = 1 };

struct ContextParams {
    uint32_t nCtx;
    uint32_t nBatch;
    uint32_t nUbatch;
    uint32_t nSeqMax;
    uint32_t nRsSeq;
    uint32_t nOutputsMax;
    uint32_t nOutputsMaxPerSeq;
    int32_t nThreads;
    int32_t nThreadsBatch;
    int32_t ctxType;
    int32_t ropeScalingType;
    int32_t poolingType;
    int32_t attentionType;
    int32_t flashAttnType;
    float ropeAndYarn[8];  // rope base and scale, yarn factors, defrag threshold: defaults kept
    void* cbEval;
    void* cbEvalUserData;
    int32_t typeK;
    int32_t typeV;
    size_t moeCacheBytes;  // in no public header; non-zero fails on CPU: keep 0
    AbortCallback abortCallback;
    void* abortCallbackData;
    bool embeddings;
    bool offloadKqv;
    bool noPerf;
    bool opOffload;
    bool swaFull;
    bool kvUnified;
    void* samplers;
    size_t nSamplers;
    const void* ctxOther;
};

static_assert(sizeof(ContextParams) == 168);
static_assert(offsetof(ContextParams, nBatch) == 0x04);
static_assert(offsetof(ContextParams, nUbatch) == 0x08);
static_assert(offsetof(ContextParams, nSeqMax) == 0x0c);
static_assert(offsetof(ContextParams, nThreads) == 0x1c);
static_assert(offsetof(ContextParams, nThreadsBatch) == 0x20);
static_assert(offsetof(ContextParams, flashAttnType) == 0x34);
static_assert(offsetof(ContextParams, cbEval) == 0x58);
static_assert(offsetof(ContextParams, typeK) == 0x68);
static_assert(offsetof(ContextParams, typeV) == 0x6c);
static_assert(offsetof(ContextParams, moeCacheBytes) == 0x70);
static_assert(offsetof(ContextParams, abortCallback) == 0x78);
static_assert(offsetof(ContextParams, abortCallbackData) == 0x80);
static_assert(offsetof(ContextParams, embeddings) == 0x88);
static_assert(offsetof(ContextParams, kvUnified) == 0x8d);
static_assert(offsetof(ContextParams, samplers) == 0x90);
static_assert(offsetof(ContextParams, nSamplers) == 0x98);
static_assert(offsetof(ContextParams, ctxOther) == 0xa0);

struct Batch {
    int32_t nTokens;
    Token* token;
    float* embd;
    Pos* pos;
    int32_t* nSeqId;
    SeqId** seqId;
    int8_t* logits;
};
static_assert(sizeof(Batch) == 56);

struct ChatMessage {
    const char* role;
    const char* content;
};

struct SamplerChainParams {
    bool noPerf;
};

// Functions (names in the comments).
using BackendInitFn = void (*)();                                                   // llama_backend_init
using BackendLoadAllFromPathFn = void (*)(const char* folder);                      // ggml_backend_load_all_from_path
using LogSetFn = void (*)(LogCallback callback, void* userData);                    // llama_log_set
using VersionFn = const char* (*)();                                                // llama_version
using ModelDefaultParamsFn = ModelParams (*)();                                     // llama_model_default_params
using ContextDefaultParamsFn = ContextParams (*)();                                 // llama_context_default_params
using ModelLoadFromFileFn = Model* (*)(const char* path, ModelParams params);       // llama_model_load_from_file
using ModelFreeFn = void (*)(Model* model);                                         // llama_model_free
using InitFromModelFn = Context* (*)(Model* model, ContextParams params);           // llama_init_from_model
using FreeFn = void (*)(Context* context);                                          // llama_free
using ModelGetVocabFn = const Vocab* (*)(const Model* model);                       // llama_model_get_vocab
using ModelNParamsFn = uint64_t (*)(const Model* model);                            // llama_model_n_params
using ModelIsRecurrentFn = bool (*)(const Model* model);                            // llama_model_is_recurrent / _is_hybrid
using ModelChatTemplateFn = const char* (*)(const Model* model, const char* name);  // llama_model_chat_template
using NCtxFn = uint32_t (*)(const Context* context);                                // llama_n_ctx, llama_n_batch
using NThreadsFn = int32_t (*)(Context* context);                                   // llama_n_threads
using SetNThreadsFn = void (*)(Context* context, int32_t threads, int32_t batchThreads); // llama_set_n_threads
using VocabNTokensFn = int32_t (*)(const Vocab* vocab);                             // llama_vocab_n_tokens
using VocabIsEogFn = bool (*)(const Vocab* vocab, Token token);                     // llama_vocab_is_eog
using TokenizeFn = int32_t (*)(const Vocab* vocab, const char* text, int32_t textLength, Token* tokens,
                               int32_t maximumTokens, bool addSpecial, bool parseSpecial);  // llama_tokenize
using TokenToPieceFn = int32_t (*)(const Vocab* vocab, Token token, char* buffer, int32_t length, int32_t lstrip,
                                   bool special);  // llama_token_to_piece
using ChatApplyTemplateFn = int32_t (*)(const char* tmpl, const ChatMessage* chat, size_t count, bool addAssistant,
                                        char* buffer, int32_t length);  // llama_chat_apply_template
using BatchGetOneFn = Batch (*)(Token* tokens, int32_t count);          // llama_batch_get_one
using DecodeFn = int32_t (*)(Context* context, Batch batch);            // llama_decode
using GetMemoryFn = Memory (*)(const Context* context);                 // llama_get_memory
using MemoryClearFn = void (*)(Memory memory, bool data);               // llama_memory_clear
using MemorySeqRmFn = bool (*)(Memory memory, SeqId seq, Pos p0, Pos p1);    // llama_memory_seq_rm
using MemorySeqPosMaxFn = Pos (*)(Memory memory, SeqId seq);                 // llama_memory_seq_pos_max
using StateSeqGetSizeFn = size_t (*)(Context* context, SeqId seq);           // llama_state_seq_get_size
using StateSeqGetDataFn = size_t (*)(Context* context, uint8_t* destination, size_t size, SeqId seq);
using StateSeqSetDataFn = size_t (*)(Context* context, const uint8_t* source, size_t size, SeqId seq);
using SetAbortCallbackFn = void (*)(Context* context, AbortCallback callback, void* data);  // llama_set_abort_callback
using SamplerChainDefaultParamsFn = SamplerChainParams (*)();
using SamplerChainInitFn = Sampler* (*)(SamplerChainParams params);
using SamplerChainAddFn = void (*)(Sampler* chain, Sampler* sampler);
using SamplerInitGreedyFn = Sampler* (*)();
using SamplerInitDistFn = Sampler* (*)(uint32_t seed);
using SamplerInitTopPFn = Sampler* (*)(float p, size_t minimumKeep);
using SamplerInitTempFn = Sampler* (*)(float temperature);
// n_vocab comes first in this release; the older four-argument call passes garbage.
using SamplerInitPenaltiesFn = Sampler* (*)(int32_t nVocab, int32_t lastN, float repeat, float frequency, float present);
using SamplerSampleFn = Token (*)(Sampler* sampler, Context* context, int32_t index);
using SamplerFreeFn = void (*)(Sampler* sampler);

}  // namespace ploxen::llama
