#pragma once

// The small text rules the summary writer's jobs share: white space collapsed, counts and clips
// in user-perceived characters, and model fields cleaned of leaked reasoning labels.

#include <QString>

namespace ploxen::ResearchSummaryText {

// Every run of white space (line breaks included) as one space.
QString collapsed(const QString& text);
int characterCount(const QString& text);
// The first `count` user-perceived characters.
QString firstCharacters(const QString& text, int count);
// A model's field as users may read it: sanitised, reasoning labels removed, collapsed, trimmed.
QString sanitizeAnalysisField(const QString& text);

}  // namespace ploxen::ResearchSummaryText
