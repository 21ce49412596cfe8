// The native tools that make something new from the user's words or files: a reminder, a
// summary or research document beside the source, and an edit of a text file that keeps a backup.

#include "agent/NativeToolDispatcher.h"

#include "agent/AssistantResponseFormatter.h"
#include "agent/NativeToolSteps.h"
#include "agent/TuskelFileContent.h"
#include "agent/TuskelResearch.h"
#include "agent/TuskelTimeParser.h"
#include "platform/AppPaths.h"
#include "platform/FileOps.h"
#include "platform/FileSelection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ploxen {

namespace {

namespace Say = AssistantResponseFormatter;
using namespace NativeToolSteps;

// The reminder's default delay when the words name no time.
constexpr double kDefaultReminderDelaySeconds = 300;

// What the edit prompt shows of the edited document before the user says yes.
constexpr qsizetype kEditPreviewCharacters = 1200;

// Only the confirmation question is shortened: the file itself gets the full, untrimmed answer.
// The limit counts UTF-16 units after trimming, so an answer of 1200 is shown whole, while one of
// 1201 is shown as its first 1200 and an ellipsis.
QString editPreview(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= kEditPreviewCharacters)
        return trimmed;
    return trimmed.left(kEditPreviewCharacters) + QStringLiteral("…");
}

// The one file a document tool works on: the selected one, or the record's first path.
std::optional<QString> selectedFile(const NativeToolDispatcher& tools, TaskState& state, TrustStateDelegate* delegate,
                                    const QString& tool, QString& refusal)
{
    // Callers depend on one contract: when nothing is returned, refusal already holds the sentence
    // for the user, and they return it as it stands. A missing selection is answered here;
    // selectedItem gets the same reference for the refusals it makes itself.
    if (!tools.hasSelectedItem(state)) {
        refusal = refuse(state, delegate, tool, QStringLiteral("No file is selected."), QStringLiteral("no file is selected."));
        return std::nullopt;
    }
    return tools.selectedItem(state, delegate, tool, refusal);
}

// Turns an unset runner into an ordinary failure, because calling an empty std::function would
// throw; the summary and edit handlers then have one error path for "no model" and "the model
// failed". The runner is held by reference across the await, so it must outlive the task. Both
// callers pass the environment's own member and await at once.
QCoro::Task<Result<NativeToolDispatcher::TextAnswer, QString>> askModel(const NativeToolDispatcher::TextPromptRunner& run,
                                                                       NativeToolDispatcher::TextPrompt request)
{
    if (!run)
        co_return failure(QStringLiteral("no language model is available"));
    co_return co_await run(std::move(request));
}

}  // namespace

