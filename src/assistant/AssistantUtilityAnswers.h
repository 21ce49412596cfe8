#pragma once

// The assistant's answers that need no model: the lifetime dictated words and time saved (in
// English or German, from the question's wording), the time here or in a named place, a short
// news digest, one two-number calculation, and a coarse duration label. Each either recognises
// its question and returns the reply, or returns nothing so the caller tries its next answer.
// Pure, apart from one log line of the two lifetime answers.

#include "records/HistoryEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace ploxen::AssistantUtilityResponseBuilder {

bool isLifetimeDictatedWordCountQuestion(const QString& text);
bool isLifetimeTimeSavedQuestion(const QString& text);
bool looksGermanInput(const QString& text);

std::optional<QString> deterministicDictatedWordCountReplyIfPossible(const QString& userInput, qint64 localTotalWords, qint64 syncedTotalWords,
                                                                     qint64 syncedCloudWords, qint64 sessionCount);
std::optional<QString> deterministicTimeSavedReplyIfPossible(const QString& userInput, qint64 localTotalWords, qint64 syncedTotalWords,
                                                             qint64 syncedCloudWords, const QList<HistoryEntry>& historyEntries);
// From a research intent's topic: "current local time" or "current time in <place>".
std::optional<QString> deterministicTimeReplyIfPossible(const QString& intentTopic, const QDateTime& now);
// "3:07 PM" in `zone`.
QString formattedTime(const QDateTime& date, const QTimeZone& zone);
// "UTC+02:00", "UTC-03:30".
QString utcOffsetLabel(const QDateTime& date, const QTimeZone& zone);

// Headlines as (title, venue), first 4 for "top stories", else 3.
QString buildNewsDigest(const QString& intentTopic, const QList<std::pair<QString, QString>>& results);
// The headline without a trailing " | Site" or " - Source".
QString cleanHeadline(const QString& headline);

// "Result: 12" for one operation of two numbers; "Division by zero is not possible.". A date
// (2024-01-15) or a grouped number (1,000) is read as what it is, not as a sum.
std::optional<QString> deterministicArithmeticReplyIfPossible(const QString& text);
// "~1h", "~5h", "~2d", "~1d 6h".
QString coarseHourDayDurationLabel(qint64 minutes);

}  // namespace ploxen::AssistantUtilityResponseBuilder
