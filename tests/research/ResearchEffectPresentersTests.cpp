/*
 * Runs the two presenters that turn a research effect into visible steps, and checks both the
 * order of those steps and the receipt that comes back. A harness supplies the presenter's
 * operations as lambdas that append lines to its journal, while its flags decide what the
 * operations answer. The task returned by apply is driven to its end before the journal is read.
 * Receipts can carry work put off until later, which the tests hand to applyDeferredPresentation.
 * The lambdas hold the harness's address, so a harness must outlive its presenters and must not be
 * moved or copied in between.
 */
#include "research/ResearchEffectPresenters.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

using namespace ploxen;
using namespace ploxen::test;

namespace {

using PresenterEffect = ResearchPresentationEffect;
using PresenterReceipt = ResearchFollowUpEffectPresenter::Receipt;

struct FollowUpPresenterHarness {
    QStringList journal;
    // What saveNote answers. On false the presenter stops there: notesWritten is not asked, and a
    // failure toast takes the place of the success.
    bool noteSaved = true;
    // What notesWritten answers, a second stage after saveNote: a note can be accepted and still
    // not reach the disk, and then success is not marked either.
    bool noteWritten = true;

    ResearchFollowUpEffectPresenter presenter()
    {
        ResearchFollowUpEffectPresenter::Operations ops;
        ops.showToast = [this](const QString& text) { journal << QStringLiteral("toast(%1)").arg(text); };
        ops.showHint = [this](const QString& text, double seconds) { journal << QStringLiteral("hint(%1,%2)").arg(text).arg(seconds); };
        ops.writeClipboard = [this](const QString& text) { journal << QStringLiteral("clipboard(%1)").arg(text); };
        ops.injectText = [this](const QString& text) { journal << QStringLiteral("inject(%1)").arg(text); };
        ops.presentDocument = [this](const ResearchSummaryDocument& document) { journal << QStringLiteral("document(%1)").arg(document.title); };
        ops.markOverlaySuccess = [this] { journal << QStringLiteral("success"); };
        // Topic and answer are taken by value because a coroutine keeps its parameters in its
        // frame, where a reference could dangle after a suspension. The captured this is not in
        // that frame: it lives in the lambda object, which must therefore outlive the task.
        ops.presentAnswer = [this](QString topic, FactualAnswer) -> QCoro::Task<void> {
            journal << QStringLiteral("answer(%1)").arg(topic);
            co_return;
        };
        ops.presentHowTo = [this](const QString& topic, const HowToGuide&, const QList<PaperResult>&) {
            journal << QStringLiteral("how-to(%1)").arg(topic);
        };
        ops.saveNote = [this](const QString& text) {
            journal << QStringLiteral("note(%1)").arg(text);
            return noteSaved;
        };
        ops.notesWritten = [this]() -> QCoro::Task<bool> {
            journal << QStringLiteral("written");
            co_return noteWritten;
        };
        ops.showContextualToast = [this](const QString& text) { journal << QStringLiteral("contextual(%1)").arg(text); };
        return ResearchFollowUpEffectPresenter(std::move(ops));
    }
};

// Fills the fields of all kinds at once, whatever the kind asked for, so a presenter that reads
// the wrong one leaves a telling journal line. For example, text and clipboardText differ:
// replaceSelection must copy "text", a document "clip".
PresenterEffect effectOf(PresenterEffect::Kind kind)
{
    PresenterEffect effect;
    effect.kind = kind;
    effect.message = QStringLiteral("No research results to summarize");
    effect.text = QStringLiteral("text");
    effect.source = QStringLiteral("research-follow-up");
    effect.toast = QStringLiteral("Done");
    // The body is empty here, yet the plain document row below is still shown. Whether a summary
    // came back empty is thus not judged by the body but by the fields that withoutText blanks.
    effect.document = ResearchSummaryDocument{QStringLiteral("Title"), {}, 0, std::nullopt, std::nullopt};
    effect.clipboardText = QStringLiteral("clip");
    effect.topic = QStringLiteral("topic");
    return effect;
}

// One row of the table: the effect, the answers of the two note stages, and the expected journal
// and receipt. noteWritten stands last and has a default, so that just the row about the disk
// needs to give it.
struct PresenterCase {
    const char* name;
    PresenterEffect effect;
    bool noteSaved;
    QStringList journal;
    PresenterReceipt receipt;
    bool noteWritten = true;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PresenterCase. Without it a failure would print the parameter's raw bytes instead of its name.
void PrintTo(const PresenterCase& c, std::ostream* os) { *os << c.name; }

class FollowUpPresenterTest : public ::testing::TestWithParam<PresenterCase> {};

TEST_P(FollowUpPresenterTest, EachEffectShowsItsStepsInOrderAndAnswersItsReceipt)
{
    const PresenterCase& c = GetParam();
    FollowUpPresenterHarness harness;
    // The lambdas read both flags through the harness when they run, so the flags need to be set
    // before apply, not before the presenter is built.
    harness.noteSaved = c.noteSaved;
    harness.noteWritten = c.noteWritten;
    const ResearchFollowUpEffectPresenter presenter = harness.presenter();
    VirtualTime time;
    // The effect's steps are complete only once the task has finished, so the journal is compared
    // after this line.
    const PresenterReceipt receipt = finishOn(time, presenter.apply(c.effect));
    EXPECT_EQ(harness.journal, c.journal);
    EXPECT_EQ(receipt, c.receipt);
}

// Adds the one text that effectOf leaves unset. With it the toast is followed by hint(Select text
// first,3), the 3 being seconds; without it there is no hint line.
PresenterEffect withHint(PresenterEffect effect)
{
    effect.hint = QStringLiteral("Select text first");
    return effect;
}

// What a summary that came back empty carries.
PresenterEffect withoutText(PresenterEffect effect)
{
    // Whitespace and not an empty string, so that a plain isEmpty test on the text would take it
    // for content.
    effect.text = QStringLiteral(" \n");
    effect.clipboardText = QString();
    return effect;
}

// The journals fix the order as well as the steps: the clipboard is written before a document or
// guide is shown, and the success mark and toast come last. An empty receipt means nothing is left
// to do. Only the replacement returns one with content, holding back its "Done" toast until the
// cycle completes. The empty rows expect a single toast, with no clipboard or inject line before
// it. The last argument builds test names, which must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Effects, FollowUpPresenterTest,
    ::testing::Values(
        PresenterCase{"unavailable", effectOf(PresenterEffect::Kind::unavailable), true, {QStringLiteral("toast(No research results to summarize)")}, {}},
        PresenterCase{"unavailable_with_hint", withHint(effectOf(PresenterEffect::Kind::unavailable)), true,
                      {QStringLiteral("toast(No research results to summarize)"), QStringLiteral("hint(Select text first,3)")}, {}},
        PresenterCase{"replace_selection_defers_its_toast", effectOf(PresenterEffect::Kind::replaceSelection), true,
                      {QStringLiteral("clipboard(text)"), QStringLiteral("inject(text)")},
                      PresenterReceipt{PresenterReceipt::Kind::requiresCycleCompletion, QStringLiteral("research-follow-up"), QStringLiteral("Done")}},
        PresenterCase{"document", effectOf(PresenterEffect::Kind::presentDocument), true,
                      {QStringLiteral("clipboard(clip)"), QStringLiteral("document(Title)"), QStringLiteral("success"), QStringLiteral("toast(Done)")},
                      {}},
        PresenterCase{"how_to", effectOf(PresenterEffect::Kind::presentHowTo), true,
                      {QStringLiteral("clipboard(clip)"), QStringLiteral("how-to(topic)"), QStringLiteral("success"), QStringLiteral("toast(Done)")},
                      {}},
        PresenterCase{"saved_note", effectOf(PresenterEffect::Kind::saveNote), true,
                      {QStringLiteral("note(text)"), QStringLiteral("written"), QStringLiteral("success"), QStringLiteral("contextual(Done)")}, {}},
        PresenterCase{"empty_document_copies_nothing", withoutText(effectOf(PresenterEffect::Kind::presentDocument)), true,
                      {QStringLiteral("toast(The summary came back empty. Nothing was copied.)")}, {}},
        PresenterCase{"empty_guide_copies_nothing", withoutText(effectOf(PresenterEffect::Kind::presentHowTo)), true,
                      {QStringLiteral("toast(The summary came back empty. Nothing was copied.)")}, {}},
        PresenterCase{"empty_replacement_inserts_nothing", withoutText(effectOf(PresenterEffect::Kind::replaceSelection)), true,
                      {QStringLiteral("toast(The summary came back empty. Nothing was copied.)")}, {}},
        PresenterCase{"note_not_saved_is_no_success", effectOf(PresenterEffect::Kind::saveNote), false,
                      {QStringLiteral("note(text)"), QStringLiteral("toast(Couldn't save the research to notes)")}, {}},
        PresenterCase{"note_the_disk_refused_is_no_success", effectOf(PresenterEffect::Kind::saveNote), true,
                      {QStringLiteral("note(text)"), QStringLiteral("written"), QStringLiteral("toast(Note not saved: the disk refused it. Trying again.)")},
                      {}, false}),
    [](const ::testing::TestParamInfo<PresenterCase>& info) { return std::string(info.param.name); });

TEST(FollowUpPresenter, OnlyACycleCompletionHasADeferredToastAndASource)
{
    FollowUpPresenterHarness harness;
    const ResearchFollowUpEffectPresenter presenter = harness.presenter();
    // A default receipt must be harmless here, because the kinds that finish within apply return
    // exactly that.
    presenter.applyDeferredPresentation(PresenterReceipt{});
    EXPECT_TRUE(harness.journal.isEmpty());
    EXPECT_EQ(PresenterReceipt{}.cycleCompletionSource(), std::nullopt);

    const PresenterReceipt completion{PresenterReceipt::Kind::requiresCycleCompletion, QStringLiteral("summarize-selection"), QStringLiteral("Inserted")};
    // The second half of a replacement: the toast that apply put in the receipt appears when the
    // receipt is handed back, and nothing else is repeated.
    presenter.applyDeferredPresentation(completion);
    EXPECT_EQ(harness.journal, QStringList{QStringLiteral("toast(Inserted)")});
    EXPECT_EQ(completion.cycleCompletionSource(), QStringLiteral("summarize-selection"));
}

}  // namespace

