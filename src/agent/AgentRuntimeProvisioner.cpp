/*
 * Runs provisioning as a chain of asynchronous steps, each starting the next from its callback:
 * find Node.js, copy the template, compare the copy, run npm twice, then hand over to
 * startRuntime. A step that fails does not call the next one but ends the run through finish().
 * provisioning_ admits one run at a time, and waiting_ collects the callbacks of callers who asked
 * before or during it. Listeners follow along through changed() and read step_, progress_ and
 * error_, which the steps update as they go.
 */
#include "agent/AgentRuntimeProvisioner.h"

#include "agent/AgentRuntimeLaunch.h"
#include "platform/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace ploxen {

// Written to the folder's marker file and compared with it as a whole: changing this text makes
// the next run lay the template out again, even where no file differs.
const QString AgentRuntimeProvisioner::templateVersion = QStringLiteral("2026-12-20-tuskel-agent-runtime-linux-v2");
const QString AgentRuntimeProvisioner::templateVersionFileName = QStringLiteral(".template-version");
const QString AgentRuntimeProvisioner::npmMissingMessage =
    QStringLiteral("npm not found. Install it with \"sudo apt install nodejs npm\", then turn the agent on again.");
const QString AgentRuntimeProvisioner::healthCheckFailedMessage =
    QStringLiteral("Agent not started. It launched but did not answer the health check.");
const QString AgentRuntimeProvisioner::templateMissingMessage =
    QStringLiteral("Bundled Ploxen agent runtime is missing from the app resources.");

namespace {

// Every file of the template, relative to it.
QStringList templateFiles(const QString& folder)
{
    QStringList files;
    // QDir::Hidden takes in dotfiles, which the iterator would otherwise pass over, so they are
    // copied and compared like the rest.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order; sorting fixes which file is copied first and which one an
    // error names.
    files.sort();
    return files;
}

bool sameContent(const QString& a, const QString& b)
{
    QFile left(a);
    QFile right(b);
    // A file that cannot be opened counts as different, so a missing copy is drift. Sizes are
    // compared first, which spares reading two files of unequal length.
    return left.open(QIODevice::ReadOnly) && right.open(QIODevice::ReadOnly) && left.size() == right.size()
           && left.readAll() == right.readAll();
}

QString readMarker(const QString& path)
{
    QFile file(path);
    // A missing marker comes back as an empty string, which does not equal templateVersion, so the
    // caller copies the template again.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(256)).trimmed() : QString();
}

}  // namespace

QString AgentRuntimeProvisioner::text(Step step)
{
    switch (step) {
    case Step::checkingNode: return QStringLiteral("Checking Node.js...");
    case Step::creatingProject: return QStringLiteral("Setting up agent project...");
    case Step::installingDeps: return QStringLiteral("Installing dependencies...");
    case Step::startingAgent: return QStringLiteral("Starting agent...");
    case Step::healthCheck: return QStringLiteral("Verifying connection...");
    case Step::done: return QStringLiteral("Ready!");
    }
    return {};
}

AgentRuntimeProvisioner::AgentRuntimeProvisioner(Setup setup, Checks checks, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), checks_(std::move(checks))
{
}

AgentRuntimeProvisioner::~AgentRuntimeProvisioner() = default;

// Tests just that the two exist, not their content or version; syncProjectFilesIfNeeded() and
// verifyIntegrity() compare the files.
bool AgentRuntimeProvisioner::isAlreadyProvisioned() const
{
    const QDir folder(setup_.runtimeFolder);
    return folder.exists(QStringLiteral("node_modules")) && QFileInfo::exists(AgentRuntimeLaunch::entryFile(setup_.runtimeFolder));
}

bool AgentRuntimeProvisioner::driftDetected() const
{
    // Without a template there is nothing to compare with, so no drift is reported;
    // verifyIntegrity(), which provision() calls after the sync, turns the same condition into an
    // error.
    if (!QFileInfo(setup_.templateFolder).isDir())
        return false;
    for (const QString& file : templateFiles(setup_.templateFolder)) {
        if (!sameContent(setup_.templateFolder + QLatin1Char('/') + file, setup_.runtimeFolder + QLatin1Char('/') + file))
            return true;
    }
    return false;
}

std::optional<QString> AgentRuntimeProvisioner::syncProjectFilesIfNeeded()
{
    const QString marker = readMarker(setup_.runtimeFolder + QLatin1Char('/') + templateVersionFileName);
    // The marker alone is not enough: a file edited or deleted after a good copy leaves it
    // current, so the contents are compared too. The cheap tests come first, and driftDetected()
    // reads the files only when they pass.
    if (marker == templateVersion && QFileInfo::exists(AgentRuntimeLaunch::entryFile(setup_.runtimeFolder)) && !driftDetected())
        return std::nullopt;
    return setupProjectFiles();
}

