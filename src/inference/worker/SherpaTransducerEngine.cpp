/*
 * Answers load, decode and unload requests by driving the sherpa-onnx C functions. Both load and
 * decode go through the private `load`, which opens the library on first use, then finds a
 * recognizer in a most-recently-used list or checks the folder and creates one. `decode` converts
 * the samples, runs them through a fresh stream and returns the text with timings. The list owns
 * the recognizers, and each needs the library object to be destroyed.
 */
#include "inference/worker/SherpaTransducerEngine.h"

#include "inference/worker/TransducerModelCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace ploxen {

namespace {

constexpr int kSherpaSampleRate = 16000;
// At most this many recognizers stay loaded; the least recently used goes first.
constexpr size_t kSherpaMaximumLoaded = 3;
// Below this a model folder decodes on one thread (the published models weigh hundreds of MB).
constexpr qint64 kSherpaSmallModelBytes = 16 * 1024 * 1024;

// What the folder's files weigh, weights kept beside the graphs included.
qint64 modelFolderBytes(const QString& folder)
{
    // Counts the files directly in the folder, not those in subfolders. A folder that does not
    // exist weighs 0 and so gets one thread.
    qint64 total = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        total += file.size();
    return total;
}

}  // namespace

// Owns one recognizer and borrows the library that must destroy it, so each entry has to go before
// `library_` does.
struct SherpaTransducerEngine::LoadedRecognizer {
    QString key;
    const sherpa::OfflineRecognizer* recognizer = nullptr;
    SherpaOnnxLibrary* library = nullptr;
    ~LoadedRecognizer()
    {
        if (recognizer && library)
            library->destroyOfflineRecognizer(recognizer);
    }
};

SherpaTransducerEngine::SherpaTransducerEngine(bool allowUncheckedModels)
    : allowUncheckedModels_(allowUncheckedModels)
{
}

SherpaTransducerEngine::~SherpaTransducerEngine()
{
    // Destroys the recognizers while `library_` still exists, since their destructor calls through
    // it.
    loaded_.clear();
}

int SherpaTransducerEngine::decodingThreads(qint64 modelBytes)
{
    if (modelBytes < kSherpaSmallModelBytes)
        return 1;
    // With 8 hardware threads this gives 6; with 2 or fewer the lower bound of 1 applies.
    return std::max(1, QThread::idealThreadCount() - 2);
}

InferenceEngineReply SherpaTransducerEngine::handle(const InferenceMessage& request,
                                                    const std::function<bool()>& isCancelled, const Partial&)
{
    if (request.operation == QStringLiteral("load")) {
        const sherpa::OfflineRecognizer* recognizer = nullptr;
        qint64 loadMs = 0;
        // Prepares the greedy recognizer only. A later decode with hotwords has another key and
        // creates its own.
        InferenceEngineReply reply = load(request.params, &recognizer, &loadMs, false);
        if (reply.ok)
            reply.params.insert(QStringLiteral("loadMs"), static_cast<double>(loadMs));
        return reply;
    }
    if (request.operation == QStringLiteral("decode"))
        return decode(request, isCancelled);
    if (request.operation == QStringLiteral("unload")) {
        // Frees the folder's recognizers (every decoding method); the next request loads again.
        const QString prefix = request.params.value(QStringLiteral("model")).toString() + QLatin1Char('|');
        const auto before = loaded_.size();
        loaded_.remove_if([&prefix](const std::unique_ptr<LoadedRecognizer>& entry) { return entry->key.startsWith(prefix); });
        InferenceEngineReply reply;
        reply.params.insert(QStringLiteral("unloaded"), static_cast<double>(before - loaded_.size()));
        return reply;
    }
    return InferenceEngineReply::failure(QStringLiteral("UnknownOperation"),
                                         QStringLiteral("sherpa-onnx has no operation %1").arg(request.operation));
}

