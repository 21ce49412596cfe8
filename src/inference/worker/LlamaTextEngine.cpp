/*
 * Answers load, unload, clearCaches and generate requests by running GGUF language models through
 * llama.cpp. A model is loaded once per canonical path and owns up to two contexts, one with a
 * plain and one with a quantized key-value cache. A generate request loads the model if needed,
 * turns the messages into tokens, decodes those the cache does not already hold, then samples
 * token by token and streams whole characters. The plain context can keep the last prompt, live or
 * as saved states, for a later prompt that starts alike. Nothing here is locked, so requests must
 * come one at a time.
 */
#include "inference/worker/LlamaTextEngine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

namespace ploxen {

namespace {

// Contexts are created with this batch size; prompts are fed in chunks of at most the request's
// prefill step, clamped to the context's batch: a larger decode aborts the process.
constexpr int kLlamaContextBatch = 2048;
// The library computes a batch in pieces of this size; contextFor lowers it when the batch itself
// is smaller.
constexpr int kLlamaContextUbatch = 512;
// The context length used when a request gives no positive maxKV.
constexpr int kLlamaUnboundedContext = 32768;
constexpr quint64 kLlamaSmallModelParameters = 20'000'000;
// Snapshots kept per model for engines that cannot trim their cache.
constexpr size_t kLlamaMaximumSnapshots = 2;

bool isContinuationByte(char byte)
{
    // Continuation bytes have the form 10xxxxxx: 0xA9 masked with 0xC0 gives 0x80, while the lead
    // byte 0xC3 gives 0xC0.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length a lead byte announces, or 0 for a byte that cannot start a character.
int utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms of
    // ASCII, so none of them may lead.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    // Leads from 0xF5 up would encode values above U+10FFFF.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether `bytes` (of the announced length) is a valid encoding: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool isValidUtf8Sequence(const char* bytes, int length)
{
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    for (int i = 1; i < length; ++i) {
        if (!isContinuationByte(bytes[i]))
            return false;
    }
    if (length == 3) {
        // After 0xE0, a second byte below 0xA0 would encode a value under U+0800, which fits in
        // two bytes. After 0xED, one from 0xA0 up falls among the surrogates: ED 9F BF is U+D7FF
        // and passes, ED A0 80 would be U+D800 and fails.
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0))
            return false;
    }
    if (length == 4) {
        // F0 followed by less than 0x90 would encode a value under U+10000, which fits in three
        // bytes; F4 90 80 80 would be U+110000, one past the last code point.
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 >= 0x90))
            return false;
    }
    // Two-byte sequences need no range test, since utf8SequenceLength already refuses the leads
    // that would make them overlong.
    return true;
}

// Frees the chain on each way out of generate, early returns and exceptions included. Samplers
// added to a chain belong to it and are freed with it.
struct LlamaSamplerChain {
    LlamaCppLibrary* library = nullptr;
    llama::Sampler* chain = nullptr;
    ~LlamaSamplerChain()
    {
        if (chain)
            library->samplerFree(chain);
    }
};

// Lets the library's plain C callback reach the request's std::function. It holds only a pointer,
// so both the flag and the function must outlive the decodes that run while the callback is set. A
// true result makes the running decode stop.
struct LlamaAbortFlag {
    const std::function<bool()>* isCancelled = nullptr;
    static bool check(void* data) { return (*static_cast<LlamaAbortFlag*>(data)->isCancelled)(); }
};

// What the model load's progress callback reaches: the request's cancellation and its progress.
struct LlamaLoadProgress {
    const std::function<bool()>* isCancelled = nullptr;
    const std::function<void(double)>* onProgress = nullptr;
    // Used by the callback and by the closing report in load alike, so the end of the load is not
    // reported twice.
    LoadProgressThrottle throttle;

    // Runs on the loading thread for every tensor; false stops the load.
    static bool report(float fraction, void* data)
    {
        auto* self = static_cast<LlamaLoadProgress*>(data);
        // Asked before the throttle, so a cancel takes effect even on calls whose progress would
        // not be sent.
        if ((*self->isCancelled)())
            return false;
        // The function is empty when generate loads the model, since that request sends no load
        // progress.
        if (*self->onProgress) {
            if (const auto send = self->throttle.next(fraction))
                (*self->onProgress)(*send);
        }
        return true;
    }
};

// MemAvailable of /proc/meminfo, when it can be read.
std::optional<qint64> availableMemoryBytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read in one go because files in /proc report a size of zero, which makes tests for the end
    // of the file unreliable.
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // simplified() folds the padding into single spaces: "MemAvailable:    8000000 kB" gives
        // three fields, and the second becomes 8000000 * 1024 = 8192000000 bytes.
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        const qint64 kilobytes = fields.size() >= 2 ? fields.at(1).toLongLong(&ok) : 0;
        if (ok)
            return kilobytes * 1024;
    }
    return std::nullopt;
}

double jsonDouble(const QJsonObject& params, const char* key, double fallback)
{
    const QJsonValue value = params.value(QLatin1String(key));
    // A missing key and a value of another type, such as a number sent as a string, both give the
    // fallback.
    return value.isDouble() ? value.toDouble() : fallback;
}

}  // namespace

