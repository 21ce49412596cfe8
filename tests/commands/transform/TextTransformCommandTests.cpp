// A spoken transform as a text command: its kind from the command's wishes, the runner's command
// kind, the operations line, and the request each kind sends to the runner.

#include "commands/transform/TextTransformCommand.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Kind = TextTransformKind;

// Builds an intent from short flag names, so a test row can state its wishes in one line. A name
// that matches none of the comparisons sets nothing and raises no error, so a misspelt flag gives
// the same intent as an empty list.
ComposedTextCommandIntent wishes(std::initializer_list<const char*> flags, std::optional<QString> tone = std::nullopt)
{
    ComposedTextCommandIntent intent;
    for (const char* flag : flags) {
        const QString f = QString::fromLatin1(flag);
        // The or-assignment keeps what earlier passes found. With plain assignment only the last
        // name would count, and {"translate", "email"} would lose its translate wish.
        intent.wantsTranslate |= f == QLatin1String("translate");
        intent.wantsSummarize |= f == QLatin1String("summarize");
        intent.wantsAnalyze |= f == QLatin1String("analyze");
        intent.wantsGrammarCorrect |= f == QLatin1String("grammar");
        intent.wantsRephrase |= f == QLatin1String("rephrase");
        intent.wantsEmailStyle |= f == QLatin1String("email");
        intent.wantsContentDraft |= f == QLatin1String("draft");
    }
    intent.tonality = tone;
    return intent;
}

// Each row is checked as a chain: the intent gives a kind, that kind gives the runner's command
// kind, and the intent alone gives the operations line.
TEST(TextTransformCommand, KindsCommandKindsAndOperations)
{
    // Rows fill this struct by position, so a new or moved field means changing each row below.
    struct Case {
        ComposedTextCommandIntent intent;
        bool message;
        Kind kind;
        TextCommandKind command;
        QString operations;
    };
    // The rows pin which wish wins. A tone outranks grammar, so grammar plus "formal" is a
    // rewrite, while grammar alone stays grammarCorrect. An empty intent depends on the message
    // flag: true gives an e-mail draft, false a rewrite that is sent as grammarCorrect.
    const QList<Case> cases = {
        {wishes({"grammar"}, QStringLiteral("formal")), false, Kind::rewrite, TextCommandKind::rephrase, QStringLiteral("grammar_correct,rephrase:formal")},
        {wishes({"translate", "email"}), false, Kind::email, TextCommandKind::emailDraft, QStringLiteral("translate:auto,email_style")},
        {wishes({}), true, Kind::email, TextCommandKind::emailDraft, QStringLiteral("cleanup")},
        {wishes({"grammar"}), false, Kind::grammarCorrect, TextCommandKind::grammarCorrect, QStringLiteral("grammar_correct")},
        {wishes({"draft", "summarize"}), false, Kind::generate, TextCommandKind::contentDraft, QStringLiteral("generate,summarize")},
        {wishes({"analyze"}), false, Kind::analyze, TextCommandKind::summarize, QStringLiteral("analyze")},
        {wishes({}), false, Kind::rewrite, TextCommandKind::grammarCorrect, QStringLiteral("cleanup")},
    };
    for (const Case& c : cases) {
        // The computed kind, not the expected one, goes on to commandKind, so one wrong kind can
        // show up as two failures for the same row.
        const Kind kind = TextTransformCommand::kind(c.intent, c.message);
        EXPECT_EQ(kind, c.kind) << c.operations.toStdString();
        // The tone passed here is neutral for each row, so rephrase in the first row has to come
        // from the intent, whose tonality is "formal". The last row has neither tone nor wish and
        // falls to grammarCorrect.
        EXPECT_EQ(TextTransformCommand::commandKind(kind, c.intent, RephraseTonality::neutral), c.command) << c.operations.toStdString();
        // The tone is read from the intent this time, which is how "formal" ends up in
        // "rephrase:formal".
        EXPECT_EQ(TextTransformCommand::operationsDescription(c.intent, TextTransformCommand::intentTone(c.intent)), c.operations);
    }
    // A plain rewrite with a settled tone is a rephrase.
    EXPECT_EQ(TextTransformCommand::commandKind(Kind::rewrite, wishes({}), RephraseTonality::formal), TextCommandKind::rephrase);
    // A named target language takes the place of "auto": the translate row above gives
    // "translate:auto", this intent "translate:German".
    ComposedTextCommandIntent german = wishes({"translate", "rephrase"}, QStringLiteral("friendly"));
    german.targetLanguage = QStringLiteral("German");
    EXPECT_EQ(TextTransformCommand::operationsDescription(german, RephraseTonality::friendly), QStringLiteral("translate:German,rephrase:friendly"));
    // The outer parentheses keep the commas of the braced value from being read as extra macro
    // arguments.
    EXPECT_EQ(TextTransformCommand::fallbackModelConfiguration(Kind::generate),
              (TextTransformCommand::FallbackModelConfiguration{LLMTaskType::complex, 0.58, 900}));
    EXPECT_EQ(TextTransformCommand::fallbackContinuationLimit(Kind::summarize), 2);
}

