/*
 * Gives each screen-summary mode its raw value, title and lead sentence; each function tests only
 * for analyze, so a further enumerator would silently get the summarize texts until all three are
 * extended.
 */
#include "research/ScreenSummaryMode.h"

namespace ploxen::ScreenSummaryModes {

QString rawValue(ScreenSummaryMode mode)
{
    return mode == ScreenSummaryMode::analyze ? QStringLiteral("analyze") : QStringLiteral("summarize");
}

QString documentTitle(ScreenSummaryMode mode)
{
    return mode == ScreenSummaryMode::analyze ? QStringLiteral("Screen Analysis") : QStringLiteral("Screen Summary");
}

QString sectionLead(ScreenSummaryMode mode)
{
    return mode == ScreenSummaryMode::analyze
               ? QStringLiteral("Analyze what is visible on screen as a short, context-rich paragraph that explains what matters.")
               : QStringLiteral("Summarize what is actually visible on screen as a short, context-rich paragraph.");
}

}  // namespace ploxen::ScreenSummaryModes
