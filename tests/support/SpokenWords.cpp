#include "support/SpokenWords.h"

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"

#include "platform/WavFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <iostream>
#include <optional>

namespace ploxen::test {

bool writeSpokenWords(const QString& words, const QString& path, const QString& voice, int wordsPerMinute)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (program.isEmpty())
        return false;
    QStringList arguments;
    if (!voice.isEmpty())
        arguments << QStringLiteral("-v") << voice;
    arguments << QStringLiteral("-s") << QString::number(wordsPerMinute) << QStringLiteral("-w") << path << words;
    QProcess espeak;
    espeak.start(program, arguments);
    // A WAV file of its header alone holds no speech.
    return espeak.waitForFinished(60000) && espeak.exitStatus() == QProcess::NormalExit && espeak.exitCode() == 0
           && QFileInfo(path).size() > 44;
}

namespace {

// `speech` with `milliseconds` more quiet before it, written beside it; the path, or none.
std::optional<QString> spokenLater(const QString& speech, int milliseconds)
{
    if (milliseconds == 0)
        return speech;
    auto audio = WavFile::read(speech);
    if (!audio.ok())
        return std::nullopt;
    const auto quiet = size_t(audio.value().sampleRate * milliseconds / 1000.0);
    for (std::vector<float>& channel : audio.value().channels)
        channel.insert(channel.begin(), quiet, 0.0f);
    const QString path = speech + QStringLiteral(".later-%1ms.wav").arg(milliseconds);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(WavFile::encodePcm16(audio.value())) < 0)
        return std::nullopt;
    return path;
}

}  // namespace

bool sayWakePhraseUntilHeard(PloxenOnDesktop& desktop, const QString& speech, const QString& words, int attempts)
{
    using namespace std::chrono_literals;
    const QString window = QStringLiteral("[WakeWord] Listening started");
    const QString detected = QStringLiteral("Wake word detected: '");
    // Heard now, not at an earlier saying of the phrase in the same run.
    const qsizetype heardBefore = desktop.logText().count(detected);
    const auto heard = [&] { return desktop.logText().count(detected) > heardBefore; };
    // When each try played, for the log's windows to be read against when the phrase is missed.
    QElapsedTimer clock;
    clock.start();
    QStringList account;
    const auto missed = [&](const QString& why) {
        std::cerr << "The wake phrase was not heard: " << why.toStdString() << "\n  " << account.join(QStringLiteral("\n  ")).toStdString()
                  << "\n  the sound server's recordings: " << desktop.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")}).toStdString()
                  << std::endl;
        return false;
    };
    for (int attempt = 0; attempt < attempts && !heard(); ++attempt) {
        // Whether the spotter's score for a phrase passes its threshold can turn on the pace it
        // was said at and on where its 10 ms frames fall, and a file played into the sound
        // server's periodic clock lands on the same frames every time. A person says it again
        // differently: each try after the first is said at another pace and comes later within
        // the frame, half a frame from the one before and then between those. Written before
        // its window opens, so that it is played as the window opens.
        static constexpr int kPace[] = {120, 130, 140, 125, 135, 120, 130, 140, 125, 135};
        static constexpr int kLaterWithinTheFrameMs[] = {0, 5, 2, 7, 4, 9, 1, 6, 3, 8};
        const QString spoken = attempt == 0 ? speech : speech + QStringLiteral(".try-%1.wav").arg(attempt + 1);
        if (attempt > 0 && !writeSpokenWords(words, spoken, QStringLiteral("en-us"), kPace[attempt % 10]))
            return missed(QStringLiteral("espeak-ng could not say the words again"));
        const auto later = spokenLater(spoken, kLaterWithinTheFrameMs[attempt % 10]);
        if (!later)
            return missed(QStringLiteral("the spoken words could not be written again"));
        const qsizetype before = desktop.logText().count(window);
        if (!waitUntil([&] { return desktop.logText().count(window) > before; }, 20s))
            return missed(QStringLiteral("no listening window opened"));
        const qsizetype said = desktop.logText().count(window);
        const qint64 opened = clock.elapsed();
        if (!desktop.play(*later))
            return missed(desktop.error());
        const qint64 played = clock.elapsed();
        // Heard, or its window closed and the next one opened without it.
        waitUntil([&] { return heard() || desktop.logText().count(window) > said; }, 20s);
        account << QStringLiteral("try %1 (%2 words a minute, %3 ms later): window %4 opened at %5 ms, played until %6 ms, next window or detection at %7 ms")
                       .arg(attempt + 1)
                       .arg(kPace[attempt % 10])
                       .arg(kLaterWithinTheFrameMs[attempt % 10])
                       .arg(said)
                       .arg(opened)
                       .arg(played)
                       .arg(clock.elapsed());
    }
    return heard() || missed(QStringLiteral("%1 tries").arg(attempts));
}

}  // namespace ploxen::test
