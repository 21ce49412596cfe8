/*
 * Records microphone audio through Qt on a thread of its own and hands it to a caller's handler as
 * blocks of float samples, one channel after another. The public class looks up the device and
 * picks its format on the calling thread, then runs the worker's call on the capture thread and
 * blocks until it returns. The worker holds the one open source and reads it in one of two roles:
 * with a handler set, blocks go to that capture; with the device only kept warm, they feed a
 * pre-roll that the next start delivers first. Warmth, the pre-roll's age and the running flag are
 * atomics, so they can be asked without crossing threads. Because the crossing blocks, a block
 * handler must not call start, stop, prewarm or release itself: it runs on the capture thread,
 * which would then wait for itself.
 */
#include "platform/QtAudioInput.h"

#include "platform/AudioPreRoll.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cstring>

namespace ploxen {

namespace {

const QString kQtAudioInputTag = QStringLiteral("[AudioInput]");

// How much audio the source gathers before it hands it over. Qt's PulseAudio backend polls on this
// period and asks the server for fragments of this size (its own default is 50 ms): a capture that
// starts just after a poll waits up to one period for its first live audio.
constexpr int kQtAudioInputFragmentMicroseconds = 20000;

// Asks Qt for the current inputs on every call, so an id kept from an earlier list gives nullopt
// once its device is unplugged.
std::optional<QAudioDevice> findDevice(const QString& id)
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    for (const QAudioDevice& device : inputs) {
        if (QString::fromUtf8(device.id()) == id)
            return device;
    }
    return std::nullopt;
}

// Float at the device's own rate and channel count when it takes it, else its preferred format.
QAudioFormat captureFormat(const QAudioDevice& device)
{
    const QAudioFormat preferred = device.preferredFormat();
    QAudioFormat wanted = preferred;
    wanted.setSampleFormat(QAudioFormat::Float);
    // Only the sample type differs from the preferred format, so the test is whether the device
    // takes float at its own rate and channel count.
    if (wanted.isValid() && device.isFormatSupported(wanted))
        return wanted;
    if (preferred.isValid() && preferred.sampleFormat() != QAudioFormat::Unknown)
        return preferred;
    // An invalid format is the "nothing usable" answer; callers test isValid() before going on.
    return {};
}

AudioSampleFormat sampleFormatOf(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::Float: return AudioSampleFormat::float32;
    case QAudioFormat::Int16: return AudioSampleFormat::int16;
    case QAudioFormat::Int32: return AudioSampleFormat::int32;
    default: return AudioSampleFormat::other;
    }
}

AudioInputFormat formatOf(const QAudioDevice& device, const QAudioFormat& format)
{
    return {double(format.sampleRate()), format.channelCount(), sampleFormatOf(format.sampleFormat()),
            QString::fromUtf8(device.id())};
}

// Reads one channel of an interleaved frame as a float in about -1 to 1. The bytes are copied out
// with memcpy since the frame may start at any address. Integers are divided by their negative
// full scale: for Int16, -32768 gives -1.0 and 16384 gives 0.5.
float sampleAt(const char* frame, int channel, QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::Float: {
        float v;
        std::memcpy(&v, frame + channel * 4, 4);
        return v;
    }
    case QAudioFormat::Int16: {
        qint16 v;
        std::memcpy(&v, frame + channel * 2, 2);
        return float(v) / 32768.0f;
    }
    case QAudioFormat::Int32: {
        qint32 v;
        std::memcpy(&v, frame + channel * 4, 4);
        // Divided as a double, which holds every 32-bit integer exactly, so rounding to float
        // happens once, at the end.
        return float(double(v) / 2147483648.0);
    }
    case QAudioFormat::UInt8:
        // Unsigned bytes have their silence at 128: 128 gives 0.0, 0 gives -1.0 and 192 gives 0.5.
        return (float(quint8(frame[channel])) - 128.0f) / 128.0f;
    default:
        return 0.0f;
    }
}

}  // namespace

// Owns the QAudioSource; lives on the capture thread, where every one of its calls runs.
class AudioCaptureWorker : public QObject {
public:
    AudioCaptureWorker()
        : preRoll_(AudioInput::kPreRollMaxAge)
    {
    }

