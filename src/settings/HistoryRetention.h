#pragma once

#include <QString>

#include <array>
#include <optional>

namespace ploxen {

// How long dictation history is kept, by age. The history page offers the choices in this order.
enum class HistoryRetention { week, month, threeMonths, year, forever };

constexpr std::array<HistoryRetention, 5> kAllHistoryRetentions{HistoryRetention::week, HistoryRetention::month,
                                                                HistoryRetention::threeMonths, HistoryRetention::year,
                                                                HistoryRetention::forever};

// The stored raw value: "1 Week", "1 Month", "3 Months", "1 Year", "Forever".
QString toString(HistoryRetention retention);
// Exactly a raw value (case included); none for anything else.
std::optional<HistoryRetention> historyRetentionFromString(const QString& raw);

namespace HistoryRetentions {
// Days kept: 7, 30, 90, 365, and the largest int for forever (nothing is ever too old).
int days(HistoryRetention retention);
}  // namespace HistoryRetentions

}  // namespace ploxen