// Asks the user, then asks for notification permission, schedules, and reads the pending list back
// before reporting success. There is no delegate here, so refuse and succeed get a null one and
// progress shows only in the task state.
QCoro::Task<QString> NativeToolDispatcher::handleCreateReminder(const AgentVoiceControlPlan& plan, TaskState& state,
                                                                const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("create_reminder");
    // The first entity is taken even when it is an empty string; the whole goal stands in only
    // when the list has no entries.
    const QString title = !plan.entities.isEmpty() ? plan.entities.first() : plan.userGoal;
    if (!co_await confirmIfAsked(state, tool, QStringLiteral("Create reminder: \"%1\"?").arg(title),
                                 QStringLiteral("Create reminder?"), confirm))
        co_return Say::cancelled();
    state.advance(TaskLifecycle::acting);
    const ReminderCenter& center = environment_.reminders;
    bool authorized = false;
    // All three callbacks must be set before the first one is called, since add and
    // pendingIdentifiers are used further down without another check. If one is missing,
    // authorized stays false and the user gets the same refusal as for a denied permission.
    if (center.requestAuthorization && center.add && center.pendingIdentifiers)
        authorized = co_await center.requestAuthorization();
    if (!authorized)
        co_return refuse(state, nullptr, tool, QStringLiteral("Notification permission is not granted."),
                         QStringLiteral("notifications are not authorized."));
    // "at 5 pm" is a time of day, not the default delay: a phrase naming a time the parser
    // cannot place would otherwise be set for five minutes and reported as done.
    const QDateTime start = now();
    // The relative delay has precedence: the clock-time parser is consulted only when this one
    // finds nothing. It measures from start, the same instant the reported time is counted from,
    // so the two cannot drift apart.
    std::optional<double> delay = TuskelTimeParser::delaySeconds(state.utterance);
    if (!delay)
        delay = TuskelTimeParser::secondsUntilClockTime(state.utterance, start);
    // A notification needs a wait above zero ("in 0 minutes" is shown at once).
    const double seconds = std::max(1.0, delay.value_or(kDefaultReminderDelaySeconds));
    // This id links the scheduled notification to the check below, which looks for it among the
    // pending ones. A fresh one for each call keeps two reminders with the same title apart.
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The optional holds an error, so a value means failure and an empty result means the reminder
    // was accepted.
    if (const std::optional<QString> error =
            co_await center.add(identifier, QStringLiteral("Ploxen Reminder"), title, seconds))
        co_return refuse(state, nullptr, tool, QStringLiteral("Failed to schedule reminder: ") + *error,
                         QStringLiteral("could not schedule the reminder."));
    // Acceptance by add is not taken as proof: the list is fetched afterwards and must contain the
    // new identifier.
    const QStringList pending = co_await center.pendingIdentifiers();
    ToolVerificationRequest request;
    request.method = ToolVerificationMethod::notificationPendingRequest;
    request.expectedNotificationIdentifier = identifier;
    request.pendingNotificationIdentifiers = pending;
    state.advance(TaskLifecycle::verifying);
    const ToolVerificationResult verified = verifier().verify(request);
    // Recorded before the result is tested, so a failed verification is kept in the state too.
    state.recordVerification(request.method, verified);
    if (!verified.passed)
        co_return refuse(state, nullptr, tool, QStringLiteral("Reminder did not persist after scheduling."),
                         QStringLiteral("the reminder was not scheduled."));
    succeed(state, nullptr);
    // Converted to milliseconds so that a fraction of a second survives: the default 300 becomes
    // 300000, and 1.5 would become 1500.
    const QDateTime fireAt = start.addMSecs(qint64(seconds * 1000));
    co_return Say::reminderCreated(title, fireAt);
}

// Reads the selected file, asks the user, has the model transform the text and saves the answer
// under a new name. The source is only read. The question comes before the model call, so a
// cancelled request costs no model run.
QCoro::Task<QString> NativeToolDispatcher::handleSummarizeToFile(TaskState& state, TrustStateDelegate* delegate,
                                                                 const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("summarize_to_file");
    QString refusal;
    const std::optional<QString> source = selectedFile(*this, state, delegate, tool, refusal);
    if (!source)
        co_return refusal;
    tell(delegate, TrustStateLanguage::searching);
    const std::optional<QString> text = TuskelFileContent::read(*source);
    // A file holding only whitespace is refused like an unreadable one, so the model is never
    // asked to work on an empty document.
    if (!text || text->trimmed().isEmpty())
        co_return refuse(state, delegate, tool, QStringLiteral("Couldn't read %1 as text.").arg(fileName(*source)),
                         QStringLiteral("couldn't read that file as text yet."));
    // The label shapes both the question and the output name. Both are settled before the user is
    // asked, so the name in the question is the one written later.
    const QString label = TuskelFileContent::label(state.utterance);
    const QString output = TuskelFileContent::outputDestination(*source, label);
    const QString prompt =
        QStringLiteral("Save the %1 of %2 as %3?").arg(label, fileName(*source), fileName(output));
    if (!co_await confirmIfAsked(state, tool, prompt, QStringLiteral("Save the result as a new file?"), confirm))
        co_return Say::cancelled();
    tell(delegate, TrustStateLanguage::acting);
    state.advance(TaskLifecycle::acting);
    TextPrompt request;
    request.purpose = TextPrompt::Purpose::summarize;
    request.systemPrompt = QStringLiteral(
        "You transform documents. Follow the user's instruction exactly and output ONLY the resulting document in Markdown "
        "\u2014 no preamble, no commentary.");
    request.userPrompt = QStringLiteral("Instruction: ") + state.utterance + QStringLiteral("\n\n--- DOCUMENT (") + fileName(*source)
                         + QStringLiteral(") ---\n") + *text;
    request.temperature = 0.2;
    request.maxTokens = 1400;
    request.continueOnLengthStops = 0;
    const Result<TextAnswer, QString> answer = co_await askModel(environment_.runTextPrompt, request);
    if (!answer)
        co_return refuse(state, delegate, tool, QStringLiteral("The model couldn't process the file: ") + answer.error(),
                         QStringLiteral("the model couldn't process the file."));
    // Trimming serves only this test; the answer is saved with its own leading and trailing
    // whitespace.
    if (answer.value().text.trimmed().isEmpty())
        co_return refuse(state, delegate, tool, QStringLiteral("The model returned empty output."),
                         QStringLiteral("the model returned nothing."));
    // A name taken meanwhile is refused rather than replaced.
    if (const auto written = FileOps::writeNewFile(output, answer.value().text.toUtf8()); !written)
        co_return refuse(state, delegate, tool, QStringLiteral("Couldn't save the new file: ") + written.error(),
                         QStringLiteral("couldn't save the new file."));
    // The source list is empty because nothing was moved; the one expected target is the new file,
    // and the answer's text goes along for the check.
    if (!verifyStep(state, delegate, verifier(), ToolVerificationMethod::outputFileExists, {}, {output}, 1, false,
                    answer.value().text))
        co_return refuse(state, delegate, tool, QStringLiteral("The new file was not created."),
                         QStringLiteral("the new file was not created."));
    // From here on the record points to the new file instead of the source, so a later step that
    // works from the record's paths gets the result.
    state.resolvedPaths = {output};
    succeed(state, delegate);
    co_return Say::fileSaved(fileName(output));
}

