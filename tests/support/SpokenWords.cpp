#include "support/SpokenWords.h"

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <iostream>

namespace ploxen::test {

bool writeSpokenWords(const QString& words, const QString& path, const QString& voice)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (program.isEmpty())
        return false;
    QStringList arguments;
    if (!voice.isEmpty())
        arguments << QStringLiteral("-v") << voice;
    arguments << QStringLiteral("-s") << QStringLiteral("120") << QStringLiteral("-w") << path << words;
    QProcess espeak;
    espeak.start(program, arguments);
    // A WAV file of its header alone holds no speech.
    return espeak.waitForFinished(60000) && espeak.exitStatus() == QProcess::NormalExit && espeak.exitCode() == 0
           && QFileInfo(path).size() > 44;
}

bool sayWakePhraseUntilHeard(PloxenOnDesktop& desktop, const QString& speech, int attempts)
{
    using namespace std::chrono_literals;
    const QString window = QStringLiteral("[WakeWord] Listening started");
    const QString detected = QStringLiteral("Wake word detected: '");
    const auto heard = [&] { return desktop.logText().contains(detected); };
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
        const qsizetype before = desktop.logText().count(window);
        if (!waitUntil([&] { return desktop.logText().count(window) > before; }, 20s))
            return missed(QStringLiteral("no listening window opened"));
        const qsizetype said = desktop.logText().count(window);
        const qint64 opened = clock.elapsed();
        if (!desktop.play(speech))
            return missed(desktop.error());
        const qint64 played = clock.elapsed();
        // Heard, or its window closed and the next one opened without it.
        waitUntil([&] { return heard() || desktop.logText().count(window) > said; }, 20s);
        account << QStringLiteral("try %1: window %2 opened at %3 ms, played until %4 ms, next window or detection at %5 ms")
                       .arg(attempt + 1)
                       .arg(said)
                       .arg(opened)
                       .arg(played)
                       .arg(clock.elapsed());
    }
    return heard() || missed(QStringLiteral("%1 tries").arg(attempts));
}

}  // namespace ploxen::test
