/*
 * Holds the voice command planner to the plan it makes from each wording, from the text helpers
 * and hint extractors up through the single builders to plan(), which picks among them. Most tests
 * are tables that pair a command with expected plan fields. Several commands can be read by more
 * than one builder, so some are given to a builder directly and others to plan(), where the order
 * of the builders decides. The later tests also send the words through request routing and the
 * folder resolver, which have to agree with the planner. One test writes a user folders file below
 * XDG_CONFIG_HOME and removes it again.
 */
#include "agent/AgentVoiceControlPlanner.h"

#include "agent/AgentRequestRouting.h"
#include "agent/TuskelFolderResolver.h"
#include "support/EverydayFileRequests.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace ploxen {
namespace {

namespace Planner = AgentVoiceControlPlanner;

// Normalized text is lower case, has its accents folded and its punctuation removed, and is joined
// by single spaces. The ß is no accent and stays. A word looked up in this text has to be spelled
// the same way: offne for öffne, but große with its ß.
TEST(AgentVoiceControlPlanner, NormalizesForWordRules)
{
    EXPECT_EQ(Planner::normalized(QStringLiteral("Öffne die Datei, bitte!")), QStringLiteral("offne die datei bitte"));
    EXPECT_EQ(Planner::normalized(QStringLiteral("  Große\tStraße\n-- café ")), QStringLiteral("große straße cafe"));
    EXPECT_EQ(Planner::normalized(QStringLiteral(" \n ")), QString());
}

// A one-word entry matches whole words only, so "file" is found in neither "files" nor "profile".
// An entry of several words is matched as a run of text that may end inside a word, which is why
// "look up" is found in "look upstairs". A new phrase entry therefore also matches longer words
// that begin with its last word.
TEST(AgentVoiceControlPlanner, WholeWordAndPhraseTests)
{
    struct PlannerWordCase {
        const char* entry;
        const char* text;
        bool mentioned;
    };
    const std::vector<PlannerWordCase> cases{
        {"file", "open the file now", true}, {"file", "file", true},           {"file", "files", false},
        {"file", "profile", false},          {"file", "", false},              {"look up", "look upstairs", true},
        {"look up", "look at it", false},    {"clean up", "clean up my desktop", true},
    };
    for (const PlannerWordCase& c : cases)
        EXPECT_EQ(Planner::mentions(QString::fromUtf8(c.entry), QString::fromUtf8(c.text)), c.mentioned) << c.entry << " in " << c.text;
}

TEST(AgentVoiceControlPlanner, ExtractsQuotedNamesAndPaths)
{
    // Straight double and single quotes both mark a name, and the names come back in the order of
    // the text. Curly quotes mark nothing here, so the third name is left out.
    EXPECT_EQ(Planner::extractedQuotedEntities(QStringLiteral(R"(rename "Q3 plan" to 'final draft' and “curly”)")),
              (QStringList{"Q3 plan", "final draft"}));
    // Punctuation that ends a clause is not part of the path: the comma goes here and the full
    // stop after /tmp/x below, while the dot inside plan.md stays.
    EXPECT_EQ(Planner::extractedPathHints(QStringLiteral("open ~/Desktop/plan.md, please")), QStringList{"~/Desktop/plan.md"});
    EXPECT_EQ(Planner::extractedPathHints(QStringLiteral("check /tmp/x.")), QStringList{"/tmp/x"});
    // A bare file name without a folder counts as a path only for some endings, whatever their
    // case: Q3-report.PDF is taken and notes.txt is not.
    EXPECT_EQ(Planner::extractedPathHints(QStringLiteral("summarize Q3-report.PDF and notes.txt")), QStringList{"Q3-report.PDF"});
    // A long unclosed quote or extension-less word is read only up to the limit, and what stands
    // before it is still found.
    const QString adversarial = QStringLiteral("read 'a.md' ") + QString(8000, u'\'') + QString(8000, u'a');
    // The tail is 8000 quote marks followed by 8000 letters. The quote marks enclose nothing, and
    // no empty names may come from them, so the list holds just the one real name.
    EXPECT_EQ(Planner::extractedQuotedEntities(adversarial), QStringList{"a.md"});
    EXPECT_EQ(Planner::extractedPathHints(adversarial), QStringList{"a.md"});
}

TEST(AgentVoiceControlPlanner, HintListsFollowTheirTables)
{
    // The extractors below expect normalized text. The ampersand and the commas are gone by then,
    // and "read only" stands as a plain phrase that can be matched.
    const QString n = Planner::normalized(QStringLiteral("Sync Slack with Notion & my Calendar, read only, latest first"));
    // The results follow the order of each table, not of the sentence. The command says Slack,
    // Notion, Calendar; the app table gives notion, slack, calendar and the service table notion,
    // calendar, slack. Reordering a table changes the plans that carry these lists.
    EXPECT_EQ(Planner::extractedAppHints(n), (QStringList{"notion", "slack", "calendar"}));
    EXPECT_EQ(Planner::extractedServiceHints(n), (QStringList{"notion", "calendar", "slack"}));
    EXPECT_EQ(Planner::extractedConstraintHints(n), (QStringList{"read only", "latest"}));

    struct PlannerTypeCase {
        const char* text;
        QStringList labels;
    };
    // The results are labels, not the words that were said, so docx comes back as document, and
    // "Fotos und Bilder" gives image once. Their order is again fixed by the table: pdf comes
    // first in the first row although it is said last.
    const std::vector<PlannerTypeCase> cases{
        {"screenshot images as pdf", {"pdf", "screenshot", "image"}},
        {"the readme md and the docx", {"markdown", "document"}},
        {"keyboard shortcuts video", {"keynote", "video"}},
        {"Fotos und Bilder als zip", {"image", "archive"}},
        {"nothing typed", {}},
    };
    for (const PlannerTypeCase& c : cases)
        EXPECT_EQ(Planner::fileTypeHints(Planner::normalized(QString::fromUtf8(c.text))), c.labels) << c.text;
}

// Unlike the hint extractors above, this takes the command as it was said, with capitals and
// umlauts.
TEST(AgentVoiceControlPlanner, InfersTheFolderToSearch)
{
    struct PlannerRootCase {
        const char* command;
        QStringList roots;
    };
    // One place wins when several are mentioned: "whole mac" gives the root folder although
    // desktop and photos follow it. The applications folder is the one row with two roots, the
    // system's and the user's own. Words have to match whole, so "macaroni" is no "mac", and a
    // command that names no place gives an empty list, not the home folder.
    const std::vector<PlannerRootCase> cases{
        {"search my whole mac for the desktop photos", {"/"}},
        {"open the Applications folder", {"/usr/share/applications", "~/.local/share/applications"}},
        {"look in downloads", {"~/Downloads"}},
        {"Suche auf dem Schreibtisch", {"~/Desktop"}},
        {"meine Dokumente", {"~/Documents"}},
        {"alle Filme", {"~/Videos"}},
        {"find the videos from the wedding", {"~/Videos"}},
        {"on my macbook", {"~/"}},
        {"my macaroni recipe", {}},
        {"nothing here", {}},
    };
    for (const PlannerRootCase& c : cases)
        EXPECT_EQ(Planner::inferredTargetRoots(QString::fromUtf8(c.command)), c.roots) << c.command;

    // The videos folder is the one the XDG user folders name, as a German desktop names it.
    const QString userDirs = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs"));
    // The test is about to create this file and later delete it, so it stops if one is already
    // there. It relies on XDG_CONFIG_HOME being set for the test run; without it the path would be
    // taken relative to the current directory.
    ASSERT_FALSE(QFile::exists(userDirs));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userDirs).absolutePath()));
    QFile file(userDirs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    // Closing writes the buffered text to disk before the planner reads the file.
    file.close();
    // The rows above already got ~/Videos for the same kind of request, so the planner has to read
    // the user folders again here and not keep its first answer. The $HOME in the file comes back
    // as ~, the form the other roots have.
    EXPECT_EQ(Planner::inferredTargetRoots(QStringLiteral("list my movies")), QStringList{QStringLiteral("~/Filme")});
    // The check before this is an EXPECT, so the file is removed even when the folder is wrong.
    // Left behind, it would change the videos folder for later tests and trip the check for an
    // existing file on the next run.
    QFile::remove(userDirs);
}

