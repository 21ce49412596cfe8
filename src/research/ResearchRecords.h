#pragma once

// The value records that research requests, results and answers travel in: where a request goes,
// the parsed request, the common result record of every source and quick answer, answers, how-to
// guides, clarification offers, follow-up actions, the copy of the last research and the errors of
// the research sources with their user-facing texts. Plain values: no behaviour beyond
// construction, raw values, equality and the texts.

#include "platform/Date.h"
#include "records/TextModelRun.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <utility>

namespace ploxen {

// Where a request goes. Raw values are the JSON and log form; display names are shown to users.
enum class ResearchSource { papers, docs, github, news, places, web };
QString toString(ResearchSource source);
std::optional<ResearchSource> researchSourceFromString(const QString& raw);
QString displayName(ResearchSource source);

// What the user wants from a request.
enum class ResearchIntentKind { lookup, howTo, answer };
QString toString(ResearchIntentKind kind);
std::optional<ResearchIntentKind> researchIntentKindFromString(const QString& raw);

// Where the outcome goes: the research panel, or a short article written into the assistant chat.
enum class ResearchIntentOutputMode { panel, assistantChatArticle };
QString toString(ResearchIntentOutputMode mode);
std::optional<ResearchIntentOutputMode> researchIntentOutputModeFromString(const QString& raw);

// Each of the three enumerations is coded in JSON as one string holding its raw value. Decoding
// gives nothing for anything else (a non-string, or a string that is no raw value exactly), which
// the enclosing document treats as a decoding error.
QJsonValue toJson(ResearchSource source);
QJsonValue toJson(ResearchIntentKind kind);
QJsonValue toJson(ResearchIntentOutputMode mode);
std::optional<ResearchSource> researchSourceFromJson(const QJsonValue& value);
std::optional<ResearchIntentKind> researchIntentKindFromJson(const QJsonValue& value);
std::optional<ResearchIntentOutputMode> researchIntentOutputModeFromJson(const QJsonValue& value);

// One parsed research request. Built as {topic, limit, source} with kind `lookup` and the panel as
// output unless given.
struct ResearchIntent {
    QString topic;
    int limit = 0;
    ResearchSource source = ResearchSource::web;
    ResearchIntentKind intentKind = ResearchIntentKind::lookup;
    ResearchIntentOutputMode outputMode = ResearchIntentOutputMode::panel;

    friend bool operator==(const ResearchIntent&, const ResearchIntent&) = default;
};

// The common result record of every research source and quick answer. Identified by `id` within
// a list; equality still compares every field.
struct PaperResult {
    QString id;
    QString title;
    QStringList authors;
    QString venue;
    Date publishedAt;
    QUrl url;
    QString snippet;
    ResearchSource source = ResearchSource::web;

    friend bool operator==(const PaperResult&, const PaperResult&) = default;
};

// The address of a result record read from a feed, a search service or a model citation: only an
// absolute http or https address, because callers open it; `file:`, `javascript:` and the app's
// own automation schemes never become a result's link.
std::optional<QUrl> researchResultAddress(const QString& text);

// Whether a result is a search's results page (by its address or its title): a list of links,
// the source of nothing it shows, so never counted or shown as a source.
bool isSearchResultsPage(const PaperResult& result);
// The results that are sources: those that are no search's results page, in order.
QList<PaperResult> withoutSearchResultsPages(const QList<PaperResult>& results);

// One answer, with the evidence shown beside it.
struct FactualAnswer {
    enum class Style { standard, warning };

    QString question;
    QString answer;
    QList<PaperResult> sources;
    Style style = Style::standard;
    // Worked out on this computer by fixed rules (the clock, a sum, a fixed text), not read from
    // a service.
    bool workedOutOnDevice = false;
    // The model whose answer this is, as its request named it; none for an answer no model wrote.
    std::optional<TextModelRun> writtenBy = std::nullopt;

    friend bool operator==(const FactualAnswer&, const FactualAnswer&) = default;
};
QString toString(FactualAnswer::Style style);
// What wrote the answer: its model, else this computer for one worked out here (a fixed text
// among them); none where the record does not say.
std::optional<TextAuthor> authorOf(const FactualAnswer& answer);

// One checkable step of a guide; only `isChecked` changes after construction.
struct HowToStep {
    explicit HowToStep(QString text, bool isChecked = false)
        : HowToStep(QUuid::createUuid(), std::move(text), isChecked)
    {
    }
    HowToStep(QUuid id, QString text, bool isChecked = false) : id(id), text(std::move(text)), isChecked(isChecked) {}

    QUuid id;
    QString text;
    bool isChecked = false;

