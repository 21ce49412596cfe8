// Alarms said on the AI-command keys as people say them, in English and German, with the paddings
// said around a command: an alarm given a length is that countdown, one given the hour it rings at
// is the wake-up reminder at that hour; a sentence about an alarm asks for nothing.

#include "support/CommandReading.h"
#include "support/EverydayAlarms.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace ploxen;

// Said on Wednesday 12 March at 08:00.
TEST(AlarmCommands, EveryPaddingOfAnAlarmIsTheCountdownOfItsLengthOrTheWakeUpAtItsHour)
{
    const QDateTime now = test::commandReadingNow().toDateTime().toLocalTime();
    const QList<EverydayAlarms::Said> said = EverydayAlarms::padded(EverydayAlarms::spokenPaddings);
    QStringList wrong;
    for (const EverydayAlarms::Said& asked : said) {
        const EverydayAlarms::Alarm& alarm = asked.alarm;
        const QDateTime due = alarm.when.after(now);
        const QString wanted = alarm.seconds > 0 ? QStringLiteral("countdown: %1 s").arg(alarm.seconds)
                                                 : QStringLiteral("reminder: %1 at %2 (in %3 s)")
                                                       .arg(QString::fromUtf8(alarm.called), due.toString(QStringLiteral("HH:mm")))
                                                       .arg(now.secsTo(due));
        if (const QString read = test::commandReading(asked.words, DictationJobInputMode::aiCommand); read != wanted)
            wrong << QStringLiteral("\"%1\"\n    read   %2\n    wanted %3").arg(asked.words, read, wanted);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << said.size() << " wrong:\n" << wrong.mid(0, 40).join(u'\n').toStdString();
    for (const QString& words : EverydayAlarms::aboutAlarms())
        EXPECT_EQ(test::commandReading(words, DictationJobInputMode::aiCommand), QStringLiteral("nothing")) << words.toStdString();
}
