// The wake phrase on a real desktop (see support/PloxenOnDesktop.h): with wake-phrase listening
// on in the user's stored settings, the application's name said into the microphone ("Hey
// Ploxen, take a note ...", spoken by espeak-ng) is heard by the on-device spotter, and what
// follows it, recognised by the cloud transcription of the loopback backend, is done as said: the
// note is stored with its own words. Nobody holds a key.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/SpokenWords.h"
#include "support/StoredHistory.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(WakePhraseOnDesktop, HeyPloxenSaidIntoTheMicrophoneTakesTheNoteThatFollowsIt)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString speech = desktop.workPath(QStringLiteral("hey-ploxen.wav"));
    if (!test::writeSpokenWords(QStringLiteral("Hey Ploxen, take a note the spare key is under the blue pot"), speech))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    // Listening for the wake phrase is the user's stored choice; the dictation is in English.
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("wakeWordEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("language"), QStringLiteral("string"), QStringLiteral("en")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto stored = [&](const QString& key) {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), key) : QList<QJsonObject>{};
    };
    // What the cloud hears of the speech after the phrase.
    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("take a note the spare key is under the blue pot")},
                            {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("en")}}}}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));

    // Listening runs in windows: the phrase is said as one opens, as a user who is not heard says
    // it again.
    const QString detected = QStringLiteral("Wake word detected: '");
    ASSERT_TRUE(test::sayWakePhraseUntilHeard(desktop, speech)) << log();
    const QString line = desktop.logText().mid(desktop.logText().indexOf(detected)).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(line.contains(QStringLiteral("ploxen"))) << line.toStdString();

    // The note holds the words said after the phrase, and not the phrase.
    QStringList notes;
    const bool noted = test::waitUntil([&] {
        notes.clear();
        for (const QJsonObject& entry : stored(QStringLiteral("notes")))
            notes << entry.value(QStringLiteral("text")).toString();
        return std::any_of(notes.begin(), notes.end(), [](const QString& note) {
            return note.contains(QStringLiteral("the spare key is under the blue pot"), Qt::CaseInsensitive)
                   && !note.contains(QStringLiteral("ploxen"), Qt::CaseInsensitive);
        });
    }, 45s);
    EXPECT_TRUE(noted) << notes.join(QLatin1Char('|')).toStdString() << "\n" << log();
    // Nothing was typed where the user works.
    EXPECT_EQ(desktop.fieldText(), QString()) << log();
}

}  // namespace
