#include "commands/compose/InlineDataEnricher.h"

#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/TextTools.h"

#include <algorithm>

namespace ploxen {

namespace {

const QString kNotAvailable = QStringLiteral(" [(Daten nicht verfügbar)]");

QString collapsed(const QString& text)
{
    static const Regex spaces(QStringLiteral(R"(\s+)"));
    return TextTools::trimmed(spaces.replace(text, QStringLiteral(" ")));
}

}  // namespace

QString InlineDataEnricher::sanitizeQuery(const QString& query)
{
    static const Regex leading(QStringLiteral(R"(^(den|die|das|dem|der|ein|eine|einen|aktuellen|aktuellsten|current|latest)\s+)"));
    return TextTools::trimmed(leading.replaceFirst(collapsed(query).toLower(), QString()));
}

QList<InlineDataEnricher::Marker> InlineDataEnricher::detectMarkers(const QString& text)
{
    static const QList<Regex> patterns{
        Regex(QStringLiteral(R"((?i)\b(?:füge|fuege|setz(?:e)?)\b\s+(?:hier\s+)?([^\n\.,!?]{3,120}?)\s+\bein\b)")),
        Regex(QStringLiteral(R"((?i)\b(?:insert|add)\b\s+([^\n\.,!?]{3,120}?)\s+\b(?:here|in here|into this|in this message)\b)")),
    };
    QList<Marker> markers;
    for (const Regex& pattern : patterns) {
        if (!pattern.isValid())
            continue;
        for (const RegexMatch& match : pattern.allMatches(text)) {
            if (!match.hasGroup(1))
                continue;
            const QString query = sanitizeQuery(TextTools::trimmed(match.captured(1)));
            if (!query.isEmpty())
                markers << Marker{match.start(), match.length(), query, TextTools::trimmed(match.captured(0))};
        }
    }
    return markers;
}

QCoro::Task<InlineDataEnrichmentResult> InlineDataEnricher::enrich(QString commandText, int timeoutMs) const
{
    const QString trimmed = TextTools::trimmed(commandText);
    if (trimmed.isEmpty())
        co_return InlineDataEnrichmentResult{commandText, false, false};
    QList<Marker> markers = detectMarkers(trimmed);
    if (markers.isEmpty())
        co_return InlineDataEnrichmentResult{commandText, false, false};
    // Last first, so each replacement leaves the earlier ranges where they were.
    std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.start > b.start; });
    QString working = trimmed;
    bool hadFailures = false;
    for (const Marker& marker : markers) {
        std::optional<QString> answer;
        if (answerSmart_) {
            const Result<QString, TextCommandError> found = co_await answerSmart_(marker.query, timeoutMs);
            if (found.ok()) {
                QString text = collapsed(found.value());
                if (text.size() > 120)
                    text = text.left(117) + QStringLiteral("...");
                if (!text.isEmpty())
                    answer = text;
            } else {
                LogLine(QStringLiteral("[InlineDataEnricher]"), QStringLiteral("⚠️"))
                    .text(QStringLiteral("Enrichment failed queryChars=%1 errorType=%2").arg(marker.query.size()).arg(found.error().domain));
            }
        }
        if (!answer) {
            answer = marker.originalText + kNotAvailable;
            hadFailures = true;
        }
        if (marker.start + marker.length <= working.size())
            working.replace(marker.start, marker.length, *answer);
    }
    co_return InlineDataEnrichmentResult{working, true, hadFailures};
}

}  // namespace ploxen