namespace {

using PrimaryEffect = ResearchPrimaryPresentationEffect;
using PrimaryReceipt = ResearchPrimaryEffectReceipt;
using PanelRequest = ResearchPrimaryEffectPresenter::PanelRequest;

QString modeName(ResearchDisplayMode mode)
{
    return mode == ResearchDisplayMode::howToSteps ? QStringLiteral("steps") : QStringLiteral("list");
}

// Every operation writes one journal line; panels keep their request so that the tests can press
// its controls.
struct PrimaryPresenterHarness {
    QStringList journal;
    // What presentAnswer answers. False makes the presenter look at the effect's stale reason to
    // choose the receipt.
    bool answerPresented = true;
    bool compact = true;
    // Set: the presenter asks whether the topic was just presented, and this is the answer.
    std::optional<bool> repeats;
    // Whether a brief is shown (false: the account changed).
    bool briefShown = true;
    // Copies of the requests, which outlive the presenter that sent them, since apply builds a
    // presenter for a single call.
    std::vector<PanelRequest> panels;
    // Handed to the presenter when it is built. As apply builds a new one each time, a change made
    // between two calls counts from the next call on.
    ResearchPrimaryEffectPresenter::Context context;

    ResearchPrimaryEffectPresenter presenter()
    {
        ResearchPrimaryEffectPresenter::Operations ops;
        ops.setOverlayError = [this] { journal << QStringLiteral("overlay-error"); };
        ops.showOverlayToast = [this](const QString& t) { journal << QStringLiteral("toast(%1)").arg(t); };
        ops.resetOverlayToMini = [this] { journal << QStringLiteral("mini"); };
        ops.hideOverlayAIPresentation = [this] { journal << QStringLiteral("hide-overlay-ai"); };
        ops.presentAnswer = [this](QString topic, FactualAnswer) -> QCoro::Task<bool> {
            journal << QStringLiteral("answer(%1)").arg(topic);
            co_return answerPresented;
        };
        ops.presentArticle = [this](const QString& topic, const QString& text, const QList<PaperResult>& s) {
            journal << QStringLiteral("article(%1,%2,%3)").arg(topic, text).arg(s.size());
        };
        // Three counts are written because they can differ: the document's source count, the
        // results handed over, and the sources the document lists. Three results with one real
        // source among them end the line in 1,3,1.
        ops.presentBrief = [this](const QString& topic, const ResearchSummaryDocument& d, const QList<PaperResult>& s) {
            // The document's own sources last: the workspace lists those.
            journal << QStringLiteral("brief(%1,%2,%3,%4,%5,%6)").arg(topic, d.title, d.body).arg(d.sourceCount).arg(s.size()).arg(d.sources.size());
            return briefShown;
        };
        ops.keepAnswer = [this](const QString& topic, const QString& answer, const QList<PaperResult>& s) {
            journal << QStringLiteral("keep(%1,%2,%3)").arg(topic, answer).arg(s.size());
        };
        // With repeats unset the operation is left unassigned, so the presenter also runs without
        // it: the brief is then shown and no "repeat?" line is written.
        if (repeats) {
            ops.repeatsRecentPresentation = [this](const QString& topic, const QString& source) {
                journal << QStringLiteral("repeat?(%1,%2)").arg(topic, source);
                return *repeats;
            };
        }
        ops.presentProcessingStatus = [this](const QString& t, const QString& p) { journal << QStringLiteral("status(%1,%2)").arg(t, p); };
        ops.markNotchReady = [this] { journal << QStringLiteral("notch-ready"); };
        ops.storeResearchSession = [this](const ResearchIntent& i, const QList<PaperResult>& r) {
            journal << QStringLiteral("store(%1,%2)").arg(i.topic).arg(r.size());
        };
        // Makes the operations for the small and the expanded panel, which differ in nothing but
        // the journal's first word. The returned lambda outlives this call and keeps just the
        // pointer, so the argument must be a string literal or something else that lives as long.
        const auto panel = [this](const char* where) {
            return [this, where](const PanelRequest& r) {
                journal << QStringLiteral("%1(%2,%3,%4,guide=%5,search=%6)")
                               .arg(QString::fromUtf8(where), r.topic)
                               .arg(r.results.size())
                               .arg(modeName(r.displayMode))
                               .arg(r.howToGuide.has_value())
                               .arg(bool(r.onOpenSearch));
                panels.push_back(r);
            };
        };
        ops.presentPanel = panel("panel");
        ops.presentExpandedResearch = panel("expanded");
        // Fully encoded, so that the escapes in an opened address stay visible in the journal; the
        // default form would decode some of them and hide a wrongly built query.
        ops.openURL = [this](const QUrl& url) { journal << QStringLiteral("open(%1)").arg(url.toString(QUrl::FullyEncoded)); };
        ops.openHowToWorkspace = [this](const QString& t, const HowToGuide&, const QList<PaperResult>& r) {
            journal << QStringLiteral("workspace-how-to(%1,%2)").arg(t).arg(r.size());
        };
        ops.openResultsWorkspace = [this](const QString& t, const QList<PaperResult>& r) {
            journal << QStringLiteral("workspace-results(%1,%2)").arg(t).arg(r.size());
        };
        // Answers a question instead of writing a line, and reads the flag at the moment it is
        // asked.
        ops.compactPresentationEnabled = [this] { return compact; };
        ops.cancelNotchPresentation = [this] { journal << QStringLiteral("cancel-notch"); };
        ops.showVisibleFailure = [this](const QString& m, double s) { journal << QStringLiteral("failure(%1,%2)").arg(m).arg(s); };
        ops.logResearchSuccess = [this](int n) { journal << QStringLiteral("success(%1)").arg(n); };
        ops.logResearchFailure = [this](ResearchFailurePolicy::Reason r) {
            journal << QStringLiteral("failed(%1)").arg(ResearchFailurePolicy::toString(r));
        };
        // Puts the topic and the number of results into the text, so a brief's body shows what it
        // was written from: "notes solar 2" comes from two results. It writes no line of its own.
        ops.researchNotes = [](const QString& topic, const QList<PaperResult>& r) { return QStringLiteral("notes %1 %2").arg(topic).arg(r.size()); };
        return ResearchPrimaryEffectPresenter(context, ops);
    }

