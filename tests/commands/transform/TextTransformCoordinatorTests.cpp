// A spoken text transform's vocabulary, its system prompt and its run: which road (screenshot
// summary, screen-text summary, text command) produces the text for each kind and source, and
// what counts as no output.

#include "commands/transform/TextTransformCoordinator.h"
#include "commands/transform/TextTransformPrompt.h"

#include "commands/TextCommandRunner.h"
#include "commands/textcommand/TextCommandLanes.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Kind = TextTransformKind;
using Source = TextTransformSource;
using Path = TextTransformBackendPath;

// Pins two mappings whose spellings must not drift: the lane id a text command reports, and the
// raw strings that stand for enum values.
TEST(TextTransformModel, LaneIdsAndRawValues)
{
    // An empty or unknown lane id maps to the local fallback instead of an error. The match is
    // case-sensitive: "Local" counts as unknown, while "local" gives localWarm.
    EXPECT_EQ(TextTransforms::backendPathFromTextCommandLane(QString()), Path::localFallback);
    EXPECT_EQ(TextTransforms::backendPathFromTextCommandLane(QStringLiteral("Local")), Path::localFallback);
    EXPECT_EQ(TextTransforms::backendPathFromTextCommandLane(QStringLiteral("local")), Path::localWarm);
    EXPECT_EQ(TextTransforms::backendPathFromTextCommandLane(QStringLiteral("groq-byok")), Path::groqByok);
    EXPECT_EQ(TextTransforms::rawValue(Path::localWarm), QStringLiteral("local_qwen_warm"));
    EXPECT_EQ(TextTransforms::rawValue(Source::focusedDocument), QStringLiteral("focused_document"));
    // Sources use snake case in their raw form, so the enumerator's own spelling is refused with
    // nullopt. Kinds differ: the next line reads grammarCorrect in camel case.
    EXPECT_EQ(TextTransforms::sourceFromRawValue(QStringLiteral("focusedDocument")), std::nullopt);
    EXPECT_EQ(TextTransforms::kindFromRawValue(QStringLiteral("grammarCorrect")), Kind::grammarCorrect);
    EXPECT_TRUE(TextTransforms::usesSelectionReplacementDelivery(Kind::rewrite));
    EXPECT_FALSE(TextTransforms::usesSelectionReplacementDelivery(Kind::summarize));
}