    bool isWarm() const { return warm_; }
    // Reads handler_, which is not atomic, so this is for the capture thread only.
    bool isCapturing() const { return bool(handler_); }
    bool hasPreRoll() const
    {
        // Loaded once, so the test for none and the age are taken from the same value even if the
        // capture thread stores a new one in between.
        const SteadyTime::rep newest = preRollNewest_;
        return newest != 0
            && std::chrono::steady_clock::now() - SteadyTime(SteadyTime::duration(newest)) <= AudioInput::kPreRollMaxAge;
    }

    Result<void, AudioInputError> prewarm(const QAudioDevice& device, const QAudioFormat& format)
    {
        // A device already open in this format is left alone, so a capture running on it goes on
        // and merely gains the warm flag. Any other device is released first, which also ends a
        // capture on it.
        if (!isOpenOn(device, format)) {
            release();
            auto opened = open(device, format);
            if (!opened)
                return opened;
        }
        warm_ = true;
        return {};
    }

    Result<void, AudioInputError> start(const QAudioDevice& device, const QAudioFormat& format,
                                        AudioInput::BlockHandler handler)
    {
        // Ends a previous capture first: its handler gets the last audio, and a source that is not
        // warm is closed.
        stop();
        if (warm_ && isOpenOn(device, format)) {
            // The audio from just before the start, then everything that arrived after the last
            // read: nothing between the two is lost.
            handler_ = std::move(handler);
            const auto preRoll = preRoll_.recent(std::chrono::steady_clock::now());
            // Emptied before delivery, so a later capture cannot be given the same audio again.
            clearPreRoll();
            if (preRoll)
                handler_(*preRoll);
            // The handler can therefore run before start returns, while the caller's thread is
            // still blocked; it must not wait for that thread.
            readAvailable();
            return {};
        }
        // Also clears the warm flag, so a source opened below is closed again by the next stop
        // unless prewarm is called meanwhile.
        release();
        auto opened = open(device, format);
        if (!opened)
            return opened;
        handler_ = std::move(handler);
        return {};
    }

    void stop()
    {
        // Audio that has arrived but was not read yet still belongs to this capture, so it is
        // delivered before the handler is dropped.
        if (handler_)
            readAvailable();
        handler_ = nullptr;
        if (!warm_)
            close();
    }

    void release()
    {
        handler_ = nullptr;
        warm_ = false;
        close();
    }

private:
    // Open on `device` in `format` and still delivering (a source that failed since is stopped).
    bool isOpenOn(const QAudioDevice& device, const QAudioFormat& format) const
    {
        return source_ && deviceId_ == device.id() && format_ == format && source_->state() != QAudio::StoppedState
            && source_->error() == QAudio::NoError;
    }

    Result<void, AudioInputError> open(const QAudioDevice& device, const QAudioFormat& format)
    {
        source_ = new QAudioSource(device, format, this);
        // The size follows from the format: 20 ms of stereo float at 48000 Hz is 960 frames of 8
        // bytes, 7680 bytes.
        source_->setBufferSize(format.bytesForDuration(kQtAudioInputFragmentMicroseconds));
        io_ = source_->start();
        if (!io_) {
            // Taken before the source is deleted. The device list and the format are then asked
            // again to tell a vanished device or a changed format from any other failure.
            const QAudio::Error error = source_->error();
            delete source_;
            source_ = nullptr;
            const bool stillThere = findDevice(QString::fromUtf8(device.id())).has_value();
            if (!stillThere)
                return failure(AudioInputError{AudioInputError::Kind::noDevice, QStringLiteral("The input device is gone")});
            if (!device.isFormatSupported(format))
                return failure(AudioInputError{AudioInputError::Kind::formatNotSupported,
                                               QStringLiteral("The input device no longer takes its format")});
            return failure(AudioInputError{AudioInputError::Kind::openFailed,
                                           QStringLiteral("The input device could not be opened (error %1)").arg(int(error))});
        }
        deviceId_ = device.id();
        format_ = format;
        blockFormat_ = formatOf(device, format);
        pending_.clear();
        clearPreRoll();
        // The device belongs to the source, so this connection ends when the source is deleted.
        QObject::connect(io_, &QIODevice::readyRead, this, [this] { readAvailable(); });
        return {};
    }

    void close()
    {
        if (!source_)
            return;
        source_->stop();
        delete source_;
        source_ = nullptr;
        io_ = nullptr;
        deviceId_.clear();
        pending_.clear();
        // The pre-roll goes with its source, so audio from one device never opens a capture on
        // another.
        clearPreRoll();
    }

