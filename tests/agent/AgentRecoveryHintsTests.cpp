#include "agent/AgentRecoveryHints.h"

#include "agent/AgentOutcomeChecks.h"
#include "agent/AgentToolingRequirements.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ploxen;

namespace {

// Letters and digits only, lower case: what was said, whatever marks and case came with it.
QString hintWords(const QString& text)
{
    QString out;
    for (const QChar c : text.toLower())
        if (c.isLetterOrNumber())
            out.append(c);
    return out;
}

struct HintCase {
    const char* asked;
    bool AgentToolingRequirements::*family;
    const char* fits;  // words the way out says for this kind of request
};

}  // namespace

// An agent that answered without its tools ends with a way out that fits what was asked (an undo
// is told what undo takes back, a change to name the file and where it goes, a document's question
// to name the document, a look to name the file or folder, an app, a link, the clipboard or a
// command by their own examples), and never gives the user's own words back as its example,
// however the user put them.
TEST(AgentRecoveryHints, TheWayOutFitsWhatWasAskedAndNeverRepeatsIt)
{
    AgentAvailabilitySnapshot::Sources sources;
    sources.agentEnabled = true;
    sources.state.isOperational = true;
    sources.state.loadedTools = QStringList{QStringLiteral("find_files"), QStringLiteral("read_file")};
    sources.searchHelper = {true, QStringLiteral("Ready to find files by name, type, folder, and recency."), std::nullopt};
    const AgentAvailabilitySnapshot ready = AgentAvailabilitySnapshot::from(sources);
    using R = AgentToolingRequirements;
    const std::vector<HintCase> cases{
        {"undo that", &R::requiresFilesystemTools, "Undo takes back"},
        {"could you undo the last move please", &R::requiresFilesystemTools, "Undo takes back"},
        {"put that file back where it was", &R::requiresFilesystemTools, "Undo takes back"},
        {"what's in my Documents folder?", &R::requiresFilesystemTools, "another way"},
        {"um, what is in my documents folder", &R::requiresFilesystemTools, "another way"},
        {"where is my tax return?", &R::requiresFilesystemTools, "naming the file or folder"},
        {"move invoice.pdf from Downloads to Documents", &R::requiresFilesystemTools, "the folder it goes to"},
        {"copy the lease from Downloads to my Desktop", &R::requiresFilesystemTools, "the folder it goes to"},
        {"what does the lease in my Documents say about pets?", &R::requiresFilesystemTools, "naming the document"},
        {"which of my files mentions the boat trip", &R::requiresFilesystemTools, "naming the document"},
        {"open Firefox", &R::requiresLocalAppTools, "explicit app name"},
        {"open https://example.com", &R::requiresOpenURLTools, "explicit URL"},
        {"What app am I in?", &R::requiresDesktopContextTools, "explicit request"},
        {"what text is selected", &R::requiresSelectedTextTools, "explicit request"},
        {"what is on my clipboard?", &R::requiresClipboardTools, "explicit request"},
        {"run command \"pwd\"", &R::requiresWorkspaceShellTools, "explicit quoted command"},
    };
    for (const HintCase& c : cases) {
        R requirements;
        requirements.*c.family = true;
        const QString asked = QString::fromUtf8(c.asked);
        const std::optional<ActionResult> failed =
            AgentOutcomeChecks::requiredToolValidationFailure({}, QStringLiteral("Sure, done."), requirements, false, ready, asked);
        ASSERT_TRUE(failed) << c.asked;
        const QString hint = failed->recoverySuggestion.value_or(QString());
        EXPECT_TRUE(hint.contains(QString::fromUtf8(c.fits))) << c.asked << ": " << hint.toStdString();
        EXPECT_FALSE(hintWords(hint).contains(hintWords(asked))) << c.asked << ": " << hint.toStdString();
        if (QLatin1String(c.fits) == QLatin1String("Undo takes back"))
            EXPECT_FALSE(hint.contains(QStringLiteral("naming"))) << c.asked << ": " << hint.toStdString();
    }
}

// The example is the first of its kind the user did not say; with every one said, the lead alone.
TEST(AgentRecoveryHints, AnExampleTheUserSaidGivesWayToTheNext)
{
    const QStringList examples{QStringLiteral("undo the last move."), QStringLiteral("put that file back where it was.")};
    EXPECT_EQ(AgentRecoveryHints::withExample(QStringLiteral("Ask again"), examples, QStringLiteral("rename the lease")),
              QStringLiteral("Ask again, for example: undo the last move."));
    EXPECT_EQ(AgentRecoveryHints::withExample(QStringLiteral("Ask again"), examples, QStringLiteral("Undo the last move!")),
              QStringLiteral("Ask again, for example: put that file back where it was."));
    EXPECT_EQ(AgentRecoveryHints::withExample(QStringLiteral("Ask again"), {examples.first()}, QStringLiteral("um, undo the last move")),
              QStringLiteral("Ask again."));
}
