// The note editor's research: what is searched for a note, which of article, brief and fallback
// brief is shown, and that a note's research is never shown to another account signed in while
// it ran.

#include "ui/notes/NoteResearch.h"

#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "ui/notes/NoteEditorModel.h"
#include "ui/notes/NoteTaskText.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Fills in a kind and an output mode that the search must not keep. The test below expects others
// in their place, so a search that passed the parsed intent on unchanged would fail.
ResearchIntent intent(QString topic, int limit, ResearchSource source)
{
    return ResearchIntent{std::move(topic), limit, source, ResearchIntentKind::answer, ResearchIntentOutputMode::panel};
}

TEST(NoteResearch, TheSearchTakesTheParsedTopicOnTheWebOrTheNewsWithAtLeastEightResults)
{
    const QString note = QStringLiteral("Reminder: compare heat pumps for the old house");
    // The limits follow the parsed one plus two, but at least eight: 5 gives 7 and is raised to 8,
    // 9 gives 11, and 10 gives 12. Only news stays news; papers and GitHub turn into a web search.
    // A topic is trimmed, and a blank one is replaced by the topic inferred from the note.
    const struct {
        const char* name;
        // The two answers belong to two attempts. This one is for the request sentence built
        // around the note, the next one for the bare note, which counts when the sentence gives
        // nothing.
        std::optional<ResearchIntent> parsedRequest;
        std::optional<ResearchIntent> parsedNote;
        ResearchIntent searched;
    } cases[] = {
        {"news 5", intent(QStringLiteral("heat pumps"), 5, ResearchSource::news), std::nullopt,
         intent(QStringLiteral("heat pumps"), 8, ResearchSource::news)},
        {"news 10", intent(QStringLiteral("heat pumps"), 10, ResearchSource::news), std::nullopt,
         intent(QStringLiteral("heat pumps"), 12, ResearchSource::news)},
        {"papers on the web", intent(QStringLiteral("heat pumps"), 3, ResearchSource::papers), std::nullopt,
         intent(QStringLiteral("heat pumps"), 8, ResearchSource::web)},
        {"the note itself", std::nullopt, intent(QStringLiteral(" pumps "), 9, ResearchSource::github),
         intent(QStringLiteral("pumps"), 11, ResearchSource::web)},
        {"blank topic", intent(QStringLiteral("  "), 2, ResearchSource::web), std::nullopt,
         intent(NoteTaskText::inferTopic(note), 8, ResearchSource::web)},
        {"no command", std::nullopt, std::nullopt, intent(NoteTaskText::inferTopic(note), 8, ResearchSource::web)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteResearch::Services services;
        QStringList parsed;
        services.parse = [&](const QString& text) {
            parsed << text;
            // Tells the two attempts apart by their text: only the second passes the note
            // unchanged.
            return text == note ? c.parsedNote : c.parsedRequest;
        };
        ResearchIntent expected = c.searched;
        // Whatever was parsed, the search is a lookup whose result is shown as an article.
        expected.intentKind = ResearchIntentKind::lookup;
        expected.outputMode = ResearchIntentOutputMode::assistantChatArticle;
        EXPECT_EQ(NoteResearch::searchIntent(note, services), expected);
        // The request sentence has to be tried first, or a command inside the note could win over
        // the wish for an article.
        EXPECT_EQ(parsed.first(), QStringLiteral("write a short research article about ") + note);
    }
}

PaperResult source(int i)
{
    PaperResult result;
    result.id = QString::number(i);
    result.title = QStringLiteral("Source %1").arg(i);
    result.url = QUrl(QStringLiteral("https://example.com/%1").arg(i));
    return result;
}

TEST(NoteResearch, TheFallbackBriefLinksTheFirstFiveSourcesAndCountsThemAll)
{
    // With no sources the brief has no list of sources at all, not an empty heading.
    const ResearchSummaryDocument empty = NoteResearch::fallbackDocument(QStringLiteral("heat pumps"), {});
    EXPECT_EQ(empty.title, QStringLiteral("Research Brief \u2014 heat pumps"));
    EXPECT_EQ(empty.body, QStringLiteral("## Overview\n\nI couldn't complete a full long-form research article yet for **heat pumps**.\n\n"
                                         "You can retry from this workspace entry after refining the note topic.\n"));
    EXPECT_EQ(empty.sourceCount, 0);

    QList<PaperResult> seven;
    for (int i = 1; i <= 7; ++i)
        seven << source(i);
    // Seven sources are two more than the list takes. Since the body has to end with the fifth
    // link, the sixth and seventh cannot have been written, while the count still says 7.
    const ResearchSummaryDocument linked = NoteResearch::fallbackDocument(QStringLiteral("heat pumps"), seven);
    EXPECT_TRUE(linked.body.endsWith(QStringLiteral("\n\n## Sources\n\n- [Source 1](https://example.com/1)\n- [Source 2](https://example.com/2)\n"
                                                    "- [Source 3](https://example.com/3)\n- [Source 4](https://example.com/4)\n"
                                                    "- [Source 5](https://example.com/5)")))
        << linked.body.toStdString();
    EXPECT_EQ(linked.sourceCount, 7);
}

// The editor's research chip over scripted services that record what the workspace was given.
struct Researching {
    // `editor` is declared last and so destroyed first, while the store and the lists that its
    // services write to still exist.
    test::SignedIn t;
    SettingsStore& store = t.make();
    QStringList shown;
    QList<AccountDataLease> owners;
    // The three settings below are read when a service runs, not when the editor is opened.
    std::optional<LongFormResearchOutput> output;
    bool searchFails = false;
    std::function<void()> whileSearching = [] {};
    std::unique_ptr<NoteEditorModel> editor;

    void open(const QString& text)
    {
        NoteEditorModel::Services services{store, t.h.notifications};
        // These lambdas reach `this` through their closure, which belongs to the editor's
        // services. They contain no `co_await`; a version that suspends would first have to copy
        // what it needs into its own frame.
        services.research.search = [this](ResearchIntent, int timeoutMs) -> ResearchTask<QList<PaperResult>> {
            // An `ASSERT_` macro cannot be used here, because it leaves with a plain `return`,
            // which a coroutine does not allow.
            EXPECT_EQ(timeoutMs, 18000);
            // Runs before the result is handed over, so an account change made here falls in the
            // middle of the run.
            whileSearching();
            if (searchFails)
                co_return Result<QList<PaperResult>, ResearchError>(failure(ResearchError::other(QStringLiteral("offline"))));
            co_return Result<QList<PaperResult>, ResearchError>(QList<PaperResult>{source(1), source(2)});
        };
        services.research.compose = [this](QString, QList<PaperResult>) -> QCoro::Task<std::optional<LongFormResearchOutput>> {
            co_return output;
        };
        services.research.showArticle = [this](const QString& topic, const QString& article, const QList<PaperResult>& sources,
                                               const AccountDataLease& owner) {
            // The call with two strings fills %1 and %2 together, and the next one fills the
            // lowest marker left, %3.
            shown << QStringLiteral("article %1 %2 %3").arg(topic, article).arg(sources.size());
            owners << owner;
        };
        services.research.showDocument = [this](const ResearchSummaryDocument& document, const AccountDataLease& owner) {
            shown << QStringLiteral("document %1 %2").arg(document.title).arg(document.sourceCount);
            owners << owner;
        };
        editor = std::make_unique<NoteEditorModel>(NoteEntry{.text = text}, std::move(services), NoteEditorModel::Callbacks{});
    }
    void research()
    {
        // Waits until the run is over, so a test that expects nothing to be shown is not merely
        // looking too early.
        editor->researchCurrentNote();
        EXPECT_TRUE(test::waitUntil([this] { return !editor->isResearchingNote(); }));
    }
};

TEST(NoteEditorResearch, ShowsTheArticleElseTheBriefElseTheFallbackForTheNotesAccount)
{
    // A finished article comes first, then a structured brief. When neither is written, the
    // fallback brief is built from the sources found, 2 of them or 0 after a failed search. A
    // failure therefore still shows the user something.
    const struct {
        const char* name;
        std::optional<LongFormResearchOutput> output;
        bool searchFails;
        const char* shown;
    } cases[] = {
        {"article", LongFormResearchOutput::article(QStringLiteral("Body")), false, "article pumps Body 2"},
        {"brief", LongFormResearchOutput::structuredBrief(ResearchSummaryDocument{QStringLiteral("Brief"), QStringLiteral("b"), 2}), false,
         "document Brief 2"},
        {"nothing written", std::nullopt, false, "document Research Brief \u2014 pumps 2"},
        {"failed search", std::nullopt, true, "document Research Brief \u2014 pumps 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Researching r;
        r.output = c.output;
        r.searchFails = c.searchFails;
        r.open(QStringLiteral("pumps"));
        r.research();
        EXPECT_EQ(r.shown, QStringList{QString::fromUtf8(c.shown)});
        // One lease means one result shown; the fallback must not come on top of an article.
        ASSERT_EQ(r.owners.size(), 1);
        // The lease has to name the account that owned the note, since it tells the workspace
        // whose research this is.
        EXPECT_EQ(r.owners[0].accountID, std::optional<QUuid>(r.t.account));
        // Research only reads the note and leaves its text as it was.
        EXPECT_EQ(r.editor->text(), QStringLiteral("pumps"));
    }
}

TEST(NoteEditorResearch, ABlankNoteResearchesNothingAndAnotherAccountSeesNothing)
{
    Researching blank;
    blank.open(QStringLiteral("  \n"));
    blank.editor->researchCurrentNote();
    // Checked without waiting: a note of white space must not start a run at all.
    EXPECT_FALSE(blank.editor->isResearchingNote());
    EXPECT_TRUE(blank.shown.isEmpty());

    Researching r;
    // Another account signs in during the search. The run still ends, but its result belongs to
    // the earlier account and must reach neither of the two show functions.
    r.whileSearching = [&r] { r.t.h.scope.transition(QUuid::createUuid()); };
    r.open(QStringLiteral("pumps"));
    r.research();
    EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace ploxen
