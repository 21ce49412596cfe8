#pragma once

// Turns the runtime template that ships inside the application into an installed runtime folder:
// a Node.js of at least 18 is found, the template's files are laid over the folder (files of the
// folder the template does not carry, such as node_modules, stay), checked byte for byte, and the
// dependencies are installed by `npm install --offline` from the vendored package. Every npm run
// must exit 0; a failure is reported with its step, never passed on as success. Starting the
// installed runtime and waiting for its health is the caller's (`startRuntime`).

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace ploxen {

class AgentRuntimeProvisioner : public QObject {
    Q_OBJECT

public:
    enum class Step { checkingNode, creatingProject, installingDeps, startingAgent, healthCheck, done };
    static QString text(Step step);

    static const QString templateVersion;
    static const QString templateVersionFileName;  // ".template-version"
    static const QString npmMissingMessage;
    static const QString healthCheckFailedMessage;
    static const QString templateMissingMessage;

    struct Setup {
        // The template as shipped (a resource folder outside tests) and the folder it is installed in.
        QString templateFolder = QStringLiteral(":/agent-runtime");
        QString runtimeFolder;
        QString home;
        // The environment npm and node run with; PATH leads with the Node.js lookup folders.
        QProcessEnvironment environment;
    };

    // Whether the given user may use the agent at all; when not, `refusal` says why.
    struct Checks {
        std::function<std::optional<QString>()> refusal;
        // The message to show when no model can answer the agent's turns.
        std::function<std::optional<QString>()> missingModelProvider;
        // Starts the installed runtime and answers once it passed its health check (none), or with
        // what went wrong in the user's words, naming the port where a port was the trouble.
        std::function<void(std::function<void(std::optional<QString> failure)>)> startRuntime;
        // Switches the agent on once the user has asked for it and the checks passed.
        std::function<void()> enableAgent;
        // The run succeeded and the runtime is healthy; called while the run still counts as
        // under way, before `done`.
        std::function<void()> provisioned;
    };

    AgentRuntimeProvisioner(Setup setup, Checks checks, QObject* parent = nullptr);
    ~AgentRuntimeProvisioner() override;

    Step currentStep() const { return step_; }
    double progress() const { return progress_; }
    const std::optional<QString>& errorMessage() const { return error_; }
    bool isProvisioning() const { return provisioning_; }
    bool nodeInstalled() const { return nodeInstalled_; }
    const Setup& setup() const { return setup_; }

    // The folder holds the installed dependencies and the runtime's entry file.
    bool isAlreadyProvisioned() const;
    // Lays the template out again when a file is missing, differs or the version marker is not
    // current; the error text when that failed.
    std::optional<QString> syncProjectFilesIfNeeded();
    std::optional<QString> verifyIntegrity() const;
    // Clears an old error unless a run is under way.
    void clearTransientFailure();

    // One full run; `done` once it ended (at once when a run is already under way). The outcome is
    // in `errorMessage` and `currentStep`.
    void provision(bool requiresModelProvider, std::function<void()> done);

Q_SIGNALS:
    void changed();

private:
    bool driftDetected() const;
    std::optional<QString> setupProjectFiles();
    void runNode(std::function<void()> done);
    void runNpm(const QStringList& arguments, const QString& what, std::function<void()> next);
    void finish(std::optional<QString> error);
    void set(Step step, double progress);

    Setup setup_;
    Checks checks_;
    Step step_ = Step::checkingNode;
    double progress_ = 0;
    std::optional<QString> error_;
    bool provisioning_ = false;
    bool nodeInstalled_ = true;
    QList<std::function<void()>> waiting_;
};

}  // namespace ploxen