// Runs the prompt builder for a rewrite, a translation and content drafts. The arguments after the
// command are the language hint, the tonality, the strict-retry flag, the recipient and the kind.
TEST(TextTransformPrompt, RuleLinesFollowKindAndWishes)
{
    ComposedTextCommandIntent rewrite;
    rewrite.wantsRephrase = true;
    // The recipient here is an empty string, not nullopt, and must still count as unknown: the
    // expected prompt asks for a generic greeting instead of addressing the email to nobody. The
    // missing language hint comes out as "auto".
    const QString formal = TextTransformPrompt::buildTextTransformPrompt(rewrite, QStringLiteral("make this more formal"), std::nullopt,
                                                                         RephraseTonality::formal, true, QStringLiteral(""), Kind::rewrite);
    // The whole prompt is compared, so moving, adding or rewording any rule fails here. The
    // tonality line is taken from TextCommandLanes, so its wording can change there without an
    // edit to this test.
    EXPECT_EQ(formal,
              QStringLiteral("You are a deterministic text transformer for user text.\n\nTASK RULES:\n- Rewrite the text cleanly.\n"
                             "- Keep the original language unless user explicitly requested translation.\n"
                             "- Do not invent a fresh draft unless the user explicitly asked for one.\n"
                             "- Do not add analysis unless the user explicitly asked for it.\n"
                             "- Do not summarize unless the user explicitly asked for it.\n- ")
                  + TextCommandLanes::tonalityInstruction(RephraseTonality::formal)
                  + QStringLiteral("\n- Do not force email structure unless it already exists in the source.\n"
                                   "- If output is an email and no recipient is known, keep the greeting generic.\n"
                                   "- Fix grammar, punctuation, and readability while preserving intent.\n"
                                   "- Output only the transformed text. No explanations.\n"
                                   "- Keep names, links, numbers, dates, and facts unchanged.\n"
                                   "- If command includes conflicting instructions, prioritize factual preservation.\n\n"
                                   "STRICT RETRY MODE: Keep every factual detail and avoid omissions. Prefer deterministic wording.\n"
                                   "Language hint: auto\nCommand context: make this more formal"));

    ComposedTextCommandIntent translate;
    translate.wantsTranslate = true;
    // A translation wish whose target is an empty string must not leave a hole in the sentence.
    // The builder falls back to "Produce a direct translation." and goes straight on to the next
    // rule.
    translate.targetLanguage = QString();
    const QString noTarget = TextTransformPrompt::buildTextTransformPrompt(translate, QStringLiteral("translate this"), QStringLiteral("de"),
                                                                           std::nullopt, false, std::nullopt, Kind::translate);
    EXPECT_TRUE(noTarget.contains(QStringLiteral("- Produce a direct translation.\n- Keep the original language unless")));
    EXPECT_TRUE(noTarget.contains(TextCommandRunner::translationOutputRules));
    // With the strict-retry flag false, the mode line reads "Primary mode" instead of "STRICT
    // RETRY MODE", and the given hint "de" takes the place of "auto".
    EXPECT_TRUE(noTarget.contains(QStringLiteral("Primary mode: prioritize clean, fluent output with minimal drift.\nLanguage hint: de\n")));

    ComposedTextCommandIntent draft;
    draft.wantsContentDraft = true;
    // No platform is set on the intent, so the X/Twitter guidance has to come from the words of
    // the command. In this form the closing rule still says "one finished draft", even though the
    // command asks for a thread.
    const QString thread = TextTransformPrompt::buildTextTransformPrompt(draft, QStringLiteral("write an X thread about our release"),
                                                                         std::nullopt, std::nullopt, true, std::nullopt, Kind::generate);
    EXPECT_TRUE(thread.contains(QStringLiteral("it quoted. Write for X/Twitter: hook early, keep it punchy, skimmable, and avoid bloated "
                                               "filler. Do not add emojis unless the user explicitly asked for them. Do not add hashtags "
                                               "unless the user explicitly asked for them. If the user asks for a thread, output a clean "
                                               "multi-line thread instead of one long block. Output one finished draft only. No markdown "
                                               "headings, no decorative title line, and no explanation around it. Make the output")));
    // Same command, but the platform is now set on the intent. That changes the closing rule from
    // "draft" to "thread", so the two ways of naming the platform do not give identical prompts.
    draft.contentDraftPlatform = QStringLiteral("X/Twitter");
    EXPECT_TRUE(TextTransformPrompt::buildTextTransformPrompt(draft, QStringLiteral("write an X thread about our release"), std::nullopt,
                                                              std::nullopt, true, std::nullopt, Kind::generate)
                    .contains(QStringLiteral("Output one finished thread only.")));
    // The command is only "post", so the LinkedIn guidance can come from nothing but the platform
    // field. The recipient "Ada" replaces the generic greeting rule.
    draft.contentDraftPlatform = QStringLiteral("LinkedIn");
    const QString linkedIn = TextTransformPrompt::buildTextTransformPrompt(draft, QStringLiteral("post"), std::nullopt, std::nullopt, true,
                                                                           QStringLiteral("Ada"), Kind::generate);
    EXPECT_TRUE(linkedIn.contains(QStringLiteral("value-forward. Do not add emojis")));
    EXPECT_TRUE(linkedIn.contains(QStringLiteral("If output is an email, address it to Ada.")));
    // A draft wish on another kind only adds the spoken-brief tail.
    EXPECT_TRUE(TextTransformPrompt::buildTextTransformPrompt(draft, QStringLiteral("post"), std::nullopt, std::nullopt, true, std::nullopt,
                                                              Kind::email)
                    .contains(QStringLiteral("it quoted. If no source text is selected, use the spoken brief itself as the source of truth.\n")));
}