std::optional<QString> AgentRuntimeProvisioner::setupProjectFiles()
{
    if (!QDir().mkpath(setup_.runtimeFolder))
        return QStringLiteral("Could not create the folder %1.").arg(setup_.runtimeFolder);
    if (!QFileInfo(setup_.templateFolder).isDir())
        return templateMissingMessage;
    // Each file is replaced atomically, so a failed copy never leaves half a file behind and the
    // next run repairs whatever is still missing.
    for (const QString& file : templateFiles(setup_.templateFolder)) {
        const QString target = setup_.runtimeFolder + QLatin1Char('/') + file;
        QFile source(setup_.templateFolder + QLatin1Char('/') + file);
        // A template file may sit in a subfolder and QSaveFile creates no folders, so the target's
        // parent is made first.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !source.open(QIODevice::ReadOnly))
            return QStringLiteral("Could not copy %1 into the agent folder.").arg(file);
        QSaveFile copy(target);
        // A short write fails the copy; returning without commit() discards the temporary file and
        // leaves the old target as it was. An empty source passes, since 0 bytes written equals
        // size 0.
        if (!copy.open(QIODevice::WriteOnly) || copy.write(source.readAll()) != source.size() || !copy.commit())
            return QStringLiteral("Could not copy %1 into the agent folder.").arg(file);
    }
    // Written last, once the files are in place: after a copy that broke off, a marker from an
    // earlier version still mismatches and the next run copies again.
    QSaveFile marker(setup_.runtimeFolder + QLatin1Char('/') + templateVersionFileName);
    if (!marker.open(QIODevice::WriteOnly) || marker.write(templateVersion.toUtf8()) < 0 || !marker.commit())
        return QStringLiteral("Could not write the agent folder's version marker.");
    return std::nullopt;
}

std::optional<QString> AgentRuntimeProvisioner::verifyIntegrity() const
{
    if (!QFileInfo(setup_.templateFolder).isDir())
        return templateMissingMessage;
    for (const QString& file : templateFiles(setup_.templateFolder)) {
        if (!sameContent(setup_.templateFolder + QLatin1Char('/') + file, setup_.runtimeFolder + QLatin1Char('/') + file))
            return QStringLiteral("Bundled Ploxen agent runtime integrity check failed for %1.").arg(file);
    }
    return std::nullopt;
}

void AgentRuntimeProvisioner::clearTransientFailure()
{
    // Returns without a signal when there is nothing to clear, so listeners are not woken for no
    // change.
    if (provisioning_ || !error_)
        return;
    error_.reset();
    Q_EMIT changed();
}

// The exact comparison with 0.1 holds because provision() passes that same literal. installingDeps
// is logged at 0.4 but not again at 0.7, while a new run after one that stopped at checkingNode is
// logged again.
void AgentRuntimeProvisioner::set(Step step, double progress)
{
    // Each step once as the run reaches it; every run begins with the Node.js check.
    if (step != step_ || progress == 0.1)
        LogLine(QStringLiteral("[ploxen-agent]")).text(QStringLiteral("provisioning")).kv(QStringLiteral("step"), text(step));
    step_ = step;
    progress_ = progress;
    Q_EMIT changed();
}

void AgentRuntimeProvisioner::provision(bool requiresModelProvider, std::function<void()> done)
{
    if (provisioning_) {
        // The run under way answers this caller too.
        if (done)
            waiting_.append(std::move(done));
        return;
    }
    if (done)
        waiting_.append(std::move(done));
    // The callback is already queued, so a refusal reaches it before provision() returns. An unset
    // check counts as passed, here and for missingModelProvider below.
    if (auto refusal = checks_.refusal ? checks_.refusal() : std::nullopt) {
        error_ = refusal;
        Q_EMIT changed();
        finish(refusal);
        return;
    }
    // Set before the next checks are called, so a provision() call made from inside one of them
    // joins this run instead of starting a second.
    provisioning_ = true;
    error_.reset();
    if (requiresModelProvider) {
        if (auto missing = checks_.missingModelProvider ? checks_.missingModelProvider() : std::nullopt) {
            finish(missing);
            return;
        }
    }
    if (checks_.enableAgent)
        checks_.enableAgent();
    set(Step::checkingNode, 0.1);
    runNode([this] {
        set(Step::creatingProject, 0.25);
        if (auto error = syncProjectFilesIfNeeded()) {
            finish(error);
            return;
        }
        if (auto error = verifyIntegrity()) {
            finish(error);
            return;
        }
        set(Step::installingDeps, 0.4);
        // --ignore-scripts keeps the install from running package scripts; the build is started as
        // its own command, after the install has exited with 0.
        runNpm({QStringLiteral("install"), QStringLiteral("--offline"), QStringLiteral("--no-audit"),
                QStringLiteral("--no-fund"), QStringLiteral("--ignore-scripts")},
               QStringLiteral("install"), [this] {
                   runNpm({QStringLiteral("run"), QStringLiteral("build")}, QStringLiteral("run build"), [this] {
                       set(Step::installingDeps, 0.7);
                       set(Step::startingAgent, 0.8);
                       if (!checks_.startRuntime) {
                           finish(healthCheckFailedMessage);
                           return;
                       }
                       checks_.startRuntime([this](std::optional<QString> failure) {
                           if (failure) {
                               // An empty text still means failure; the general message takes its
                               // place so that the error is not blank.
                               finish(failure->isEmpty() ? healthCheckFailedMessage : *failure);
                               return;
                           }
                           set(Step::done, 1.0);
                           if (checks_.provisioned)
                               checks_.provisioned();
                           finish(std::nullopt);
                       });
                       // startRuntime may answer before it returns. A success has then moved step_
                       // to done and a failure has cleared provisioning_, so without this test an
                       // ended run would drop back to 0.9. The step test also covers a new run
                       // started by a callback, which stands at an earlier step.
                       if (provisioning_ && step_ == Step::startingAgent)
                           set(Step::healthCheck, 0.9);
                   });
               });
    });
}