// Decides whether a load fraction is worth sending. The first finite one passes, then those at
// least kStep above the last one sent, and 1.0 passes once, however small the step to it. A
// fraction below the last one sent is dropped, so the reported progress does not run backwards.
std::optional<double> LoadProgressThrottle::next(double fraction)
{
    // NaN would come through the clamp unchanged and make each comparison below false, so it could
    // be sent on.
    if (!std::isfinite(fraction))
        return std::nullopt;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // The tolerance keeps steps of exactly kStep from rounding below it.
    if (sent_ && (*sent_ >= 1.0 || (fraction < 1.0 && fraction < *sent_ + kStep - 1e-9)))
        return std::nullopt;
    sent_ = fraction;
    return fraction;
}

// Returns the text that is complete so far and holds back an unfinished character. A model's token
// may end inside one: E2 82 returns nothing and waits, and AC in the next call completes the euro
// sign. An invalid byte becomes a replacement character and the scan goes on, so valid text after
// it is kept.
QString Utf8StreamDecoder::push(const QByteArray& bytes)
{
    pending_.append(bytes);
    QString out;
    // The bytes from `start` up to `i` are checked but not yet decoded. They are converted
    // together when a bad byte or the end is reached.
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < pending_.size()) {
        const int length = utf8SequenceLength(static_cast<unsigned char>(pending_.at(i)));
        if (length == 0) {
            out += QString::fromUtf8(pending_.constData() + start, i - start);
            out += QChar(QChar::ReplacementCharacter);
            start = i = i + 1;
            continue;
        }
        if (i + length > pending_.size()) {
            // Incomplete at the end: valid so far waits for the rest; broken now never completes.
            bool brokenAlready = false;
            // E2 82 at the end can still become a character and waits; E2 41 cannot, so E2 is
            // replaced at once and 41 is read as a letter.
            for (qsizetype j = i + 1; j < pending_.size(); ++j)
                brokenAlready = brokenAlready || !isContinuationByte(pending_.at(j));
            if (!brokenAlready)
                break;
            out += QString::fromUtf8(pending_.constData() + start, i - start);
            out += QChar(QChar::ReplacementCharacter);
            start = i = i + 1;
            continue;
        }
        // Only the lead byte is given up, since the bytes after it may start something valid: C3
        // 41 42 gives a replacement character and then "AB".
        if (!isValidUtf8Sequence(pending_.constData() + i, length)) {
            out += QString::fromUtf8(pending_.constData() + start, i - start);
            out += QChar(QChar::ReplacementCharacter);
            start = i = i + 1;
            continue;
        }
        i += length;
    }
    out += QString::fromUtf8(pending_.constData() + start, i - start);
    // `i` now stands at the first byte of the unfinished character, or at the end, so at most
    // three bytes stay behind for the next call.
    pending_.remove(0, i);
    return out;
}

// Call it once after the last push. Bytes still waiting can no longer be completed, so each
// becomes a replacement character (E2 82 gives two), and the decoder is left empty.
QString Utf8StreamDecoder::finish()
{
    QString out;
    for (qsizetype i = 0; i < pending_.size(); ++i)
        out += QChar(QChar::ReplacementCharacter);
    pending_.clear();
    return out;
}

// A llama context with the settings it was made for and a record of the prompt in its cache.
// contextFor compares the settings to decide whether the context can be kept. The record must
// change together with the cache: if it claims more than the cache holds, the next request skips
// tokens the model has never seen.
struct LlamaTextEngine::ContextSlot {
    LlamaCppLibrary* library = nullptr;
    llama::Context* context = nullptr;
    int nCtx = 0;
    int kvType = llama::ggmlF16;
    // Differs from kvType when the library refused a quantized cache and f16 took its place.
    int requestedKvType = llama::ggmlF16;
    int batch = 0;
    // The prompt the cache (or the snapshots) hold, from its first token.
    std::vector<llama::Token> tokens;
    bool liveCacheValid = false;  // the context's sequence 0 holds exactly `tokens`
    // Each state is sequence 0 as it stood after the first `position` tokens of a prompt.
    std::vector<std::pair<int, QByteArray>> snapshots;  // (position, state) sorted by position

    ~ContextSlot()
    {
        if (context)
            library->free(context);
    }
    // Clears only the record. The context's own cache keeps its content until generate clears it,
    // which it does whenever nothing is reused.
    void forget()
    {
        tokens.clear();
        liveCacheValid = false;
        snapshots.clear();
    }
};

// Owns the model and the contexts made from it. `vocab` belongs to the model and is not freed on
// its own.
struct LlamaTextEngine::LoadedModel {
    LlamaCppLibrary* library = nullptr;
    QString path;
    llama::Model* model = nullptr;
    const llama::Vocab* vocab = nullptr;
    bool recurrent = false;
    QByteArray chatTemplate;
    std::unique_ptr<ContextSlot> plain;      // unquantized cache: the prefix cache lives here
    std::unique_ptr<ContextSlot> quantized;  // quantized cache (kvBits)

    ~LoadedModel()
    {
        // Contexts use the model, so they must go first. Left to the members' own destructors they
        // would be freed only after this body, when the model is already gone.
        plain.reset();
        quantized.reset();
        if (model)
            library->modelFree(model);
    }
};

// With testSwitches on, generate also obeys contextBatch, unclampedPrefill, forceSnapshots and
// ignoreEndOfGeneration; otherwise these parameters have no effect.
LlamaTextEngine::LlamaTextEngine(bool testSwitches) : testSwitches_(testSwitches) {}