TEST(AgentVoiceControlPlanner, CleansSearchRequestsDownToTheName)
{
    // The cleaner drops the asking verbs, the articles and the please, and keeps the type word,
    // because the type helps the search. It works on the words as said: in the next check
    // Rechnung.pdf keeps its capital and its dot and loses only the exclamation mark.
    EXPECT_EQ(Planner::cleanedLocalFileSearchQuery(QStringLiteral("find and open the project brief pdf please")),
              QStringLiteral("project brief pdf"));
    EXPECT_EQ(Planner::cleanedLocalFileSearchQuery(QStringLiteral("Öffne bitte die Datei Rechnung.pdf!")),
              QStringLiteral("Rechnung.pdf"));
    // The passive cleaner also takes off the place and the word "files", so "on my desktop" does
    // not end up in the search words.
    EXPECT_EQ(Planner::cleanedPassiveLocalFileSearchQuery(QStringLiteral("find all screenshot files on my desktop")),
              QStringLiteral("screenshot"));
    // "Open" is no asking word for the passive cleaner and stays in its result, where the other
    // cleaner removes it. The two cannot be swapped for each other.
    EXPECT_EQ(Planner::cleanedPassiveLocalFileSearchQuery(QStringLiteral("open the folder on my Mac")),
              QStringLiteral("open the folder"));
    // A file named by its topic is searched for by the topic and its type; an "on" inside a name
    // stays.
    EXPECT_EQ(Planner::cleanedLocalFileSearchQuery(QStringLiteral("open that pdf about the school trip")),
              QStringLiteral("pdf school trip"));
    // "Notes" falls away in front of the topic, while "pdf" in the check before is kept and put
    // ahead of it.
    EXPECT_EQ(Planner::cleanedLocalFileSearchQuery(QStringLiteral("open my notes regarding the loft conversion")),
              QStringLiteral("loft conversion"));
    // "For" does not introduce a topic the way "about" and "regarding" do, so the words keep their
    // order and lose only the verb and the articles. "On Friday" stays because it names no folder.
    EXPECT_EQ(Planner::cleanedLocalFileSearchQuery(QStringLiteral("open the slides for the talk on Friday")),
              QStringLiteral("slides for talk on Friday"));
    // Type and place words are no name hints, so "pdf" and "Desktop" are left out, and Budget2024
    // loses its .xlsx ending.
    EXPECT_EQ(Planner::nameHints(QStringLiteral("Budget2024.xlsx report pdf on my Desktop")),
              (QStringList{"Budget2024", "report"}));
    // A single letter is too short for a hint, brackets around a word are taken off, and "Meinem"
    // is dropped despite its capital. Plan.md keeps its ending, so the later "plan" is a hint of
    // its own and not a duplicate.
    EXPECT_EQ(Planner::nameHints(QStringLiteral("x (Plan.md) plan Meinem")), (QStringList{"Plan.md", "plan"}));
}

// A command of a few words whose target is only "it", "them" or "the file" gets a question, not a
// guess. The whole plan is compared, so every field not set here has to keep its default.
TEST(AgentVoiceControlPlanner, ShortCommandOnAnUnnamedTargetAsksWhatToActOn)
{
    AgentVoiceControlPlan expected;
    expected.intent = QStringLiteral("manageFiles");
    expected.capabilities = {QStringLiteral("desktopAutomation")};
    expected.userGoal = QStringLiteral("Clarify an ambiguous voice command.");
    expected.actionPlan = {QStringLiteral("Ask for the missing target before acting.")};
    expected.safetyChecks = {QStringLiteral("Do not act on unclear references.")};
    expected.clarification = QStringLiteral("What should I act on?");
    expected.exampleUtterances = {QStringLiteral("copy it to desktop")};
    // The folder is still read although the plan asks a question: "desktop" gives the target root,
    // and only the thing to copy is unknown.
    expected.targetRoots = {QStringLiteral("~/Desktop")};
    expected.operation = QStringLiteral("clarify");
    EXPECT_EQ(Planner::taxonomyPlan(QStringLiteral("  copy it to desktop\n")), expected);

    for (const char* command : {"move it", "run it", "edit the file", "Sync them!"}) {
        const std::optional<AgentVoiceControlPlan> plan = Planner::taxonomyPlan(QString::fromUtf8(command));
        ASSERT_TRUE(plan) << command;
        EXPECT_EQ(plan->operation, QStringLiteral("clarify")) << command;
        // The utterance is carried as it was said, with its capital and exclamation mark; only the
        // surrounding white space goes, as the first command in this test shows.
        EXPECT_EQ(plan->exampleUtterances, QStringList{QString::fromUtf8(command)});
    }
}

TEST(AgentVoiceControlPlanner, TaxonomyPlanReadsBroadKindsOfWork)
{
    struct PlannerTaxonomyCase {
        const char* command;
        const char* intent;  // empty: no plan
        const char* operation;
    };
    // Many rows come in pairs where one word decides the kind of work. "Online" with a pdf stays a
    // file job and with news becomes a web search; "update" with a calendar is a sync and with a
    // calendar config an edit. Intent and operation are read separately, so the German row that
    // begins with "sort" keeps the organizing intent and still takes "move" from its verb. Check
    // neighbouring rows when adding a word to one kind.
    const std::vector<PlannerTaxonomyCase> cases{
        {"", "", ""},
        {" \n", "", ""},
        {"please help me", "", ""},
        // An explicit reference to the selected item is not ambiguous.
        {"move this file to archive", "manageFiles", "move"},
        {"delete this file", "manageFiles", "manage"},
        // Five words are enough to name a target.
        {"copy it to the desktop", "manageFiles", "copy"},
        {"find invoice pdf files on my desktop", "manageFiles", "manage"},
        {"find the pdf online", "manageFiles", "manage"},
        {"find the latest news online", "searchWeb", "search_web"},
        {"Extract the login function from the report", "refactorCode", "refactor"},
        {"rename the view component", "refactorCode", "rename"},
        {"check the api reference for slack", "readDocs", "read_docs"},
        {"update the calendar config", "editFile", "edit"},
        {"update my calendar", "syncExternalApp", "sync_external_app"},
        {"show my Google Calendar", "queryIntegration", "query_integration"},
        {"run the tests", "runCommand", "run_command"},
        {"sort my screenshots", "organizeDesktop", "organize_folder"},
        {"summarize the contract", "analyzeDocument", "analyze_document"},
        {"write a memo about the launch", "draftDocument", "draft_document"},
        // German commands take their operation from the German verb.
        {"find die pdf Datei und verschiebe sie", "manageFiles", "move"},
        {"find die pdf Dateien und kopiere sie nach oben", "manageFiles", "copy"},
        {"Benenne die pdf um, find sie", "manageFiles", "rename"},
        {"sort die Dateien auf dem Desktop, verschiebe sie", "organizeDesktop", "move"},
        {"Organisiere meinen Schreibtisch", "", ""},
    };
    for (const PlannerTaxonomyCase& c : cases) {
        const std::optional<AgentVoiceControlPlan> plan = Planner::taxonomyPlan(QString::fromUtf8(c.command));
        // An empty intent column stands for a command that must give no plan at all.
        if (!*c.intent) {
            EXPECT_FALSE(plan) << c.command;
            continue;
        }
        ASSERT_TRUE(plan) << c.command;
        EXPECT_EQ(plan->intent, QString::fromUtf8(c.intent)) << c.command;
        EXPECT_EQ(plan->operation, QString::fromUtf8(c.operation)) << c.command;
        // The plan that asks for a target also has the manageFiles intent, so the missing
        // clarification is what shows that these commands were really understood.
        EXPECT_FALSE(plan->clarification) << c.command;
    }
}