    friend bool operator==(const HowToStep&, const HowToStep&) = default;
};

struct HowToGuide {
    QString title;
    QString prep;
    QList<HowToStep> steps;
    QString caveats;
    QStringList sources;  // one address or short source note per source used

    friend bool operator==(const HowToGuide&, const HowToGuide&) = default;
};

// A question offered before a how-to request runs.
struct ClarificationPrompt {
    QString question;
    QStringList options;

    friend bool operator==(const ClarificationPrompt&, const ClarificationPrompt&) = default;
};

// An action on the last result list or on the selected text. The three numbered cases carry a
// one-based result index or a count; the others carry nothing (their number is always 0, so
// equality is "same case, same number").
class ResearchFollowUpAction {
public:
    enum class Kind {
        summarizeResult,
        summarizeFirst,
        howToFromResult,
        summarizeAll,
        summarizeSelection,
        augmentSelectionWithResearch,
        saveAllToNotes,
    };

    static ResearchFollowUpAction summarizeResult(int index) { return {Kind::summarizeResult, index}; }
    static ResearchFollowUpAction summarizeFirst(int count) { return {Kind::summarizeFirst, count}; }
    static ResearchFollowUpAction howToFromResult(int index) { return {Kind::howToFromResult, index}; }
    static ResearchFollowUpAction summarizeAll() { return {Kind::summarizeAll, 0}; }
    static ResearchFollowUpAction summarizeSelection() { return {Kind::summarizeSelection, 0}; }
    static ResearchFollowUpAction augmentSelectionWithResearch() { return {Kind::augmentSelectionWithResearch, 0}; }
    static ResearchFollowUpAction saveAllToNotes() { return {Kind::saveAllToNotes, 0}; }

    Kind kind() const { return kind_; }
    // The result index of `summarizeResult` and `howToFromResult`.
    std::optional<int> index() const;
    // The count of `summarizeFirst`.
    std::optional<int> count() const;

    friend bool operator==(const ResearchFollowUpAction&, const ResearchFollowUpAction&) = default;

private:
    ResearchFollowUpAction(Kind kind, int number) : kind_(kind), number_(number) {}

    Kind kind_;
    int number_;
};

struct ResearchFollowUpIntent {
    ResearchFollowUpAction action;

    friend bool operator==(const ResearchFollowUpIntent&, const ResearchFollowUpIntent&) = default;
};

// A copy of the most recent research; no intent before the first one.
struct ResearchSessionSnapshot {
    std::optional<ResearchIntent> intent;
    QList<PaperResult> results;

    friend bool operator==(const ResearchSessionSnapshot&, const ResearchSessionSnapshot&) = default;
};

// The error of every research source, with the text users see.
class ResearchServiceError {
public:
    enum class Kind { requestFailed, invalidQuery, decodeFailed, noResults, rateLimited, timeout };

    // `status` is the HTTP status of the failed response (-1 when the response was not HTTP).
    static ResearchServiceError requestFailed(int status) { return {Kind::requestFailed, status}; }
    static ResearchServiceError invalidQuery() { return {Kind::invalidQuery, 0}; }
    static ResearchServiceError decodeFailed() { return {Kind::decodeFailed, 0}; }
    static ResearchServiceError noResults() { return {Kind::noResults, 0}; }
    static ResearchServiceError rateLimited() { return {Kind::rateLimited, 0}; }
    static ResearchServiceError timeout() { return {Kind::timeout, 0}; }

    Kind kind() const { return kind_; }
    // The status of `requestFailed`.
    std::optional<int> status() const;
    QString errorDescription() const;

    friend bool operator==(const ResearchServiceError&, const ResearchServiceError&) = default;

private:
    ResearchServiceError(Kind kind, int status) : kind_(kind), status_(status) {}

    Kind kind_;
    int status_;
};

// How a research outcome is laid out in the views.
enum class ResearchDisplayMode { resultsList, howToSteps, factualAnswer };

// The phase a running search or answer reports to its progress callback.
enum class ResearchProgressPhase { researching, searching, ranking };

// The result of the utility request parser: no intent when the text is no utility request.
struct UtilityIntentRouterResult {
    std::optional<ResearchIntent> intent;

    friend bool operator==(const UtilityIntentRouterResult&, const UtilityIntentRouterResult&) = default;
};

namespace ResearchFailureRecoveryPolicy {

// Whether a failed lookup falls back to a direct answer: always for an `answer` request, and for
// any request made in the AI-command mode.
bool shouldTryAnswerFallback(ResearchIntentKind intentKind, bool modeIsAICommand);

}  // namespace ResearchFailureRecoveryPolicy

}  // namespace ploxen