LlamaTextEngine::~LlamaTextEngine()
{
    // Models and contexts are freed through library_, so they are dropped here while it still
    // exists, whatever order the members are declared in.
    models_.clear();
}

// Leaves two cores to the rest of the machine, or one when there are four or fewer and nothing is
// recording: 8 cores give 6 threads, 4 cores give 3, or 2 during a recording. A positive
// PLOXEN_LLAMA_THREADS is used instead, even for a small model, but cannot pass that ceiling. The
// result is at least 1.
int LlamaTextEngine::inferenceThreads(quint64 parameterCount, int cores, bool recording)
{
    bool ok = false;
    const int configured = qEnvironmentVariableIntValue("PLOXEN_LLAMA_THREADS", &ok);
    const int kept = cores <= 4 && !recording ? 1 : 2;
    const int ceiling = std::max(1, cores - kept);
    if (ok && configured > 0)
        return std::min(configured, ceiling);
    // Below some millions of weights a matrix is done before other threads have woken up, and
    // threads that spin for work slow everything down on a busy machine.
    if (parameterCount < kLlamaSmallModelParameters)
        return 1;
    return ceiling;
}

// For {5, 7, 9} and {5, 7, 8, 1} the result is 2; if either list is empty it is 0.
int LlamaTextEngine::commonPrefixLength(const std::vector<llama::Token>& a, const std::vector<llama::Token>& b)
{
    const size_t limit = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < limit && a[i] == b[i])
        ++i;
    return static_cast<int>(i);
}

InferenceEngineReply LlamaTextEngine::ensureLibrary()
{
    // The library is opened at the first request that needs a model, and one attempt is all it
    // gets. After a failure this engine gives the same stored reason each time without looking at
    // the disk again.
    if (!libraryTried_) {
        libraryTried_ = true;
        library_ = LlamaCppLibrary::open(LlamaCppLibrary::defaultFolder(), &libraryError_);
    }
    if (!library_)
        return InferenceEngineReply::failure(QStringLiteral("EngineUnavailable"), libraryError_);
    return {};
}

InferenceEngineReply LlamaTextEngine::handle(const InferenceMessage& request, const std::function<bool()>& isCancelled,
                                             const Partial& partial)
{
    const QString& operation = request.operation;
    if (operation == QStringLiteral("unload")) {
        unload(request.params.value(QStringLiteral("model")).toString());
        return {};
    }
    // Models and contexts stay in memory; the next generate only has to prefill its whole prompt
    // again.
    if (operation == QStringLiteral("clearCaches")) {
        for (auto& [path, model] : models_) {
            if (model->plain)
                model->plain->forget();
            if (model->quantized)
                model->quantized->forget();
        }
        return {};
    }
    if (operation == QStringLiteral("load")) {
        LoadedModel* model = nullptr;
        QElapsedTimer timer;
        timer.start();
        // Holding `partial` by reference is enough, since progress is reported only while load is
        // running.
        const std::function<void(double)> onProgress = [&partial](double fraction) {
            partial(QJsonObject{{QStringLiteral("loadProgress"), fraction}}, {});
        };
        InferenceEngineReply reply =
            load(request.params.value(QStringLiteral("model")).toString(), isCancelled, onProgress, &model);
        if (!reply.ok)
            return reply;
        // JSON numbers are doubles, which hold whole numbers exactly up to 2^53.
        reply.params.insert(QStringLiteral("nParams"), static_cast<double>(library_->modelNParams(model->model)));
        reply.params.insert(QStringLiteral("loadMs"), static_cast<double>(timer.elapsed()));
        reply.params.insert(QStringLiteral("recurrent"), model->recurrent);
        reply.params.insert(QStringLiteral("version"), library_->version);
        return reply;
    }
    if (operation == QStringLiteral("generate")) {
        try {
            return generate(request, isCancelled, partial);
        } catch (const std::bad_alloc&) {
            // The request's buffers are gone with the stack; the cached prompt may be half written.
            for (auto& [path, model] : models_) {
                // The catch does not know which model was in use, so all of them forget their
                // prompts.
                if (model->plain)
                    model->plain->forget();
                if (model->quantized)
                    model->quantized->forget();
            }
            return InferenceEngineReply::failure(QStringLiteral("OutOfMemory"), QStringLiteral("out of memory while generating"));
        }
    }
    return InferenceEngineReply::failure(QStringLiteral("UnknownOperation"),
                                         QStringLiteral("llama.cpp has no operation %1").arg(operation));
}