    void clearPreRoll()
    {
        preRoll_.clear();
        preRollNewest_ = 0;
    }

    // Everything the source has, in blocks, to the capture's handler, or while none runs to the
    // pre-roll of the next capture.
    void readAvailable()
    {
        if (!io_)
            return;
        // Appended to what the last read left over, as a read may end in the middle of a frame.
        // With 8-byte frames, 20 bytes make 2 frames and the last 4 bytes wait for the next read.
        pending_.append(io_->readAll());
        const int bytesPerFrame = format_.bytesPerFrame();
        if (bytesPerFrame <= 0)
            return;
        const int channels = format_.channelCount();
        const qsizetype frames = pending_.size() / bytesPerFrame;
        qsizetype done = 0;
        while (done < frames) {
            // A long read is split so that no block exceeds the limit; were it 1000 frames, 2500
            // would go out as 1000, 1000 and 500.
            const int count = int(std::min<qsizetype>(frames - done, AudioInput::kMaxBlockFrames));
            AudioInputBlock block;
            block.format = blockFormat_;
            block.frameCount = count;
            // The time of delivery, not of recording: blocks split from one read carry nearly the
            // same time.
            block.timestamp = std::chrono::steady_clock::now();
            block.samples.resize(size_t(count) * size_t(channels));
            const char* base = pending_.constData() + done * bytesPerFrame;
            for (int f = 0; f < count; ++f) {
                const char* frame = base + qsizetype(f) * bytesPerFrame;
                // Turns interleaved frames into one run per channel. With 2 channels and 3 frames,
                // channel 1 of frame 0 lands at index 1 * 3 + 0 = 3.
                for (int c = 0; c < channels; ++c)
                    block.samples[size_t(c) * size_t(count) + size_t(f)] = sampleAt(frame, c, format_.sampleFormat());
            }
            if (handler_) {
                handler_(block);
            } else if (warm_) {
                preRoll_.keep(block);
                preRollNewest_ = preRoll_.newest().time_since_epoch().count();
            }
            done += count;
        }
        // Only whole frames are removed; the rest stays for the next call.
        pending_.remove(0, done * bytesPerFrame);
    }

    // Null while closed. Created, used and deleted on the capture thread.
    QAudioSource* source_ = nullptr;
    QIODevice* io_ = nullptr;
    QByteArray deviceId_;
    QAudioFormat format_;
    AudioInputFormat blockFormat_;
    AudioInput::BlockHandler handler_;
    QByteArray pending_;
    AudioPreRoll preRoll_;
    // Written on the capture thread, read on the main thread: whether the device is warm, and the
    // delivery time of its pre-roll's newest frames (0 for none).
    std::atomic<bool> warm_{false};
    std::atomic<SteadyTime::rep> preRollNewest_{0};
};

struct QtAudioInput::Impl {
    QMediaDevices mediaDevices;
    QThread thread;
    AudioCaptureWorker* worker = nullptr;
    std::function<void()> devicesChanged;
    std::atomic<bool> running{false};
};

QtAudioInput::QtAudioInput()
    : impl_(std::make_unique<Impl>())
{
    assertMainThread("QtAudioInput");
    impl_->thread.setObjectName(QStringLiteral("ploxen-audio-capture"));
    // Made without a parent, since Qt does not move an object that has one to another thread. It
    // is deleted as the thread finishes.
    impl_->worker = new AudioCaptureWorker;
    impl_->worker->moveToThread(&impl_->thread);
    QObject::connect(&impl_->thread, &QThread::finished, impl_->worker, &QObject::deleteLater);
    impl_->thread.start();
    // The handler runs on the thread that made this object, the main thread, not on the capture
    // thread.
    QObject::connect(&impl_->mediaDevices, &QMediaDevices::audioInputsChanged, &impl_->mediaDevices, [this] {
        if (impl_->devicesChanged)
            impl_->devicesChanged();
    });
}

QtAudioInput::~QtAudioInput()
{
    // Closes the source on its own thread while that thread still runs its event loop; the wait
    // below then keeps Impl alive until the thread has ended.
    release();
    impl_->thread.quit();
    impl_->thread.wait();
}

std::vector<AudioInputDevice> QtAudioInput::devices() const
{
    std::vector<AudioInputDevice> out;
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    for (const QAudioDevice& device : inputs)
        out.push_back({QString::fromUtf8(device.id()), device.description()});
    return out;
}

