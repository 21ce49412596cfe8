#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace ploxen {

// The files an automation harness reads back: the status file (the last stage word) and the
// capture file (the last delivered text). Both are written only when the master switch
// TUSKEL_ENABLE_DICTATION_QA_AUTOMATION is exactly "1"; a stored preference never enables them.
// Their paths often lie in the shared temporary folder, so neither is ever written through a
// symbolic link or into a file of another user.
namespace QAAutomationFiles {

// Replaces the content of `path` with `content`, atomically and owner-only, after making sure the
// path is a regular file of this user with one name (created when missing, opened with
// O_NOFOLLOW and checked with fstat). The error says why nothing was written.
Result<void, QString> writePrivateFile(const QString& path, const QByteArray& content);

// TUSKEL_QA_STATUS_FILE gets `status` as its whole content (UTF-8, no newline). Never fails the
// caller: a refused or failed write is logged and otherwise ignored. True when written. The write
// is a few bytes on the caller's thread, and happens only in automation runs, so that the file
// changes in step with the run it reports.
bool writeStatusIfNeeded(const QProcessEnvironment& environment, const QString& status);

// TUSKEL_QA_CAPTURE_OUTPUT_FILE gets `text` as its whole content (UTF-8), only for the text of an
// automation dictation (`fromAutomationRun`): what a person dictates never lands in the file.
// Logs "QA captured delivery output" or "QA capture output failed". True when written.
bool writeCapturedOutputIfNeeded(const QProcessEnvironment& environment, const QString& text, bool fromAutomationRun);

// Whether the harness's stop file is there: something at `path` that is not a symbolic link and
// belongs to this user. A file another user planted does not count.
bool stopFileExists(const QString& path);

}  // namespace QAAutomationFiles
}  // namespace ploxen
