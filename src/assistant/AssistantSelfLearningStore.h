#pragma once

// What the user's thumbs votes taught about the answers they want, per account: five weights
// (brevity, next steps, grounding, structure, warmth; each 0 to 1.5) moved by fixed steps of a
// vote, the answer's shape and the reason chip, the vote counts and the reasons given. The reply
// prompt asks it for a hint made of the weights above 0.25. It serves the account of the lease a
// caller brings (stale or signed out: nothing changes, the hint is empty); the profile lives in
// the account's own suite under "assistant.selfLearning.profile.v1" and is written after every
// vote. Main thread; every operation runs to its end at once.

#include "assistant/AssistantFeedbackVocabulary.h"
#include "platform/Date.h"
#include "settings/AccountDataScope.h"

#include <QMap>

#include <functional>

namespace ploxen {

class AssistantSelfLearningStore {
public:
    static const QString kProfileKey;  // "assistant.selfLearning.profile.v1"
    static constexpr double kMaxWeight = 1.5;
    static constexpr double kHintThreshold = 0.25;

    struct LearningProfile {
        double conciseWeight = 0;
        double actionabilityWeight = 0;
        double groundingWeight = 0;
        double structureWeight = 0;
        double warmthWeight = 0;
        qint64 upVotes = 0;
        qint64 downVotes = 0;
        QMap<QString, qint64> reasonCounts;
        Date updatedAt;

        QJsonObject toJson() const;
        static std::optional<LearningProfile> fromJson(const QJsonValue& value);
    };

    explicit AssistantSelfLearningStore(AccountDataScope& scope, std::function<Date()> now = {});
    static AssistantSelfLearningStore& shared();

    void registerVote(AssistantFeedbackVote vote, std::optional<AssistantFeedbackReason> reason, const AssistantFeedbackContext& context,
                      const AccountDataLease& lease);
    // The hint for the reply prompt; empty for a lease that is not usable.
    QString promptAdaptationHint(const AccountDataLease& lease);

    const LearningProfile& profile() const { return profile_; }

private:
    bool selectAccount(const AccountDataLease& lease);
    void save();

    AccountDataScope& scope_;
    std::function<Date()> now_;
    std::optional<AccountDataLease> lease_;
    LearningProfile profile_;
};

}  // namespace ploxen
