/*
 * Runs the real edit inference over a hand-made tokenizer and scripted models, so each outcome
 * follows from logits the test picks. The text is encoded, the editor model scores the tokens, and
 * words marked for deletion form a proposal. A proposal that passes the confidence threshold is
 * pooled into features for the verifier, which accepts or vetoes it. The last two tests call the
 * alignment and pooling steps directly, with positions and sums that can be worked out by hand.
 */
#include "text/TinyDictationEditorInference.h"

#include "TinyEditorModelFakes.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ploxen {
namespace {

using Status = TinyDictationEditOutcome::Status;
using test::HandMadeTinyTokenizer;
using test::ScriptedTinyEditorModel;

// Holds one complete set of resources; a test changes the scripted models or the manifest in place
// before it calls edit.
struct TinyInferenceHarness {
    VirtualClock clock;
    std::shared_ptr<HandMadeTinyTokenizer> tokenizer = std::make_shared<HandMadeTinyTokenizer>();
    std::shared_ptr<ScriptedTinyEditorModel> editor = std::make_shared<ScriptedTinyEditorModel>();
    std::shared_ptr<ScriptedTinyEditorModel> verifier = std::make_shared<ScriptedTinyEditorModel>();
    TinyDictationEditorRuntime::Resources resources;

    TinyInferenceHarness()
    {
        // The editor keeps a plain pointer, so the tokenizer must outlive it; the harness's shared
        // pointer sees to that.
        editor->tokenizer = tokenizer.get();
        // Having these logits set is what makes the scripted model answer as a verifier. A higher
        // first logit lets the deletion through, a higher second one vetoes it.
        verifier->verifierLogits = std::pair{3.0, 0.0};
        resources.models = {editor, verifier, tokenizer};
        resources.manifest = TinyEditorManifest{QStringLiteral("tuskel_tiny_editor_runtime_v1"), 0.8, 256, QStringLiteral("abc")};
    }
    // Margin m between the delete and keep logits gives the confidence 1 / (1 + e^-m).
    void deletes(const char16_t* piece, double confidence)
    {
        // The log odds undo that formula: 0.97 gives ln(0.97 / 0.03), about 3.48, against a keep
        // logit of 0. The confidence must lie strictly between 0 and 1.
        editor->deleteLogits.insert(QString::fromUtf16(piece), {std::log(confidence / (1 - confidence)), 0.0});
    }
    Result<TinyDictationEditOutcome, QString> edit(const QString& text)
    {
        return TinyDictationEditorInference::edit(text, resources, clock.now(), clock);
    }
};

TEST(TinyDictationEditorInference, OutcomesOfTheEditorAndTheVerifier)
{
    TinyInferenceHarness h;
    const QString text = QStringLiteral("so um the meeting is at three");

    auto identity = h.edit(text);
    ASSERT_TRUE(identity.ok());
    EXPECT_EQ(identity.value(), TinyDictationEditOutcome::unchanged(Status::identity, text, QStringLiteral("identity")));
    // With no deletion scripted every token leans to keep, so there is no proposal to verify.
    EXPECT_TRUE(h.verifier->received.empty());

    h.deletes(u"▁um", 0.97);
    auto accepted = h.edit(text);
    ASSERT_TRUE(accepted.ok());
    EXPECT_EQ(accepted.value().status, Status::edited);
    EXPECT_EQ(accepted.value().text, QStringLiteral("so the meeting is at three"));
    EXPECT_EQ(accepted.value().reason, QStringLiteral("plus_accepted"));
    EXPECT_EQ(accepted.value().deletedWordCount, 1);
    EXPECT_NEAR(*accepted.value().confidence, 0.97, 1e-6);
    ASSERT_EQ(h.verifier->received.size(), 1u);
    // Four pooled groups of 384 hidden values each make 1536.
    EXPECT_EQ(h.verifier->received[0].value(QStringLiteral("features")).shape(), (QList<qint64>{1, 1536}));

    h.verifier->verifierLogits = std::pair{0.0, 3.0};
    auto vetoed = h.edit(text);
    ASSERT_TRUE(vetoed.ok());
    EXPECT_EQ(vetoed.value().status, Status::rejected);
    EXPECT_EQ(vetoed.value().reason, QStringLiteral("plus_veto"));
    // A veto hands back the original text; the refused wording survives in proposedText alone.
    EXPECT_EQ(vetoed.value().text, text);
    EXPECT_EQ(vetoed.value().proposedText, QStringLiteral("so the meeting is at three"));

    // A logit that isn't finite is an error of the whole edit, not a veto.
    h.verifier->verifierLogits = std::pair{0.0, INFINITY};
    EXPECT_EQ(h.edit(text).error(), QStringLiteral("plus_output_shape"));

    // Confidences 0.9 and 0.7 against the threshold 0.8: held back with the lowest one.
    h.verifier->verifierLogits = std::pair{3.0, 0.0};
    // Taken after the earlier runs, so the last check can show that a proposal below the threshold
    // never reaches the verifier.
    const std::size_t verifierRuns = h.verifier->received.size();
    h.editor->deleteLogits.clear();
    h.deletes(u"▁um", 0.9);
    h.deletes(u"▁so", 0.7);
    auto held = h.edit(text);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(held.value().status, Status::rejected);
    EXPECT_EQ(held.value().reason, QStringLiteral("below_confidence_threshold"));
    EXPECT_EQ(held.value().deletedWordCount, 2);
    // The mean of the two would be 0.8, so 0.7 shows that the weakest deletion decides.
    EXPECT_NEAR(*held.value().confidence, 0.7, 1e-6);
    EXPECT_EQ(held.value().text, text);
    EXPECT_EQ(held.value().proposedText, QStringLiteral("the meeting is at three"));
    EXPECT_EQ(h.verifier->received.size(), verifierRuns);
}

TEST(TinyDictationEditorInference, FailuresOfEachStep)
{
    struct Row {
        const char* label;
        std::function<void(TinyInferenceHarness&)> setUp;
        const char* text;
        const char* error;
    };
    // The token counts behind the limit rows: "so" without the special tokens is a single token,
    // and "so um the meeting" is four pieces plus two special tokens, six against a limit of 4.
    const Row rows[] = {
        {"no words", [](TinyInferenceHarness&) {}, " ... ", "no_words"},
        {"one token", [](TinyInferenceHarness& h) { h.tokenizer->addsSpecialTokens = false; }, "so", "token_limit"},
        {"over the manifest's limit", [](TinyInferenceHarness& h) { h.resources.manifest.maximumTokens = 4; }, "so um the meeting",
         "token_limit"},
        {"tokens decode to other text", [](TinyInferenceHarness& h) { h.tokenizer->lowercases = true; }, "So um", "token_alignment"},
        {"every word deleted",
         [](TinyInferenceHarness& h) {
             // Both confidences clear the threshold of 0.8, so the refusal comes from no word
             // being left.
             h.deletes(u"▁so", 0.9);
             h.deletes(u"▁um", 0.9);
         },
         "so um", "invalid_deletion"},
        {"editor error passes through", [](TinyInferenceHarness& h) { h.editor->error = QStringLiteral("model_runtime_error"); }, "so um",
         "model_runtime_error"},
        {"no keep logits", [](TinyInferenceHarness& h) { h.editor->dropOutput = QStringLiteral("keep_logits"); }, "so um", "output_shape"},
        {"no hidden states",
         [](TinyInferenceHarness& h) {
             // Without a proposed deletion the edit would end as identity and the features would
             // not be needed.
             h.deletes(u"▁um", 0.9);
             h.editor->dropOutput = QStringLiteral("hidden_states");
         },
         "so um we go", "plus_output_shape"},
        {"verifier fails",
         [](TinyInferenceHarness& h) {
             h.deletes(u"▁um", 0.9);
             // The verifier's own message is replaced by a fixed reason, unlike the editor's,
             // which passes through.
             h.verifier->error = QStringLiteral("boom");
         },
         "so um we go", "plus_prediction_failed"},
    };
    for (const Row& row : rows) {
        // A new harness for each row keeps one row's breakage out of the next.
        TinyInferenceHarness h;
        row.setUp(h);
        const auto result = h.edit(QString::fromUtf8(row.text));
        ASSERT_FALSE(result.ok()) << row.label;
        EXPECT_EQ(result.error(), QString::fromUtf8(row.error)) << row.label;
    }
}

TEST(TinyDictationEditorInference, WordsAlignWithTheirFirstTokens)
{
    const HandMadeTinyTokenizer tokenizer;
    // "▁" then "hello": the lone mark is the first word's first token.
    const QString text = QStringLiteral("hello there.");
    // The tokens are "<s>", "▁", "hello", "▁there", "." and "</s>", so the two words start at
    // positions 1 and 3.
    const QList<int> ids = tokenizer.encode(text);
    ASSERT_EQ(tokenizer.tokenString(ids[1]), QString(QChar(0x2581)));
    EXPECT_EQ(TinyDictationEditorInference::wordFirstTokenPositions(text, ids, tokenizer), (QList<int>{1, 3}));
    // Tokens that do not spell the transcript cannot be aligned.
    EXPECT_EQ(TinyDictationEditorInference::wordFirstTokenPositions(QStringLiteral("hello here."), ids, tokenizer), std::nullopt);
}

TEST(TinyDictationEditorInference, VerifierFeaturesPoolTheFourGroups)
{
    TinyEditorArray hidden(TinyEditorArray::ElementType::float32, {1, 5, 384});
    for (qint64 t = 0; t < 5; ++t) {
        for (qint64 k = 0; k < 384; ++k)
            hidden.set(t * 384 + k, double(t * 10 + (k % 2)));
    }
    // Three words start at tokens 1, 2 and 4. Tokens 0 and 3 start no word, so their values of 0
    // and 30 must not enter any mean.
    const QList<int> positions{1, 2, 4};
    // keep, delete, keep: deleted {1}, left {0}, right {2}, all {0, 1, 2}.
    auto features = TinyDictationEditorInference::proposalFeatures(hidden, positions, {true, false, true});
    ASSERT_TRUE(features.ok());
    // Captures features by reference, so after the reassignment below it reads the second result.
    // Groups are numbered deleted, left, right, all.
    const auto value = [&](int group, int k) { return features.value().at(group * 384 + k); };
    EXPECT_EQ(value(0, 0), 20.0);
    EXPECT_EQ(value(1, 1), 11.0);
    EXPECT_EQ(value(2, 0), 40.0);
    EXPECT_NEAR(value(3, 0), (10.0 + 20.0 + 40.0) / 3.0, 1e-5);
    EXPECT_NEAR(value(3, 383), (11.0 + 21.0 + 41.0) / 3.0, 1e-5);

    // Only the first of two words deleted: no left neighbour, zeros in that group.
    features = TinyDictationEditorInference::proposalFeatures(hidden, {1, 2}, {false, true});
    ASSERT_TRUE(features.ok());
    for (int k = 0; k < 384; ++k)
        ASSERT_EQ(value(1, k), 0.0);
    EXPECT_EQ(value(2, 0), 20.0);
}

}  // namespace
}  // namespace ploxen