// Compares one plan in full, so that the fixed texts of a rule and the hints drawn from the
// command are both held, then looks at single fields of two more.
TEST(AgentVoiceControlPlanner, TaxonomyPlanCarriesTheRuleAndTheHints)
{
    AgentVoiceControlPlan expected;
    expected.intent = QStringLiteral("organizeDesktop");
    expected.capabilities = {QStringLiteral("desktopAutomation")};
    expected.userGoal = QStringLiteral("Organize visible local files into a clearer structure.");
    expected.actionPlan = {QStringLiteral("Inspect the target folder."), QStringLiteral("Group files by the requested strategy."),
                           QStringLiteral("Move only files that match the plan.")};
    expected.safetyChecks = {QStringLiteral("Prefer a preview or reversible grouping for broad moves."),
                             QStringLiteral("Do not delete files.")};
    expected.exampleUtterances = {QStringLiteral("Organize my desktop by file type.")};
    expected.constraints = {QStringLiteral("by file type")};
    expected.targetRoots = {QStringLiteral("~/Desktop")};
    // These are the words of the command left after the stop, place and file words are removed,
    // with their capitals: "my", "desktop" and "file" go, "Organize", "by" and "type" stay. The
    // final full stop is not part of "type".
    expected.nameHints = {QStringLiteral("Organize"), QStringLiteral("by"), QStringLiteral("type")};
    expected.operation = QStringLiteral("organize_folder");
    EXPECT_EQ(Planner::taxonomyPlan(QStringLiteral("Organize my desktop by file type.")), expected);

    const std::optional<AgentVoiceControlPlan> web =
        Planner::taxonomyPlan(QStringLiteral("Search the web for latest OpenAI API pricing."));
    ASSERT_TRUE(web);
    EXPECT_EQ(web->intent, QStringLiteral("searchWeb"));
    EXPECT_EQ(web->capabilities, QStringList{"informationRetrieval"});
    // The service is named in its lower case table form, not as OpenAI was written in the command.
    EXPECT_EQ(web->services, QStringList{"openai"});
    EXPECT_EQ(web->constraints, QStringList{"latest"});
    EXPECT_EQ(web->safetyChecks, (QStringList{"Prefer current and primary sources.", "Separate sourced facts from inference."}));

    const std::optional<AgentVoiceControlPlan> files =
        Planner::taxonomyPlan(QStringLiteral(R"(find "Q3 invoice" pdf files on my desktop in ~/Desktop/bills)"));
    ASSERT_TRUE(files);
    EXPECT_EQ(files->capabilities, (QStringList{"desktopAutomation", "documentProcessing"}));
    EXPECT_EQ(files->entities, QStringList{"Q3 invoice"});
    // The exact path that was said goes into paths, while targetRoots gets the known folder the
    // words point to. In a taxonomy plan the two can differ; the search plans tested below put the
    // same folder in both.
    EXPECT_EQ(files->paths, QStringList{"~/Desktop/bills"});
    EXPECT_EQ(files->targetRoots, QStringList{"~/Desktop"});
    EXPECT_EQ(files->fileTypes, QStringList{"pdf"});
    // The quoted name first, then the words the search cleaner leaves, folder words and quotes
    // taken off.
    EXPECT_EQ(files->nameHints, (QStringList{"Q3 invoice", "Q3", "invoice", "bills"}));
    // The taxonomy names the kind of work but writes no search and opens nothing. The query and
    // the open flag come from the search builders, so a reader of a "manage" plan cannot count on
    // either.
    EXPECT_FALSE(files->fileSearchQuery);
    EXPECT_FALSE(files->shouldOpenTopLocalFileMatch);
}

// This builder wants both an opening verb and a sign that a file is meant. "Find the project
// brief" lacks the first and "open safari" the second, so both give no plan and are left to other
// builders.
TEST(AgentVoiceControlPlanner, ExplicitOpenRequestsSearchAndOpenTheBestMatch)
{
    struct PlannerOpenCase {
        const char* command;
        bool planned;
        const char* query;  // empty: the ask-which-file plan
        QStringList nameHints;
        QStringList fileTypes;
        QStringList targetRoots;
    };
    // The query ends in ~/ even when a folder was named; for "on my desktop" the folder is carried
    // in targetRoots. Without a named place the roots stay empty here, while the bare search below
    // fills in ~/. The type word stays in the query and is also listed in fileTypes, but it is no
    // name hint.
    const std::vector<PlannerOpenCase> cases{
        {"open the invoice pdf", true, "Find invoice pdf in ~/", {"invoice"}, {"pdf"}, {}},
        {"öffne die Datei Rechnung", true, "Find Rechnung in ~/", {"Rechnung"}, {}, {}},
        {"Open my budget spreadsheet from downloads, please", false, "", {}, {}, {}},
        {"search for and open the Q3 report on my desktop", true, "Find Q3 report on desktop in ~/", {"Q3", "report"}, {}, {"~/Desktop"}},
        {"find the project brief", false, "", {}, {}, {}},
        {"open safari", false, "", {}, {}, {}},
    };
    for (const PlannerOpenCase& c : cases) {
        const std::optional<AgentVoiceControlPlan> plan = Planner::findAndOpenLocalFilePlan(QString::fromUtf8(c.command));
        ASSERT_EQ(plan.has_value(), c.planned) << c.command;
        // Whether a plan was due has already been checked, so a refused command has nothing more
        // to compare.
        if (!plan)
            continue;
        EXPECT_EQ(plan->operation, QStringLiteral("find_open")) << c.command;
        EXPECT_EQ(plan->fileSearchQuery, QString::fromUtf8(c.query)) << c.command;
        EXPECT_EQ(plan->nameHints, c.nameHints) << c.command;
        EXPECT_EQ(plan->fileTypes, c.fileTypes) << c.command;
        EXPECT_EQ(plan->targetRoots, c.targetRoots) << c.command;
        EXPECT_EQ(plan->paths, c.targetRoots) << c.command;
        EXPECT_TRUE(plan->shouldOpenTopLocalFileMatch) << c.command;
        EXPECT_EQ(plan->safetyChecks.first(), QStringLiteral("Read-only search only.")) << c.command;
    }

    // Once the verb, the article and "file" are gone, no search words are left, so the plan asks
    // which file. It has no operation, unlike the taxonomy's question, whose operation is
    // "clarify". Code that looks only at the operation would miss this question and has to read
    // clarification as well.
    const std::optional<AgentVoiceControlPlan> which = Planner::findAndOpenLocalFilePlan(QStringLiteral("open the file"));
    ASSERT_TRUE(which);
    EXPECT_EQ(which->clarification, QStringLiteral("Which file should I open?"));
    EXPECT_EQ(which->userGoal, QStringLiteral("Open a local file."));
    EXPECT_FALSE(which->operation);
    EXPECT_FALSE(which->fileSearchQuery);
    EXPECT_FALSE(which->shouldOpenTopLocalFileMatch);
    EXPECT_TRUE(which->nameHints.isEmpty() && which->fileTypes.isEmpty() && which->targetRoots.isEmpty());
}