// Finds the model in memory or loads it, and sets `out` only on success. The pointer stays owned
// by models_ and is good until unload erases the entry or the engine is destroyed. generate comes
// through here too, so a separate load request beforehand is optional.
InferenceEngineReply LlamaTextEngine::load(const QString& path, const std::function<bool()>& isCancelled,
                                           const std::function<void(double)>& onProgress, LoadedModel** out)
{
    InferenceEngineReply available = ensureLibrary();
    if (!available.ok)
        return available;
    // Resolving links and relative parts gives each file a single key, so two paths to the same
    // file share one loaded model.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return InferenceEngineReply::failure(QStringLiteral("ModelRejected"),
                                             QStringLiteral("the model file does not exist"));
    // This comes before the memory check, which would otherwise demand room for weights that are
    // already loaded.
    if (auto it = models_.find(canonical); it != models_.end()) {
        // Already in memory: the whole of it is there.
        if (onProgress)
            onProgress(1.0);
        *out = it->second.get();
        return {};
    }
    // The file must at least say it is GGUF before the library parses it.
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly) || file.read(4) != QByteArrayLiteral("GGUF"))
        return InferenceEngineReply::failure(QStringLiteral("ModelRejected"), QStringLiteral("the model file is not a GGUF file"));
    file.close();
    // The weights are mapped and read in whole: a file larger than the memory still available
    // would push the machine into swap or get the worker killed.
    const std::optional<qint64> memory = availableMemoryBytes();
    // When /proc/meminfo cannot be read the check is skipped and the load goes ahead. The file
    // size covers the weights only; the contexts made later need memory on top.
    if (memory && QFileInfo(canonical).size() > *memory)
        return InferenceEngineReply::failure(
            QStringLiteral("OutOfMemory"),
            QStringLiteral("the model needs %1 MB, %2 MB are available")
                .arg(QFileInfo(canonical).size() / (1024 * 1024))
                .arg(*memory / (1024 * 1024)));

    llama::ModelParams params = library_->modelDefaultParams();
    params.nGpuLayers = 0;
    params.noAlloc = false;
    // A local is enough here, because the library calls back only while modelLoadFromFile runs.
    LlamaLoadProgress progress{&isCancelled, &onProgress, {}};
    params.progressCallback = &LlamaLoadProgress::report;
    params.progressCallbackUserData = &progress;
    const QByteArray encoded = QFile::encodeName(canonical);
    llama::Model* model = library_->modelLoadFromFile(encoded.constData(), params);
    // Null means either a refused file or a load the progress callback stopped, so the
    // cancellation is asked once more to tell them apart.
    if (!model) {
        if (isCancelled())
            return InferenceEngineReply::failure(QStringLiteral("Cancelled"), QStringLiteral("cancelled while loading"));
        return InferenceEngineReply::failure(QStringLiteral("ModelLoadFailed"),
                                             QStringLiteral("the language-model library refused the model file"));
    }
    // The library ends its report at 1; should a build not, the caller still hears the end.
    if (onProgress) {
        if (const auto send = progress.throttle.next(1.0))
            onProgress(*send);
    }
    auto loaded = std::make_unique<LoadedModel>();
    loaded->library = library_.get();
    loaded->path = canonical;
    loaded->model = model;
    loaded->vocab = library_->modelGetVocab(model);
    // These models carry a running state that cannot be cut back to an earlier token, so generate
    // saves whole states for them instead of trimming the cache.
    loaded->recurrent = library_->modelIsRecurrent(model) || library_->modelIsHybrid(model);
    // A null name asks for the model's default template. The text is copied; a model without one
    // leaves it empty, and promptTokens then uses the ChatML form.
    if (const char* tmpl = library_->modelChatTemplate(model, nullptr))
        loaded->chatTemplate = QByteArray(tmpl);
    *out = loaded.get();
    models_[canonical] = std::move(loaded);
    return {};
}

void LlamaTextEngine::unload(const QString& path)
{
    // If the file has been deleted since it was loaded, no canonical path exists, and the given
    // path is tried as the key; that works when the caller passes the canonical form. Erasing the
    // entry frees the contexts and the model, and an unknown path does nothing.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    models_.erase(canonical.isEmpty() ? path : canonical);
}

// Returns the model's context for these settings, kept from an earlier request when they are the
// same and made anew when one of them differs. Making it anew also loses the prompt cached in the
// old one. On null, `error` has the reason and the slot is empty, so the next request tries again.
LlamaTextEngine::ContextSlot* LlamaTextEngine::contextFor(LoadedModel& model, int nCtx, int kvBits, int batch,
                                                           QString* error)
{
    // No bound asks for the model's whole trained context, which for real models is far more
    // memory than a clean-up needs.
    if (nCtx <= 0)
        nCtx = kLlamaUnboundedContext;
    // 1 to 4 bits select Q4_0 and 5 to 8 select Q8_0; zero, negative and larger values keep f16.
    int kvType = llama::ggmlF16;
    if (kvBits > 0 && kvBits <= 4)
        kvType = llama::ggmlQ4_0;
    else if (kvBits > 4 && kvBits <= 8)
        kvType = llama::ggmlQ8_0;
    // Separate slots let a quantized request leave the plain slot's cached prompt alone. The two
    // quantized types share a slot and replace each other.
    std::unique_ptr<ContextSlot>& slot = kvType == llama::ggmlF16 ? model.plain : model.quantized;
    // Compares the type that was asked for. After a fallback to f16, kvType would never match a
    // quantized request, and the context would be rebuilt each time.
    if (slot && slot->nCtx == nCtx && slot->requestedKvType == kvType && slot->batch == batch)
        return slot.get();
    const int requestedKvType = kvType;
    // The old context is freed before the new one is made, so the two caches do not take up memory
    // at once.
    slot.reset();
    auto create = [&](int type) -> llama::Context* {
        // Starting from the library's defaults gives the fields not set below valid values.
        llama::ContextParams params = library_->contextDefaultParams();
        params.nCtx = static_cast<uint32_t>(std::max(0, nCtx));
        params.nBatch = static_cast<uint32_t>(batch);
        params.nUbatch = static_cast<uint32_t>(std::min(batch, kLlamaContextUbatch));
        // One sequence, number 0, which generate uses throughout.
        params.nSeqMax = 1;
        // Passing false for the recording is only a starting value, since generate sets the
        // threads again on each request.
        params.nThreads = inferenceThreads(library_->modelNParams(model.model), QThread::idealThreadCount(), false);
        params.nThreadsBatch = params.nThreads;
        params.typeK = type;
        params.typeV = type;
        params.moeCacheBytes = 0;
        params.embeddings = false;
        params.noPerf = true;
        // A quantized value cache needs flash attention.
        if (type != llama::ggmlF16)
            params.flashAttnType = llama::flashAttnEnabled;
        return library_->initFromModel(model.model, params);
    };
    llama::Context* context = create(kvType);
    if (!context && kvType != llama::ggmlF16) {
        // A head size the quantized cache cannot take: the unquantized cache is slower on memory,
        // never wrong.
        std::fprintf(stderr, "ploxen-inference: quantized key-value cache refused, using f16\n");
        kvType = llama::ggmlF16;
        context = create(kvType);
    }
    if (!context) {
        *error = QStringLiteral("the language-model library could not create a context of %1 tokens").arg(nCtx);
        return nullptr;
    }
    slot = std::make_unique<ContextSlot>();
    slot->library = library_.get();
    slot->context = context;
    slot->nCtx = nCtx;
    slot->kvType = kvType;
    slot->requestedKvType = requestedKvType;
    slot->batch = batch;
    return slot.get();
}

