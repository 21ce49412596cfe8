#pragma once

// Decides whether a finished transcript or a typed command is a research request and turns it into
// a `ResearchIntent`: a fixed ladder of English and German phrase rules (and a few Spanish and French
// question forms), tried in one order, where the first rung that yields an intent wins. The same type
// parses follow-up commands about the last result list and offers clarifications for vague how-to
// requests. It holds no mutable state and may be used from any thread.

#include "platform/Regex.h"
#include "research/ResearchRecords.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ploxen {

// Number words of English and German (and a few common mishearings), for result numbers and counts.
namespace NumberWordParser {

// The 42 lower-case words and their values (1 to 10).
const QHash<QString, int>& mapping();

// "2." -> 2, "zweiter" -> 2, "1,5" -> 15; nothing for zero, negatives and unknown words. A digit
// string too long for an integer counts as the largest integer.
std::optional<int> parseOneBasedIndex(const QString& text);
// The first word of `text` that reads as a one-based index.
std::optional<int> parseFirstNumber(const QString& text);

}  // namespace NumberWordParser

class ResearchIntentDetector {
public:
    // What the detector reads of other subsystems. Each member may be called from any thread.
    struct Operations {
        // Whether the research conversation context holds a valid exchange for the current account.
        std::function<bool()> hasConversationContext;
        // The question of the newest valid exchange of that context, if any.
        std::function<std::optional<QString>()> latestQuestion;
        // The utility request parser: no intent when the text is no utility request.
        std::function<UtilityIntentRouterResult(const QString& text)> parseUtilityRequest;
        // The full name of the logged-in user, empty when the system has none.
        std::function<QString()> userFullName;

        static Operations live();
    };

    // The ordered pattern lists, compiled once for the process.
    struct Patterns {
        std::vector<Regex> papersPatterns;
        std::vector<Regex> topicBeforePapersPatterns;
        std::vector<Regex> genericResearchPatterns;
        std::vector<Regex> explicitWebSearchPatterns;
        std::vector<Regex> articlePatterns;
        std::vector<Regex> howToPatterns;
        std::vector<Regex> docsPatterns;
        std::vector<Regex> githubPatterns;
        std::vector<Regex> newsPatterns;
        std::vector<Regex> topNewsOfDayPatterns;
        std::vector<Regex> summarizeResultPatterns;
        std::vector<Regex> howToFromResultPatterns;
        std::vector<Regex> summarizeAllPatterns;
        std::vector<Regex> summarizeSelectionPatterns;
        std::vector<Regex> augmentSelectionPatterns;
        std::vector<Regex> saveAllPatterns;
        std::vector<Regex> factualQuestionPatterns;
        std::vector<Regex> followUpQuestionPatterns;
        std::vector<Regex> conversationalQuestionPatterns;
    };
    static const Patterns& patterns();

    // With the live operations.
    ResearchIntentDetector();
    explicit ResearchIntentDetector(Operations operations);

    static ResearchIntentDetector& shared();

    // The ladder. Nothing for text that is no research command (and for blank text).
    std::optional<ResearchIntent> parse(const QString& text) const;

    // Text functions shared by the rungs and the follow-up parser.
    static QString normalizeForParsing(const QString& text);
    QString cleanTopic(const QString& text) const;
    std::optional<QString> extractStructuredArticleTopic(const QString& text) const;
    static int parseLimitToken(const QString& token);
    // Limit token in group 1 and topic in group 2 (a pattern with one group has only the topic);
    // the first matching pattern decides.
    std::optional<ResearchIntent> parse(const QString& text, ResearchSource source,
                                        const std::vector<Regex>& patterns) const;

    // The rungs, each on normalised text.
    std::optional<ResearchIntent> parseFollowUpQuestion(const QString& text) const;
    // "what about in Rome", "and Paris?" after a weather, time or date answer: the same question
    // for the place now named. Nothing for any other text, or after any other answer.
    std::optional<ResearchIntent> parsePlaceFollowUp(const QString& text) const;
    std::optional<ResearchIntent> parseArticle(const QString& text) const;
    std::optional<ResearchIntent> parseHowTo(const QString& text) const;
    std::optional<ResearchIntent> parseExplicitWebSearch(const QString& text) const;
    std::optional<ResearchIntent> parseTopicBeforePapers(const QString& text) const;
    std::optional<ResearchIntent> parseNews(const QString& text) const;
    std::optional<ResearchIntent> parseConversationalQuestion(const QString& text) const;
    std::optional<ResearchIntent> parseGenericResearch(const QString& text) const;

    // Follow-up commands about the last result list or the selected text. With `allowHeuristic`,
    // commands the tables miss (and common mishearings) are guessed when they begin with a command word.
    std::optional<ResearchFollowUpIntent> parseFollowUp(const QString& text, bool allowHeuristic) const;
    static bool startsWithExplicitFollowUpPrefix(const QString& text);
    static std::optional<ResearchFollowUpIntent> parseFollowUpHeuristic(const QString& text);

    // Three narrower variants offered before a vague how-to request runs; nothing otherwise.
    static std::optional<ClarificationPrompt> clarificationPrompt(const ResearchIntent& intent);

private:
    std::optional<ResearchIntent> parseFactualQuestion(const QString& text) const;
    QString cleaned(const QString& text) const { return cleanTopic(text.trimmed()); }

    Operations operations_;
};

}  // namespace ploxen