// This builder reads requests that may have no verb at all, just a name and a kind of file, and
// plans a search that lists the matches.
TEST(AgentVoiceControlPlanner, BareSearchListsFilesForANameAndAKind)
{
    struct PlannerBareCase {
        const char* command;
        const char* query;  // empty: no plan
        QStringList nameHints;
        QStringList fileTypes;
        QStringList targetRoots;
    };
    // The refusals mark its limits. A kind alone ("screenshot") or a kind with a place ("pdf on my
    // desktop") is too little. Questions, and commands that begin with "list" or "show", are not
    // taken either, even when they name a kind and a folder. Where no folder is named the root is
    // ~/, as in the first row, so a plan from here has a place to search.
    const std::vector<PlannerBareCase> cases{
        {"feature plan markdown file", "Find feature plan markdown in ~/", {"feature", "plan"}, {"markdown"}, {"~/"}},
        {"all screenshots on my desktop", "Find screenshots in ~/", {}, {"screenshot", "image"}, {"~/Desktop"}},
        {"find invoice pdf files on my desktop", "Find invoice pdf in ~/", {"invoice"}, {"pdf"}, {"~/Desktop"}},
        // One word is enough when a place and "files" name the rest.
        {"pdf files in downloads", "Find pdf in ~/", {}, {"pdf"}, {"~/Downloads"}},
        {"Rechnung pdf auf dem Schreibtisch", "Find Rechnung pdf auf dem in ~/", {"Rechnung"}, {"pdf"}, {"~/Desktop"}},
        {"screenshot", "", {}, {}, {}},
        {"pdf on my desktop", "", {}, {}, {}},
        {"what is the newest pdf on my desktop", "", {}, {}, {}},
        {"wie finde ich das pdf vom Vertrag", "", {}, {}, {}},
        {"list the files in my Documents", "", {}, {}, {}},
        {"show the pdf files on my desktop", "", {}, {}, {}},
        {"the quarterly figures", "", {}, {}, {}},
        {"  ", "", {}, {}, {}},
    };
    for (const PlannerBareCase& c : cases) {
        const std::optional<AgentVoiceControlPlan> plan = Planner::bareLocalFileSearchPlan(QString::fromUtf8(c.command));
        if (!*c.query) {
            EXPECT_FALSE(plan) << c.command;
            continue;
        }
        ASSERT_TRUE(plan) << c.command;
        EXPECT_EQ(plan->operation, QStringLiteral("find")) << c.command;
        EXPECT_EQ(plan->fileSearchQuery, QString::fromUtf8(c.query)) << c.command;
        EXPECT_EQ(plan->nameHints, c.nameHints) << c.command;
        EXPECT_EQ(plan->fileTypes, c.fileTypes) << c.command;
        EXPECT_EQ(plan->targetRoots, c.targetRoots) << c.command;
        EXPECT_EQ(plan->paths, c.targetRoots) << c.command;
        // This flag and the operation "find" are what separate listing the matches from the
        // find_open plans above, which open the best one.
        EXPECT_FALSE(plan->shouldOpenTopLocalFileMatch) << c.command;
        EXPECT_FALSE(plan->clarification) << c.command;
    }
}