// On success `recognizer` is borrowed from `loaded_` and stays valid until its entry is evicted or
// unloaded. `loadMs` is 0 when the recognizer was already there.
InferenceEngineReply SherpaTransducerEngine::load(const QJsonObject& params, const sherpa::OfflineRecognizer** recognizer,
                                                  qint64* loadMs, bool withHotwords)
{
    // The library is tried once per engine. After a failure each request gets the remembered
    // reason, even if the library has been installed since.
    if (!libraryTried_) {
        libraryTried_ = true;
        library_ = SherpaOnnxLibrary::open(SherpaOnnxLibrary::defaultPath(), &libraryError_);
    }
    if (!library_)
        return InferenceEngineReply::failure(QStringLiteral("EngineUnavailable"), libraryError_);

    const QString folder = params.value(QStringLiteral("model")).toString();
    const int expectedFeatureDim = params.value(QStringLiteral("featureDim")).toInt(0);
    const QString method = withHotwords ? QStringLiteral("modified_beam_search") : QStringLiteral("greedy_search");
    // Uses the dimension as requested, not the one found in the files, so a request without it (0)
    // and one with 128 get separate entries.
    const QString key = folder + QLatin1Char('|') + QString::number(expectedFeatureDim) + QLatin1Char('|') + method;
    for (auto it = loaded_.begin(); it != loaded_.end(); ++it) {
        if ((*it)->key == key) {
            // Moves the entry to the front, which marks it as the most recently used; splicing
            // relinks the node and leaves the recognizer as it is.
            loaded_.splice(loaded_.begin(), loaded_, it);
            *recognizer = loaded_.front()->recognizer;
            *loadMs = 0;
            return {};
        }
    }

    QElapsedTimer timer;
    timer.start();
    const TransducerModelFiles files = TransducerModelFiles::inFolder(folder);
    int featureDim = expectedFeatureDim;
    // Needs both the engine's setting and the request's wish; a request alone cannot turn the
    // checks off.
    const bool trustFiles = allowUncheckedModels_ && params.value(QStringLiteral("trustFiles")).toBool();
    if (!trustFiles) {
        QString error;
        const auto facts = TransducerModelCheck::check(files, expectedFeatureDim, &error);
        if (!facts)
            return InferenceEngineReply::failure(QStringLiteral("ModelRejected"), error);
        featureDim = facts->featureDim;
    }

    // These arrays own the characters the configuration points to, so they must stay in scope
    // until the create call has returned.
    const QByteArray encoder = files.encoder.toUtf8();
    const QByteArray decoder = files.decoder.toUtf8();
    const QByteArray joiner = files.joiner.toUtf8();
    const QByteArray tokens = files.tokens.toUtf8();
    const QByteArray methodBytes = method.toUtf8();
    sherpa::OfflineRecognizerConfig config;
    // Clears the unused model families and every pointer not set below; otherwise the library
    // would read stray addresses from them.
    std::memset(&config, 0, sizeof config);
    config.feat.sampleRate = kSherpaSampleRate;
    // 128 stands in when no dimension is known, for example when the checks are skipped and the
    // request names none.
    config.feat.featureDim = featureDim > 0 ? featureDim : 128;
    config.transducerEncoder = encoder.constData();
    config.transducerDecoder = decoder.constData();
    config.transducerJoiner = joiner.constData();
    config.tokens = tokens.constData();
    config.numThreads = decodingThreads(modelFolderBytes(folder));
    config.debug = 0;
    config.provider = "cpu";
    config.modelType = "nemo_transducer";
    config.decodingMethod = methodBytes.constData();
    // These two values matter for beam search; greedy search does not use them.
    config.maxActivePaths = 4;
    config.hotwordsScore = 1.5f;
    const sherpa::OfflineRecognizer* created = library_->createOfflineRecognizer(&config);
    if (!created)
        return InferenceEngineReply::failure(QStringLiteral("ModelLoadFailed"),
                                             QStringLiteral("the recognizer library refused the model folder"));
    auto entry = std::make_unique<LoadedRecognizer>();
    entry->key = key;
    entry->recognizer = created;
    entry->library = library_.get();
    loaded_.push_front(std::move(entry));
    // Runs after the insertion, so a fourth recognizer briefly exists beside the other three. The
    // new one is at the front and is never the one removed.
    while (loaded_.size() > kSherpaMaximumLoaded)
        loaded_.pop_back();
    *recognizer = created;
    *loadMs = timer.elapsed();
    return {};
}

