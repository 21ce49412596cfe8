/*
 * Keeps one account's profile in memory and turns votes into weights and weights into prompt
 * sentences. registerVote and promptAdaptationHint both go through selectAccount first, which
 * loads the profile when the lease differs from the held one. lease_ and profile_ therefore change
 * together, and save writes profile_ to the suite of lease_. A vote adds its steps, clamps the
 * weights, stamps the time and saves; a hint only reads.
 */
#include "assistant/AssistantSelfLearningStore.h"

#include "platform/UserDefaults.h"
#include "settings/StoredCollectionCoding.h"

#include <QJsonDocument>

#include <cmath>

namespace ploxen {

// With another key, stored profiles are no longer found and accounts start again from zero
// weights.
const QString AssistantSelfLearningStore::kProfileKey = QStringLiteral("assistant.selfLearning.profile.v1");

namespace {

using Reason = AssistantFeedbackReason;

// fromJson demands each of these keys, and toJson spells them out separately, so the two lists
// have to agree. A key added here makes profiles stored without it unreadable, and they start
// afresh.
const char* const kWeightKeys[] = {"conciseWeight", "actionabilityWeight", "groundingWeight", "structureWeight", "warmthWeight"};

double clampWeight(double weight)
{
    // std::clamp would hand NaN back unchanged, as its comparisons with NaN are false.
    if (std::isnan(weight))
        return 0;
    return std::clamp(weight, 0.0, AssistantSelfLearningStore::kMaxWeight);
}

}  // namespace

QJsonObject AssistantSelfLearningStore::LearningProfile::toJson() const
{
    QJsonObject reasons;
    for (auto it = reasonCounts.cbegin(); it != reasonCounts.cend(); ++it)
        reasons.insert(it.key(), it.value());
    return QJsonObject{{QStringLiteral("conciseWeight"), conciseWeight},
                       {QStringLiteral("actionabilityWeight"), actionabilityWeight},
                       {QStringLiteral("groundingWeight"), groundingWeight},
                       {QStringLiteral("structureWeight"), structureWeight},
                       {QStringLiteral("warmthWeight"), warmthWeight},
                       {QStringLiteral("upVotes"), upVotes},
                       {QStringLiteral("downVotes"), downVotes},
                       {QStringLiteral("reasonCounts"), reasons},
                       {QStringLiteral("updatedAt"), updatedAt.secondsSinceReferenceDate()}};
}

// All or nothing: a missing or mistyped field rejects the whole profile, and the caller keeps its
// blank one. A value that is no object becomes an empty object and fails at the first key.
std::optional<AssistantSelfLearningStore::LearningProfile> AssistantSelfLearningStore::LearningProfile::fromJson(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    for (const char* key : kWeightKeys) {
        if (!o.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    }
    for (const char* key : {"upVotes", "downVotes", "updatedAt"}) {
        if (!o.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    }
    if (!o.value(QStringLiteral("reasonCounts")).isObject())
        return std::nullopt;
    LearningProfile p;
    p.conciseWeight = o.value(QStringLiteral("conciseWeight")).toDouble();
    p.actionabilityWeight = o.value(QStringLiteral("actionabilityWeight")).toDouble();
    p.groundingWeight = o.value(QStringLiteral("groundingWeight")).toDouble();
    p.structureWeight = o.value(QStringLiteral("structureWeight")).toDouble();
    p.warmthWeight = o.value(QStringLiteral("warmthWeight")).toDouble();
    p.upVotes = o.value(QStringLiteral("upVotes")).toInteger();
    p.downVotes = o.value(QStringLiteral("downVotes")).toInteger();
    const QJsonObject reasons = o.value(QStringLiteral("reasonCounts")).toObject();
    for (auto it = reasons.begin(); it != reasons.end(); ++it) {
        if (!it.value().isDouble())
            return std::nullopt;
        // Keys are taken as plain strings, so a reason this code does not know survives the next
        // save.
        p.reasonCounts.insert(it.key(), it.value().toInteger());
    }
    p.updatedAt = Date(o.value(QStringLiteral("updatedAt")).toDouble());
    return p;
}

AssistantSelfLearningStore::AssistantSelfLearningStore(AccountDataScope& scope, std::function<Date()> now)
    : scope_(scope), now_(now ? std::move(now) : std::function<Date()>([] { return Date::fromDateTime(QDateTime::currentDateTimeUtc()); }))
{
    profile_.updatedAt = now_();
}

AssistantSelfLearningStore& AssistantSelfLearningStore::shared()
{
    static AssistantSelfLearningStore store(AccountDataScope::shared());
    return store;
}

bool AssistantSelfLearningStore::selectAccount(const AccountDataLease& lease)
{
    if (!scope_.isCurrent(lease) || !lease.accountID)
        return false;
    // The same lease keeps the profile in memory; the suite is not read again.
    if (lease_ && *lease_ == lease)
        return true;
    lease_ = lease;
    // Reset before loading, so that the previous account's weights cannot stay when the new suite
    // is absent, holds no data or holds bytes that do not parse.
    profile_ = LearningProfile{};
    profile_.updatedAt = now_();
    const std::shared_ptr<UserDefaults> suite = scope_.defaults(lease);
    if (const std::optional<QByteArray> bytes = suite ? suite->dataValue(kProfileKey) : std::nullopt) {
        if (auto stored = LearningProfile::fromJson(QJsonDocument::fromJson(*bytes).object()))
            profile_ = *stored;
    }
    return true;
}

void AssistantSelfLearningStore::save()
{
    if (const std::shared_ptr<UserDefaults> suite = lease_ ? scope_.defaults(*lease_) : nullptr)
        suite->setData(kProfileKey, StoredCollectionCoding::encoded(profile_.toJson()));
}

void AssistantSelfLearningStore::registerVote(AssistantFeedbackVote vote, std::optional<AssistantFeedbackReason> reason,
                                              const AssistantFeedbackContext& context, const AccountDataLease& lease)
{
    if (!selectAccount(lease))
        return;
    // Steps add up within one vote. A down vote on a first answer of 150 words without sources or
    // suggestions, with the reason tooVerbose, gives brevity 0.1 + 0.18 = 0.28, grounding 0.12 and
    // actionability 0.1; only brevity passes 0.25 and enters the hint. No step subtracts.
    LearningProfile& p = profile_;
    if (vote == AssistantFeedbackVote::down) {
        ++p.downVotes;
        p.conciseWeight += context.wordCount > 120 ? 0.1 : 0.02;
        if (context.sourceCount == 0)
            p.groundingWeight += 0.12;
        if (context.actionSuggestionTypes.isEmpty())
            p.actionabilityWeight += 0.1;
    } else {
        ++p.upVotes;
        if (context.hasStructuredSummary)
            p.structureWeight += 0.06;
        if (context.sourceCount >= 1)
            p.groundingWeight += 0.05;
        if (!context.actionSuggestionTypes.isEmpty())
            p.actionabilityWeight += 0.05;
        // An answer of exactly 120 words gets no brevity step here, and the small 0.02 step on a
        // down vote.
        if (context.wordCount < 120)
            p.conciseWeight += 0.03;
    }
    // The reason's step comes on top of the vote's and does not depend on its direction.
    if (reason) {
        ++p.reasonCounts[rawValueOf(*reason)];
        switch (*reason) {
        case Reason::clear:
        case Reason::useful:
        case Reason::accurate: p.structureWeight += 0.06; break;
        case Reason::tooVerbose: p.conciseWeight += 0.18; break;
        case Reason::inaccurate:
        case Reason::missingSources: p.groundingWeight += 0.18; break;
        case Reason::wrongTone: p.warmthWeight += 0.14; break;
        case Reason::notActionable: p.actionabilityWeight += 0.18; break;
        }
    }
    // Clamped once after all steps, as one vote can move a weight twice: 1.45 + 0.1 + 0.18 = 1.73
    // is stored as 1.5.
    for (double* weight : {&p.conciseWeight, &p.actionabilityWeight, &p.groundingWeight, &p.structureWeight, &p.warmthWeight})
        *weight = clampWeight(*weight);
    p.updatedAt = now_();
    save();
}

QString AssistantSelfLearningStore::promptAdaptationHint(const AccountDataLease& lease)
{
    if (!selectAccount(lease))
        return {};
    const std::pair<double, const char*> lines[] = {
        {profile_.conciseWeight, "Prefer shorter answers with fewer filler sentences."},
        {profile_.actionabilityWeight, "Always end with concrete next-step options when relevant."},
        {profile_.groundingWeight, "Ground claims in retrieved context and cite sources explicitly."},
        {profile_.structureWeight, "Use clear sectioned formatting for multi-part answers."},
        {profile_.warmthWeight, "Use a more natural and friendly tone without system phrasing."},
    };
    QStringList hints;
    // The order of the table is the order of the sentences in the hint, and a weight of exactly
    // 0.25 is still left out.
    for (const auto& [weight, line] : lines) {
        if (weight > kHintThreshold)
            hints.append(QString::fromLatin1(line));
    }
    if (!scope_.isCurrent(lease))
        return {};
    // A usable lease gets a sentence even when no weight is high enough, so an empty result means
    // that the lease was refused.
    return hints.isEmpty() ? QStringLiteral("Maintain concise, practical, citation-aware answers.") : hints.join(QLatin1Char(' '));
}

}  // namespace ploxen
