/*
 * Declares the prompt texts; extern gives these const strings a linkage that other source files
 * can reach.
 */
#pragma once

#include <QString>

namespace ploxen::MeetingPostProcessorPrompts {

extern const QString summaryBeforeHint;
extern const QString summaryAfterHint;
extern const QString refineBeforeHint;
extern const QString refineAfterHint;
extern const QString overview;

}  // namespace ploxen::MeetingPostProcessorPrompts