// Works from the topic in the user's words, not from a selected file. Topic and folder are checked
// before the question, and nothing is created on disk until the research has returned a non-empty
// body.
QCoro::Task<QString> NativeToolDispatcher::handleResearchToFile(TaskState& state, TrustStateDelegate* delegate,
                                                                const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("research_to_file");
    const QString topic = TuskelResearch::extractTopic(state.utterance);
    if (topic.isEmpty())
        co_return refuse(state, delegate, tool, QStringLiteral("No research topic could be extracted."),
                         QStringLiteral("what should I research?"));
    const QString folder = TuskelResearch::destinationFolder(state.utterance, environment_.home);
    // Has to come before mkpath further down, which would otherwise create folders in a place the
    // tools may not use.
    if (!accessiblePath(folder))
        co_return refuse(state, delegate, tool, QStringLiteral("The folder %1 is outside accessible folders.").arg(folder),
                         QStringLiteral("couldn't save the document."));
    const QString prompt = QStringLiteral("Research \"%1\" and save a document to %2?").arg(topic, fileName(folder));
    if (!co_await confirmIfAsked(state, tool, prompt, QStringLiteral("Research and save a document?"), confirm))
        co_return Say::cancelled();
    tell(delegate, TrustStateLanguage::searching);
    state.advance(TaskLifecycle::searching);
    ResearchDocument document;
    // A missing research callback is turned into a searchFailed document, so the switch below
    // handles it like a search that went wrong.
    if (environment_.research) {
        // Named before it is awaited: GCC 12 destroys a closure that is a temporary of a
        // full-expression with co_await twice.
        std::function<void()> sourcesFound = [&state, delegate] {
            // Moves the task from searching to acting while the research is still being awaited.
            // The closure refers to the caller's state and delegate, so both must stay alive until
            // that await ends.
            tell(delegate, TrustStateLanguage::acting);
            state.advance(TaskLifecycle::acting);
        };
        document = co_await environment_.research(topic, 8, 25000, sourcesFound);
    } else {
        document.outcome = ResearchDocument::Outcome::searchFailed;
        document.error = QStringLiteral("web research is not available");
    }
    // Each outcome except written returns a refusal, so the code after the switch can rely on a
    // finished document.
    switch (document.outcome) {
    case ResearchDocument::Outcome::searchFailed:
        co_return refuse(state, delegate, tool, QStringLiteral("Research failed: ") + document.error,
                         QStringLiteral("the web research could not be completed."));
    case ResearchDocument::Outcome::noSources:
        co_return refuse(state, delegate, tool, QStringLiteral("No sources found for %1.").arg(topic),
                         QStringLiteral("no sources were found for \"%1\".").arg(topic));
    case ResearchDocument::Outcome::writingFailed:
        co_return refuse(state, delegate, tool, QStringLiteral("Writing failed: ") + document.error,
                         QStringLiteral("the document could not be written."));
    case ResearchDocument::Outcome::written:
        break;
    }
    // The body alone decides: a document with a title and sources but a blank body is refused, and
    // no file is made.
    const QString body = document.body.trimmed();
    if (body.isEmpty())
        co_return refuse(state, delegate, tool, QStringLiteral("The model returned empty output."),
                         QStringLiteral("the model returned nothing."));
    tell(delegate, TrustStateLanguage::verifying);
    state.advance(TaskLifecycle::verifying);
    // Creates missing parent folders too and does nothing when the folder exists. If it fails,
    // writeNewFile below reports the error, since a file cannot be created in a folder that is not
    // there.
    QDir().mkpath(folder);
    // A slash in the topic would be read as a sub-folder, so "TCP/IP" gives "TCP-IP.md". The
    // replacement works on a copy because replace changes the string in place, and the topic is
    // still needed unchanged for the heading.
    const QString named = folder + QLatin1Char('/') + QString(topic).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(".md");
    // The name built above is only the input from which the real destination is derived; use path,
    // not named, for everything that follows.
    const QString path = TuskelFileContent::outputDestination(named, QStringLiteral("essay"));
    const QString heading = document.title.isEmpty() ? topic : document.title;
    // With the title "Tea" and 3 sources the file starts with "# Tea", a blank line, "_3
    // sources._", another blank line and then the body.
    const QString content = QStringLiteral("# ") + heading + QStringLiteral("\n\n_") + QString::number(document.sourceCount)
                            + QStringLiteral(" sources._\n\n") + body;
    if (const auto written = FileOps::writeNewFile(path, content.toUtf8()); !written)
        co_return refuse(state, delegate, tool, QStringLiteral("Couldn't save the document: ") + written.error(),
                         QStringLiteral("couldn't save the document."));
    // This looks only at whether the path exists; the content is not read back.
    if (!QFileInfo::exists(path))
        co_return refuse(state, delegate, tool, QStringLiteral("The document was not created."),
                         QStringLiteral("the document was not created."));
    state.resolvedPaths = {path};
    succeed(state, delegate);
    co_return Say::fileSaved(fileName(path));
}