// Runs whole commands through plan(), which returns the first builder's plan that fits. A change
// to the order, or a builder that accepts more than before, shows up here as a different operation
// for a familiar sentence.
TEST(AgentVoiceControlPlanner, PlanTriesTheBuildersInOrder)
{
    struct PlannerEntryCase {
        const char* command;
        const char* operation;  // empty: no plan
        const char* intent;
        QStringList entities;
    };
    const std::vector<PlannerEntryCase> cases{
        {"", "", "", {}},
        {" \n", "", "", {}},
        {"please help me", "", "", {}},
        {"Undo the move", "undo_last_action", "manageFiles", {}},
        {"undo", "undo_last_action", "manageFiles", {}},
        {"mach das rückgängig", "undo_last_action", "manageFiles", {}},
        {"run shortcut Morning Brief.", "run_shortcut", "macOSAutomation", {"Morning Brief"}},
        {"Start the Shortcut named Clean Downloads.", "run_shortcut", "macOSAutomation", {"Clean Downloads"}},
        {"run the shortcut 'Focus Mode'", "run_shortcut", "macOSAutomation", {"Focus Mode"}},
        {"starte Kurzbefehl namens Fokus", "run_shortcut", "macOSAutomation", {"Fokus"}},
        {"show my shortcuts", "list_shortcuts", "macOSAutomation", {}},
        // A keyboard shortcut is no Shortcut; the question reaches the taxonomy, which reads no job.
        {"what is my keyboard shortcut for copy", "", "", {}},
        {"remind me to water the plants in 10 minutes", "create_reminder", "macOSAutomation", {"water the plants"}},
        {"remind me", "create_reminder", "macOSAutomation", {}},
        {"make note called Packing List", "create_note", "draftDocument", {"Packing List"}},
        // A "please" of the user's words stays in the title; one said to us goes.
        {"please remind me to say please to Tom in 5 minutes", "create_reminder", "macOSAutomation", {"say please to Tom"}},
        {"create note the word please on the door please", "create_note", "draftDocument", {"the word please on the door"}},
        {"what is the selected text", "get_selected_text", "selectedText", {}},
        {"zeig mir den ausgewählten Text", "", "", {}},
        {"Was ist der ausgewählter Text?", "get_selected_text", "selectedText", {}},
        {"what is on my clipboard", "get_clipboard_text", "clipboard", {}},
        {"which app am I in", "get_active_application", "activeApplication", {}},
        {"which app should I open", "", "", {}},
        {"open Safari", "open", "openApplication", {}},
        {"öffne Safari", "open", "openApplication", {}},
        {"switch to Slack", "activate", "openApplication", {}},
        {"reveal Xcode in Finder", "reveal", "openApplication", {}},
        {"open https://example.com/docs.", "open_url", "openURL", {"https://example.com/docs"}},
        {"visit example.org", "open_url", "openURL", {"https://example.org"}},
        {"open report.pdf", "find_open", "manageFiles", {}},
        {"Research electric cars and save a report in Documents.", "research_to_file", "searchWeb", {}},
        {"recherchiere KI und schreib einen Bericht", "research_to_file", "searchWeb", {}},
        {"Edit this file and make the tone more formal.", "edit_file", "editFile", {}},
        {"bearbeite die Datei", "edit_file", "editFile", {}},
        {"edit this document and save it as a new file", "edit_file", "editFile", {}},
        {"Summarize this document and save it as a new file.", "summarize_to_file", "analyzeDocument", {}},
        {"Make a copy of this.", "copy_file", "manageFiles", {}},
        {"kopiere den Ordner", "copy_file", "manageFiles", {}},
        {"Rename this file to Q3 report.", "rename", "manageFiles", {"Q3 report"}},
        {"benenne die Datei um in Budget", "rename", "manageFiles", {"Budget"}},
        {"find invoice pdf files on my desktop", "find", "manageFiles", {}},
        {"move it", "clarify", "manageFiles", {}},
        {"Organize my desktop by file type.", "organize_folder", "organizeDesktop", {}},
        {"organize my downloads", "organize_folder", "organizeDesktop", {}},
        {"Search the web for latest OpenAI API pricing.", "search_web", "searchWeb", {}},
    };
    for (const PlannerEntryCase& c : cases) {
        const std::optional<AgentVoiceControlPlan> plan = Planner::plan(QString::fromUtf8(c.command));
        if (!*c.operation) {
            // The streamed text is evaluated only when the expectation fails, and it fails only
            // when there is a plan, so plan-> is never used on an empty optional here.
            EXPECT_FALSE(plan) << c.command << " gave " << plan->operation.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(plan) << c.command;
        EXPECT_EQ(plan->operation, QString::fromUtf8(c.operation)) << c.command;
        EXPECT_EQ(plan->intent, QString::fromUtf8(c.intent)) << c.command;
        // The table gives no entities for the two search operations, so these rows are held by
        // operation and intent alone; their other fields are compared in the tests of their own
        // builders.
        if (plan->operation != QLatin1String("find_open") && plan->operation != QLatin1String("find")) {
            EXPECT_EQ(plan->entities, c.entities) << c.command;
        }
    }
}

TEST(AgentVoiceControlPlanner, SystemPlansCarryTheirToolAndConfirmation)
{
    // A missing name does not lift the confirmation: the plan asks which Shortcut to run and still
    // carries the constraint.
    const std::optional<AgentVoiceControlPlan> unnamed = Planner::plan(QStringLiteral("run my shortcut"));
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->clarification, QStringLiteral("Which Shortcut should I run?"));
    EXPECT_TRUE(unnamed->entities.isEmpty());
    EXPECT_EQ(unnamed->constraints, QStringList{"confirmation required"});

    const std::optional<AgentVoiceControlPlan> reminder = Planner::plan(QStringLiteral("Please remind me to call Anna in 5 minutes!"));
    ASSERT_TRUE(reminder);
    // The polite word, the time and the exclamation mark are all taken off, so only the thing to
    // be reminded of is left.
    EXPECT_EQ(reminder->entities, QStringList{"call Anna"});
    EXPECT_EQ(reminder->constraints, QStringList{"confirmation required"});
    // The check is read by its position, so putting another safety check before it breaks this
    // line.
    EXPECT_EQ(reminder->safetyChecks.at(1), QStringLiteral("Confirm before scheduling."));
    EXPECT_FALSE(reminder->clarification);

    // Read-only plans ask for nothing, and name their one tool.
    for (const char* command : {"what is on my clipboard", "which app am I in", "show my shortcuts"}) {
        const std::optional<AgentVoiceControlPlan> plan = Planner::plan(QString::fromUtf8(command));
        ASSERT_TRUE(plan) << command;
        EXPECT_TRUE(plan->constraints.isEmpty()) << command;
        // The first safety check has to contain the operation's own name, for example
        // get_clipboard_text for the clipboard question. Renaming an operation therefore means
        // changing that text too.
        EXPECT_TRUE(plan->safetyChecks.first().contains(*plan->operation)) << command;
    }

    const std::optional<AgentVoiceControlPlan> reveal = Planner::plan(QStringLiteral("reveal Xcode in Finder"));
    ASSERT_TRUE(reveal);
    // The application is given in lower case, as the app hints are, and Finder is not listed as a
    // second one.
    EXPECT_EQ(reveal->apps, QStringList{"xcode"});
    EXPECT_EQ(reveal->userGoal, QStringLiteral("Show a local application in the file manager."));
    // Finder counts as the place where something is shown. Named alone it leaves no application to
    // show, so this builder refuses.
    EXPECT_FALSE(Planner::openLocalApplicationPlan(QStringLiteral("show finder")));
    // An application name in the address: the application plan is tried first.
    EXPECT_EQ(Planner::plan(QStringLiteral("open https://slack.com"))->operation, QStringLiteral("open"));

    // The builders share one signature, so a table can pair each of them with a command it has to
    // refuse.
    struct PlannerRefusalCase {
        std::optional<AgentVoiceControlPlan> (*builder)(const QString&);
        const char* command;
    };
    // The builders are called directly because through plan() another one could still accept the
    // command: "open report.pdf" is refused as an address and planned as a file search. Several
    // rows add a second job to a question, such as "clear it" or "delete". A builder that only
    // reads has to step back there, or the second half of the request would be lost without a
    // word.
    const std::vector<PlannerRefusalCase> refusals{
        {&Planner::selectedTextPlan, "translate the selected text"},
        {&Planner::selectedTextPlan, "what selected text should I delete"},
        {&Planner::clipboardPlan, "copy this to the clipboard"},
        {&Planner::clipboardPlan, "what is on my clipboard, clear it"},
        {&Planner::activeApplicationPlan, "which app should I open"},
        {&Planner::shortcutPlan, "what is my keyboard shortcut for copy"},
        {&Planner::openURLPlan, "open report.pdf"},
        {&Planner::openURLPlan, "open and summarize https://example.com"},
        {&Planner::researchToFilePlan, "research electric cars"},
        {&Planner::fileContentTransformPlan, "summarize this document"},
        {&Planner::copySelectedItemPlan, "copy the text"},
        {&Planner::copySelectedItemPlan, "copy this to the clipboard"},
    };
    for (const PlannerRefusalCase& c : refusals)
        EXPECT_FALSE(c.builder(QString::fromUtf8(c.command))) << c.command;
}

// The plans for work on a file's content keep the user's sentence as their goal, because the
// details of the work, such as a more formal tone, stand nowhere else in the plan.
TEST(AgentVoiceControlPlanner, FilePlansCopyTheCommandAndRenameCarriesTheName)
{
    const QString research = QStringLiteral("Research electric cars and save a report in Documents.");
    EXPECT_EQ(Planner::plan(research)->userGoal, research);
    const std::optional<AgentVoiceControlPlan> edit = Planner::plan(QStringLiteral("  Edit this file and make the tone more formal.\n"));
    ASSERT_TRUE(edit);
    // Only the white space around the sentence is removed; the words, capitals and full stop are
    // kept.
    EXPECT_EQ(edit->userGoal, QStringLiteral("Edit this file and make the tone more formal."));
    EXPECT_EQ(edit->safetyChecks, (QStringList{"Confirm before overwriting.", "Keep a backup so the edit can be undone."}));
    // The command says "this file" and gives no name or folder, so no hint list may be filled from
    // its other words.
    EXPECT_TRUE(edit->entities.isEmpty() && edit->targetRoots.isEmpty() && edit->nameHints.isEmpty());

    // "Into" introduces the new name just as "to" does. The name keeps its capitals and spaces and
    // loses the exclamation mark.
    const std::optional<AgentVoiceControlPlan> target = Planner::plan(QStringLiteral("rename this folder into Research Content!"));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->entities, QStringList{"Research Content"});
    EXPECT_EQ(target->capabilities, (QStringList{"desktopAutomation", "documentProcessing"}));
    EXPECT_FALSE(target->clarification);

    // Each of these lacks the new name: nothing follows, the sentence breaks off after "to", or
    // only a polite word is left, which must not be taken as the name.
    for (const char* command : {"rename it", "rename this to", "umbenennen bitte"}) {
        const std::optional<AgentVoiceControlPlan> ask = Planner::plan(QString::fromUtf8(command));
        ASSERT_TRUE(ask) << command;
        // The operation stays "rename" while the plan asks, where "move it" becomes "clarify". The
        // answer is then known to be a new name.
        EXPECT_EQ(ask->operation, QStringLiteral("rename")) << command;
        EXPECT_EQ(ask->clarification, QStringLiteral("What should I rename it to?")) << command;
        EXPECT_TRUE(ask->entities.isEmpty()) << command;
    }
}