// Records the request each run sends and answers with one lane's text.
class RecordingRunner final : public TextCommandRunner {
public:
    // The request is taken by value, so the coroutine owns its copy for as long as it runs. The
    // token is ignored: this runner answers even a cancelled run.
    QCoro::Task<TextCommandOutcome> execute(TextCommandRequest request, CancellationToken) override
    {
        // Copied rather than moved, because the answer below still reads the request's delivery
        // target.
        requests << request;
        // The spaces around Done let the test see that the transform hands the runner's text on
        // untrimmed. The string "groq-managed" is what the test later expects back as the
        // groqManaged backend path.
        co_return TextCommandOutcome(TextCommandResult{QStringLiteral(" Done "), QStringLiteral("groq-managed"), QStringLiteral("m"),
                                                       request.deliveryTarget, std::nullopt, false, TextModelRun{QStringLiteral("m"), false}});
    }
    QList<TextCommandRequest> requests;
};

TEST(TextTransformCommand, EachKindSendsItsRequest)
{
    // Here kind is what the job asks for and sent is the command kind the runner should receive;
    // the remaining fields are the limits and routing expected in the request.
    struct Case {
        Kind kind;
        ComposedTextCommandIntent intent;
        TextCommandKind sent;
        DeliveryTarget target;
        int maxTokens;
        int continuations;
        bool warmFirst;
    };
    ComposedTextCommandIntent german = wishes({"translate"});
    // A target language of white space only counts as none, so the prompt for this row must say
    // "into English".
    german.targetLanguage = QStringLiteral("  ");
    // Limits differ by kind: a summary gets 2600 tokens and 2 continuations, a draft 900 and none.
    // The job allows the local model in each row, yet the generate row must not prefer a warm
    // local one.
    const QList<Case> cases = {
        {Kind::rewrite, wishes({"rephrase"}, QStringLiteral("formal")), TextCommandKind::rephrase, DeliveryTarget::replaceSelection, 192, 0, true},
        {Kind::translate, german, TextCommandKind::translate, DeliveryTarget::replaceSelection, 320, 0, true},
        {Kind::summarize, wishes({"summarize"}), TextCommandKind::summarize, DeliveryTarget::assistantChat, 2600, 2, true},
        {Kind::generate, wishes({"draft"}), TextCommandKind::contentDraft, DeliveryTarget::assistantChat, 900, 0, false},
    };
    for (const Case& c : cases) {
        // A fresh runner for each row keeps the request count at one and makes first() this row's
        // request.
        RecordingRunner runner;
        TextTransformCommand::Run job;
        job.pending.kind = c.kind;
        job.pending.sourceText = QStringLiteral("we meet friday");
        job.intent = c.intent;
        // The spoken command must stay out of the user prompt, which is compared below with the
        // source text alone.
        job.rawCommandText = QStringLiteral("do it");
        job.useLocalLLM = true;
        test::VirtualTime time;
        const auto result = test::finishOn(time, TextTransformCommand::run(runner, job));
        // This has to be an ASSERT, since the next lines read value(). A failure here ends the
        // whole test, so later rows are not run.
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value().text, QStringLiteral(" Done "));
        EXPECT_EQ(result.value().backendPath, TextTransformBackendPath::groqManaged);
        // The transform's text names the model the runner says answered.
        EXPECT_EQ(result.value().writtenBy, (TextModelRun{QStringLiteral("m"), false}));
        // Stops before first() is called on an empty list.
        ASSERT_EQ(runner.requests.size(), 1);
        const TextCommandRequest& sent = runner.requests.first();
        EXPECT_EQ(sent.kind, c.sent) << int(c.kind);
        EXPECT_EQ(sent.deliveryTarget, c.target) << int(c.kind);
        EXPECT_EQ(sent.maxTokens, c.maxTokens) << int(c.kind);
        EXPECT_EQ(sent.continuationLimit, c.continuations) << int(c.kind);
        EXPECT_EQ(sent.preferWarmLocalFirst, c.warmFirst) << int(c.kind);
        EXPECT_EQ(sent.userPrompt, QStringLiteral("we meet friday"));
        if (c.sent == TextCommandKind::translate)
            EXPECT_TRUE(sent.systemPrompt.contains(QStringLiteral("into English.\n")));
        if (c.sent == TextCommandKind::summarize || c.sent == TextCommandKind::contentDraft)
            EXPECT_TRUE(sent.systemPrompt.startsWith(QStringLiteral("You are a deterministic text transformer")));
    }
}

}  // namespace
}  // namespace ploxen