// Here the model runs before the question, unlike in the other document tools, because the
// question shows its answer. The order after that matters: confirm, back up, replace, read back.
// Every refusal or cancellation up to the question leaves the disk untouched.
QCoro::Task<QString> NativeToolDispatcher::handleEditFile(TaskState& state, TrustStateDelegate* delegate,
                                                          const ConfirmationHandler& confirm) const
{
    const QString tool = QStringLiteral("edit_file");
    QString refusal;
    const std::optional<QString> file = selectedFile(*this, state, delegate, tool, refusal);
    if (!file)
        co_return refusal;
    tell(delegate, TrustStateLanguage::searching);
    const QString name = fileName(*file);
    const QString unreadable = QStringLiteral("Couldn't read %1 as text.").arg(name);
    // Only a text file is edited, and only a whole one: the answer replaces the file, so a PDF
    // would become plain text and what the model never saw of a long file would be lost.
    const QFileInfo info(*file);
    // isFile() is also true for a link that leads to a file, so links need their own test. A file
    // of exactly kReadLimit bytes is still accepted.
    if (!info.isFile() || info.isSymLink() || !TuskelFileContent::isReadableText(*file) || info.size() > TuskelFileContent::kReadLimit)
        co_return refuse(state, delegate, tool, unreadable, QStringLiteral("couldn't read that file as text yet."));
    const std::optional<QString> text = TuskelFileContent::read(*file);
    // The checks above look at the file from outside; the read itself can still fail or give only
    // whitespace, and both end here before the model is asked.
    if (!text || text->trimmed().isEmpty())
        co_return refuse(state, delegate, tool, unreadable, QStringLiteral("couldn't read that file as text yet."));
    tell(delegate, TrustStateLanguage::acting);
    state.advance(TaskLifecycle::acting);
    TextPrompt request;
    request.purpose = TextPrompt::Purpose::edit;
    request.systemPrompt = QStringLiteral(
        "You edit documents. Apply the user's requested changes and output the COMPLETE edited document in the same format "
        "\u2014 no preamble, no commentary, only the full edited content.");
    request.userPrompt = QStringLiteral("Edit instruction: ") + state.utterance + QStringLiteral("\n\n--- CURRENT DOCUMENT (") + name
                         + QStringLiteral(") ---\n") + *text;
    request.temperature = 0.2;
    // The answer must hold the entire document rather than a shorter version, hence more room than
    // the summary's 1400. An answer that still ends up partial is refused below.
    request.maxTokens = 2400;
    request.continueOnLengthStops = 1;
    const Result<TextAnswer, QString> answer = co_await askModel(environment_.runTextPrompt, request);
    if (!answer)
        co_return refuse(state, delegate, tool, QStringLiteral("The model couldn't edit the file: ") + answer.error(),
                         QStringLiteral("the model couldn't edit the file."));
    // The preview, the write and the size used for reading back all come from this one string, so
    // what the user confirms is what is written.
    const QString edited = answer.value().text;
    if (edited.trimmed().isEmpty())
        co_return refuse(state, delegate, tool, QStringLiteral("The model returned empty output \u2014 file left unchanged."),
                         QStringLiteral("the model returned nothing; nothing was changed."));
    // An answer cut off at the model's length limit is never written over the document.
    if (answer.value().isPartial)
        co_return refuse(state, delegate, tool, QStringLiteral("The model's answer was cut short \u2014 file left unchanged."),
                         QStringLiteral("the answer was cut short; nothing was changed."));
    // The user sees what will be written before anything is: the model's answer may say more
    // than the user asked for.
    const QString prompt =
        QStringLiteral("Edit %1 in place? A backup will be kept.").arg(name) + QStringLiteral("\n\n") + editPreview(edited);
    // Last point at which the user can stop the edit: the backup and the write both come after it.
    if (!co_await confirmIfAsked(state, tool, prompt, QStringLiteral("Edit this file in place?"), confirm))
        co_return Say::cancelled();
    tell(delegate, TrustStateLanguage::verifying);
    state.advance(TaskLifecycle::verifying);
    const QString backup = TuskelFileContent::backupDestination(*file);
    // The backup must exist before the original is replaced; if copying fails, the handler stops
    // with the document as it was. A write that fails afterwards leaves the backup in place.
    if (const auto copied = FileOps::copy(*file, backup); !copied)
        co_return refuse(state, delegate, tool, QStringLiteral("Couldn't save the edit: ") + copied.error(),
                         QStringLiteral("couldn't save the edit."));
    // The current permissions are read before the write starts and handed over, so the new content
    // does not fall back to default ones.
    if (const auto written = AppPaths::writeFileAtomically(*file, edited.toUtf8(), QFile::permissions(*file)); !written)
        co_return refuse(state, delegate, tool, QStringLiteral("Couldn't save the edit: ") + written.error(),
                         QStringLiteral("couldn't save the edit."));
    // The limit is in bytes, not characters: "café" has 4 characters but 5 bytes in UTF-8, so up
    // to 6 are read. The test asks for readable text that is not blank and does not compare it
    // with the edit.
    const std::optional<QString> readBack = TuskelFileContent::read(*file, qint64(edited.toUtf8().size()) + 1);
    if (!readBack || readBack->trimmed().isEmpty())
        co_return refuse(state, delegate, tool, QStringLiteral("The edited file could not be verified."),
                         QStringLiteral("the edited file could not be verified."));
    // The document comes first because the first recorded path is what a document tool falls back
    // on; with the order reversed, a follow-up edit would change the backup.
    state.resolvedPaths = {*file, backup};
    succeed(state, delegate);
    co_return Say::fileEdited(name);
}

}  // namespace ploxen