TEST(AgentVoiceControlPlanner, OnlyTheVagueManageReadingYieldsToTheBareSearch)
{
    // Bare search and taxonomy both read these: "manage" yields, a named operation does not.
    const std::optional<AgentVoiceControlPlan> find = Planner::plan(QStringLiteral("find invoice pdf files on my desktop"));
    ASSERT_TRUE(find);
    EXPECT_EQ(find->operation, QStringLiteral("find"));
    EXPECT_EQ(find->fileSearchQuery, QStringLiteral("Find invoice pdf in ~/"));
    EXPECT_EQ(find->targetRoots, QStringList{"~/Desktop"});
    EXPECT_FALSE(find->shouldOpenTopLocalFileMatch);
    // The bare search accepts this command on its own, so only the choice inside plan() keeps a
    // request to move files from turning into a list of them.
    EXPECT_TRUE(Planner::bareLocalFileSearchPlan(QStringLiteral("move invoice pdf files on my desktop")));
    EXPECT_EQ(Planner::plan(QStringLiteral("move invoice pdf files on my desktop"))->operation, QStringLiteral("move"));
    // Only the bare search reads it.
    EXPECT_EQ(Planner::plan(QStringLiteral("feature plan markdown file"))->operation, QStringLiteral("find"));
}

// Moves, copies into a folder, new folders and searches as people say them: the operation, the
// folder the files come from, the folder they go to, and the same plan every time.
TEST(AgentVoiceControlPlanner, ReadsEverydayMovesCopiesNewFoldersAndSearches)
{
    // The meaning of the two folder lists depends on the operation. For a move or a copy they are
    // source and destination; a new folder or a search has one place, which stands in both.
    struct EverydayFileCase {
        const char* said;
        const char* operation;
        QStringList from;   // the plan's `paths`
        QStringList to;     // the plan's `targetRoots`
        const char* named;  // the destination or the new folder as said; "" for none
    };
    // A folder the planner knows becomes a path such as ~/Documents, and one it does not know
    // stays a bare name, as Finance and Backup do. Code that uses targetRoots has to expect both
    // forms. The source list is empty when no source was said, as in the row about Word docs.
    const std::vector<EverydayFileCase> cases{
        {"Move all the PDFs in my Downloads folder into Documents", "move", {"~/Downloads"}, {"~/Documents"}, "Documents"},
        {"could you put my screenshots from the desktop into the Pictures folder", "move", {"~/Desktop"}, {"~/Pictures"}, "Pictures"},
        {"Put these photos from Downloads in Pictures please.", "move", {"~/Downloads"}, {"~/Pictures"}, "Pictures"},
        {"send the invoices on my desktop to my Finance folder", "move", {"~/Desktop"}, {"Finance"}, "Finance"},
        {"drag the report files from downloads onto the desktop", "move", {"~/Downloads"}, {"~/Desktop"}, "desktop"},
        {"Please move my Word docs to the Archive folder", "move", {}, {"Archive"}, "Archive"},
        {"copy the invoices from Downloads to my Documents folder", "copy_to_folder", {"~/Downloads"}, {"~/Documents"}, "Documents"},
        {"Copy every PDF in Documents into Backup", "copy_to_folder", {"~/Documents"}, {"Backup"}, "Backup"},
        {"create a folder called Tax 2025 in Documents", "create_folder", {"~/Documents"}, {"~/Documents"}, "Tax 2025"},
        {"can you make a new folder named Holiday Photos on my desktop", "create_folder", {"~/Desktop"}, {"~/Desktop"}, "Holiday Photos"},
        {"New folder \"Client work\" in Downloads", "create_folder", {"~/Downloads"}, {"~/Downloads"}, "Client work"},
        {"where did I put my passport scan", "find", {"~/"}, {"~/"}, ""},
        {"look for the rental contract", "find", {"~/"}, {"~/"}, ""},
        {"Where's my budget spreadsheet?", "find", {"~/"}, {"~/"}, ""},
        {"find my notes from the kickoff meeting", "find", {"~/"}, {"~/"}, ""},
    };
    for (const EverydayFileCase& c : cases) {
        const QString said = QString::fromUtf8(c.said);
        const std::optional<AgentVoiceControlPlan> plan = Planner::plan(said);
        ASSERT_TRUE(plan) << c.said;
        EXPECT_EQ(plan->intent, QStringLiteral("manageFiles")) << c.said;
        EXPECT_EQ(plan->operation, QString::fromUtf8(c.operation)) << c.said;
        EXPECT_EQ(plan->paths, c.from) << c.said;
        EXPECT_EQ(plan->targetRoots, c.to) << c.said;
        // The entity is the folder in the user's own spelling, so the row that says "desktop" has
        // it in lower case although the root is ~/Desktop. The search rows name no folder, and
        // their entities are not compared.
        if (*c.named)
            EXPECT_EQ(plan->entities, QStringList{QString::fromUtf8(c.named)}) << c.said;
        EXPECT_EQ(Planner::plan(said), plan) << c.said;
    }
    // What the searches look for, without the asking words.
    EXPECT_EQ(Planner::plan(QStringLiteral("where did I put my passport scan"))->fileSearchQuery,
              QStringLiteral("Find passport scan in ~/"));
    // "Where's" with its apostrophe and the question mark fall away like the other asking words,
    // while "spreadsheet" stays in the query.
    EXPECT_EQ(Planner::plan(QStringLiteral("Where's my budget spreadsheet?"))->fileSearchQuery,
              QStringLiteral("Find budget spreadsheet in ~/"));
    // A new folder without a name leads to a question and not to a made-up name.
    EXPECT_EQ(Planner::plan(QStringLiteral("make a folder"))->clarification, QStringLiteral("What should the new folder be called?"));

    // Not files: a meeting moved, a message sent, places and facts in the world.
    for (const char* other : {"move the meeting to Friday", "send a message to Anna", "where is the nearest pharmacy",
                              "where is the Eiffel Tower", "find the latest news about electric cars", "copy this to the clipboard",
                              "where are my reminders for today", "where is my next meeting", "where did I leave my keys"}) {
        const std::optional<AgentVoiceControlPlan> plan = Planner::plan(QString::fromUtf8(other));
        // This passes with no plan, with a plan that has no operation, or with any operation
        // outside the list. It rules out the four file operations and does not fix what else the
        // sentence may become.
        EXPECT_FALSE(plan && plan->operation
                     && QStringList({"move", "copy_to_folder", "create_folder", "find"}).contains(*plan->operation))
            << other << " read as " << qPrintable(plan->operation.value_or(QString()));
    }
}

