#pragma once

// What the text polisher needs of the clean-up policies and the personal dictionary, and of the
// completion subsystem's per-application profiles: the personal dictionary pass, the thought-aware
// analysis and projection, the judgement of a cloud clean-up candidate, the cloud clean-up prompts
// and the texts of the settings vocabulary. The policies implement it.
//
// The personal dictionary pass and the texts of the settings vocabulary are the real ones. The
// other default bodies answer as absent policies, and where a policy judges a model's answer they
// judge on the safe side: no thought-aware signal is found and nothing is projected (so a thought-aware answer is never vouched for), and a clean-up candidate that
// changed a non-empty reference is treated as a loss of meaning (so the deterministic text is
// delivered). Rules the clean-up policies state exactly (the long clean-up trigger, the cloud
// route, the prompt of a profile) are computed here as they state them.

#include "input/capture/CursorContextSnapshot.h"
#include "records/CloudTextPreset.h"
#include "records/DictationContextProfile.h"
#include "records/DictationFormatting.h"
#include "records/PolishRequest.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

using PersonalVocabulary = std::optional<QMap<QString, QString>>;

enum class DictationCleanupTrigger { none, longDuration, wordCount, repairMarker, timeRepairMarker };
QString toString(DictationCleanupTrigger value);
inline bool isRepairRelated(DictationCleanupTrigger trigger)
{
    return trigger == DictationCleanupTrigger::repairMarker || trigger == DictationCleanupTrigger::timeRepairMarker;
}

enum class CloudDictationCleanupTier { shortTier /* "short" */, medium, longTier /* "long" */ };
QString toString(CloudDictationCleanupTier value);

struct CloudDictationCleanupRoute {
    CloudDictationCleanupTier tier = CloudDictationCleanupTier::shortTier;
    CloudTextPreset preset = CloudTextPreset::groqGPTOSS120B;
    double timeoutSeconds = 1.8;
    qint64 maxTokens = 64;

    friend bool operator==(const CloudDictationCleanupRoute&, const CloudDictationCleanupRoute&) = default;
};

class PolishPolicyServices {
public:
    using TimingCallback = std::function<void(const QString& name, const QDateTime& start, const QDateTime& end)>;

    virtual ~PolishPolicyServices() = default;

    // --- personal dictionary (stage 0.5) ---
    virtual QString applyPersonalDictionary(const QString& text, const PersonalVocabulary& dictionary, DictionaryMode mode,
                                            const TimingCallback& onTiming) const;

    // --- thought-aware dictation ---
    virtual ThoughtAwareDictationAnalysis analyzeThoughtAware(const QString& text) const;
    virtual bool hasExplicitItemPriorityRankCue(const QString& text) const;
    virtual ThoughtAwareModelContext thoughtAwareModelContext(const QString& sourceText, const PersonalVocabulary& dictionary,
                                                              const QStringList& groundedNameCandidates) const;
    virtual std::optional<QString> projectedDeliverableText(const QString& text, const PersonalVocabulary& dictionary,
                                                            const QStringList& groundedNameCandidates) const;
    virtual QString thoughtAwareModelInput(const QString& deliverableText, const ThoughtAwareModelContext& context) const;
    virtual QStringList trustedNameCandidates(const PersonalVocabulary& dictionary, int limit) const;
    virtual QStringList resolvedGroundedNameCandidates(const QString& sourceText, const PersonalVocabulary& dictionary,
                                                       const QStringList& externallyGroundedCandidates) const;
    virtual bool preservesUngroundedNameDescription(const QString& sourceText, const QString& candidate) const;

    // --- cloud clean-up judgement and prompts ---
    virtual bool shouldRejectMeaningLossCleanupCandidate(const QString& original, const QString& candidate) const;
    virtual bool shouldRejectStructuredCleanupCandidate(const QString& original, const QString& candidate) const;
    virtual bool shouldPreferDeterministicCleanup(const QString& rawText, const QString& deterministicText,
                                                  const QString& candidate) const;
    virtual QString cloudCleanupSystemPrompt(const DictationContextProfile& profile) const;
    virtual QString cloudCleanupUserPrompt(const QString& sourceText, const std::optional<CursorContextSnapshot>& cursorContext) const;
    virtual QString repairBrandConfusion(const QString& text) const;
    virtual CloudDictationCleanupRoute cloudCleanupRoute(std::optional<double> recordingDurationSeconds, int wordCount) const;
    virtual DictationCleanupTrigger cleanupTrigger(const QString& rawText, double recordingDurationSeconds, int wordCount) const;

    // --- texts of the settings vocabulary ---
    virtual QString contextPresetSystemPrompt(ContextPreset preset) const;
    virtual QString appProfileToneRules(AppProfile profile) const;

    // --- the frontmost application's dictation profile ---
    virtual DictationContextProfile resolvedContextProfile(AppProfile appProfile) const;
};

}  // namespace ploxen
