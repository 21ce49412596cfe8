#pragma once

// Native tools do not report success on their own word: after acting, a tool says what should
// now be true and a verifier looks at the file system (or the facts the tool collected) and
// answers pass or fail with one sentence.

#include "agent/ToolRegistry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

struct ToolVerificationRequest {
    ToolVerificationMethod method = ToolVerificationMethod::resolvedPathsExist;
    QStringList sourcePaths;
    QStringList targetPaths;
    std::optional<QString> generatedText;
    std::optional<int> expectedCount;
    bool launchRequested = false;
    std::optional<QString> expectedNotificationIdentifier;
    QStringList pendingNotificationIdentifiers;
};

struct ToolVerificationResult {
    bool passed = false;
    QString summary;

    friend bool operator==(const ToolVerificationResult&, const ToolVerificationResult&) = default;
};

class Verifier {
public:
    virtual ~Verifier() = default;
    virtual ToolVerificationResult verify(const ToolVerificationRequest& request) const = 0;
};

// Checks against the file system; a path exists when something is there (links followed).
// Stateless; any thread.
class NativeToolVerifier final : public Verifier {
public:
    using ExistsTest = std::function<bool(const QString& path)>;

    static const NativeToolVerifier& shared();
    explicit NativeToolVerifier(ExistsTest exists = {});

    ToolVerificationResult verify(const ToolVerificationRequest& request) const override;

private:
    ToolVerificationResult verifyExistingPaths(const QStringList& paths, std::optional<int> expectedCount) const;
    ToolVerificationResult verifyPairs(const ToolVerificationRequest& request) const;

    ExistsTest exists_;
};

}  // namespace ploxen
