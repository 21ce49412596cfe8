#pragma once

// How one dictation was processed. Its members belong to the dictation cycle; history entries only
// carry it whole, pass it through the cycle's transforms and store it, so here it is the JSON
// object the cycle wrote, kept unchanged.

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace ploxen {

struct DictationProcessingRecord {
    QJsonObject json;

    QJsonObject toJson() const { return json; }
    // Any JSON object; anything else is not a processing record.
    static std::optional<DictationProcessingRecord> fromJson(const QJsonValue& value)
    {
        if (!value.isObject())
            return std::nullopt;
        return DictationProcessingRecord{value.toObject()};
    }

    friend bool operator==(const DictationProcessingRecord&, const DictationProcessingRecord&) = default;
};

}  // namespace ploxen