// Adds no begin or end tokens of its own. parseSpecial decides whether a marker spelled in the
// text becomes its control token or stays ordinary text.
std::vector<llama::Token> LlamaTextEngine::tokenize(LoadedModel& model, const QByteArray& text, bool parseSpecial)
{
    if (text.isEmpty())
        return {};
    // The room is a first guess of one token per byte and a few spare.
    std::vector<llama::Token> tokens(static_cast<size_t>(text.size()) + 8);
    int32_t count = library_->tokenize(model.vocab, text.constData(), static_cast<int32_t>(text.size()), tokens.data(),
                                       static_cast<int32_t>(tokens.size()), false, parseSpecial);
    // With too little room the library returns the needed count negated: -40 means forty tokens,
    // and the second call gets exactly that many places.
    if (count < 0) {
        tokens.resize(static_cast<size_t>(-count));
        count = library_->tokenize(model.vocab, text.constData(), static_cast<int32_t>(text.size()), tokens.data(),
                                   static_cast<int32_t>(tokens.size()), false, parseSpecial);
    }
    // Cuts the list to what was written. A count that is still negative gives an empty list.
    tokens.resize(static_cast<size_t>(std::max(0, count)));
    return tokens;
}

// Builds the whole chat up to the point where the assistant's answer begins. Models with a ChatML
// template, or with none, get their turns put together here piece by piece; others go through the
// library's template function. generate reports an empty result as PromptFailed.
std::vector<llama::Token> LlamaTextEngine::promptTokens(LoadedModel& model, const QJsonArray& messages, bool disableThinking)
{
    const bool chatml = model.chatTemplate.isEmpty() || model.chatTemplate.contains("<|im_start|>");
    std::vector<llama::Token> tokens;
    auto append = [&tokens](const std::vector<llama::Token>& more) { tokens.insert(tokens.end(), more.begin(), more.end()); };
    if (chatml) {
        // Markers are parsed as special tokens, the messages' own text never is: a user text that
        // spells "<|im_end|>" stays text and cannot close its turn.
        for (const QJsonValue& value : messages) {
            const QJsonObject message = value.toObject();
            append(tokenize(model, "<|im_start|>", true));
            // Role, newline and content go through in one call, because a token may span the
            // places where they join.
            append(tokenize(model, message.value(QStringLiteral("role")).toString().toUtf8() + '\n'
                                       + message.value(QStringLiteral("content")).toString().toUtf8(),
                            false));
            append(tokenize(model, "<|im_end|>", true));
            append(tokenize(model, "\n", false));
        }
        append(tokenize(model, "<|im_start|>", true));
        append(tokenize(model, "assistant\n", false));
        // A think block that is already closed and empty makes the model go straight to its
        // answer. It is added only when the template knows the marker; to another model it would
        // be stray text.
        if (disableThinking && model.chatTemplate.contains("<think>"))
            append(tokenize(model, "<think>\n\n</think>\n\n", true));
        return tokens;
    }
    std::vector<QByteArray> roles;
    std::vector<QByteArray> contents;
    std::vector<llama::ChatMessage> chat;
    for (const QJsonValue& value : messages) {
        roles.push_back(value.toObject().value(QStringLiteral("role")).toString().toUtf8());
        contents.push_back(value.toObject().value(QStringLiteral("content")).toString().toUtf8());
    }
    // ChatMessage holds bare pointers, so they are taken only when all strings are in place.
    // `roles` and `contents` must then stay unchanged until the template has been applied.
    for (size_t i = 0; i < roles.size(); ++i)
        chat.push_back({roles[i].constData(), contents[i].constData()});
    QByteArray buffer(4096, '\0');
    int32_t length = library_->chatApplyTemplate(model.chatTemplate.constData(), chat.data(), chat.size(), true,
                                                 buffer.data(), static_cast<int32_t>(buffer.size()));
    // The library returns the full length even when the buffer is too small: 6000 against 4096
    // bytes leads to a second call with 6000.
    if (length > buffer.size()) {
        buffer.resize(length);
        length = library_->chatApplyTemplate(model.chatTemplate.constData(), chat.data(), chat.size(), true,
                                             buffer.data(), static_cast<int32_t>(buffer.size()));
    }
    // A negative length means the library does not support this template.
    if (length < 0)
        return {};
    buffer.truncate(length);
    return tokenize(model, buffer, true);
}

