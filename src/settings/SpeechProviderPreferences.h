#pragma once

#include "settings/Published.h"
#include "records/STTProviderType.h"

namespace ploxen {

class SettingsStore;
class UserDefaults;

// How speech is recognised: the selected provider and the cloud switch (two views of one
// choice), local privacy mode that pins everything to the device, the temporary cloud fallback
// a new user dictates with before the local model is installed, the managed cloud engine, the
// live streaming switch with its preview mirrors, and the on-device flag.
//
// Settled routes: local (on-device provider, cloud off, fallback off), cloud by choice (Groq,
// cloud on, fallback off) and temporary cloud (Groq, cloud on, fallback on). With privacy mode on
// only the local route is allowed; the change handling below keeps it that way.
class SpeechProviderPreferences {
public:
    // Every switch to the local provider assigns this.
    static constexpr STTProviderType canonicalLocalSTTProvider = STTProvider::canonicalLocalProvider;

    Published<bool> useCloud{QStringLiteral("useCloud"), false};
    Published<bool> localPrivacyModeEnabled{QStringLiteral("localPrivacyModeEnabled"), false};
    Published<ManagedTranscriptionEngine> managedTranscriptionEngine{QStringLiteral("managedTranscriptionEngine"),
                                                                     ManagedTranscriptionEngine::groq};
    Published<bool> useOnDevice{QStringLiteral("useOnDevice"), true};
    Published<STTProviderType> selectedProvider{QStringLiteral("selectedProvider"), canonicalLocalSTTProvider};
    Published<bool> temporaryCloudTranscriptionFallback{QStringLiteral("temporaryCloudTranscriptionFallback"), false};
    Published<bool> enableLiveStreamingDictation{QStringLiteral("enableLiveStreamingDictation"), false};
    // Mirrors of the live streaming switch: every launch and every change of it sets all four.
    Published<bool> enableAdminSonvaleParakeet{QStringLiteral("enableAdminSonvaleParakeet"), false};
    Published<bool> enableAdminSonvaleStreamingPreview{QStringLiteral("enableAdminSonvaleStreamingPreview"), false};
    Published<bool> enableAdminPartialInjectionPreview{QStringLiteral("enableAdminPartialInjectionPreview"), false};
    Published<bool> enableAdminChunkedLivePreview{QStringLiteral("enableAdminChunkedLivePreview"), false};

    // Lets a new user continue with the cloud while the local model is not ready; refused (and
    // logged) in privacy mode.
    void activateTemporaryCloudTranscriptionFallback();
    // Ends the temporary cloud route and returns to the local provider; nothing when the route is
    // not temporary (a cloud the user chose stays).
    void resolveTemporaryCloudTranscriptionFallbackToLocal();

    // The provider a stored configuration starts with: "selectedProvider", then the legacy
    // "selectedSTTProvider", then Groq when "useCloud" holds true, then the local provider; the
    // local provider whatever is stored while privacy mode is on.
    static STTProviderType resolveStoredProvider(const UserDefaults& defaults, bool localPrivacyModeEnabled);

protected:
    explicit SpeechProviderPreferences(SettingsStore& store);

private:
    void loadProviderAndFallback();
    void loadLiveStreamingSwitches();
    void installChangeHandling();
    void handleUseCloudChange();
    void handlePrivacyModeChange();
    void handleSelectedProviderChange();
    void handleLiveStreamingChange();
    void handleAdminSonvaleParakeetChange();
    void scheduleCircuitReset();

    SettingsStore& store_;
};

}  // namespace ploxen