namespace ploxen {
namespace {

// The capture method follows from the path: selection gives accessibilitySelection, and any other
// path gives accessibilityFocusedElement. Snapshots of screen text therefore can't use this helper
// and are built in full below.
CapturedTextSnapshot snapshot(const QString& text, CapturedTextPath path, bool own = false)
{
    return CapturedTextSnapshot(text, QStringLiteral("Editor"), QStringLiteral("editor"), path,
                                path == CapturedTextPath::selection ? CapturedTextMethod::accessibilitySelection
                                                                    : CapturedTextMethod::accessibilityFocusedElement,
                                own);
}

// One input is changed step by step, so each expectation relies on everything set or reset before
// it. Moving or removing a step changes what the later ones test.
TEST(TextTransformCommand, TheSourceAndDeliveryOfATransform)
{
    using Target = TextCommandDeliveryTarget;
    // Flattens a result to "source:text:target", or "none" when there is nothing to work on. The
    // three-argument arg() fills all places at once, so a percent sign in the source text is not
    // taken for a placeholder.
    const auto resolved = [](TextTransformCommand::ResolutionInput input) {
        const auto pending = TextTransformCommand::resolve(input);
        if (!pending)
            return QStringLiteral("none");
        return QStringLiteral("%1:%2:%3").arg(TextTransforms::rawValue(pending->source), pending->sourceText,
                                             TextTransforms::rawValue(pending->deliveryTarget));
    };
    TextTransformCommand::ResolutionInput input;
    input.kind = Kind::translate;
    input.proposedDeliveryTarget = Target::inject;
    // The selection wins over the focused document, and its text is trimmed: " Hallo " becomes
    // "Hallo". Although inject is proposed, the result goes to the panel while instant rewriting
    // is off.
    input.selectionSnapshot = snapshot(QStringLiteral(" Hallo "), CapturedTextPath::selection);
    input.focusedSnapshot = snapshot(QStringLiteral("Document"), CapturedTextPath::focusedDocument);
    EXPECT_EQ(resolved(input), QStringLiteral("selection:Hallo:panel"));
    input.instantSelectedTextRewriteEnabled = true;
    EXPECT_EQ(resolved(input), QStringLiteral("selection:Hallo:inject"));
    // Our own selection and one of only white space are passed over.
    input.selectionSnapshot = snapshot(QStringLiteral("Hallo"), CapturedTextPath::selection, true);
    // Instant rewriting is still on and inject still proposed, yet text taken from the document
    // goes to the panel.
    EXPECT_EQ(resolved(input), QStringLiteral("focused_document:Document:panel"));
    input.selectionSnapshot = snapshot(QStringLiteral("  \n"), CapturedTextPath::selection);
    // The document must go first, or it could still supply the text. The spoken words then keep
    // the proposed inject target.
    input.focusedSnapshot.reset();
    input.spokenSource = QStringLiteral(" Guten Morgen ");
    EXPECT_EQ(resolved(input), QStringLiteral("spoken_brief:Guten Morgen:inject"));
    input.spokenSource.reset();
    input.windowScreenshotContext = QStringLiteral("Browser window");
    EXPECT_EQ(resolved(input), QStringLiteral("window_screenshot:Browser window:panel"));
    input.windowScreenshotContext.reset();
    // The blank selection is still set here, so this also shows that it does not count as a
    // source.
    EXPECT_EQ(resolved(input), QStringLiteral("none"));
    // A thin document gives way to the screen's text for a summary, not for a rewrite.
    input.kind = Kind::summarize;
    input.focusedSnapshot = snapshot(QStringLiteral("Doc"), CapturedTextPath::focusedDocument);
    input.screenTextSnapshot = CapturedTextSnapshot(QStringLiteral("Screen text"), std::nullopt, std::nullopt, CapturedTextPath::ocrFallback,
                                                    CapturedTextMethod::screenOCR, false);
    EXPECT_EQ(resolved(input), QStringLiteral("screen_ocr:Screen text:panel"));
    input.kind = Kind::rewrite;
    // Only the kind has changed since the summary: the same "Doc" and the same screen text now
    // resolve to the document.
    EXPECT_EQ(resolved(input), QStringLiteral("focused_document:Doc:panel"));
    input.focusedSnapshot.reset();
    input.screenTextSnapshot.reset();
    // Whatever is made of the selection (an e-mail, a summary, an analysis) is previewed unless
    // instant rewriting is on.
    input.selectionSnapshot = snapshot(QStringLiteral("notes"), CapturedTextPath::selection);
    for (const Kind kind : {Kind::email, Kind::summarize, Kind::analyze, Kind::generate}) {
        input.kind = kind;
        // Reset in each pass, because the previous pass, and the steps before the loop, leave it
        // on.
        input.instantSelectedTextRewriteEnabled = false;
        EXPECT_EQ(resolved(input), QStringLiteral("selection:notes:panel")) << TextTransforms::rawValue(kind).toStdString();
        input.instantSelectedTextRewriteEnabled = true;
        EXPECT_EQ(resolved(input), QStringLiteral("selection:notes:inject")) << TextTransforms::rawValue(kind).toStdString();
    }
}

// The same dirty text is fed through four sources, and each must come out identical.
TEST(TextTransformCommand, CapturedTextReachesThePromptWithoutItsControlCharacters)
{
    // Traced through: the NUL, the escape, the direction override U+202E and the bell vanish, and
    // "\r\n" becomes "\n". The "[2J" after the escape is made of ordinary characters and stays,
    // which is why it appears in the clean text.
    const QString hostile = QStringLiteral("Quarterly") + QChar(0) + QStringLiteral(" plan\u001B[2J\r\n\u202Eend\u0007");
    const QString clean = QStringLiteral("Quarterly plan[2J\nend");
    TextTransformCommand::ResolutionInput screen;
    screen.kind = Kind::summarize;
    screen.screenTextSnapshot =
        CapturedTextSnapshot(hostile, std::nullopt, std::nullopt, CapturedTextPath::ocrFallback, CapturedTextMethod::screenOCR, false);
    TextTransformCommand::ResolutionInput document;
    document.kind = Kind::summarize;
    document.focusedSnapshot = snapshot(hostile, CapturedTextPath::focusedDocument);
    TextTransformCommand::ResolutionInput selection;
    selection.kind = Kind::translate;
    selection.selectionSnapshot = snapshot(hostile, CapturedTextPath::selection);
    TextTransformCommand::ResolutionInput window;
    window.kind = Kind::summarize;
    window.windowScreenshotContext = hostile;
    // The braced list holds copies, so the change made to screen after the loop does not touch
    // what was tested here.
    for (const auto& input : {screen, document, selection, window}) {
        const auto pending = TextTransformCommand::resolve(input);
        ASSERT_TRUE(pending.has_value());
        EXPECT_EQ(pending->sourceText, clean) << TextTransforms::rawValue(pending->source).toStdString();
    }
    // Nothing but controls is no text to work on.
    screen.screenTextSnapshot->text = QStringLiteral("\u001B\u0007") + QChar(0);
    // The snapshot is still present and its text is not empty, so resolve has to judge emptiness
    // after the controls are removed.
    EXPECT_FALSE(TextTransformCommand::resolve(screen).has_value());
}

}  // namespace
}  // namespace ploxen

