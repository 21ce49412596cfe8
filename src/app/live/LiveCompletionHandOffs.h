#pragma once

// The command hand-offs of the running application that this build has: the assistant's two
// entries, a general assistant request and the universal fallback of an AI command, over the
// account scope, the delegate's AI interaction, the pill's status and text delivery. The
// assistant's request runners are not part of this build: they answer unavailable, and the
// dictation ends with the assistant's failure text. The other hand-offs keep the interface's
// answers of absent subsystems.

#include "dictation/completion/CompletionHandOffs.h"
#include "dictation/completion/GeneralAssistantFallback.h"

#include <QPointer>

namespace ploxen {

class AccountDataScope;
class AppDelegate;
class LiveTextDelivery;
class ProcessingStatusService;

class LiveCompletionHandOffs final : public CompletionHandOffs {
public:
    struct Dependencies {
        AccountDataScope& accountScope;
        LiveTextDelivery& delivery;
        ProcessingStatusService& status;
    };

    explicit LiveCompletionHandOffs(Dependencies dependencies);
    // The AI interaction is the delegate's; until it is attached no interaction is current.
    void attach(AppDelegate& delegate);

    bool handleGeneralAssistantRequest(const QString& rawPrompt, const std::optional<QString>& languageHint, bool autoInject,
                                       const DictationCycleID& cycle) override;
    bool handleUniversalAICommandFallback(const QString& rawPrompt, const QString& query, const DictationCycleID& cycle) override;

private:
    GeneralAssistantFallback::Operations operations();

    Dependencies d_;
    QPointer<AppDelegate> delegate_;
    GeneralAssistantFallback fallback_;
};

}  // namespace ploxen