// Requests that name their file, where it comes from and where it goes, a new folder, a search
// and the way back, in the many ways people word them: capitals, "my", plurals, other verbs.
TEST(AgentVoiceControlPlanner, ReadsTheFilesFoldersSearchesAndWayBackARequestNames)
{
    // The last column is compared with a different field for each kind of operation, so one table
    // can hold them all; the branches in the loop below choose the field.
    struct NamedFileCase {
        const char* said;
        const char* operation;
        QStringList from;   // `paths`
        QStringList to;     // `targetRoots`
        QStringList named;  // create_folder: `entities`; a move or copy: `nameHints`; a search: its query
    };
    // A request for a whole kind of file has no name hints: "all my PDFs" gives an empty list,
    // while "invoice pdf" gives just "invoice". A full file name such as packing-list.txt stays in
    // one piece. "With the other documents" means the Documents folder. In the last row the
    // tidying comes first and decides the operation, so the folder to tidy is the target, no
    // source is set, and the second half does not turn the plan into a move.
    const std::vector<NamedFileCase> cases{
        {"copy the invoice pdf from downloads to my desktop", "copy_to_folder", {"~/Downloads"}, {"~/Desktop"}, {"invoice"}},
        {"Copy my Ferry Ticket PDF from the Downloads folder onto the Desktop", "copy_to_folder", {"~/Downloads"}, {"~/Desktop"},
         {"Ferry", "Ticket"}},
        {"get the receipt out of Downloads and into Documents", "move", {"~/Downloads"}, {"~/Documents"}, {"receipt"}},
        {"Take the boat receipts out of my downloads and into my documents folder", "move", {"~/Downloads"}, {"~/Documents"},
         {"boat", "receipts"}},
        {"grab the lease off my desktop and put it into Documents", "move", {"~/Desktop"}, {"~/Documents"}, {"lease"}},
        {"move packing-list.txt to documents", "move", {}, {"~/Documents"}, {"packing-list.txt"}},
        // A thing named by its own words, put in a folder: the file the words name, as a find
        // finds it.
        {"relocate my harbour notes to the Desktop", "move", {}, {"~/Desktop"}, {"harbour", "notes"}},
        {"put the boat papers on the desktop", "move", {}, {"~/Desktop"}, {"boat", "papers"}},
        {"Please put all my PDFs that are sitting in Downloads into the Documents folder", "move", {"~/Downloads"}, {"~/Documents"}, {}},
        {"put the pdfs with the other documents", "move", {}, {"~/Documents"}, {}},
        {"Move my photos in with the other pictures", "move", {}, {"~/Pictures"}, {}},
        {"make a new folder in my documents called boat papers", "create_folder", {"~/Documents"}, {"~/Documents"}, {"boat papers"}},
        {"Make a Receipts folder on the Desktop", "create_folder", {"~/Desktop"}, {"~/Desktop"}, {"Receipts"}},
        {"create a folder Invoices 2026 inside Downloads", "create_folder", {"~/Downloads"}, {"~/Downloads"}, {"Invoices 2026"}},
        {"could you create a new directory named Taxes under my home folder", "create_folder", {"~/"}, {"~/"}, {"Taxes"}},
        {"where did I put the tax return", "find", {"~/"}, {"~/"}, {"Find tax return in ~/"}},
        {"Where did I save the boarding pass?", "find", {"~/"}, {"~/"}, {"Find boarding pass in ~/"}},
        {"could you look for my Tax Return", "find", {"~/"}, {"~/"}, {"Find Tax Return in ~/"}},
        {"find the tax return", "find", {"~/"}, {"~/"}, {"Find tax return in ~/"}},
        {"I can't find the payslips from March", "find", {"~/"}, {"~/"}, {"Find payslips from March in ~/"}},
        {"do you know where my passport scan is", "find", {"~/"}, {"~/"}, {"Find passport scan in ~/"}},
        {"tidy my downloads, put the pdfs with the other documents", "organize_folder", {}, {"~/Downloads"}, {}},
    };
    for (const NamedFileCase& c : cases) {
        const std::optional<AgentVoiceControlPlan> plan = Planner::plan(QString::fromUtf8(c.said));
        ASSERT_TRUE(plan) << c.said;
        EXPECT_EQ(plan->operation, QString::fromUtf8(c.operation)) << c.said;
        EXPECT_EQ(plan->paths, c.from) << c.said;
        EXPECT_EQ(plan->targetRoots, c.to) << c.said;
        // The search query is taken with value(0), which gives an empty string for an empty list,
        // so a row without a query fails its comparison and does not read past the end. For
        // organize_folder no branch applies, and the last column is not compared.
        if (plan->operation == QLatin1String("create_folder"))
            EXPECT_EQ(plan->entities, c.named) << c.said;
        else if (plan->operation == QLatin1String("find"))
            EXPECT_EQ(plan->fileSearchQuery, c.named.value(0)) << c.said;
        else if (plan->operation != QLatin1String("organize_folder"))
            EXPECT_EQ(plan->nameHints, c.named) << c.said;
    }
    // Right after a move, the way back is the undo.
    for (const char* back : {"move them back", "Put it all back", "return it to where it was", "put everything back where it came from",
                             "Move those files back please", "bring them back", "return them to their original folder"}) {
        // No move was made in this test, so the undo is read from the words alone. Whether there
        // is anything to undo is not settled by the plan.
        const std::optional<AgentVoiceControlPlan> plan = Planner::plan(QString::fromUtf8(back));
        ASSERT_TRUE(plan) << back;
        EXPECT_EQ(plan->operation, QStringLiteral("undo_last_action")) << back;
    }
    // Not a file request: these stay with the assistant or the agent.
    for (const char* other : {"move the meeting back an hour", "get me the weather from Oslo to Bergen", "take a note to buy milk",
                              "where is the train station", "find the best pizza near me", "bring up my calendar",
                              "move the meeting to Friday", "put the kettle on"}) {
        const std::optional<AgentVoiceControlPlan> plan = Planner::plan(QString::fromUtf8(other));
        // The list also holds the undo here, because "move the meeting back an hour" has both
        // "move" and "back" in it and must still not undo a file change.
        EXPECT_FALSE(plan && plan->operation
                     && QStringList({"move", "copy_to_folder", "create_folder", "find", "undo_last_action"}).contains(*plan->operation))
            << other << " read as " << qPrintable(plan->operation.value_or(QString()));
    }
}