// --- The coordinator ----------------------------------------------------------------------------

using SummaryResult = TextTransformCoordinator::SummaryResult;

// Stands in for a summary service by finishing at once with a prepared answer. The value is taken
// by copy because a coroutine keeps its parameters in its own frame; a reference could outlive
// what it points to.
QCoro::Task<SummaryResult> summary(SummaryResult value)
{
    co_return value;
}

// The same kind of stub for the text command road, which answers with a different result type. The
// value is again held by copy in the coroutine's frame.
QCoro::Task<Result<TextTransformResult, TextCommandError>> fallbackAnswer(Result<TextTransformResult, TextCommandError> value)
{
    co_return value;
}

// Only the body varies between cases. An empty body doubles as the filler for a road that a case
// does not expect to be taken.
ScreenSummaryDocument document(const QString& body)
{
    return ScreenSummaryDocument{QStringLiteral("Summary"), body, 1, std::nullopt, std::nullopt};
}

// Each case sets up prepared answers for all three roads and records which ones the coordinator
// calls. The roads that should stay unused mostly hold a different text, so a wrong turn shows up
// in the result as well as in the call list.
TEST(TextTransformCoordinator, EachKindAndSourceTakesItsRoad)
{
    const TextCommandError failed{QStringLiteral("Summary"), 0, QStringLiteral("summary failed")};
    struct Case {
        const char* name;
        Kind kind;
        Source source;
        bool screenshot;
        SummaryResult screenshotAnswer;
        SummaryResult screenTextAnswer;
        Result<TextTransformResult, TextCommandError> fallback;
        // The exact calls in order, with the mode for summary roads. An empty list means the
        // transform must fail without asking any road.
        QStringList calls;
        std::optional<QString> text;  // none: the transform failed
        // Also decides the backend path check at the end of the loop: a result carries either a
        // summary document or a backend path, never both in these cases.
        bool hasDocument;
    };
    // Every fallback answer carries a backend path, so a result without one shows that the text
    // came from a summary road.
    const auto ok = [](QString text) { return Result<TextTransformResult, TextCommandError>(TextTransformResult{text, Path::groqManaged}); };
    // After a failed screenshot summary the source decides. A focused document goes on to the text
    // command, giving "shot:summarize" then "fallback", and its ready "doc" screen-text answer is
    // not used. A window screenshot has no text road left and fails. Whitespace such as " \n"
    // counts as no output, yet " word " is delivered untrimmed: the blank check must not alter the
    // text it lets through.
    const QList<Case> cases = {
        {"focused document summary", Kind::summarize, Source::focusedDocument, false, document(QStringLiteral("shot")),
         document(QStringLiteral("doc body")), ok(QStringLiteral("x")), {QStringLiteral("text:summarize:Source")},
         QStringLiteral("doc body"), true},
        {"analyze with a screenshot", Kind::analyze, Source::screenOCR, true, document(QStringLiteral("shot body")), document(QString()),
         ok(QStringLiteral("x")), {QStringLiteral("shot:analyze")}, QStringLiteral("shot body"), true},
        // The selection is what the user pointed at: it is analysed, not the screenshot around it.
        {"analyze a selection", Kind::analyze, Source::selection, true, document(QStringLiteral("shot body")), document(QString()),
         ok(QStringLiteral("insight")), {QStringLiteral("fallback")}, QStringLiteral("insight"), false},
        {"summary of a selection", Kind::summarize, Source::selection, false, document(QString()), document(QString()),
         ok(QStringLiteral("short")), {QStringLiteral("fallback")}, QStringLiteral("short"), false},
        {"screenshot fails, document falls back", Kind::summarize, Source::focusedDocument, true, SummaryResult(failure(failed)),
         document(QStringLiteral("doc")), ok(QStringLiteral("from text")), {QStringLiteral("shot:summarize"), QStringLiteral("fallback")},
         QStringLiteral("from text"), false},
        {"screenshot fails, nothing else", Kind::summarize, Source::windowScreenshot, true, SummaryResult(failure(failed)),
         document(QString()), ok(QStringLiteral("x")), {QStringLiteral("shot:summarize")}, std::nullopt, false},
        {"blank summary", Kind::summarize, Source::screenOCR, false, document(QString()), document(QStringLiteral(" \n")),
         ok(QStringLiteral("x")), {QStringLiteral("text:summarize:Source")}, std::nullopt, false},
        {"translate a screenshot", Kind::translate, Source::windowScreenshot, true, document(QStringLiteral("x")), document(QString()),
         ok(QStringLiteral("x")), {}, std::nullopt, false},
        {"blank fallback", Kind::rewrite, Source::selection, false, document(QString()), document(QString()), ok(QStringLiteral(" \n")),
         {QStringLiteral("fallback")}, std::nullopt, false},
        {"fallback keeps its spaces", Kind::rewrite, Source::spokenBrief, false, document(QString()), document(QString()),
         ok(QStringLiteral(" word ")), {QStringLiteral("fallback")}, QStringLiteral(" word "), false},
    };
    for (const Case& c : cases) {
        QStringList calls;
        // The first callback answers for screenshots, the second for screen text. Both write to
        // the call list by reference, so the coordinator is built anew for each case and its task
        // is finished before the list goes out of scope.
        TextTransformCoordinator coordinator(
            [&](CapturedWindowScreenshot, std::optional<QString>, ScreenSummaryMode mode, std::optional<QString>, std::optional<QString>,
                QString) {
                // The mode is part of the entry, so reaching the right road with the wrong mode
                // fails too.
                calls << QStringLiteral("shot:") + (mode == ScreenSummaryMode::analyze ? QStringLiteral("analyze") : QStringLiteral("summarize"));
                return summary(c.screenshotAnswer);
            },
            [&](QString, std::optional<QString>, ScreenSummaryMode mode, std::optional<QString>, std::optional<QString>,
                std::optional<CapturedTextSnapshot> metadata) {
                // Logs the captured snapshot's text to prove that the metadata reaches the
                // summary. The snapshot says "Source" while the request says "Source text", so the
                // two cannot be mixed up; a dropped snapshot would log "none".
                calls << QStringLiteral("text:%1:%2")
                             .arg(mode == ScreenSummaryMode::analyze ? QStringLiteral("analyze") : QStringLiteral("summarize"),
                                  metadata ? metadata->text : QStringLiteral("none"));
                return summary(c.screenTextAnswer);
            });
        TextTransformCoordinatorRequest request;
        request.pendingTransform.kind = c.kind;
        request.pendingTransform.source = c.source;
        request.pendingTransform.sourceText = QStringLiteral("Source text");
        // Only the two sources read from the screen's text get a snapshot here. The selection,
        // brief and window cases run without capture metadata.
        if (c.source == Source::focusedDocument || c.source == Source::screenOCR) {
            request.pendingTransform.captureMetadata =
                CapturedTextSnapshot(QStringLiteral("Source"), std::nullopt, std::nullopt, CapturedTextPath::focusedDocument,
                                     CapturedTextMethod::accessibilityFocusedElement, false);
        }
        // The stub ignores the picture's content, so a default one is enough: what steers the
        // coordinator here is whether a screenshot is present.
        if (c.screenshot)
            request.windowScreenshot = CapturedWindowScreenshot{};
        test::VirtualTime time;
        test::LogCapture log;
        // The fallback is handed to execute rather than to the constructor. It writes to the same
        // list as the summary callbacks, which is what lets the test check the order across all
        // three roads.
        const TextTransformOutcome outcome = test::finishOn(time, coordinator.execute(request, [&] {
            calls << QStringLiteral("fallback");
            return fallbackAnswer(c.fallback);
        }));
        EXPECT_EQ(calls, c.calls) << c.name;
        // A failed outcome has no value to read, so these cases stop here, after their calls have
        // been checked.
        if (!c.text) {
            ASSERT_FALSE(outcome.ok()) << c.name;
            continue;
        }
        // ASSERT leaves the whole test, not just this case, so the value below is never read from
        // a failed outcome. The case name and error text tell which row stopped the run.
        ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.error().description.toStdString();
        EXPECT_EQ(outcome.value().text, *c.text) << c.name;
        EXPECT_EQ(outcome.value().summaryDocument.has_value(), c.hasDocument) << c.name;
        EXPECT_EQ(outcome.value().backendPath.has_value(), !c.hasDocument) << c.name;
    }
}

