#pragma once

// Answers "what time is it (in some place)" and "what's the date" on the device, from the time-zone
// database: no network, no cache. An empty result means the text is no time question and the
// caller goes on.

#include "research/ResearchRecords.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <mutex>
#include <optional>

namespace ploxen {

class TimeAnswerService {
public:
    // What an answer reads of the device. Tests pin all of it.
    struct Environment {
        std::function<Date()> currentTime;
        std::function<QTimeZone()> deviceTimeZone;
        // Folds place texts, names countries and formats the "As of:" line.
        std::function<QLocale()> userLocale;
        // Host of the encyclopedia article every answer cites; its path is fixed.
        QString encyclopediaHost = QStringLiteral("en.wikipedia.org");

        // The system clock, zone and locale.
        static Environment live();
    };

    // A place resolved to a zone, with the name the answer shows for it.
    struct ResolvedZone {
        QString displayName;
        QTimeZone timeZone;
    };

    TimeAnswerService();
    explicit TimeAnswerService(Environment environment);
    TimeAnswerService(const TimeAnswerService&) = delete;
    TimeAnswerService& operator=(const TimeAnswerService&) = delete;

    static TimeAnswerService& shared();

    // Nothing when `question` is no time question. `now` defaults to the environment's current time.
    // Runs on any thread.
    std::optional<FactualAnswer> answer(const QString& question, std::optional<Date> now = std::nullopt) const;

    // A question for today's date ("what's the date", "what day is it today", "today's date in
    // Tokyo"), with the place it names, if any. Nothing for any other text.
    struct DateQuestion {
        std::optional<QString> place;
        friend bool operator==(const DateQuestion&, const DateQuestion&) = default;
    };
    static std::optional<DateQuestion> parseDateQuestion(const QString& text);

    // The steps of an answer, open for the callers that reuse them and for tests.
    static bool looksTimeQuery(const QString& text);
    static std::optional<QString> extractLocation(const QString& question);
    // The words people say for "now" around a place ("right now", "at the moment", "at present",
    // "these days", "today"), as one alternation for a case-insensitive pattern; and a place
    // text without them ("lisbon at the moment" is Lisbon).
    static const QString& nowWordsPattern();
    static QString withoutNowWords(const QString& place);
    std::optional<ResolvedZone> resolveTimeZone(const std::optional<QString>& place) const;
    // Short time, no date, in US English and `timeZone` ("3:07 PM").
    static QString formatTime(Date date, const QTimeZone& timeZone);
    // Full date, no time, in US English and `timeZone` ("Tuesday, December 15, 2026").
    static QString formatDate(Date date, const QTimeZone& timeZone);
    // "UTC+05:30", "UTC-00:30", "UTC+00:00".
    static QString offsetText(int secondsEastOfUtc);
    // Each space-separated word with its first character upper-cased and the rest lower-cased.
    static QString prettifyLocation(const QString& text);

private:
    const QHash<QString, QString>& countryNameToCode() const;

    Environment environment_;
    mutable std::once_flag countryNamesOnce_;
    mutable QHash<QString, QString> countryNameToCode_;
};

}  // namespace ploxen