// A copy said in any of the ways people say it is a copy into the folder it names, of the file it
// names, however it is padded (words after the folder that add it to an earlier request included), in the one command text every detector reads: the planner's plan,
// the resolver's reading of where from and where to (which the native tool acts on), the router's
// change to confirm. A move said in the same words stays a move, a copy that already exists
// ("the copy of the invoice") included.
TEST(AgentVoiceControlPlanner, ACopyIsACopyHoweverItIsSaidAndAMoveStaysAMove)
{
    struct TransferCase {
        const char* said;
        const char* folder;  // the plan's target root, and where the resolver puts the file
        const char* name;    // what the file is called in the words
    };
    // The verb alone does not decide. "Put", "send" and "stick" stand in both tables; here "a copy
    // of" or "copies of" makes the request a copy, and "make", "save" and "leave" are copies for
    // the same reason.
    const QList<TransferCase> copies{
        {"put a copy of the invoice on my desktop", "~/Desktop", "invoice"},
        {"make a copy of the invoice on my desktop", "~/Desktop", "invoice"},
        {"make a copy of the lease in my documents", "~/Documents", "lease"},
        {"make me a copy of the invoice in the documents folder", "~/Documents", "invoice"},
        {"duplicate the invoice to my desktop", "~/Desktop", "invoice"},
        {"copy the lease over to my desktop", "~/Desktop", "lease"},
        {"save a copy of the invoice to my desktop", "~/Desktop", "invoice"},
        {"stick a copy of the invoice in my documents", "~/Documents", "invoice"},
        {"send a copy of the lease to my documents", "~/Documents", "lease"},
        {"drop a spare copy of the invoice onto the desktop", "~/Desktop", "invoice"},
        {"leave a copy of the invoice on my desktop", "~/Desktop", "invoice"},
        {"put copies of the invoice in my documents", "~/Documents", "invoice"},
    };
    // "The copy of", "my copy of" and "the invoice copy" speak of a file that already exists. The
    // word copy is therefore part of the subject, and the verb in front of it still moves the
    // file.
    const QList<TransferCase> moves{
        {"move the invoice to my desktop", "~/Desktop", "invoice"},
        {"put the invoice on my desktop", "~/Desktop", "invoice"},
        {"move the copy of the invoice to my desktop", "~/Desktop", "invoice"},
        {"put my copy of the invoice in my documents", "~/Documents", "invoice"},
        {"drag the invoice onto my desktop", "~/Desktop", "invoice"},
        {"send the invoice to my documents", "~/Documents", "invoice"},
        {"stick the invoice copy in my documents", "~/Documents", "invoice"},
    };
    // Of these only copy_to_folder is accepted for a copy above; the others are listed so that a
    // move planned as any of them is noticed below.
    const QStringList copyOperations{"copy", "copy_file", "copy_to_folder", "duplicate"};
    // Problems are collected and reported together at the end. With every sentence tried in many
    // wordings, one run then shows whether a padding fails everywhere or only with one sentence.
    QStringList wrong;
    for (const bool copying : {true, false}) {
        for (const TransferCase& c : copying ? copies : moves) {
            const QString bare = QString::fromUtf8(c.said);
            // Each sentence is tried with all command paddings and with the tails that add it to
            // an earlier request, so a new padding in the support code is tested with every row
            // without a change here.
            for (const EverydayFileRequests::Wording& wording :
                 EverydayFileRequests::padded(EverydayFileRequests::commandPaddings() + EverydayFileRequests::additiveTails(),
                                              QStringList{bare})) {
                // The planner and the resolver both get this text, so a difference between them
                // comes from their own reading and not from different input.
                const QString command = AgentRequestRouting::commandText(wording.text);
                const std::optional<AgentVoiceControlPlan> plan = Planner::plan(command);
                const TuskelFolderResolver::SpokenTransfer transfer = TuskelFolderResolver::spokenTransfer(command);
                // The router gets the padded wording itself and not the command text. The home
                // folder is passed in as a fixed path, so the call does not take it from the
                // account that runs the test.
                const auto change = AgentRequestRouting::detectedFileOperationContext(wording.text, QStringLiteral("/home/ada"));
                // Cuts off the leading "~/", which turns ~/Desktop into Desktop. The resolver
                // gives the folder as a bare name, and it is compared without regard to case
                // because people also say "desktop".
                const QString folder = QString::fromUtf8(c.folder).mid(2);
                const QString name = QString::fromUtf8(c.name);
                // The file's name only has to be among the hints, so another word kept as a hint
                // is no failure. The operation and the target folder have to match exactly.
                const bool planned = plan && plan->operation == QLatin1String(copying ? "copy_to_folder" : "move")
                                     && plan->targetRoots == QStringList{QString::fromUtf8(c.folder)}
                                     && plan->nameHints.contains(name, Qt::CaseInsensitive);
                // saysCopy is compared with the expected kind, so it has to say no for every move
                // just as it says yes for every copy. The name is looked for in the transfer's
                // subject, which shows that the words were split at the right place between file
                // and folder.
                const bool resolved = TuskelFolderResolver::saysCopy(command) == copying && transfer.destination
                                      && transfer.destination->compare(folder, Qt::CaseInsensitive) == 0
                                      && TuskelFolderResolver::spokenFileNames(transfer.subject).contains(name, Qt::CaseInsensitive);
                // A change that is found but does not ask for confirmation counts as wrong here,
                // even if it names the right file and folder.
                const bool confirmed = change && change->mode == AssistantFileOperationMode::execute && change->requiresConfirmation;
                const bool read = planned && resolved && confirmed;
                if (!read)
                    wrong << QStringLiteral("%1 read as %2 to %3: ")
                                 .arg(copying ? "copy" : "move", plan ? plan->operation.value_or("no operation") : QStringLiteral("no plan"),
                                      transfer.destination.value_or(QStringLiteral("nowhere")))
                                 + wording.told();
                // A move planned as a copy has already failed the check above, so this adds a
                // second, plainer line for the same wording.
                if (!copying && plan && copyOperations.contains(plan->operation.value_or(QString())))
                    wrong << QStringLiteral("a move read as a copy: ") + wording.told();
            }
        }
    }
    // The size counts messages, not wordings, since one move can add two.
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
}

// A copy asked after is none to make, and what was copied in the file manager is no clipboard text:
// "what files did I copy" plans no copy, spoken or typed; "what did I copy" still reads the
// clipboard. "what page is open in firefox" asks, and opens nothing.
TEST(AgentVoiceControlPlanner, AQuestionAboutACopyOrAnOpenPagePlansNoChange)
{
    // A question about files, or one that names the file manager, must not be answered with the
    // clipboard's text either, so get_clipboard_text is among the operations ruled out. The same
    // question without those words is a clipboard question in the next loop.
    for (const char* asked : {"what files did I copy", "which file did I copy", "how many files have I copied", "which pdfs did I just copy",
                              "what did I copy in the file manager", "what did I copy in Thunar"}) {
        const std::optional<AgentVoiceControlPlan> plan = Planner::plan(QString::fromUtf8(asked));
        EXPECT_FALSE(plan && plan->operation
                     && QStringList({"copy", "copy_file", "copy_to_folder", "get_clipboard_text"}).contains(*plan->operation))
            << asked << " planned as " << qPrintable(plan->operation.value_or(QString()));
    }
    // An empty plan stands in when plan() gives none, so a missing plan shows up as a wrong
    // operation and an empty optional is never read.
    for (const char* clipboard : {"what did I copy", "what have I copied", "what's on my clipboard"})
        EXPECT_EQ(Planner::plan(QString::fromUtf8(clipboard)).value_or(AgentVoiceControlPlan{}).operation,
                  QStringLiteral("get_clipboard_text"))
            << clipboard;
    // No folder is named, so the operation is copy_file; copy_to_folder is for copies that say
    // where to go.
    for (const char* copy : {"make a copy of this", "duplicate this file", "copy this folder"})
        EXPECT_EQ(Planner::plan(QString::fromUtf8(copy)).value_or(AgentVoiceControlPlan{}).operation, QStringLiteral("copy_file")) << copy;
    for (const char* asked : {"what page is open in firefox", "which tab do I have open in chromium", "is firefox open",
                              "summarize the page I have open in firefox"}) {
        const std::optional<AgentVoiceControlPlan> plan = Planner::plan(QString::fromUtf8(asked));
        // The intent is compared because opening, switching to and revealing an application share
        // it, so one check rules out all three.
        EXPECT_FALSE(plan && plan->intent == QLatin1String("openApplication")) << asked;
    }
    // Asking where a copy went is a search for the file, although the sentence has the verb, the
    // file and a "to" just as a copy request does.
    EXPECT_EQ(Planner::plan(QStringLiteral("where did I copy the invoice to")).value_or(AgentVoiceControlPlan{}).operation,
              QStringLiteral("find"));
}

}  // namespace
}  // namespace ploxen