    PrimaryReceipt apply(const PrimaryEffect& effect)
    {
        VirtualTime time;
        // The temporary presenter lives to the end of this full expression, and so until finishOn
        // has run the task to its end. Splitting the line so that the task outlived the presenter
        // would leave the task with a destroyed object.
        return finishOn(time, presenter().apply(effect));
    }
};

// Sets what the kinds have in common. The caller adds the payload its kind needs, such as the
// guide, text, message or document.
PrimaryEffect primaryEffect(PrimaryEffect::Kind kind, ResearchIntentKind intentKind = ResearchIntentKind::lookup)
{
    PrimaryEffect effect;
    effect.kind = kind;
    effect.intent = ResearchIntent{QStringLiteral("solar"), 3, ResearchSource::web, intentKind, ResearchIntentOutputMode::panel};
    effect.topic = QStringLiteral("solar");
    return effect;
}

// Guide and search address are chosen apart from the intent, so a how-to question can also come
// back without a guide. There are two papers each time, which is where the 2 in the expected
// journal lines comes from.
PrimaryEffect lookupEffect(ResearchLookupPresentation presentation, ResearchIntentKind intentKind, bool guide, bool searchURL)
{
    PrimaryEffect effect = primaryEffect(PrimaryEffect::Kind::presentLookup, intentKind);
    ResearchLookupExecutionResult lookup;
    lookup.papers = {PaperResult{QStringLiteral("1")}, PaperResult{QStringLiteral("2")}};
    if (guide)
        lookup.howToGuide = HowToGuide{QStringLiteral("How to")};
    if (searchURL)
        lookup.searchURL = QUrl(QStringLiteral("https://search.example/?q=solar"));
    // The effect holds its lookup as an optional, so the result is completed first and then put in
    // as a whole.
    effect.lookup = lookup;
    effect.presentation = presentation;
    return effect;
}

// The two context flags choose the surfaces. With the overlay status on, a lookup first writes a
// status line, and its panel is followed by "mini"; with it off, the panel is followed by
// "hide-overlay-ai". Notch progress adds "notch-ready" to a lookup and sends it to the expanded
// panel, while a local how-to keeps the plain one. The status wording follows the intent and not
// the layout: structured news of a how-to still says "Suggesting..." although it is shown as a
// list without its guide.
TEST(PrimaryPresenter, EachEffectShowsItsStepsInOrderAndAnswersItsReceipt)
{
    using K = PrimaryEffect::Kind;
    using P = ResearchLookupPresentation;
    using I = ResearchIntentKind;
    PrimaryEffect toast = primaryEffect(K::showErrorToast);
    toast.message = QStringLiteral("Nope");
    PrimaryEffect howTo = primaryEffect(K::presentLocalHowTo, I::howTo);
    howTo.guide = HowToGuide{QStringLiteral("How to")};
    PrimaryEffect article = primaryEffect(K::presentArticle);
    article.text = QStringLiteral("Text");
    PrimaryEffect failure = primaryEffect(K::presentFailure);
    failure.reason = ResearchFailurePolicy::Reason::noAnswers;
    failure.message = QStringLiteral("No answers");
    // Keeps the message of the failure it copies, so the missing failure line is owed to the
    // reason and not to an empty text.
    PrimaryEffect cancelled = failure;
    cancelled.reason = ResearchFailurePolicy::Reason::cancelled;
    // The reason is still logged, but the guide takes the place of the message and the receipt is
    // the default one instead of failedWithoutFallback.
    PrimaryEffect guided = failure;
    guided.guide = HowToGuide{QStringLiteral("How to")};
    PrimaryEffect web = primaryEffect(K::openWebFallback);
    // Holds characters that mean something in a query string. Left bare, the ampersand would end
    // the q parameter and the plus could be read as a space; they are expected as %26 and %2B.
    web.topic = QStringLiteral("1+1 & more");

    // The direct workspace row ends without "mini" or a success line: its receipt carries the
    // count of 2, and those steps wait until the receipt is handed back.
    const struct {
        const char* name;
        PrimaryEffect effect;
        bool overlayStatus;
        bool notchProgress;
        QStringList journal;
        PrimaryReceipt receipt;
    } cases[] = {
        {"error toast", toast, true, false, {"overlay-error", "toast(Nope)"}, {}},
        {"local how-to, overlay status", howTo, true, false, {"panel(solar,0,steps,guide=1,search=0)", "mini"}, {}},
        {"local how-to, notch owns the status", howTo, false, true, {"panel(solar,0,steps,guide=1,search=0)", "hide-overlay-ai"}, {}},
        {"article", article, true, false, {"article(solar,Text,0)"}, {}},
        {"panel lookup", lookupEffect(P::panel, I::lookup, false, true), true, false,
         {"status(Ranking...,research_suggesting)", "store(solar,2)", "panel(solar,2,list,guide=0,search=1)", "mini", "success(2)"}, {}},
        {"how-to lookup to the expanded notch", lookupEffect(P::panel, I::howTo, true, false), false, true,
         {"notch-ready", "store(solar,2)", "expanded(solar,2,steps,guide=1,search=0)", "hide-overlay-ai", "success(2)"}, {}},
        {"structured news of a how-to is a plain list", lookupEffect(P::structuredNews, I::howTo, true, false), true, false,
         {"status(Suggesting...,research_suggesting)", "store(solar,2)", "panel(solar,2,list,guide=0,search=0)", "mini", "success(2)"},
         {}},
        {"direct workspace waits for the host", lookupEffect(P::directWorkspace, I::lookup, false, false), true, true,
         {"status(Ranking...,research_suggesting)", "notch-ready", "store(solar,2)", "brief(solar,Research Brief: solar,notes solar 2,2,2,2)",
          "keep(solar,notes solar 2,2)"},
         PrimaryReceipt{PrimaryReceipt::Kind::directWorkspaceAttempted, {}, false, 2}},
        {"web fallback", web, true, false, {"open(https://duckduckgo.com/?q=1%2B1%20%26%20more)", "cancel-notch", "mini"}, {}},
        {"failure", failure, true, true, {"failed(no_answers)", "failure(No answers,4.6)", "cancel-notch"},
         PrimaryReceipt{PrimaryReceipt::Kind::failedWithoutFallback}},
        {"a cancelled failure shows no message", cancelled, true, false, {"failed(cancelled)"},
         PrimaryReceipt{PrimaryReceipt::Kind::failedWithoutFallback}},
        {"a failure with a guide is handled", guided, false, true, {"failed(no_answers)", "panel(solar,0,steps,guide=1,search=0)"}, {}},
    };
    for (const auto& c : cases) {
        // A new harness for each row, so that journal lines and flags do not carry over.
        PrimaryPresenterHarness h;
        h.context.showOverlayResearchStatus = c.overlayStatus;
        h.context.shouldShowResearchNotchProgress = c.notchProgress;
        // Must come before the journal check, since the call to apply inside it is what fills the
        // journal.
        EXPECT_EQ(h.apply(c.effect), c.receipt) << c.name;
        EXPECT_EQ(h.journal, c.journal) << c.name;
    }
}

TEST(PrimaryPresenter, PanelControlsOpenTheGuideOnlyWhenTheyShowOne)
{
    // The third row has a guide in its lookup, but structured news shows a plain list, so its
    // control opens the results. What the panel shows decides, not what was found.
    const struct {
        ResearchLookupPresentation presentation;
        ResearchIntentKind kind;
        bool guide;
        const char* opens;
    } cases[] = {
        {ResearchLookupPresentation::panel, ResearchIntentKind::howTo, true, "workspace-how-to(solar,2)"},
        {ResearchLookupPresentation::panel, ResearchIntentKind::howTo, false, "workspace-results(solar,2)"},
        {ResearchLookupPresentation::structuredNews, ResearchIntentKind::howTo, true, "workspace-results(solar,2)"},
    };
    for (const auto& c : cases) {
        PrimaryPresenterHarness h;
        h.apply(lookupEffect(c.presentation, c.kind, c.guide, true));
        // Asserted and not just expected, because the lines below index the first panel.
        ASSERT_EQ(h.panels.size(), 1u);
        // Drops the lines written while presenting, leaving those of the two controls.
        h.journal.clear();
        // The presenter that made these callbacks is already destroyed, so they must carry all
        // they use and not refer back to it.
        h.panels[0].onOpenDocument();
        h.panels[0].onOpenSearch();
        EXPECT_EQ(h.journal, (QStringList{QString::fromUtf8(c.opens), QStringLiteral("open(https://search.example/?q=solar)")}));
    }
}

TEST(PrimaryPresenter, AnArticleOrBriefOnATopicJustPresentedIsNotShownAgain)
{
    using K = PrimaryEffect::Kind;
    PrimaryEffect article = primaryEffect(K::presentArticle);
    article.text = QStringLiteral("Text");
    PrimaryEffect brief = primaryEffect(K::presentBrief);
    // Gives a source count of 1 but lists no sources. The expected line ends in 1,0,0, so the
    // count is passed on as it is and not worked out from a list.
    brief.document = ResearchSummaryDocument{QStringLiteral("Brief"), QStringLiteral("Body"), 1, std::nullopt, std::nullopt};
    const PrimaryEffect direct = lookupEffect(ResearchLookupPresentation::directWorkspace, ResearchIntentKind::lookup, false, false);
    const QString directBrief = QStringLiteral("brief(solar,Research Brief: solar,notes solar 2,2,2,2)");
    const struct {
        const char* name;
        PrimaryEffect effect;
        bool repeats;
        QStringList shown;  // the journal's lines after the question
    } cases[] = {
        {"a new article", article, false, {"article(solar,Text,0)"}},
        {"a repeated article", article, true, {}},
        {"a new brief", brief, false, {"brief(solar,Brief,Body,1,0,0)"}},
        {"a repeated brief", brief, true, {}},
        {"a new brief of a lookup", direct, false, {directBrief}},
        {"a repeated brief of a lookup", direct, true, {}},
    };
    for (const auto& c : cases) {
        PrimaryPresenterHarness h;
        h.repeats = c.repeats;
        h.apply(c.effect);
        // An article asks under its own name, while a brief made from an article and one made from
        // a lookup share a single name.
        const QString source = c.effect.kind == K::presentArticle ? QStringLiteral("article_workspace") : QStringLiteral("brief_workspace");
        // indexOf gives -1 when the question was not asked, and the assertion then ends the test
        // before the position is used.
        const qsizetype asked = h.journal.indexOf(QStringLiteral("repeat?(solar,%1)").arg(source));
        ASSERT_GE(asked, 0) << c.name << ": " << h.journal.join(QLatin1Char(' ')).toStdString();
        // Looks only past the question, so a presentation counts when it came after the answer.
        // The anchored pattern leaves out the store, status and keep lines that a lookup also
        // writes.
        EXPECT_EQ(h.journal.mid(asked + 1).filter(QRegularExpression(QStringLiteral("^(article|brief)\\("))), c.shown) << c.name;
    }
}

// A question's lookup shown as a brief is kept as an answer, with the brief's body and sources;
// one not shown (the account changed, or a repeat) is not, and neither is an article's brief.
TEST(PrimaryPresenter, ALookupsBriefIsKeptAsTheAnswerOnlyOnceItShowed)
{
    PrimaryEffect withDocument = lookupEffect(ResearchLookupPresentation::directWorkspace, ResearchIntentKind::lookup, false, false);
    ResearchLookupExecutionResult lookup = *withDocument.lookup;
    // Counts and lists three sources while the lookup holds two papers, so the 3 in the expected
    // keep line can come only from the document.
    lookup.summaryDocument = ResearchSummaryDocument{QStringLiteral("Solar"), QStringLiteral("Panels pay back in 8 years."), 3, std::nullopt, std::nullopt};
    lookup.summaryDocument->sources = {PaperResult{QStringLiteral("a")}, PaperResult{QStringLiteral("b")}, PaperResult{QStringLiteral("c")}};
    withDocument.lookup = lookup;
    PrimaryEffect articleBrief = primaryEffect(PrimaryEffect::Kind::presentBrief);
    articleBrief.document = ResearchSummaryDocument{QStringLiteral("Brief"), QStringLiteral("Body"), 1, std::nullopt, std::nullopt};
    // Two different things prevent keeping: in "not shown" the brief is attempted and presentBrief
    // answers false, while in "a repeat" the earlier question already stops it. The notes row
    // answers that question with false, so being asked does not by itself prevent keeping.
    const struct {
        const char* name;
        PrimaryEffect effect;
        bool shown;
        std::optional<bool> repeats;
        QStringList kept;
    } cases[] = {
        {"its summary document", withDocument, true, std::nullopt, {"keep(solar,Panels pay back in 8 years.,3)"}},
        {"its research notes", lookupEffect(ResearchLookupPresentation::directWorkspace, ResearchIntentKind::lookup, false, false), true, false,
         {"keep(solar,notes solar 2,2)"}},
        {"not shown", withDocument, false, std::nullopt, {}},
        {"a repeat", withDocument, true, true, {}},
        {"an article's brief", articleBrief, true, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        PrimaryPresenterHarness h;
        h.briefShown = c.shown;
        h.repeats = c.repeats;
        h.apply(c.effect);
        EXPECT_EQ(h.journal.filter(QRegularExpression(QStringLiteral("^keep\\("))), c.kept) << c.name;
    }
}

// A lookup shown as its notes, with no summary written, lists, counts and keeps as its sources
// the results that are sources: a search's results page it found is none of them.
TEST(PrimaryPresenter, ALookupsBriefHoldsNoSearchResultsPageAmongItsSources)
{
    PrimaryEffect effect = lookupEffect(ResearchLookupPresentation::directWorkspace, ResearchIntentKind::lookup, false, false);
    ResearchLookupExecutionResult lookup = *effect.lookup;
    PaperResult source{QStringLiteral("care")};
    source.title = QStringLiteral("Descaling a kettle");
    source.url = QUrl(QStringLiteral("https://care.example/descale"));
    PaperResult bing{QStringLiteral("bing")};
    bing.title = QStringLiteral("kettle descale - Search");
    bing.url = QUrl(QStringLiteral("https://www.bing.com/search?q=kettle+descale"));
    PaperResult home{QStringLiteral("home")};
    home.title = QStringLiteral("kettle descale");
    home.url = QUrl(QStringLiteral("https://duckduckgo.com/"));
    // The real source stands in the middle, so taking just the first or last result would fail.
    // The home page is left out too, although its address has no query, so the test is not merely
    // whether an address holds a search.
    lookup.papers = {bing, source, home};
    effect.lookup = lookup;
    PrimaryPresenterHarness h;
    h.apply(effect);
    // The notes are of the one source, the document counts and lists it alone, and so does the
    // answer kept.
    EXPECT_EQ(h.journal.filter(QRegularExpression(QStringLiteral("^(brief|keep)\\("))),
              (QStringList{QStringLiteral("brief(solar,Research Brief: solar,notes solar 1,1,3,1)"), QStringLiteral("keep(solar,notes solar 1,1)")}))
        << h.journal.join(QLatin1Char(' ')).toStdString();
}

TEST(PrimaryPresenter, AnUnpresentedAnswerFinalisesOnlyWithAStaleReasonAndOnlyTheWorkspaceReceiptDefersWork)
{
    PrimaryPresenterHarness h;
    h.answerPresented = false;
    PrimaryEffect answer = primaryEffect(PrimaryEffect::Kind::presentCycleAnswer);
    // No stale reason is set yet, so an answer that was not presented leaves nothing to finalise.
    EXPECT_EQ(h.apply(answer), PrimaryReceipt{});
    answer.staleFinalizeReason = QStringLiteral("recover_generic_answer_stale");
    answer.staleFinalizeFailed = true;
    // The reason and the failed flag travel unchanged from the effect into the receipt.
    EXPECT_EQ(h.apply(answer), (PrimaryReceipt{PrimaryReceipt::Kind::answerFallbackFinalization, QStringLiteral("recover_generic_answer_stale"), true, 0}));
    h.answerPresented = true;
    // The stale reason is still set from above, but an answer that was presented does not use it.
    EXPECT_EQ(h.apply(answer), PrimaryReceipt{});

    h.journal.clear();
    // The presenter asks for this setting when the effect runs; opening the web page then leaves
    // the notch alone.
    h.compact = false;
    h.apply(primaryEffect(PrimaryEffect::Kind::openWebFallback));
    EXPECT_FALSE(h.journal.contains(QStringLiteral("cancel-notch"))) << "the compact setting is off";

    // Of the receipt kinds used in these tests, these three must add no step when handed back.
    for (const auto& receipt : {PrimaryReceipt{}, PrimaryReceipt{PrimaryReceipt::Kind::failedWithoutFallback},
                                PrimaryReceipt{PrimaryReceipt::Kind::answerFallbackFinalization, QStringLiteral("r"), true, 0}}) {
        h.journal.clear();
        h.presenter().applyDeferredPresentation(receipt);
        EXPECT_TRUE(h.journal.isEmpty());
    }
    h.context.showOverlayResearchStatus = false;
    // Writes the steps that the direct workspace row left out. The 4 comes from the receipt alone,
    // as no lookup is passed here, and with the overlay status off the overlay is hidden and not
    // reset to mini.
    h.presenter().applyDeferredPresentation(PrimaryReceipt{PrimaryReceipt::Kind::directWorkspaceAttempted, {}, false, 4});
    EXPECT_EQ(h.journal, (QStringList{QStringLiteral("hide-overlay-ai"), QStringLiteral("success(4)")}));
}

}  // namespace