std::optional<AudioInputDevice> QtAudioInput::defaultDevice() const
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return std::nullopt;
    return AudioInputDevice{QString::fromUtf8(device.id()), device.description()};
}

MicrophoneAuthorizationStatus QtAudioInput::authorizationStatus() const
{
    const auto device = defaultDevice();
    // Judged by whether a default input with a usable format exists, so a machine with no
    // microphone also reads as denied.
    return device && inputFormat(*device) ? MicrophoneAuthorizationStatus::authorized : MicrophoneAuthorizationStatus::denied;
}

std::optional<AudioInputFormat> QtAudioInput::inputFormat(const AudioInputDevice& device) const
{
    const auto found = findDevice(device.id);
    if (!found)
        return std::nullopt;
    // The same choice start makes, so the answer matches the blocks as long as the device's
    // formats do not change.
    const QAudioFormat format = captureFormat(*found);
    if (!format.isValid())
        return std::nullopt;
    return formatOf(*found, format);
}

Result<void, AudioInputError> QtAudioInput::prewarm(const AudioInputDevice& device)
{
    const auto found = findDevice(device.id);
    if (!found)
        return failure(AudioInputError{AudioInputError::Kind::noDevice, QStringLiteral("No input device %1").arg(device.id)});
    const QAudioFormat format = captureFormat(*found);
    if (!format.isValid())
        return failure(AudioInputError{AudioInputError::Kind::formatNotSupported,
                                       QStringLiteral("The input device offers no usable format")});
    Result<void, AudioInputError> result;
    bool capturing = false;
    // Capturing locals by reference holds only because this call blocks until the lambda has run.
    QMetaObject::invokeMethod(
        impl_->worker,
        [&] {
            result = impl_->worker->prewarm(*found, format);
            capturing = impl_->worker->isCapturing();
        },
        Qt::BlockingQueuedConnection);
    // Prewarming another device ends a running capture, so the flag is taken from what the worker
    // reports.
    impl_->running = capturing;
    if (!result) {
        LogLine(kQtAudioInputTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Input not kept warm"))
            .kv(QStringLiteral("device"), device.name)
            .kv(QStringLiteral("reason"), result.error().description);
    }
    return result;
}

Result<void, AudioInputError> QtAudioInput::start(const AudioInputDevice& device, BlockHandler handler)
{
    const auto found = findDevice(device.id);
    if (!found)
        return failure(AudioInputError{AudioInputError::Kind::noDevice, QStringLiteral("No input device %1").arg(device.id)});
    const QAudioFormat format = captureFormat(*found);
    if (!format.isValid())
        return failure(AudioInputError{AudioInputError::Kind::formatNotSupported,
                                       QStringLiteral("The input device offers no usable format")});
    Result<void, AudioInputError> result;
    QMetaObject::invokeMethod(
        impl_->worker, [&] { result = impl_->worker->start(*found, format, std::move(handler)); },
        Qt::BlockingQueuedConnection);
    // A failed open leaves this false even if a capture ran before, as the worker has ended that
    // one by then. The early returns above never reach the worker and leave a running capture as
    // it was.
    impl_->running = result.ok();
    if (!result) {
        LogLine(kQtAudioInputTag, QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Capture did not start"))
            .kv(QStringLiteral("device"), device.name)
            .kv(QStringLiteral("reason"), result.error().description);
    }
    return result;
}

void QtAudioInput::stop()
{
    // A stop with nothing running, or a second one, returns here without waiting for the capture
    // thread.
    if (!impl_->running.exchange(false))
        return;
    QMetaObject::invokeMethod(impl_->worker, [this] { impl_->worker->stop(); }, Qt::BlockingQueuedConnection);
}

void QtAudioInput::release()
{
    impl_->running = false;
    QMetaObject::invokeMethod(impl_->worker, [this] { impl_->worker->release(); }, Qt::BlockingQueuedConnection);
}

bool QtAudioInput::isRunning() const
{
    return impl_->running;
}

bool QtAudioInput::isWarm() const
{
    return impl_->worker->isWarm();
}

bool QtAudioInput::hasPreRoll() const
{
    return impl_->worker->hasPreRoll();
}

void QtAudioInput::setDevicesChangedHandler(std::function<void()> handler)
{
    impl_->devicesChanged = std::move(handler);
}

}  // namespace ploxen