namespace ploxen {
namespace {

// A brief is the part of an utterance that carries the text to work on. Its second field holds the
// addressee, which is unset in the table and "Tim" in the last check.
TEST(TextTransformCommand, TheSpokenBrief)
{
    using Source = TextTransformCommand::SpokenSource;
    ComposedTextCommandIntent translate;
    translate.wantsTranslate = true;
    ComposedTextCommandIntent friendlyDraft;
    friendlyDraft.wantsContentDraft = true;
    friendlyDraft.tonality = QStringLiteral("friendly");
    ComposedTextCommandIntent rewrite;
    rewrite.wantsRephrase = true;
    struct Case {
        QString utterance;
        ComposedTextCommandIntent intent;
        // No value means that the utterance holds only the request, or no request at all, as with
        // "hello world".
        std::optional<Source> brief;
    };
    // A translation loses its command words, while a draft keeps "write a ..." because the request
    // itself is the brief; only the leading "hey" goes. A language at the end is cut when it is
    // the target, as in "into Italian.", but "in English" stays once "to French" has already named
    // one.
    const QList<Case> cases = {
        {QStringLiteral("translate to German: Guten Morgen allerseits"), translate, Source{QStringLiteral("Guten Morgen allerseits"), std::nullopt}},
        {QStringLiteral("translate this to French"), translate, std::nullopt},
        {QStringLiteral("hello world"), translate, std::nullopt},
        // A courtesy or the target between the command and its words, or the target after them.
        {QStringLiteral("translate to Spanish please: where is the museum"), translate, Source{QStringLiteral("where is the museum"), std::nullopt}},
        {QStringLiteral("translate this for me into German: the train is late"), translate, Source{QStringLiteral("the train is late"), std::nullopt}},
        {QStringLiteral("translate the bill is on the table into Italian."), translate, Source{QStringLiteral("the bill is on the table"), std::nullopt}},
        // Words of the user's own that look like them stay.
        {QStringLiteral("translate to French: we usually talk in English"), translate,
         Source{QStringLiteral("we usually talk in English"), std::nullopt}},
        {QStringLiteral("translate please come in"), translate, Source{QStringLiteral("please come in"), std::nullopt}},
        // A request in everyday words carries its words, or asks for the selection.
        {QStringLiteral("how do you say good luck in French?"), translate, Source{QStringLiteral("good luck"), std::nullopt}},
        {QStringLiteral("put this into German"), translate, std::nullopt},
        {QStringLiteral("hey write a LinkedIn post about our launch"), friendlyDraft,
         Source{QStringLiteral("write a LinkedIn post about our launch"), std::nullopt}},
        // A draft with a tone keeps its brief instead of looking for rewrite words.
        {QStringLiteral("write a friendly LinkedIn post about our launch"), friendlyDraft,
         Source{QStringLiteral("write a friendly LinkedIn post about our launch"), std::nullopt}},
        {QStringLiteral("rephrase this: we meet at ten"), rewrite, Source{QStringLiteral("we meet at ten"), std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextTransformCommand::spokenSource(c.utterance, c.intent, std::nullopt, std::nullopt), c.brief) << c.utterance.toStdString();
    // An addressee alone is not enough: with a blank last argument and no message in the words,
    // there is no brief.
    EXPECT_EQ(TextTransformCommand::spokenSource(QStringLiteral("tell Tim something"), ComposedTextCommandIntent{}, QStringLiteral("Tim"),
                                                 QStringLiteral(" ")),
              std::nullopt);
    // The clause after "dass" becomes a sentence of its own: "ich komme" gains a capital and a
    // full stop, and the name moves to the second field.
    EXPECT_EQ(TextTransformCommand::spokenSource(QStringLiteral("schreib an Tim, dass ich komme"), ComposedTextCommandIntent{},
                                                 QStringLiteral("Tim"), std::nullopt),
              (Source{QStringLiteral("Ich komme."), QStringLiteral("Tim")}));
}

}  // namespace
}  // namespace ploxen
