#pragma once

// Whether a screen summary describes what is visible or interprets it, with the title and the
// lead sentence of each, and the document every screen summary comes back as.

#include "research/ResearchSummaryDocument.h"

#include <QString>

namespace ploxen {

enum class ScreenSummaryMode { summarize, analyze };

namespace ScreenSummaryModes {
// "summarize" or "analyze", as the screen-analysis backend reads it.
QString rawValue(ScreenSummaryMode mode);
QString documentTitle(ScreenSummaryMode mode);
QString sectionLead(ScreenSummaryMode mode);
}  // namespace ScreenSummaryModes

// A screen summary is a summary document like any other.
using ScreenSummaryDocument = ResearchSummaryDocument;

}  // namespace ploxen
