#include "agent/AgentRecoveryHints.h"

#include "agent/AgentRequestRouting.h"
#include "agent/AgentVoiceControlPlanner.h"
#include "text/Diacritics.h"

namespace ploxen::AgentRecoveryHints {

namespace {

// Letters and digits only, lower case, without diacritics: the words as said, whatever marks and
// spaces they came with.
QString plainWords(const QString& text)
{
    QString out;
    for (const QChar c : withoutDiacritics(text.toLower()))
        if (c.isLetterOrNumber())
            out.append(c);
    return out;
}

bool repeats(const QString& example, const QString& asked)
{
    const QString told = plainWords(example);
    if (told.isEmpty())
        return false;
    for (const QString& said : {asked, AgentRequestRouting::commandText(asked)}) {
        const QString words = plainWords(said);
        if (!words.isEmpty() && (words.contains(told) || told.contains(words)))
            return true;
    }
    return false;
}

enum class Kind { look, change, content, undo };

Kind kindOf(const QString& asked)
{
    const QString command = AgentRequestRouting::commandText(asked);
    if (AgentRequestRouting::isUndoFileOperationFollowUpIntent(command) || AgentVoiceControlPlanner::undoPlan(command))
        return Kind::undo;
    if (AgentRequestRouting::asksWhatTheFilesSay(command))
        return Kind::content;
    static const QStringList changes{QStringLiteral("move"), QStringLiteral("copy_to_folder"), QStringLiteral("copy"),
                                     QStringLiteral("rename"), QStringLiteral("create_folder"), QStringLiteral("organize")};
    if (const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(command);
        plan && changes.contains(plan->operation.value_or(QString()).toLower()))
        return Kind::change;
    if (const auto operation = AgentRequestRouting::detectedFileOperationContext(command);
        operation && operation->mode == AssistantFileOperationMode::plan)
        return Kind::change;
    return Kind::look;
}

}  // namespace

QString withExample(const QString& lead, const QStringList& examples, const QString& asked)
{
    for (const QString& example : examples)
        if (!repeats(example, asked))
            return lead + QStringLiteral(", for example: ") + example;
    return lead + QLatin1Char('.');
}

QString filesHint(const QString& asked)
{
    switch (asked.trimmed().isEmpty() ? Kind::look : kindOf(asked)) {
    case Kind::undo:
        return withExample(QStringLiteral("Undo takes back the newest change Ploxen made to your files; ask for it right after that change"),
                           {QStringLiteral("undo the last move."), QStringLiteral("put that file back where it was.")}, asked);
    case Kind::change:
        return withExample(QStringLiteral("Try again naming the file and the folder it goes to"),
                           {QStringLiteral("move invoice.pdf from Downloads to Documents."),
                            QStringLiteral("copy the lease from Downloads to my Desktop.")},
                           asked);
    case Kind::content:
        return withExample(QStringLiteral("Try again naming the document and what to look for in it"),
                           {QStringLiteral("what does the lease in my Documents say about pets?"),
                            QStringLiteral("which of my files mentions the boat trip?")},
                           asked);
    case Kind::look:
        break;
    }
    const QStringList looks{QStringLiteral("what's in my Documents folder?"), QStringLiteral("where is my tax return?")};
    // Words that name their folder already are asked another way, not told to name one.
    if (!asked.trimmed().isEmpty() && AgentRequestRouting::explicitTargetRootPath(AgentRequestRouting::commandText(asked)))
        return withExample(QStringLiteral("Try asking for it another way"), looks, asked);
    return withExample(QStringLiteral("Try again naming the file or folder"), looks, asked);
}

}  // namespace ploxen::AgentRecoveryHints
