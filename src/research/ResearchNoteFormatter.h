#pragma once

// Research records as text, without a model: the numbered notes of a result list (copied or saved
// by the research flow), a short summary of one record (a follow-up's "summarise result 2") and a
// how-to guide built from a how-to search's records (the summary writer's answer when no model
// gives one). Pure functions, apart from the guide's fresh step identifiers.

#include "research/ResearchRecords.h"

#include <QList>
#include <QString>

namespace ploxen::ResearchNoteFormatter {

// "Research Notes: <topic>", then per record its number and title, "   Source: ", "   Summary: "
// (only for a non-empty snippet) and "   Link: "; one line feed between lines, the whole trimmed.
QString format(const QString& topic, const QList<PaperResult>& results);
// "Summary:", the snippet on one line (the title when there is none), cut to 420 characters and
// "...", then the source and the link.
QString summarize(const PaperResult& result);
// Up to six steps from the records that are real pages (not search-engine placeholders), or five
// fixed steps when none is; English or German fixed texts by the topic.
HowToGuide buildHowToGuide(const QString& topic, const QList<PaperResult>& results);

// The guide builder's two tests, open to its tests.
bool isGermanTopic(const QString& topic);
bool isUsefulHowToSeed(const PaperResult& result);

inline constexpr qsizetype kSummaryCharacters = 420;
inline constexpr qsizetype kPrepCharacters = 140;
inline constexpr qsizetype kStepDetailCharacters = 120;
inline constexpr qsizetype kMaximumSteps = 6;
// A record from a search engine's own host is a seed only with a snippet this long.
inline constexpr qsizetype kSearchEngineSeedSnippetCharacters = 120;

}  // namespace ploxen::ResearchNoteFormatter
