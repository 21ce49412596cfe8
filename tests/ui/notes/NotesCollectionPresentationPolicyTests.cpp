// The notes board's pure decisions: paging window, estimated card height, column choice and the
// chip under a drag point.

#include "ui/notes/NotesCollectionPresentationPolicy.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
namespace Policy = ploxen::NotesCollectionPresentationPolicy;

TEST(NotesCollectionPresentationPolicy, PagingWindowSizes)
{
    // A step adds 18 and stops at the total: 24 becomes 42, then 60, and 90 of 100 becomes 100,
    // not 108. A count already above the total is pulled back to it, as with 30 of 20.
    const struct {
        int current, total, next;
    } steps[] = {{-5, 10, 10}, {30, 20, 20}, {24, 100, 42}, {42, 100, 60}, {90, 100, 100}, {0, 0, 0}};
    for (const auto& s : steps)
        EXPECT_EQ(Policy::nextVisibleCount(s.current, s.total), s.next) << s.current << " " << s.total;
    // The first window is the total held between 0 and 24.
    EXPECT_EQ(Policy::initialVisibleCount(-1), 0);
    EXPECT_EQ(Policy::initialVisibleCount(5), 5);
    EXPECT_EQ(Policy::initialVisibleCount(500), 24);

    QList<QUuid> ids;
    for (int i = 0; i < 24; ++i)
        ids << QUuid::createUuid();
    // Prefetching starts with the last six cards. Of 24 ids those are indexes 18 to 23, so 17 is
    // still too early.
    EXPECT_FALSE(Policy::shouldPrefetch(ids[17], ids));
    EXPECT_TRUE(Policy::shouldPrefetch(ids[18], ids));
    // An id that is not in the list asks for nothing, so a card that has just been filtered away
    // cannot grow the window.
    EXPECT_FALSE(Policy::shouldPrefetch(QUuid::createUuid(), ids));
    // With six ids the last six are the whole list, and the very first card already prefetches.
    EXPECT_TRUE(Policy::shouldPrefetch(ids[0], ids.mid(0, 6)));
}

TEST(NotesCollectionPresentationPolicy, EstimatedCardHeights)
{
    const QString hundred(100, QLatin1Char('a'));
    // A card is 76 plus 19 for each line, with 44 characters to a line and at least one line, so
    // no text gives 95. Two tasks add 98 and four add 158; a fifth adds nothing more. Tags add 34.
    // A hundred letters need three lines, since 100 / 44 is a little over two.
    const struct {
        QString text;
        int tasks;
        bool tags;
        double height;
    } cases[] = {
        {QString(), 0, false, 95},
        {hundred, 2, true, 76 + 19 * 3 + 98 + 34},           // 265
        {QStringLiteral("a\n\nb"), 0, false, 76 + 19 * 3},  // empty pieces count a line
        {QString(44, QLatin1Char('x')), 4, false, 76 + 19 + 158},
        {QString(45, QLatin1Char('x')), 5, false, 76 + 38 + 158},
        {QString(2000, QLatin1Char('x')), 0, false, 76 + 19 * 12},  // clamped to 12 lines
        // 44 graphemes of a skin-toned emoji (four code units each) still make one line.
        {QString::fromUtf8("👍🏽").repeated(44), 0, false, 95},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Policy::estimatedCardHeight(c.text, c.tasks, c.tags), c.height) << c.text.left(20).toStdString();
}

TEST(NotesCollectionPresentationPolicy, ColumnsAndDragTargets)
{
    // The lowest column wins, and the leftmost of equals: {95, 120, 95} gives 0. An empty list
    // also gives 0, so callers must not take the result as proof that a column exists.
    EXPECT_EQ(Policy::masonryColumnIndex({}), 0);
    EXPECT_EQ(Policy::masonryColumnIndex({0, 0, 0}), 0);
    EXPECT_EQ(Policy::masonryColumnIndex({95, 0, 0}), 1);
    EXPECT_EQ(Policy::masonryColumnIndex({95, 120, 95}), 0);
    EXPECT_EQ(Policy::masonryColumnIndex({300, 120, 95}), 2);

    // "Item 10" and "Item 2" share one rectangle, so a point on them has to be settled by name.
    // QMap hands out "Item 10" first, and the expected answer is "Item 2": taking the first hit in
    // map order would fail here.
    const QMap<QString, QRectF> chips{{QStringLiteral("Work"), QRectF(0, 0, 60, 30)},
                                      {QStringLiteral("Ideas"), QRectF(70, 0, 60, 30)},
                                      {QStringLiteral("Item 10"), QRectF(200, 0, 40, 30)},
                                      {QStringLiteral("Item 2"), QRectF(200, 0, 40, 30)}};
    const QRectF visible(0, 0, 500, 400);
    // A chip reaches a little past its edge. In the gap between Work (ending at 60) and Ideas
    // (starting at 70), 64 is nearer to Work and 66 nearer to Ideas. Below Work, 5 away still hits
    // and 7 away misses. The last point is just 3 above Work but outside the visible area, so it
    // hits nothing.
    const struct {
        QPointF point;
        std::optional<QString> target;
    } drags[] = {{{30, 15}, QStringLiteral("Work")},   {{64, 15}, QStringLiteral("Work")},   {{66, 15}, QStringLiteral("Ideas")},
                 {{30, 37}, std::nullopt},             {{30, 35}, QStringLiteral("Work")},   {{220, 15}, QStringLiteral("Item 2")},
                 {{30, -3}, std::nullopt}};
    for (const auto& d : drags)
        EXPECT_EQ(Policy::dragTargetCategory(d.point, chips, visible), d.target) << d.point.x() << "," << d.point.y();
    // Names are compared with their case, so "Work" to "work" counts as a move.
    EXPECT_TRUE(Policy::shouldCommitCategoryDrop(QStringLiteral("Work"), QStringLiteral("work")));
    EXPECT_FALSE(Policy::shouldCommitCategoryDrop(QStringLiteral("Work"), QStringLiteral("Work")));
    EXPECT_FALSE(Policy::shouldCommitCategoryDrop(QStringLiteral("Work"), std::nullopt));
}

