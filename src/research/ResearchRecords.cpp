/*
 * Converts the research enums to raw strings, display names and JSON and back, and holds the small
 * rules of the result, answer, action and error records. One table per enum serves encoding and
 * decoding alike, so the two directions can't drift apart. The toJson functions wrap toString, and
 * the FromJson functions go through fromJsonString to the same tables. Nothing here keeps state;
 * where a value has no meaning, the optional-returning functions give nullopt.
 */
#include "research/ResearchRecords.h"

#include "platform/RawValues.h"
#include "research/WebSearchLink.h"
#include "records/DictationProcessingRecord.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

// These strings are what encoded documents hold, so changing one makes values already written
// undecodable. A new enumerator needs an entry here and in kSourceDisplayNames, with both sizes
// raised; a size without its entry would leave a null name.
constexpr std::array<std::pair<ResearchSource, const char*>, 6> kSources{{
    {ResearchSource::papers, "papers"},
    {ResearchSource::docs, "docs"},
    {ResearchSource::github, "github"},
    {ResearchSource::news, "news"},
    {ResearchSource::places, "places"},
    {ResearchSource::web, "web"},
}};

// Read only from enum to text, so the wording can change without touching stored data: github is
// stored as "github" but shown as "GitHub".
constexpr std::array<std::pair<ResearchSource, const char*>, 6> kSourceDisplayNames{{
    {ResearchSource::papers, "Papers"},
    {ResearchSource::docs, "Docs"},
    {ResearchSource::github, "GitHub"},
    {ResearchSource::news, "News"},
    {ResearchSource::places, "Places"},
    {ResearchSource::web, "Web"},
}};

constexpr std::array<std::pair<ResearchIntentKind, const char*>, 3> kIntentKinds{{
    {ResearchIntentKind::lookup, "lookup"},
    {ResearchIntentKind::howTo, "howTo"},
    {ResearchIntentKind::answer, "answer"},
}};

constexpr std::array<std::pair<ResearchIntentOutputMode, const char*>, 2> kOutputModes{{
    {ResearchIntentOutputMode::panel, "panel"},
    {ResearchIntentOutputMode::assistantChatArticle, "assistantChatArticle"},
}};

template <typename E, std::size_t N>
std::optional<E> fromJsonString(const std::array<std::pair<E, const char*>, N>& table, const QJsonValue& value)
{
    // QJsonValue::toString turns a non-string into an empty string, so the type is checked first
    // and a number or null never reaches the table lookup.
    if (!value.isString())
        return std::nullopt;
    return caseForRawValue(table, value.toString());
}

}  // namespace

QString toString(ResearchSource source) { return rawValue(kSources, source); }
std::optional<ResearchSource> researchSourceFromString(const QString& raw) { return caseForRawValue(kSources, raw); }
QString displayName(ResearchSource source) { return rawValue(kSourceDisplayNames, source); }

QString toString(ResearchIntentKind kind) { return rawValue(kIntentKinds, kind); }
std::optional<ResearchIntentKind> researchIntentKindFromString(const QString& raw)
{
    return caseForRawValue(kIntentKinds, raw);
}

QString toString(ResearchIntentOutputMode mode) { return rawValue(kOutputModes, mode); }
std::optional<ResearchIntentOutputMode> researchIntentOutputModeFromString(const QString& raw)
{
    return caseForRawValue(kOutputModes, raw);
}

QJsonValue toJson(ResearchSource source) { return toString(source); }
QJsonValue toJson(ResearchIntentKind kind) { return toString(kind); }
QJsonValue toJson(ResearchIntentOutputMode mode) { return toString(mode); }

std::optional<ResearchSource> researchSourceFromJson(const QJsonValue& value)
{
    return fromJsonString(kSources, value);
}
std::optional<ResearchIntentKind> researchIntentKindFromJson(const QJsonValue& value)
{
    return fromJsonString(kIntentKinds, value);
}
std::optional<ResearchIntentOutputMode> researchIntentOutputModeFromJson(const QJsonValue& value)
{
    return fromJsonString(kOutputModes, value);
}

QString toString(FactualAnswer::Style style)
{
    return style == FactualAnswer::Style::warning ? QStringLiteral("warning") : QStringLiteral("standard");
}

std::optional<TextAuthor> authorOf(const FactualAnswer& answer)
{
    // A recorded model wins over the on-device flag, but only with a usable ID. An ID of blanks
    // falls through to the flag below, and with that unset the author stays unknown.
    if (answer.writtenBy && !answer.writtenBy->modelID.trimmed().isEmpty())
        return TextAuthor::byModel(*answer.writtenBy);
    if (answer.workedOutOnDevice)
        return TextAuthor::bySource(DictationProcessingTrace::kAnsweredOnDevice);
    return std::nullopt;
}

std::optional<int> ResearchFollowUpAction::index() const
{
    // The number means different things per kind, so each accessor answers only for its own:
    // summarizeFirst(3) gives count 3 and no index. The filler 0 of the unnumbered kinds is never
    // passed off as an index.
    if (kind_ == Kind::summarizeResult || kind_ == Kind::howToFromResult)
        return number_;
    return std::nullopt;
}

std::optional<int> ResearchFollowUpAction::count() const
{
    if (kind_ == Kind::summarizeFirst)
        return number_;
    return std::nullopt;
}

std::optional<int> ResearchServiceError::status() const
{
    // The other kinds store 0 as filler, which must not be read as a status.
    if (kind_ == Kind::requestFailed)
        return status_;
    return std::nullopt;
}

bool isSearchResultsPage(const PaperResult& result)
{
    return WebSearchLink::isResultsPage(result.url, result.title.trimmed());
}

QList<PaperResult> withoutSearchResultsPages(const QList<PaperResult>& results)
{
    // Builds a new list and leaves the input as it was; duplicates among the remaining results
    // stay.
    QList<PaperResult> sources;
    for (const PaperResult& result : results) {
        if (!isSearchResultsPage(result))
            sources.append(result);
    }
    return sources;
}

std::optional<QUrl> researchResultAddress(const QString& text)
{
    // Spaces and control characters make no address, whatever the tolerant parser would fix.
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    }
    const QUrl url(text);
    // The host test refuses forms such as mailto, which parse as absolute but name no server. An
    // ftp address with a host gets past here and is stopped by the scheme test below.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

QString ResearchServiceError::errorDescription() const
{
    // There is no default label, so a compiler with switch warnings on can point out a newly added
    // kind that has no text.
    switch (kind_) {
    case Kind::requestFailed:
        return QStringLiteral("Research request failed (%1)").arg(status_);
    case Kind::invalidQuery:
        return QStringLiteral("Please provide a topic");
    case Kind::decodeFailed:
        return QStringLiteral("Unable to parse research results");
    case Kind::noResults:
        return QStringLiteral("No results found");
    case Kind::rateLimited:
        return QStringLiteral("Research is rate limited right now");
    case Kind::timeout:
        return QStringLiteral("Request timed out");
    }
    return {};
}

namespace ResearchFailureRecoveryPolicy {

bool shouldTryAnswerFallback(ResearchIntentKind intentKind, bool modeIsAICommand)
{
    return intentKind == ResearchIntentKind::answer || modeIsAICommand;
}

}  // namespace ResearchFailureRecoveryPolicy

}  // namespace ploxen
