// The pocketsphinx form of the streaming recognizer: keyphrase spotting over the US English
// acoustic model and dictionary of Debian's pocketsphinx-en-us.

#include "platform/StreamingSpeechRecognizer.h"

#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/OnDemandLibrary.h"
#include "platform/RecognizerResampler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include <pocketsphinx.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace ploxen {

namespace {

const QString kPocketSphinxTag = QStringLiteral("[WakeWord]");

// pocketsphinx, sphinxbase and what they map (BLAS, LAPACK, Fortran's runtime: 1.5 MB) are
// loaded while a wake-phrase task runs, not in every process: the phrases are off unless the
// user turns them on. Declarations from the headers, addresses from the library.
#define PLOXEN_POCKETSPHINX_CALLS(X)                                                                 \
    X(cmd_ln_init) X(cmd_ln_free_r) X(ckd_free) X(ps_args) X(ps_init) X(ps_free) X(ps_lookup_word) \
        X(ps_add_word) X(ps_set_kws) X(ps_set_search) X(ps_start_utt) X(ps_end_utt) X(ps_process_raw) X(ps_get_hyp)

struct PocketSphinxCalls {
#define PLOXEN_POCKETSPHINX_MEMBER(name) decltype(&::name) name = nullptr;
    PLOXEN_POCKETSPHINX_CALLS(PLOXEN_POCKETSPHINX_MEMBER)
#undef PLOXEN_POCKETSPHINX_MEMBER
    OnDemandLibrary::Lease lease;

    // Loads the library; false (and nothing held) when it or one of its functions is missing.
    bool load()
    {
        static OnDemandLibrary library({QStringLiteral("libpocketsphinx.so.3")});
        lease = library.acquire();
        bool complete = bool(lease);
#define PLOXEN_POCKETSPHINX_RESOLVE(name) complete = complete && (name = lease.function<decltype(::name)>(#name)) != nullptr;
        PLOXEN_POCKETSPHINX_CALLS(PLOXEN_POCKETSPHINX_RESOLVE)
#undef PLOXEN_POCKETSPHINX_RESOLVE
        if (!complete)
            *this = {};
        return complete;
    }
};
#undef PLOXEN_POCKETSPHINX_CALLS

// Pronunciations of the application's name, its former name (still said, and in stored wake
// phrases) and their spoken variants, which no dictionary has. "ploxen" rhymes with "oxen" after
// a "pl".
const QHash<QString, QString>& pocketSphinxBrandPronunciations()
{
    static const QHash<QString, QString> words{
        {QStringLiteral("ploxen"), QStringLiteral("P L AA K S AH N")},
        {QStringLiteral("tuskel"), QStringLiteral("T AH S K AH L")}, {QStringLiteral("tuskol"), QStringLiteral("T AH S K AO L")},
        {QStringLiteral("tuskl"), QStringLiteral("T AH S K L")},     {QStringLiteral("tuskal"), QStringLiteral("T AH S K AE L")},
        {QStringLiteral("tusker"), QStringLiteral("T AH S K ER")},
    };
    return words;
}

QString pocketSphinxModelFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("PLOXEN_POCKETSPHINX_MODEL");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef PLOXEN_POCKETSPHINX_MODELDIR
    return QStringLiteral(PLOXEN_POCKETSPHINX_MODELDIR "/en-us");
#else
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
#endif
}

// Detection threshold of a key phrase: sensitivity 0.3 → 1e-30 (strict) .. 0.95 → 1e-45.
QString pocketSphinxThreshold(float sensitivity)
{
    const double s = std::clamp(double(sensitivity), 0.3, 0.95);
    const int exponent = int(std::lround(30.0 + (s - 0.3) / 0.65 * 15.0));
    return QStringLiteral("1e-%1").arg(exponent);
}

class PocketSphinxRecognizer final : public StreamingSpeechRecognizer {
public:
    explicit PocketSphinxRecognizer(QString modelFolder) : modelFolder_(std::move(modelFolder))
    {
        const QDir dir(modelFolder_);
        available_ = QFile::exists(dir.filePath(QStringLiteral("en-us/mdef"))) && QFile::exists(dir.filePath(QStringLiteral("cmudict-en-us.dict")));
    }

    ~PocketSphinxRecognizer() override
    {
        std::lock_guard<std::mutex> lock(lock_);
        releaseLocked();
    }

    bool isAvailable() const override { return available_; }
    bool supportsOnDeviceRecognition() const override { return true; }
    // Keyphrase spotting names the phrase only.
    bool spotsPhrasesOnly() const override { return true; }

