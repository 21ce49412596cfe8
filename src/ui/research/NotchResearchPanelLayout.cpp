/*
 * Turns counts, text lengths and rectangles into panel sizes and positions. For the research
 * panel, contentHeight makes an estimate, panelHeight adds the notch's dead space and a bottom
 * allowance to it, and fittedPanelHeight works from a measured body height instead. For the
 * clarification panel, displayedOptions cuts the list first, so that the height and the scroll
 * decision count the same options, and heardText supplies the words whose length sets the top
 * part. The finished height then goes into clarificationOrigin, which needs it to keep the lower
 * edge in view.
 */
#include "ui/research/NotchResearchPanelLayout.h"

#include "platform/Regex.h"
#include "text/TextTools.h"

#include <algorithm>
#include <cmath>

namespace ploxen::NotchResearchPanelLayout {

namespace {

// Rounds up, for a count of 0 or more and a positive `by`: 43 by 42 gives 84 / 42 = 2, and 0 stays
// 0.
int ceilDiv(qsizetype count, int by)
{
    return static_cast<int>((count + by - 1) / by);
}

}  // namespace

double contentHeight(ResearchDisplayMode mode, int resultCount, const std::optional<HowToGuide>& guide,
                     const std::optional<FactualAnswer>& answer, bool hasMapPreview)
{
    int count = resultCount;
    if (guide)
        count = std::max(count, static_cast<int>(guide->steps.size()));
    switch (mode) {
    case ResearchDisplayMode::resultsList: {
        const int n = std::clamp(count, 1, 5);
        // Two cards give 136 + 248 + 14 = 398. A single one (260) is lifted to 320, and five (812)
        // are cut to 720.
        return std::clamp(136.0 + 124.0 * n + 14.0 * (n - 1), 320.0, 720.0);
    }
    case ResearchDisplayMode::howToSteps: {
        const int n = std::clamp(count, 1, 8);
        // Three steps give 146 + 198 + 16 = 360; one or two stay at the floor of 332, and eight
        // (730) stop at 680.
        return std::clamp(146.0 + 66.0 * n + 8.0 * (n - 1), 332.0, 680.0);
    }
    case ResearchDisplayMode::factualAnswer:
        break;
    }
    int lines = 2;
    int sources = 0;
    if (answer) {
        sources = std::min(static_cast<int>(answer->sources.size()), 5);
        const qsizetype k = answer->answer.size();
        // Amounts to k / 88 rounded down and kept within 2 to 16: 1407 still gives 15, and 1408 is
        // where 16 begins.
        lines = k > 1407 ? 16 : k <= 175 ? 2 : static_cast<int>(k / 88);
    }
    double c = 212.0 + 18.0 * lines + 106.0 * sources;
    if (sources == 0)
        c -= 92;
    if (hasMapPreview)
        c += 500;
    // A short answer without sources comes to 212 + 36 - 92 = 156 and is lifted to 286; with the
    // map it is 656.
    return std::clamp(c, 286.0, 680.0);
}

double panelHeight(ResearchDisplayMode mode, int resultCount, const std::optional<HowToGuide>& guide,
                   const std::optional<FactualAnswer>& answer, bool hasMapPreview, double deadspaceHeight)
{
    int count = resultCount;
    if (guide)
        count = std::max(count, static_cast<int>(guide->steps.size()));
    // Added after contentHeight has clamped, so the total may pass that upper limit: five results
    // give 720 + 18 plus the dead space.
    double allowance = 0;
    switch (mode) {
    case ResearchDisplayMode::resultsList:
        allowance = count >= 2 ? 18 : 12;
        break;
    case ResearchDisplayMode::howToSteps:
        allowance = count >= 3 ? 24 : 16;
        break;
    case ResearchDisplayMode::factualAnswer:
        allowance = answer && !answer->sources.isEmpty() ? 16 : 10;
        break;
    }
    return contentHeight(mode, resultCount, guide, answer, hasMapPreview) + deadspaceHeight + allowance;
}

double fittedPanelHeight(ResearchDisplayMode mode, double bodyHeight, double deadspaceHeight)
{
    // The largest content of each mode with its largest bottom allowance, as the estimate allows.
    double largest = 680 + 16;
    switch (mode) {
    case ResearchDisplayMode::resultsList:
        largest = 720 + 18;
        break;
    case ResearchDisplayMode::howToSteps:
        largest = 680 + 24;
        break;
    case ResearchDisplayMode::factualAnswer:
        break;
    }
    constexpr double smallest = 160;
    // Rounding up keeps a fractional body whole: 400.2 becomes 401. The dead space stays outside
    // the limits, so a taller notch takes no room from the body.
    return std::clamp(std::ceil(bodyHeight), smallest, largest) + deadspaceHeight;
}

QString title(ResearchDisplayMode mode)
{
    switch (mode) {
    case ResearchDisplayMode::factualAnswer:
        return QStringLiteral("Answer");
    case ResearchDisplayMode::howToSteps:
        return QStringLiteral("How-To Guide");
    case ResearchDisplayMode::resultsList:
        break;
    }
    return QStringLiteral("Research Results");
}

bool isOpenableLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QStringList displayedOptions(const QStringList& options)
{
    return options.mid(0, clarificationMaxOptions);
}

bool shouldShowScroll(const QStringList& options)
{
    // Options beyond the shown ones have no say here, however long they are.
    const QStringList shown = displayedOptions(options);
    if (shown.size() > 3)
        return true;
    return std::any_of(shown.begin(), shown.end(), [](const QString& option) { return TextTools::graphemeCount(option) > 70; });
}

QString heardText(const QString& question)
{
    static const Regex heard(QStringLiteral("I heard:\\s*\""));
    QString result;
    bool found = false;
    if (const std::optional<RegexMatch> match = heard.firstMatch(question)) {
        const qsizetype close = question.indexOf(QLatin1Char('"'), match->end());
        if (close >= 0) {
            result = question.mid(match->end(), close - match->end());
            // A separate flag, because an empty quotation is a valid find and must not lead to the
            // fallback.
            found = true;
        }
    }
    if (!found) {
        const qsizetype first = question.indexOf(QLatin1Char('"'));
        const qsizetype last = question.lastIndexOf(QLatin1Char('"'));
        if (first >= 0 && last > first)
            result = question.mid(first + 1, last - first - 1);
        else
            result = QString(question).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return result.trimmed();
}

double clarificationHeight(const ClarificationPrompt& prompt, double visibleHeight)
{
    const qsizetype heard = TextTools::graphemeCount(heardText(prompt.question));
    // Up to 54 characters take one line, 76 + 18 = 94, the same as no text at all; 60 take two,
    // 112.
    double total = heard == 0 ? 94 : 76 + 18.0 * std::clamp(ceilDiv(heard, 54), 1, 4);
    for (const QString& option : displayedOptions(prompt.options)) {
        const qsizetype length = TextTools::graphemeCount(option);
        const int lines = length == 0 ? 0 : ceilDiv(length, 42);
        // 42 characters fit one line (50 + 9), 43 need two (64 + 9), and from 85 on the height
        // stays at 78 + 9.
        total += (lines <= 1 ? 50 : lines == 2 ? 64 : 78) + 9;
    }
    const double wanted = std::max(total + 30, 282.0);
    // The limit lies between 308 and 392: a visible height of 450 gives 354. Its lowest value is
    // above 282, so the minimum in `wanted` holds on short screens too.
    const double limit = std::max(std::min(visibleHeight - 96, 392.0), 308.0);
    return std::min(wanted, limit);
}

QPointF clarificationOrigin(const QRectF& notch, const QRectF& visible, double height)
{
    double x = notch.center().x() - clarificationWidth / 2;
    x = std::max(x, visible.left() + clarificationMargin);
    // The order of these two bounds matters: in an area 500 wide starting at 0, the line above
    // asks for at least 28 and this one then moves x to -40.
    x = std::min(x, visible.right() - clarificationWidth - clarificationMargin);
    double y = notch.bottom() + 20;
    y = std::min(y, visible.bottom() - height - clarificationMargin);
    y = std::max(y, visible.top() + clarificationMargin);
    return QPointF(x, y);
}

}  // namespace ploxen::NotchResearchPanelLayout
