/*
 * Turns counts, frames and text into the numbers the notes board draws with: the paging window,
 * the column balance, the chip hit by a drag and the ghost's place. Nothing is remembered between
 * calls, so a caller passes its current state each time and keeps the result. The view model pages
 * with the first functions, feeds height estimates back into the column choice, and during a drag
 * passes the chip it found on to the ghost placement.
 */
#include "ui/notes/NotesCollectionPresentationPolicy.h"

#include "platform/Regex.h"
#include "text/TextTools.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ploxen::NotesCollectionPresentationPolicy {

int initialVisibleCount(int total)
{
    return std::min(std::max(total, 0), initialVisibleNotes);
}

int nextVisibleCount(int current, int total)
{
    const int t = std::max(total, 0);
    const int c = std::clamp(current, 0, t);
    // With 50 notes the window grows from 24 to 42, then stops at 50.
    return std::min(c + visibleNotesStep, t);
}

bool shouldPrefetch(const QUuid& appeared, const QList<QUuid>& noteIds)
{
    const qsizetype index = noteIds.indexOf(appeared);
    if (index < 0)
        return false;
    // Of 24 ids, index 18 and later ask for more; with six or fewer, every listed id does.
    return index >= std::max<qsizetype>(noteIds.size() - prefetchDistance, 0);
}

bool shouldCommitCategoryDrop(const QString& sourceCategory, const std::optional<QString>& targetCategory)
{
    return targetCategory && *targetCategory != sourceCategory;
}

double estimatedCardHeight(const QString& text, int taskCount, bool showsTags)
{
    qint64 lines = 0;
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
        const qint64 n = std::max<qint64>(TextTools::graphemeCount(piece), 1);
        // Rounds up: 44 graphemes fill one line, 45 take two. An empty piece still takes a line.
        lines += std::max<qint64>((n + 43) / 44, 1);
    }
    lines = std::clamp<qint64>(lines, 1, maximumBodyLines);
    // Four tasks give 38 + 120 = 158, so the height stops growing there.
    const double tasks = taskCount <= 0 ? 0 : (taskCount <= 4 ? 38 + 30.0 * taskCount : 158);
    return 76 + 19.0 * double(lines) + tasks + (showsTags ? 34 : 0);
}

int masonryColumnIndex(const QList<double>& columnHeights)
{
    int best = 0;
    for (int i = 1; i < columnHeights.size(); ++i) {
        // The strict comparison keeps the leftmost column on a tie.
        if (columnHeights[i] < columnHeights[best])
            best = i;
    }
    return best;
}

std::optional<QString> dragTargetCategory(QPointF point, const QMap<QString, QRectF>& categoryFrames, const QRectF& visibleBounds)
{
    // The C locale's collation knows no numeric order: read names as English then.
    QCollator order(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    order.setNumericMode(true);
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::optional<QString> best;
    double bestDistance = 0;
    for (auto it = categoryFrames.begin(); it != categoryFrames.end(); ++it) {
        // A chip scrolled out of the visible bounds leaves an empty rectangle and cannot be hit.
        const QRectF hit = it.value().adjusted(-dragHitMargin, -dragHitMargin, dragHitMargin, dragHitMargin).intersected(visibleBounds);
        if (hit.isEmpty() || !hit.contains(point))
            continue;
        const QPointF d = it.value().center() - point;
        // The squared distance orders the centres just as the true one would, so no root is taken.
        const double distance = d.x() * d.x() + d.y() * d.y();
        // Numeric order settles an exact tie: "List 2" comes before "List 10".
        const bool earlier = best && distance == bestDistance &&
                             (order.compare(it.key(), *best) < 0 || (order.compare(it.key(), *best) == 0 && it.key() < *best));
        if (!best || distance < bestDistance || earlier) {
            best = it.key();
            bestDistance = distance;
        }
    }
    return best;
}

QString dragSummary(const QString& text)
{
    static const Regex whiteSpace(QStringLiteral("\\s+"));
    const QString line = whiteSpace.replace(TextTools::trimmed(text), QStringLiteral(" "));
    constexpr qsizetype kLongest = 420;
    if (TextTools::graphemeCount(line) <= kLongest)
        return line;
    // 417 graphemes and three full stops make exactly 420.
    return TextTools::leadingGraphemes(line, kLongest - 3) + QStringLiteral("...");
}

GhostPlacement ghostPlacement(const QString& state, const std::optional<QPointF>& pointer, QSizeF container,
                              const std::optional<QRectF>& chip)
{
    GhostPlacement out;
    // A container 1312 wide gives (1312 - 112) / 3 = 400.
    out.width = container.width() > 0 ? std::clamp((container.width() - 112) / 3, 300.0, 520.0) : 360;
    if (state == QLatin1String("dropping")) {
        out.scale = dragDropScale;
        out.opacity = 0;
        out.shadowOpacity = 0.04;
        out.shadowRadius = 2;
        out.shadowY = 0;
        if (chip) {
            // Centres the shrunken card on the chip: at width 360 the offset is 360 * 0.04 / 2 =
            // 7.2.
            out.x = chip->center().x() - out.width * dragDropScale / 2;
            out.y = chip->center().y() - ghostCardHeight * dragDropScale / 2;
        } else if (pointer) {
            out.x = pointer->x();
            out.y = pointer->y();
        } else {
            return out;
        }
        out.shown = true;
        return out;
    }
    if (!pointer)
        return out;
    const bool hovering = state == QLatin1String("hovering");
    const double d = hovering ? 10 : 16;
    out.scale = hovering ? dragHoverScale : 1;
    if (hovering) {
        out.shadowOpacity = 0.16;
        out.shadowRadius = 7;
        out.shadowY = 2;
    }
    const double w = out.width * out.scale;
    const double h = ghostCardHeight * out.scale;
    out.x = pointer->x() + d;
    out.y = pointer->y() + d;
    if (container.width() > 0 && container.height() > 0) {
        // Near the right edge the ghost moves to the pointer's other side instead of sliding under
        // it.
        if (out.x + w > container.width() - 12)
            out.x = pointer->x() - d - w;
        // The upper limit never falls below 12, so a container smaller than the ghost pins it at
        // 12.
        out.x = std::min(std::max(out.x, 12.0), std::max(container.width() - w - 12, 12.0));
        out.y = std::min(std::max(out.y, 12.0), std::max(container.height() - h - 12, 12.0));
    }
    out.shown = true;
    return out;
}

}  // namespace ploxen::NotesCollectionPresentationPolicy