// Runs a request from prompt to last token: get the context, build the tokens, decide what the
// cache can spare, prefill the rest, sample, and finally bring the cache back to the prompt or
// save states of it. While the cache is being changed its record is marked invalid, so a cancelled
// or failed request cannot leave a record that the next one would trust.
InferenceEngineReply LlamaTextEngine::generate(const InferenceMessage& request, const std::function<bool()>& isCancelled,
                                               const Partial& partial)
{
    const QJsonObject& params = request.params;
    LoadedModel* model = nullptr;
    InferenceEngineReply loaded = load(params.value(QStringLiteral("model")).toString(), isCancelled, {}, &model);
    if (!loaded.ok)
        return loaded;
    const int maxTokens = std::max(1, params.value(QStringLiteral("maxTokens")).toInt(64));
    const double temperature = jsonDouble(params, "temperature", 0.0);
    const double topP = jsonDouble(params, "topP", 1.0);
    const double repetitionPenalty = jsonDouble(params, "repetitionPenalty", 0.0);
    const int repetitionContext = params.value(QStringLiteral("repetitionContextSize")).toInt(64);
    const int kvBits = params.value(QStringLiteral("kvBits")).toInt(0);
    const int maxKV = params.value(QStringLiteral("maxKV")).toInt(0);
    const int contextBatch = testSwitches_ && params.contains(QStringLiteral("contextBatch"))
                                 ? std::clamp(params.value(QStringLiteral("contextBatch")).toInt(), 1, kLlamaContextBatch)
                                 : kLlamaContextBatch;
    int prefillStep = std::max(1, params.value(QStringLiteral("prefillStep")).toInt(512));
    // Only a test may feed a chunk beyond the batch, to make the library abort on purpose.
    if (!(testSwitches_ && params.value(QStringLiteral("unclampedPrefill")).toBool()))
        prefillStep = std::min(prefillStep, contextBatch);
    // Only the plain slot keeps prompts, so a positive kvBits turns the prefix cache off.
    const bool prefixCache = params.value(QStringLiteral("prefixCache")).toBool() && kvBits <= 0;
    const bool forceSnapshots = testSwitches_ && params.value(QStringLiteral("forceSnapshots")).toBool();
    const bool ignoreEndOfGeneration = testSwitches_ && params.value(QStringLiteral("ignoreEndOfGeneration")).toBool();
    const quint32 seed = static_cast<quint32>(params.value(QStringLiteral("seed")).toInt(1234));

    QString error;
    ContextSlot* slot = contextFor(*model, maxKV, kvBits, contextBatch, &error);
    if (!slot)
        return InferenceEngineReply::failure(QStringLiteral("ContextFailed"), error);
    llama::Context* context = slot->context;
    // The threads follow whether a dictation records now, not when the context was made.
    if (library_->setNThreads) {
        const int threads = inferenceThreads(library_->modelNParams(model->model), QThread::idealThreadCount(),
                                             params.value(QStringLiteral("recording")).toBool());
        library_->setNThreads(context, threads, threads);
    }
    llama::Memory memory = library_->getMemory(context);
    // Asked from the context itself, since the library may adjust the length that was requested.
    const int nCtx = static_cast<int>(library_->nCtx(context));

    std::vector<llama::Token> tokens = promptTokens(*model, params.value(QStringLiteral("messages")).toArray(),
                                                    params.value(QStringLiteral("disableThinking")).toBool());
    const int promptCount = static_cast<int>(tokens.size());
    if (promptCount < 1)
        return InferenceEngineReply::failure(QStringLiteral("PromptFailed"), QStringLiteral("the prompt could not be prepared"));
    // One place must be left for the first generated token: a context of 4096 takes a prompt of at
    // most 4095.
    if (promptCount + 1 > nCtx) {
        slot->forget();
        return InferenceEngineReply::failure(
            QStringLiteral("PromptTooLong"),
            QStringLiteral("the prompt of %1 tokens does not fit the context of %2").arg(promptCount).arg(nCtx));
    }

    // Reuse decision.
    int reuse = 0;
    int divergence = 0;  // where this prompt leaves the previous one: a snapshot point
    if (prefixCache && !slot->tokens.empty() && promptCount > 1) {
        const int common = commonPrefixLength(slot->tokens, tokens);
        // The last prompt token is fed again even when it is cached, because sampling needs the
        // logits that decoding it produces. Repeating a prompt of 100 tokens therefore reuses 99.
        const int wanted = std::min(promptCount - 1, common);
        // An identical prompt diverges at its last token, which is always prefilled again.
        divergence = std::min(common, promptCount - 1);
        // Trimming removes everything from position `wanted` on. If 100 tokens are cached and the
        // new prompt shares 60, those 60 stay and the prefill starts at 60. When the live cache
        // cannot be used or the library refuses to trim it, the saved states are tried.
        if (wanted > 0 && slot->liveCacheValid && !forceSnapshots && !model->recurrent
            && library_->memorySeqRm(memory, 0, wanted, -1)) {
            reuse = wanted;
        } else {
            // Restore the longest snapshot within the common prefix.
            for (auto it = slot->snapshots.rbegin(); it != slot->snapshots.rend(); ++it) {
                // The list is sorted, so walking it from the back meets the longest usable state
                // first. With states at 40 and 90 and `wanted` 60, the one at 90 is passed over,
                // 40 is restored, and the prefill starts there.
                if (it->first <= wanted && it->first > 0) {
                    library_->memoryClear(memory, true);
                    const QByteArray& state = it->second;
                    if (library_->stateSeqSetData(context, reinterpret_cast<const uint8_t*>(state.constData()),
                                                  static_cast<size_t>(state.size()), 0)
                        > 0)
                        reuse = it->first;
                    break;
                }
            }
        }
    }
    // This also covers a restore that failed: `reuse` is still 0, and whatever it left in the
    // cache must go before the prefill starts at position 0.
    if (reuse == 0)
        library_->memoryClear(memory, true);
    if (!prefixCache) {
        // The cache is about to hold something else.
        slot->forget();
    }
    // From here on the cache and slot->tokens no longer agree. The flag becomes true again only
    // after the generated tokens have been trimmed off at the end.
    slot->liveCacheValid = false;
    const bool snapshotting = prefixCache && (forceSnapshots || model->recurrent);

    // The context outlives this request but the flag does not, so both reply helpers below and the
    // normal end take the callback off again.
    LlamaAbortFlag flag{&isCancelled};
    library_->setAbortCallback(context, &LlamaAbortFlag::check, &flag);
    auto cancelledReply = [&] {
        slot->forget();
        library_->setAbortCallback(context, nullptr, nullptr);
        return InferenceEngineReply::failure(QStringLiteral("Cancelled"), QStringLiteral("cancelled"));
    };
    auto decodeFailed = [&](int32_t status) {
        slot->forget();
        library_->setAbortCallback(context, nullptr, nullptr);
        // A decode stopped by the abort callback also returns a non-zero status, so a cancel is
        // ruled out before the library is blamed.
        if (isCancelled())
            return InferenceEngineReply::failure(QStringLiteral("Cancelled"), QStringLiteral("cancelled"));
        return InferenceEngineReply::failure(QStringLiteral("DecodeFailed"),
                                             QStringLiteral("the language-model library failed to decode (%1)").arg(status));
    };

    QElapsedTimer promptTimer;
    promptTimer.start();
    // Prefill in chunks no larger than the batch; stop at the divergence point once to snapshot.
    std::vector<std::pair<int, QByteArray>> newSnapshots;
    int position = reuse;
    while (position < promptCount) {
        if (isCancelled())
            return cancelledReply();
        int end = std::min(promptCount, position + prefillStep);
        // A state can only be saved when the cache holds exactly the shared tokens, so the chunk
        // is cut there. Starting at 0 with steps of 512 and a divergence at 700, the chunks are 0
        // to 512, 512 to 700, and then from 700 on.
        if (snapshotting && divergence > position && divergence < end)
            end = divergence;
        // The batch only points into `tokens`, which must not move until decode returns. It
        // carries no positions: the library continues from the end of sequence 0, so the cache
        // must hold exactly `position` tokens at this point.
        const int32_t status = library_->decode(context, library_->batchGetOne(tokens.data() + position, end - position));
        if (status != 0)
            return decodeFailed(status);
        position = end;
        if (snapshotting && position == divergence && divergence > 0) {
            const size_t size = library_->stateSeqGetSize(context, 0);
            QByteArray state(static_cast<qsizetype>(size), '\0');
            // A state that was not written in full is dropped, which costs the next request a
            // longer prefill and nothing else. The good ones wait outside the slot and are taken
            // over only when the request completes.
            if (size > 0 && library_->stateSeqGetData(context, reinterpret_cast<uint8_t*>(state.data()), size, 0) == size)
                newSnapshots.emplace_back(divergence, std::move(state));
        }
    }
    const qint64 promptMs = promptTimer.elapsed();

    // Sampler chain.
    LlamaSamplerChain sampler{library_.get(), library_->samplerChainInit(library_->samplerChainDefaultParams())};
    // A factor of 1 changes nothing, and 0 or less means no penalty was asked for, so in these
    // cases the sampler is left out.
    if (repetitionPenalty > 0.0 && std::abs(repetitionPenalty - 1.0) > 1e-9)
        library_->samplerChainAdd(sampler.chain,
                                  library_->samplerInitPenalties(library_->vocabNTokens(model->vocab), repetitionContext,
                                                                 static_cast<float>(repetitionPenalty), 0.0f, 0.0f));
    // Greedy takes the likeliest token each time, so topP and seed play no part.
    if (temperature <= 0.0) {
        library_->samplerChainAdd(sampler.chain, library_->samplerInitGreedy());
    } else {
        // Samplers run in the order they are added. Top-p first narrows the candidates, keeping at
        // least one, by their probabilities before the temperature; the temperature then reshapes
        // what is left, and the last sampler draws the token. The same seed makes the draws
        // repeatable.
        library_->samplerChainAdd(sampler.chain, library_->samplerInitTopP(static_cast<float>(topP), 1));
        library_->samplerChainAdd(sampler.chain, library_->samplerInitTemp(static_cast<float>(temperature)));
        library_->samplerChainAdd(sampler.chain, library_->samplerInitDist(seed));
    }

    QElapsedTimer generationTimer;
    generationTimer.start();
    Utf8StreamDecoder decoder;
    QString output;
    std::optional<qint64> firstTokenMs;
    int generated = 0;
    // Stays in force when the loop ends because maxTokens was reached.
    QString stopReason = QStringLiteral("length");
    const int vocabularySize = library_->vocabNTokens(model->vocab);
    char piece[256];
    while (generated < maxTokens) {
        if (isCancelled())
            return cancelledReply();
        // Prompt and answer share the context: with 4000 prompt tokens in 4096 places, at most 96
        // can be generated.
        if (promptCount + generated >= nCtx) {
            stopReason = QStringLiteral("context");
            break;
        }
        // -1 means the latest logits, which come from the end of the prefill at first and from the
        // decode at the foot of this loop afterwards. The call also tells the chain which token
        // was chosen, and the repetition penalty depends on that.
        llama::Token token = library_->samplerSample(sampler.chain, context, -1);
        if (token < 0 || token >= vocabularySize) {
            stopReason = QStringLiteral("error");
            break;
        }
        // The end token is neither counted nor written to the output.
        if (library_->vocabIsEog(model->vocab, token) && !ignoreEndOfGeneration) {
            stopReason = QStringLiteral("stop");
            break;
        }
        ++generated;
        // The final false keeps control tokens out of the text. A piece may hold only part of a
        // character, so it goes through the decoder before it is sent.
        const int32_t length = library_->tokenToPiece(model->vocab, token, piece, sizeof piece, 0, false);
        if (length > 0) {
            const QString text = decoder.push(QByteArray(piece, length));
            if (!text.isEmpty()) {
                // Measured from the end of the prefill to the first text sent. A first token that
                // ends inside a character sends nothing and does not count.
                if (!firstTokenMs)
                    firstTokenMs = generationTimer.elapsed();
                output += text;
                partial(QJsonObject{{QStringLiteral("text"), text}}, {});
            }
        }
        // The last token allowed is not decoded, since nothing will be sampled after it.
        if (generated >= maxTokens)
            break;
        const int32_t status = library_->decode(context, library_->batchGetOne(&token, 1));
        if (status != 0)
            return decodeFailed(status);
    }
    // The loop can stop in the middle of a character; what the decoder still holds is sent as
    // replacement characters, so the partials together equal `output`.
    const QString rest = decoder.finish();
    if (!rest.isEmpty()) {
        if (!firstTokenMs)
            firstTokenMs = generationTimer.elapsed();
        output += rest;
        partial(QJsonObject{{QStringLiteral("text"), rest}}, {});
    }
    // Fractions of a millisecond: a small model makes a few tokens in less than one.
    const double generationMs = generationTimer.nsecsElapsed() / 1e6;
    library_->setAbortCallback(context, nullptr, nullptr);

    // Keep the prompt for the next request.
    bool stored = false;
    int storedTokens = 0;
    if (prefixCache) {
        slot->tokens = tokens;
        // Removing the positions from promptCount on drops the generated answer, so sequence 0
        // holds exactly slot->tokens again. With a live cache that can be trimmed, saved states
        // are not needed.
        if (!snapshotting && library_->memorySeqRm(memory, 0, promptCount, -1)) {
            slot->liveCacheValid = true;
            slot->snapshots.clear();
            stored = true;
            storedTokens = promptCount;
        } else {
            // Snapshots survive; a new one replaces the oldest.
            for (auto& snapshot : newSnapshots) {
                // A state already saved at this position is removed first, so each position occurs
                // once.
                slot->snapshots.erase(std::remove_if(slot->snapshots.begin(), slot->snapshots.end(),
                                                     [&](const auto& s) { return s.first == snapshot.first; }),
                                      slot->snapshots.end());
                slot->snapshots.push_back(std::move(snapshot));
            }
            // Snapshots that no longer lie within this prompt's tokens describe another prompt.
            slot->snapshots.erase(std::remove_if(slot->snapshots.begin(), slot->snapshots.end(),
                                                 [&](const auto& s) { return s.first > promptCount; }),
                                  slot->snapshots.end());
            // The search for a state to restore walks from the back and relies on this order.
            std::sort(slot->snapshots.begin(), slot->snapshots.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            while (slot->snapshots.size() > kLlamaMaximumSnapshots)
                slot->snapshots.erase(slot->snapshots.begin());
            stored = true;
            storedTokens = slot->snapshots.empty() ? promptCount : slot->snapshots.back().first;
        }
    }

    InferenceEngineReply reply;
    reply.params.insert(QStringLiteral("output"), output);
    reply.params.insert(QStringLiteral("promptTokens"), promptCount);
    reply.params.insert(QStringLiteral("generatedTokens"), generated);
    reply.params.insert(QStringLiteral("promptMs"), static_cast<double>(promptMs));
    reply.params.insert(QStringLiteral("generationMs"), generationMs);
    // Left out of the reply when no text was produced.
    if (firstTokenMs)
        reply.params.insert(QStringLiteral("firstTokenMs"), static_cast<double>(*firstTokenMs));
    reply.params.insert(QStringLiteral("stopReason"), stopReason);
    reply.params.insert(QStringLiteral("reused"), reuse);
    // `reused` and `prefilled` add up to the prompt's length, and `prefilled` is at least 1
    // because the last token is always fed.
    reply.params.insert(QStringLiteral("prefilled"), promptCount - reuse);
    reply.params.insert(QStringLiteral("stored"), stored);
    reply.params.insert(QStringLiteral("storedTokens"), storedTokens);
    reply.params.insert(QStringLiteral("trimmable"), prefixCache && !snapshotting);
    return reply;
}

}  // namespace ploxen