// The coordinator's result says what wrote its text: the fallback's model, a summary's model, or
// where a summary no model wrote came from.
TEST(TextTransformCoordinator, TheResultNamesWhatWroteItsText)
{
    // A summary written without a model names its origin in textSource and leaves writtenBy empty;
    // the author is then built from that source.
    ScreenSummaryDocument byRules{QStringLiteral("Screen summary"), QStringLiteral("Three points."), 1, {}, {}};
    byRules.textSource = QStringLiteral("rules");
    ScreenSummaryDocument byVision = byRules;
    // The copy still carries "rules" as its source. It is cleared before the model run is set, so
    // that only one of the two fields names the author.
    byVision.textSource.clear();
    byVision.writtenBy = TextModelRun{QStringLiteral("gpt-5.4-mini"), false};
    const TextModelRun lanes{QStringLiteral("qwen3.5-2b"), true};
    const struct {
        const char* name;
        Source source;
        bool screenshot;
        ScreenSummaryDocument document;
        std::optional<TextAuthor> author;
    } cases[] = {
        {"the screen's text by the rules", Source::screenOCR, false, byRules, TextAuthor::bySource(QStringLiteral("rules"))},
        {"the window's picture by the vision model", Source::windowScreenshot, true, byVision, TextAuthor::byModel(*byVision.writtenBy)},
        {"a selection over the lanes", Source::selection, false, byRules, TextAuthor::byModel(lanes)},
    };
    for (const auto& c : cases) {
        // The generic parameter pack accepts any arguments, so one stub fits both callback
        // signatures. The document is captured by copy and handed out again on each call.
        const auto answer = [document = c.document](auto&&...) { return summary(SummaryResult(document)); };
        TextTransformCoordinator coordinator(answer, answer);
        TextTransformCoordinatorRequest request;
        request.pendingTransform.kind = Kind::summarize;
        request.pendingTransform.source = c.source;
        request.pendingTransform.sourceText = QStringLiteral("Source text");
        if (c.screenshot)
            request.windowScreenshot = CapturedWindowScreenshot{};
        test::VirtualTime time;
        const TextTransformOutcome outcome = test::finishOn(time, coordinator.execute(request, [&] {
            // The third member is the model run that wrote the text. The coordinator must carry it
            // over into the result's author.
            return fallbackAnswer(TextTransformResult{QStringLiteral("Short."), Path::localWarm, lanes});
        }));
        ASSERT_TRUE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.value().author, c.author) << c.name;
    }
}

// The fallback itself succeeds here, but with two spaces as its text. The coordinator has to turn
// that success into an error of its own.
TEST(TextTransformCoordinator, BlankOutputIsTheTransformsOwnFailure)
{
    // Neither summary road is supplied, so the test depends on a rewrite getting to the fallback
    // without calling one.
    TextTransformCoordinator coordinator(nullptr, nullptr);
    TextTransformCoordinatorRequest request;
    request.pendingTransform.kind = Kind::rewrite;
    test::VirtualTime time;
    const TextTransformOutcome outcome = test::finishOn(time, coordinator.execute(request, [] {
        return fallbackAnswer(TextTransformResult{QStringLiteral("  "), Path::localWarm});
    }));
    ASSERT_FALSE(outcome.ok());
    // There is no error from the fallback to pass on, so the description must be the coordinator's
    // own wording.
    EXPECT_EQ(outcome.error().description, QStringLiteral("Transform failed before producing output."));
}

}  // namespace
}  // namespace ploxen