// Leaves step_ and progress_ alone, so after a failure they still show where the run stopped.
void AgentRuntimeProvisioner::finish(std::optional<QString> error)
{
    if (error) {
        error_ = std::move(error);
        LogLine(QStringLiteral("[ploxen-agent]"), QString(), LogLevel::Warning)
            .text(QStringLiteral("provisioning stopped"))
            .kv(QStringLiteral("step"), text(step_))
            .kv(QStringLiteral("message"), *error_);
    } else {
        LogLine(QStringLiteral("[ploxen-agent]")).text(QStringLiteral("provisioning finished"));
    }
    provisioning_ = false;
    Q_EMIT changed();
    // The list is emptied and provisioning_ cleared before the callbacks run, so one of them may
    // call provision() again: its own callback goes into a fresh list, not the one being walked.
    const auto waiting = std::exchange(waiting_, {});
    for (const auto& done : waiting)
        done();
}

// Calls done once the node found prints a version that isSupportedNodeVersion() accepts. No node,
// a failed start and an unsupported version all end the run with the same message.
void AgentRuntimeProvisioner::runNode(std::function<void()> done)
{
    const auto node = AgentRuntimeLaunch::findNode(setup_.home, setup_.environment);
    const auto failNode = [this] {
        nodeInstalled_ = false;
        finish(AgentRuntimeLaunch::nodeMissingMessage);
    };
    if (!node) {
        failNode();
        return;
    }
    auto* process = new QProcess(this);
    process->setProcessEnvironment(setup_.environment);
    connect(process, &QProcess::errorOccurred, this, [process, failNode](QProcess::ProcessError error) {
        // After a crash Qt emits finished() as well, but not after a failed start. Handling just
        // the failed start here keeps the run from ending twice.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        failNode();
    });
    connect(process, &QProcess::finished, this, [this, process, failNode, done = std::move(done)] {
        process->deleteLater();
        if (!AgentRuntimeLaunch::isSupportedNodeVersion(QString::fromUtf8(process->readAllStandardOutput()))) {
            failNode();
            return;
        }
        nodeInstalled_ = true;
        done();
    });
    process->start(*node, {QStringLiteral("--version")});
}

// Returns as soon as the command is started; next is called from the finished handler.
void AgentRuntimeProvisioner::runNpm(const QStringList& arguments, const QString& what, std::function<void()> next)
{
    const auto npm = AgentRuntimeLaunch::findExecutable(QStringLiteral("npm"), setup_.home, setup_.environment);
    if (!npm) {
        finish(npmMissingMessage);
        return;
    }
    auto* process = new QProcess(this);
    process->setProcessEnvironment(setup_.environment);
    // npm looks for package.json from its working directory, so this is what points both commands
    // at the runtime folder.
    process->setWorkingDirectory(setup_.runtimeFolder);
    // npm's output is drained and dropped: it may name paths of the user's machine.
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyRead, process, [process] { process->readAll(); });
    connect(process, &QProcess::errorOccurred, this, [this, process, what](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        finish(QStringLiteral("npm %1 could not start: %2").arg(what, process->errorString()));
    });
    connect(process, &QProcess::finished, this,
            [this, process, what, next = std::move(next)](int exitCode, QProcess::ExitStatus status) {
                process->deleteLater();
                // The exit code means nothing after a crash, so the status is tested too.
                if (status != QProcess::NormalExit || exitCode != 0) {
                    finish(QStringLiteral("npm %1 failed (exit code %2). Turn the agent on again to retry.").arg(what).arg(exitCode));
                    return;
                }
                next();
            });
    process->start(*npm, arguments);
}

}  // namespace ploxen
