// The road table (support/CommandRoads.h) on every road at once: each row of each kind, said on
// every road that takes its kind, has the row's effect there (the reminder due at the moment said,
// the to-do, the note, the timers as the command leaves them, the card waiting, the file change,
// the refusal), and the same answer on each of them; on a road that does not take its kind it does
// what that road does instead.

#include "support/CommandRoadWorld.h"
#include "support/CommandRoads.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace ploxen {
namespace {

using namespace CommandRoads;

TEST(CommandRoads, EveryRowHasItsEffectAndTheSameAnswerOnEveryRoadThatTakesItsKind)
{
    QStringList wrong;
    const QList<Row> all = rows();
    for (const Row& row : all) {
        std::optional<std::pair<Road, QString>> firstAnswer;
        for (Road road : kRoads) {
            if (!takes(road, row.kind))
                continue;
            const Effect seen = test::effectOf(road, row);
            if (const QString why = row.mismatch(seen, now()); !why.isEmpty())
                wrong << QStringLiteral("%1 on the %2: %3").arg(row.told(), name(road), why);
            else if (!firstAnswer)
                firstAnswer = {road, seen.answer};
            else if (answeredAlike(row.kind) && statement(seen.answer) != statement(firstAnswer->second))
                wrong << QStringLiteral("%1: the %2 answered \"%3\", the %4 \"%5\"")
                             .arg(row.told(), name(firstAnswer->first), firstAnswer->second, name(road), seen.answer);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong of " << all.size() << " rows:\n" << wrong.join(u'\n').toStdString();
}

}  // namespace
}  // namespace ploxen

