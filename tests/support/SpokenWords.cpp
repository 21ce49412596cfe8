#include "support/SpokenWords.h"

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

}  // namespace ploxen::test
