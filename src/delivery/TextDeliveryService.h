#pragma once

// Text delivery, as far as the delegate's own bindings reach it. Without delivery nothing can be
// delivered: every injection fails.

#include "delivery/RecentExternalDictationContext.h"
#include "platform/Workspace.h"
#include "records/DeliveryResults.h"
#include "records/PloxenTextInjectionMode.h"
#include "text/ComposedTextCommandIntent.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class TextDeliveryService {
public:
    // One delivery of text to the focused own input or to the external target.
    struct Injection {
        QString text;
        bool allowExternalInjection = true;
        bool allowPloxenInputInjection = true;
        bool requireConfirmedEditableTarget = false;
        // A terminal takes typed text as commands: such a target gets the panel instead.
        bool refuseTerminalTargets = false;
        bool hasStrongSelectionEvidence = false;
        PloxenTextInjectionMode injectionMode = PloxenTextInjectionMode::append;
        std::optional<QString> previousPreviewText;
        std::optional<RunningApplicationInfo> preferredExternalAppOverride;
        std::optional<QUuid> historyEntryId;
        std::optional<RecentExternalDictationContext> recentExternalDictationContext;
        ExternalDeliveryPolicy externalDeliveryPolicy = ExternalDeliveryPolicy::provisionalPreview;
        std::function<void(TextDeliveryResult)> onExternalDeliveryCompleted;
        // A dictation's own words, pasted where the cursor stands: set off by a space from the
        // text before it there. A command's text goes as given: it may land over what the command
        // erased or selected, which the field does not show yet when it is read.
        bool setOffFromTextBeforeCursor = false;
    };

    virtual ~TextDeliveryService() = default;
    virtual TextDeliveryDisposition injectTextRespectingAssistantFocus(const Injection& /*injection*/)
    {
        return TextDeliveryDisposition::failed;
    }
    // One of the application's own text inputs has fresh focus and should receive dictated text.
    virtual bool shouldInjectIntoActivePloxenInput() const { return false; }
    // Synthetic backspaces in the remembered external target; whether it was attempted.
    virtual bool deleteLastCharacters(int /*count*/) { return false; }
    virtual void undoLastInjection() {}
    virtual void presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(const QString& /*text*/,
                                                                               const QString& /*panelLanguage*/,
                                                                               const QString& /*source*/)
    {
    }
    // Readies the managed cloud's credentials when a recognised text command has a transform.
    virtual void prewarmManagedTextCommandCredentialsIfNeeded(const ComposedTextCommandIntent& /*intent*/) {}
    virtual void presentGeneratedTextPanelAfterOverlayReset(const QString& /*text*/, const QString& /*panelLanguage*/,
                                                            const QString& /*source*/)
    {
    }
};

}  // namespace ploxen
