#pragma once

// The thumbs vote on an assistant answer, its reason chips, and what the rated answer looked
// like (its length, structure, sources, suggested actions, response style and the connectors
// available then).

#include "platform/RawValues.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ploxen {

enum class AssistantFeedbackVote { up, down };
enum class AssistantFeedbackReason { clear, useful, accurate, tooVerbose, inaccurate, wrongTone, notActionable, missingSources };

template <>
struct RawValueTable<AssistantFeedbackVote> {
    static constexpr std::array<std::pair<AssistantFeedbackVote, const char*>, 2> table{{
        {AssistantFeedbackVote::up, "up"},
        {AssistantFeedbackVote::down, "down"},
    }};
};

template <>
struct RawValueTable<AssistantFeedbackReason> {
    using E = AssistantFeedbackReason;
    static constexpr std::array<std::pair<E, const char*>, 8> table{{
        {E::clear, "clear"},
        {E::useful, "useful"},
        {E::accurate, "accurate"},
        {E::tooVerbose, "tooVerbose"},
        {E::inaccurate, "inaccurate"},
        {E::wrongTone, "wrongTone"},
        {E::notActionable, "notActionable"},
        {E::missingSources, "missingSources"},
    }};
};

namespace AssistantFeedbackReasons {
const QList<AssistantFeedbackReason>& allCases();
// The chip's label: "Clear", "Too long", "Tone off", ...
QString title(AssistantFeedbackReason reason);
}  // namespace AssistantFeedbackReasons

struct AssistantFeedbackContext {
    QString messageID;  // upper-case 8-4-4-4-12
    qint64 messageAgeSeconds = 0;
    qint64 wordCount = 0;
    qint64 lineCount = 0;
    bool hasStructuredSummary = false;
    bool hasChecklist = false;
    bool hasBullets = false;
    QStringList sourceTypes;  // distinct, sorted
    qint64 sourceCount = 0;
    std::optional<double> averageConfidence;
    QStringList actionSuggestionTypes;  // distinct, sorted
    QString responseStyle;
    QStringList connectorCapabilities;  // sorted

    // The keys are the field names; "averageConfidence" left out when absent.
    QJsonObject toJson() const;
};

}  // namespace ploxen
