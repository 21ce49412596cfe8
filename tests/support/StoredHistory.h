#pragma once

// The dictation history a test home holds on disk, read as Ploxen reads it: the "history" value of
// each account's own defaults suite ("<home>/config/Ploxen/defaults.com.tuskel.account.v1.<id>.json").
// Other files of the home can hold a copy of that value without being history: an overwrite through
// QSaveFile links its finished file in as "<file>.XXXXXX" and then renames it over the file, so a
// process killed between the two calls leaves that name behind, holding the whole list; a file set
// aside as unreadable keeps its old list too. Ploxen never reads either back.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen::test {

// Index 0 is the newest entry of its account; with several accounts, one account's list follows
// the other's.
// Another list of the suites under its `key` ("researchHistory": the research answers).
QList<QJsonObject> storedHistoryEntries(const QString& home, const QString& key = QStringLiteral("history"));

// The object an account's suite keeps under `key` ("activeCountdownSnapshot": the countdown going,
// "activeWorkTimerSnapshot": the work timer); none where no suite keeps one.
std::optional<QJsonObject> storedObject(const QString& home, const QString& key);

// Every file under `home` that holds a "history" value, relative to `home` and with the number of
// entries it holds, one a line ("config/Ploxen/defaults.json.AbCdEf: 15 entries"): what a test
// shows when the history it reads is not what it expects. "none" when no file holds one.
QString filesHoldingHistory(const QString& home);

}  // namespace ploxen::test
