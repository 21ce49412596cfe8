#include "support/SpokenWords.h"

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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
    for (int attempt = 0; attempt < attempts && !heard(); ++attempt) {
        const qsizetype before = desktop.logText().count(window);
        if (!waitUntil([&] { return desktop.logText().count(window) > before; }, 20s))
            return false;
        const qsizetype said = desktop.logText().count(window);
        if (!desktop.play(speech))
            return false;
        // Heard, or its window closed and the next one opened without it.
        waitUntil([&] { return heard() || desktop.logText().count(window) > said; }, 20s);
    }
    return heard();
}

}  // namespace ploxen::test