    void startTask(const QStringList& keyphrases, float sensitivity, ResultHandler handler) override
    {
        std::lock_guard<std::mutex> lock(lock_);
        releaseLocked();
        const quint64 task = ++currentTask_;
        handler_ = std::move(handler);
        const QDir dir(modelFolder_);
        const QByteArray hmm = QFile::encodeName(dir.filePath(QStringLiteral("en-us")));
        const QByteArray dict = QFile::encodeName(dir.filePath(QStringLiteral("cmudict-en-us.dict")));
        if (!sphinx_.load()) {
            LogLine(kPocketSphinxTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("pocketsphinx could not be loaded"));
            report(task, std::nullopt, QStringLiteral("the speech recognizer could not be started"));
            return;
        }
        cmd_ln_t* config = sphinx_.cmd_ln_init(nullptr, sphinx_.ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(), "-logfn",
                                       "/dev/null", nullptr);
        decoder_ = config ? sphinx_.ps_init(config) : nullptr;
        if (config)
            sphinx_.cmd_ln_free_r(config);
        if (!decoder_) {
            report(task, std::nullopt, QStringLiteral("the speech recognizer could not be started"));
            return;
        }
        // Every word must be known; the brand word and its variants get their pronunciations.
        QStringList lines;
        for (const QString& phrase : keyphrases) {
            bool known = true;
            for (const QString& word : phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QByteArray bytes = word.toUtf8();
                char* found = sphinx_.ps_lookup_word(decoder_, bytes.constData());
                if (found) {
                    sphinx_.ckd_free(found);
                    continue;
                }
                const auto brand = pocketSphinxBrandPronunciations().constFind(word);
                if (brand == pocketSphinxBrandPronunciations().constEnd()) {
                    known = false;
                    break;
                }
                sphinx_.ps_add_word(decoder_, bytes.constData(), brand->toUtf8().constData(), TRUE);
            }
            if (known && !phrase.isEmpty())
                lines.append(phrase + QStringLiteral(" /") + pocketSphinxThreshold(sensitivity) + QLatin1Char('/'));
        }
        if (lines.isEmpty()) {
            report(task, std::nullopt, QStringLiteral("none of the wake phrases can be spotted"));
            releaseLocked();
            return;
        }
        const QString folder = QDir(AppPaths::runtime()).filePath(QStringLiteral("ploxen-wakeword"));
        AppPaths::ensurePrivateFolder(folder);
        keyphraseFile_ = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".kws"));
        AppPaths::writeFileAtomically(keyphraseFile_, lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        const QByteArray path = QFile::encodeName(keyphraseFile_);
        if (sphinx_.ps_set_kws(decoder_, "wake", path.constData()) < 0 || sphinx_.ps_set_search(decoder_, "wake") < 0 || sphinx_.ps_start_utt(decoder_) < 0) {
            report(task, std::nullopt, QStringLiteral("the wake phrases could not be set up"));
            releaseLocked();
            return;
        }
    }

    void append(const AudioInputBlock& block) override
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (!decoder_)
            return;
        const std::vector<int16_t> samples = resampler_.process(block);
        if (samples.empty())
            return;
        sphinx_.ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, FALSE);
        int32 score = 0;
        const char* hypothesis = sphinx_.ps_get_hyp(decoder_, &score);
        if (hypothesis && *hypothesis) {
            const QString text = QString::fromUtf8(hypothesis).trimmed();
            // A spotted phrase is reported once; the next utterance starts clean.
            sphinx_.ps_end_utt(decoder_);
            sphinx_.ps_start_utt(decoder_);
            report(currentTask_, StreamingRecognitionResult{text, {0.9f}, block.timestamp}, std::nullopt);
        }
    }

    void endAudio() override
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (decoder_)
            sphinx_.ps_end_utt(decoder_);
    }

    void cancelTask() override
    {
        std::lock_guard<std::mutex> lock(lock_);
        ++currentTask_;
        handler_ = nullptr;
        releaseLocked();
    }

private:
    // Called with the lock held; the handler runs later on the main thread, only if the task is
    // still current then.
    void report(quint64 task, std::optional<StreamingRecognitionResult> result, std::optional<QString> error)
    {
        ResultHandler handler = handler_;
        std::weak_ptr<bool> alive = alive_;
        postToMainThread([this, alive, task, handler, result, error] {
            if (alive.expired() || !handler)
                return;
            {
                std::lock_guard<std::mutex> lock(lock_);
                if (task != currentTask_)
                    return;
            }
            handler(result, error);
        });
    }

    void releaseLocked()
    {
        if (decoder_) {
            sphinx_.ps_free(decoder_);
            decoder_ = nullptr;
        }
        // The decoder was the library's last user.
        sphinx_ = {};
        resampler_.reset();
        if (!keyphraseFile_.isEmpty()) {
            FileRemoval::removeFile(QFileInfo(keyphraseFile_).absolutePath(), keyphraseFile_);
            keyphraseFile_.clear();
        }
    }

    QString modelFolder_;
    bool available_ = false;
    std::mutex lock_;
    PocketSphinxCalls sphinx_;
    ps_decoder_t* decoder_ = nullptr;
    RecognizerResampler resampler_;
    quint64 currentTask_ = 0;
    ResultHandler handler_;
    QString keyphraseFile_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<StreamingSpeechRecognizer> StreamingSpeechRecognizer::forLocale(const QString& localeIdentifier)
{
    // Only a US English model exists; English in any region is served by it.
    if (!localeIdentifier.toLower().startsWith(QStringLiteral("en")))
        return nullptr;
    return std::make_unique<PocketSphinxRecognizer>(pocketSphinxModelFolder());
}

}  // namespace ploxen