TEST(NotesCollectionPresentationPolicy, TheDragSummaryIsOneLineCutAt420WithItsEllipsis)
{
    // The limit is 420 characters with the ellipsis counted in: 421 letters are cut to 417 plus
    // three dots, while exactly 420 stay whole. The emoji row has 423 code units but 420 visible
    // characters, so counting code units would cut it wrongly.
    const QString long420 = QString(420, QLatin1Char('x'));
    const struct {
        QString text;
        QString summary;
    } cases[] = {
        {QStringLiteral("  a \n\n b  "), QStringLiteral("a b")},
        {QStringLiteral("Call\tAnna\r\nabout  the offer"), QStringLiteral("Call Anna about the offer")},
        {long420, long420},
        {long420 + QLatin1Char('y'), QString(417, QLatin1Char('x')) + QStringLiteral("...")},
        // Characters as the user sees them: an emoji with its skin tone is one.
        {QString(419, QLatin1Char('x')) + QStringLiteral("\U0001F44B\U0001F3FD"), QString(419, QLatin1Char('x')) + QStringLiteral("\U0001F44B\U0001F3FD")},
        {QString(),  QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Policy::dragSummary(c.text), c.summary) << c.text.left(40).toStdString();
}

TEST(NotesCollectionPresentationPolicy, DragGhostPlacement)
{
    using Policy::GhostPlacement;
    const QSizeF page(1000, 700);
    const QRectF chip(400, 100, 80, 30);
    // While free, the ghost sits 16 right of and below the pointer. At 900 it would end at 1216,
    // past the page's 1000, so it flips to 900 - 16 - 300 = 584; near the bottom it is held 12
    // above the edge, with 188 taken as its height. A drop centres the shrunken ghost on the chip:
    // half of 300 * 0.04 is 6, half of 188 * 0.04 is 3.76. Its width follows the container, with
    // 360 for one without a size.
    const struct {
        const char* state;
        std::optional<QPointF> pointer;
        QSizeF container;
        std::optional<QRectF> chip;
        GhostPlacement at;
    } cases[] = {
        {"free", QPointF(100, 200), page, std::nullopt, {true, 116, 216, 300, 1, 0.96}},
        {"free", QPointF(900, 200), page, std::nullopt, {true, 900 - 16 - 300, 216, 300, 1, 0.96}},  // flips left of the pointer
        {"free", QPointF(100, 650), page, std::nullopt, {true, 116, 700 - 188 - 12, 300, 1, 0.96}},
        {"hovering", QPointF(440, 115), page, chip, {true, 450, 125, 300, 0.2, 0.96}},
        {"dropping", QPointF(440, 115), page, chip, {true, 440 - 6, 115 - 3.76, 300, 0.04, 0}},
        {"dropping", QPointF(10, 20), page, std::nullopt, {true, 10, 20, 300, 0.04, 0}},
        {"free", QPointF(5, 5), QSizeF(), std::nullopt, {true, 21, 21, 360, 1, 0.96}},
        {"free", std::nullopt, page, std::nullopt, {false, 0, 0, 300, 1, 0.96}},
        {"free", QPointF(0, 0), QSizeF(2000, 900), std::nullopt, {true, 16, 16, 520, 1, 0.96}},
    };
    for (const auto& c : cases) {
        const GhostPlacement at = Policy::ghostPlacement(QString::fromUtf8(c.state), c.pointer, c.container, c.chip);
        SCOPED_TRACE(c.state);
        EXPECT_EQ(at.shown, c.at.shown);
        EXPECT_NEAR(at.x, c.at.x, 1e-9);
        EXPECT_NEAR(at.y, c.at.y, 1e-9);
        EXPECT_DOUBLE_EQ(at.width, c.at.width);
        EXPECT_DOUBLE_EQ(at.scale, c.at.scale);
        EXPECT_DOUBLE_EQ(at.opacity, c.at.opacity);
    }
    // The shadow: deep while free, light over a chip, all but gone on the drop.
    const struct {
        const char* state;
        double opacity, radius, y;
    } shadows[] = {{"free", 0.40, 20, 10}, {"hovering", 0.16, 7, 2}, {"dropping", 0.04, 2, 0}};
    // Pointer, page and chip are the same for the three states, so the shadow can differ through
    // the state alone.
    for (const auto& c : shadows) {
        SCOPED_TRACE(c.state);
        const GhostPlacement at = Policy::ghostPlacement(QString::fromUtf8(c.state), QPointF(440, 115), page, chip);
        EXPECT_DOUBLE_EQ(at.shadowOpacity, c.opacity);
        EXPECT_DOUBLE_EQ(at.shadowRadius, c.radius);
        EXPECT_DOUBLE_EQ(at.shadowY, c.y);
    }
}
