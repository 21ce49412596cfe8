#pragma once

// The Markdown and SubRip files of a transcript export, byte for byte, from the meeting's segments
// in their stored order. Pure; the Markdown date line follows the user's locale and time zone.

#include "meetings/TranscriptSegment.h"

#include <QList>
#include <QString>

namespace ploxen::MeetingTranscriptExportFormatter {

// A head (title, generation date, duration, segment count), then per segment a "## m:ss"
// heading, an optional bold speaker line and the text; ends with exactly one line feed. The words
// read as the words: inline markup and HTML in them are escaped, and so is a line start that would
// open a Markdown block.
QString markdown(const QList<TranscriptSegment>& segments, Date generatedAt, double duration);
// Cues of at most 8 words and 4 s from the word timings, or one cue per segment when no segment
// has a visible word; blocks separated by one empty line, one line feed at the end, empty without
// segments. A cue text never holds an empty line, which would end the cue early. Cues never
// overlap: in time order, each ends no later than the next begins, and cues that would begin
// together are one cue of their lines.
QString srt(const QList<TranscriptSegment>& segments, double duration);

// "m:ss", or "h:mm:ss" from an hour on; negative counts as 0.
QString shortClockText(double seconds);
// "HH:MM:SS,mmm", hours growing beyond two digits when needed.
QString formatSRTTimestamp(double seconds);

}  // namespace ploxen::MeetingTranscriptExportFormatter
