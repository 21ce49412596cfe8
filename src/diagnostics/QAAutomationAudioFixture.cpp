/*
 * Finds, checks and loads the WAV fixture that stands in for a microphone recording in an
 * automation run. The path policy turns a request into a resolved path, the loader opens that path
 * again and reads it with a size limit, and the header parser supplies the duration. That duration
 * later shapes the capture evidence. The steps signal refusal through an empty optional or an
 * error text.
 */
#include "diagnostics/QAAutomationAudioFixture.h"

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "platform/WavFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ploxen {

namespace QAAutomationAudioFixturePolicy {

std::optional<QString> fixturePath(const QAAutomationAudioDictationRequest& request, const QProcessEnvironment& environment)
{
    if (!QAAutomationAutorunPolicy::isMasterSwitchOn(environment))
        return std::nullopt;
    if (!QAAutomationAudioDictationRequest::isValidFixtureName(request.fixtureBasename))
        return std::nullopt;
    const QString rootText = environment.value(QAAutomationAutorunPolicy::kAudioFixtureRoot).trimmed();
    if (rootText.isEmpty() || !QDir::isAbsolutePath(rootText))
        return std::nullopt;
    const QFileInfo rootInfo(rootText);
    // The canonical path is empty when the folder does not exist, and otherwise has its links
    // resolved, which makes the comparison of parents below meaningful.
    const QString root = rootInfo.canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return std::nullopt;
    const QString candidate = QFileInfo(QDir(root).filePath(request.fixtureBasename)).canonicalFilePath();
    if (candidate.isEmpty())
        return std::nullopt;
    const QFileInfo info(candidate);
    // The parent has to be the root itself, so a file in a subfolder is refused as well. The
    // suffix is that of the resolved file, not of a link pointing to it.
    if (QDir::cleanPath(info.absolutePath()) != root || info.suffix().toLower() != QLatin1String("wav"))
        return std::nullopt;
    if (!info.isFile() || info.size() < 1 || info.size() > maximumFileSizeBytes)
        return std::nullopt;
    return candidate;
}

AudioCaptureEvidence captureEvidence(double durationSeconds)
{
    const double buffers = std::ceil(durationSeconds * 50.0);
    // Clamping comes before the conversion because a huge double does not fit the integer. 1.5 s
    // gives 75 buffers, 0 s gives 1, and a duration that is not finite gives the maximum.
    const qint64 count = std::isfinite(buffers) ? qint64(std::clamp(buffers, 1.0, 1'000'000.0)) : 1'000'000;
    AudioCaptureEvidence evidence;
    evidence.inputDeviceName = QStringLiteral("QA Audio Fixture");
    evidence.inputDeviceUniqueID = QStringLiteral("tuskel.qa.audio.fixture");
    evidence.isVirtualInputDevice = false;
    evidence.bufferCount = count;
    evidence.voicedBufferCount = count;
    evidence.averageRMS = 0.1f;
    evidence.peakRMS = 0.25f;
    return evidence;
}

}  // namespace QAAutomationAudioFixturePolicy

namespace QAAutomationWAVMetadata {

std::optional<double> durationSeconds(const QByteArray& data)
{
    const auto u16 = [&data](qint64 at) { return qFromLittleEndian<quint16>(data.constData() + at); };
    const auto u32 = [&data](qint64 at) { return qFromLittleEndian<quint32>(data.constData() + at); };
    if (data.size() < 12 || std::memcmp(data.constData(), "RIFF", 4) != 0 || std::memcmp(data.constData() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // Sizes are widened to 64 bits so that adding offsets to a 32-bit size cannot wrap. The least
    // accepted size, 12, is the WAVE word plus one chunk header; bytes beyond the RIFF size are
    // ignored.
    const qint64 riffSize = u32(4);
    const qint64 end = riffSize + 8;
    if (riffSize < 12 || data.size() < end)
        return std::nullopt;

    bool haveFormat = false;
    bool haveData = false;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    qint64 dataSize = 0;
    qint64 offset = 12;
    // Goes on while an 8-byte chunk header still fits, since offset <= riffSize is the same as
    // offset + 8 <= end.
    while (offset <= riffSize) {
        if (offset + 8 > end)
            return std::nullopt;
        const char* id = data.constData() + offset;
        const qint64 size = u32(offset + 4);
        const qint64 body = offset + 8;
        if (body + size > end)
            return std::nullopt;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // The fields read below take up 16 bytes, and format tag 1 is integer PCM. Should the
            // chunk appear twice, the later one counts.
            if (size < 16 || u16(body) != 1)
                return std::nullopt;
            channels = u16(body + 2);
            sampleRate = u32(body + 4);
            byteRate = u32(body + 8);
            blockAlign = u16(body + 12);
            bitsPerSample = u16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            dataSize = size;
            haveData = true;
        }
        offset = body + size;
        // RIFF pads odd chunks to an even length without counting the pad byte: a 5-byte body is
        // followed by one more byte.
        if (size % 2 == 1) {
            if (offset + 1 > end)
                return std::nullopt;
            offset += 1;
        }
    }
    if (!haveFormat || !haveData || dataSize == 0 || sampleRate == 0 || channels == 0 || bitsPerSample == 0
        || bitsPerSample % 8 != 0)
        return std::nullopt;
    // For 16 kHz mono at 16 bits the block is 2 bytes and the byte rate 32,000, so 64,000 data
    // bytes last 2 s. The check also rules out a zero byte rate before the division.
    if (blockAlign == 0 || blockAlign != channels * bitsPerSample / 8 || qint64(byteRate) != qint64(blockAlign) * sampleRate
        || dataSize % blockAlign != 0)
        return std::nullopt;
    const double duration = double(dataSize) / double(byteRate);
    if (!(duration > 0) || !std::isfinite(duration))
        return std::nullopt;
    return duration;
}

}  // namespace QAAutomationWAVMetadata

Result<QAAutomationAudioFixturePayload, QString> loadQAAutomationAudioFixture(const QString& path)
{
    // The path was checked before; what is opened now must still be that regular file, not a link
    // or a pipe put there meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failure(QStringLiteral("Could not read the fixture: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failure(QStringLiteral("Could not read the fixture: not a regular file"));
    }
    QFile file;
    // From a successful open on, the QFile owns the descriptor and closes it; after a failed one
    // it must be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failure(QStringLiteral("Could not read the fixture: %1").arg(file.errorString()));
    }
    // Never read more than one byte past the limit, whatever the file has grown to meanwhile.
    const QByteArray data = file.read(QAAutomationAudioFixturePolicy::maximumFileSizeBytes + 1);
    if (data.isEmpty() || data.size() > QAAutomationAudioFixturePolicy::maximumFileSizeBytes)
        return failure(QStringLiteral("The fixture file is corrupt: %1 bytes").arg(data.size()));
    const auto duration = QAAutomationWAVMetadata::durationSeconds(data);
    if (!duration || !WavFile::decode(data))
        return failure(QStringLiteral("The fixture file is corrupt: no PCM WAV header"));
    return QAAutomationAudioFixturePayload{data, *duration};
}

}  // namespace ploxen