InferenceEngineReply SherpaTransducerEngine::decode(const InferenceMessage& request, const std::function<bool()>& isCancelled)
{
    QStringList hotwords;
    // Collapses white space and drops blank lines and values that are not strings. If nothing
    // remains, the decode is greedy, as if no hotwords had been sent.
    for (const QJsonValue& line : request.params.value(QStringLiteral("hotwords")).toArray()) {
        const QString text = line.toString().simplified();
        if (!text.isEmpty())
            hotwords.append(text);
    }
    const sherpa::OfflineRecognizer* recognizer = nullptr;
    qint64 loadMs = 0;
    InferenceEngineReply loadReply = load(request.params, &recognizer, &loadMs, !hotwords.isEmpty());
    if (!loadReply.ok)
        return loadReply;
    // Asked after loading, which may take long. It is the only check, so a decode that has begun
    // runs to its end.
    if (isCancelled())
        return InferenceEngineReply::failure(QStringLiteral("Cancelled"), QStringLiteral("cancelled before decoding"));

    // Two bytes per sample; an odd last byte is ignored.
    const qsizetype sampleCount = request.payload.size() / 2;
    std::vector<float> samples(static_cast<size_t>(sampleCount));
    const auto* raw = reinterpret_cast<const uchar*>(request.payload.constData());
    // Reads little-endian on any host and without needing alignment. Dividing by 32768 maps -32768
    // to -1.0 and 16384 to 0.5.
    for (qsizetype i = 0; i < sampleCount; ++i)
        samples[static_cast<size_t>(i)] = static_cast<float>(qFromLittleEndian<qint16>(raw + 2 * i)) / 32768.0f;

    // Started after loading and conversion, so `decodeMs` covers only the work on the stream.
    QElapsedTimer timer;
    timer.start();
    const QByteArray hotwordBytes = hotwords.join(QLatin1Char('\n')).toUtf8();
    const sherpa::OfflineStream* stream = hotwords.isEmpty()
                                              ? library_->createOfflineStream(recognizer)
                                              : library_->createOfflineStreamWithHotwords(recognizer, hotwordBytes.constData());
    if (!stream)
        return InferenceEngineReply::failure(QStringLiteral("DecodeFailed"), QStringLiteral("no stream could be created"));
    QString text;
    // An empty payload skips the recognizer and succeeds with empty text; the stream is still
    // destroyed below.
    if (!samples.empty()) {
        library_->acceptWaveformOffline(stream, kSherpaSampleRate, samples.data(), static_cast<int32_t>(samples.size()));
        library_->decodeOfflineStream(recognizer, stream);
        if (const sherpa::OfflineRecognizerResult* result = library_->getOfflineStreamResult(stream)) {
            // Copies the text into a QString before the result that owns it is released.
            text = QString::fromUtf8(result->text ? result->text : "");
            library_->destroyOfflineRecognizerResult(result);
        }
    }
    library_->destroyOfflineStream(stream);
    InferenceEngineReply reply;
    reply.params.insert(QStringLiteral("text"), text);
    reply.params.insert(QStringLiteral("loadMs"), static_cast<double>(loadMs));
    reply.params.insert(QStringLiteral("decodeMs"), static_cast<double>(timer.elapsed()));
    // Tells whether hotwords remained after the clean-up, not whether the request carried the
    // field.
    reply.params.insert(QStringLiteral("boosted"), !hotwords.isEmpty());
    return reply;
}

}  // namespace ploxen
