// The road table (support/CommandRoads.h) on every road at once: each row of each kind, said on
// every road that takes its kind, has the row's effect there (the reminder due at the moment said,
// the to-do, the note, the timers as the command leaves them, the card waiting, the file change,
// the refusal), and the same answer on each of them, and the same records stored (a reminder and the
// note made with it, field by field); on a road that does not take its kind it does what that road
// does instead.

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
        std::optional<std::pair<Road, Effect>> first;
        for (Road road : kRoads) {
            if (!takes(road, row.kind))
                continue;
            const Effect seen = test::effectOf(road, row);
            if (const QString why = row.mismatch(seen, now()); !why.isEmpty())
                wrong << QStringLiteral("%1 on the %2: %3").arg(row.told(), name(road), why);
            else if (!first)
                first = {road, seen};
            else if (answeredAlike(row.kind) && statement(seen.answer) != statement(first->second.answer))
                wrong << QStringLiteral("%1: the %2 answered \"%3\", the %4 \"%5\"")
                             .arg(row.told(), name(first->first), first->second.answer, name(road), seen.answer);
            else if (seen.stored != first->second.stored)
                wrong << QStringLiteral("%1: the %2 stored %3, the %4 %5")
                             .arg(row.told(), name(first->first), first->second.stored, name(road), seen.stored);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong of " << all.size() << " rows:\n" << wrong.join(u'\n').toStdString();
}

}  // namespace
}  // namespace ploxen

