#pragma once

#include "settings/AccountDataScope.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

// The dictations the user chose to keep: WAV files in "<Documents>/Ploxen/Recordings/Accounts/
// <account id>", one per delivered recording, kept 72 hours. The folders are owner-only and the
// files are written atomically, owner-only. Nothing is read or written while nobody is signed in.
// Main thread only.
class SavedDictationRecordings {
public:
    static constexpr double retentionSeconds = 259200.0;

    // `documentsFolder` gives the user's Documents folder (empty when there is none).
    SavedDictationRecordings(AccountDataScope& scope, const Clock& clock,
                             std::function<QString()> documentsFolder = {});

    // Writes `wav` for `owner` when it is still the current account; gives the file name written.
    // Two saves within one second get distinct names ("…_2.wav", "…_3.wav"), so none replaces
    // another.
    std::optional<QString> save(const QByteArray& wav, const AccountDataLease& owner);
    // Deletes the current account's WAV files (direct entries, any letter case of "wav") last
    // modified more than `maxAgeSeconds` ago; gives how many went.
    int purgeExpired(double maxAgeSeconds = retentionSeconds);
    // Deletes the current account's folder.
    void clear();
    // Bytes of every file below the current account's folder.
    qint64 totalSize() const;

    // The account folder of `lease`, without creating it.
    std::optional<QString> folder(const AccountDataLease& lease) const;

private:
    AccountDataScope& scope_;
    const Clock& clock_;
    std::function<QString()> documentsFolder_;
};

}  // namespace ploxen
