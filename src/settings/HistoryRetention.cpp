/*
 * Translates history retention choices to and from their stored text through one shared table, and
 * gives the number of days each choice covers.
 */
#include "settings/HistoryRetention.h"

#include "platform/RawValues.h"

#include <limits>

namespace ploxen {

namespace {

// These texts are what is stored, so changing one makes choices saved under the old text
// unreadable.
constexpr std::array<std::pair<HistoryRetention, const char*>, 5> kHistoryRetentionRawValues{{
    {HistoryRetention::week, "1 Week"},
    {HistoryRetention::month, "1 Month"},
    {HistoryRetention::threeMonths, "3 Months"},
    {HistoryRetention::year, "1 Year"},
    {HistoryRetention::forever, "Forever"},
}};

}  // namespace

QString toString(HistoryRetention retention)
{
    return rawValue(kHistoryRetentionRawValues, retention);
}

std::optional<HistoryRetention> historyRetentionFromString(const QString& raw)
{
    return caseForRawValue(kHistoryRetentionRawValues, raw);
}

namespace HistoryRetentions {

// Uses fixed lengths, not calendar ones: three months are 90 days whatever the months.
int days(HistoryRetention retention)
{
    switch (retention) {
    case HistoryRetention::week:
        return 7;
    case HistoryRetention::month:
        return 30;
    case HistoryRetention::threeMonths:
        return 90;
    case HistoryRetention::year:
        return 365;
    case HistoryRetention::forever:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        break;
    }
    return std::numeric_limits<int>::max();
}

}  // namespace HistoryRetentions

}  // namespace ploxen
