#pragma once

// Place names as time zones for the assistant's time answers, without any network lookup: a
// fixed table of countries and cities, then the text as a zone identifier, then the known zone
// identifiers searched for the city. Pure apart from the time-zone database and the user's zone.

#include <QString>
#include <QTimeZone>

#include <optional>

namespace ploxen::AssistantUtilityResponseBuilder {

struct ResolvedTimeZone {
    QString displayName;
    QTimeZone timeZone;
};

// An empty place (or one of punctuation only) is the user's own zone, shown as "local".
std::optional<ResolvedTimeZone> resolveTimeZone(const QString& place);
// Each space-separated word with its first character upper case and the rest lower case.
QString prettifyLocationName(const QString& text);

}  // namespace ploxen::AssistantUtilityResponseBuilder
