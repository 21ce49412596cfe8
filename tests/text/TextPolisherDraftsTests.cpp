// The transcript stages, the deterministic plain-dictation road, the general polish entry, the
// system prompts and the cleaning of model answers.

#include "text/TextPolisher.h"

#include "text/TextCaseTable.h"
#include "text/TextPolisherFake.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::finishOn;
using test::PolisherFixture;

// Keys match whole words without regard to case: "GOGLE" becomes "Google" while "gogles", which
// merely starts with a key, stays as dictated. Where two keys overlap the longer one decides, so
// "open ai" gives "OpenAI" and not "open AI".
TEST(TextPolisherDrafts, PersonalCorrectionsTable)
{
    // The pairs are chosen to collide with simple search and replace. "ai" is part of "open ai",
    // "," and "-->" hold no letter or digit and are expected to have no effect, and the value "$1
    // cash" contains its own key as well as something that looks like a capture reference, yet
    // must come out literally and once.
    const PersonalVocabulary corrections = QMap<QString, QString>{
        {QStringLiteral("open ai"), QStringLiteral("OpenAI")}, {QStringLiteral("ai"), QStringLiteral("AI")},
        {QStringLiteral("gogle"), QStringLiteral("Google")},   {QStringLiteral(","), QStringLiteral(";")},
        {QStringLiteral("-->"), QStringLiteral("→")},          {QStringLiteral("c3"), QStringLiteral("C3PO")},
        {QStringLiteral("cash"), QStringLiteral("$1 cash")},
    };
    testing::expectTextCases([&](const QString& text) { return TextPolisher::applyPersonalCorrections(text, corrections); },
                             {
                                 {"open ai rocks", "OpenAI rocks"},
                                 {"Gogle and GOGLE but not gogles", "Google and Google but not gogles"},
                                 {"one, two --> three", "one, two --> three"},
                                 {"call c3 now", "call C3PO now"},
                                 {"pay cash", "pay $1 cash"},
                             });
    // An absent vocabulary is a valid input and returns the text as it came.
    EXPECT_EQ(TextPolisher::applyPersonalCorrections(QStringLiteral("same"), std::nullopt), QStringLiteral("same"));
}

// One utterance leaves a visible trace in each stage. The deterministic text loses "ähm" and gains
// a capital and a full stop, but still says "Tuskl" and "kubernetes". The dictionary-corrected
// text has both words replaced, and the final text keeps that result.
TEST(TextPolisherDrafts, DraftStagesAndTheirSteps)
{
    PolisherFixture f;
    test::LogCapture logs;
    // The correction key is lower case while the deterministic stage has already produced "Tuskl",
    // so the match has to ignore case for "Ploxen" to appear.
    const PersonalVocabulary corrections = QMap<QString, QString>{{QStringLiteral("tuskl"), QStringLiteral("Ploxen")}};
    const PersonalVocabulary dictionary = QMap<QString, QString>{{QStringLiteral("kubernetes"), QStringLiteral("Kubernetes")}};
    // The last argument switches the step telemetry on. The second call below passes false there
    // and gets a much shorter list of steps.
    const TranscriptDraft draft = f.polisher->finalizePlainDictationDraft(QStringLiteral("ähm tuskl runs on kubernetes now"), corrections,
                                                                          dictionary, DictionaryMode::preserveExactOnly, true, false, true);
    EXPECT_EQ(draft.rawTranscript, QStringLiteral("ähm tuskl runs on kubernetes now"));
    EXPECT_EQ(draft.deterministicText, QStringLiteral("Tuskl runs on kubernetes now."));
    EXPECT_EQ(draft.dictionaryCorrectedText, QStringLiteral("Ploxen runs on Kubernetes now."));
    EXPECT_EQ(draft.finalText, QStringLiteral("Ploxen runs on Kubernetes now."));
    const QStringList names = f.stepNames();
    // These names must appear in this relative order, but other steps may stand between them.
    // Adding a stage therefore doesn't break the test, while swapping two listed stages does.
    const QStringList expectedOrder{QStringLiteral("stage0_cleanup"), QStringLiteral("personal_corrections"),
                                    QStringLiteral("dictionary_apply"), QStringLiteral("personal_dictionary"),
                                    QStringLiteral("normalize_layout"), QStringLiteral("normalize_natural_final"),
                                    QStringLiteral("final_normalization"), QStringLiteral("topic_shift_paragraphing")};
    // Starting at -1 makes the first search begin at index 0.
    qsizetype at = -1;
    for (const QString& name : expectedOrder) {
        // Searching from just behind the previous hit is what checks the order. A name that is
        // missing, or that occurs only earlier, gives -1 and fails the comparison; the next search
        // then starts again from the front, so one gap doesn't fail the rest of the list by
        // itself.
        const qsizetype next = names.indexOf(name, at + 1);
        EXPECT_GT(next, at) << name.toStdString() << " out of order in " << names.join(QLatin1Char(',')).toStdString();
        at = next;
    }
    // The log lines give the number of pairs and terms, not the words themselves, so their counts
    // can be checked without exposing the dictation.
    EXPECT_EQ(logs.count({QStringLiteral("Stage 0.45 corrections pass complete (1 pairs)")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("Stage 0.5 dictionary pass complete (1 terms, mode: preserveExactOnly)")}), 1);
    // "kubernetes" is both dictated and a dictionary term, so this loop catches a leak from either
    // source.
    for (const QString& line : logs.texts())
        EXPECT_FALSE(line.contains(QLatin1String("kubernetes"), Qt::CaseInsensitive)) << "dictated text in the log: " << line.toStdString();

    // Without telemetry only the dictionary's own timings are reported.
    f.steps.clear();
    // The sink appends, so the steps of the first call have to be cleared before this one. This
    // call passes neither corrections nor a dictionary, and false for telemetry.
    f.polisher->finalizePlainDictationDraft(QStringLiteral("hello there"), std::nullopt, std::nullopt, DictionaryMode::none, true, false,
                                            false);
    // The step appears although there is no dictionary, because the fake policies report their
    // timing before they look at whether one was given.
    EXPECT_EQ(f.stepNames(), QStringList{QStringLiteral("dictionary_apply")});
}

TEST(TextPolisherDrafts, DefaultDictionaryStageReplacesNearMisses)
{
    // Without injected policies the polisher runs the personal dictionary itself.
    const TextPolisher polisher;
    // Key and value are the same word. The entry names a spelling to protect, so a change in the
    // output must come from near-miss matching and not from the pair itself.
    const PersonalVocabulary dictionary = QMap<QString, QString>{{QStringLiteral("Kubernetes"), QStringLiteral("Kubernetes")}};
    // "kubernetis" differs from the term by one letter, and this mode accepts that as a match. The
    // capital and the full stop come from the ordinary clean-up.
    EXPECT_EQ(polisher.prepareTranscriptDraft(QStringLiteral("deploy kubernetis now"), std::nullopt, dictionary,
                                              DictionaryMode::preserveAndNearMiss, true, false, false)
                  .finalText,
              QStringLiteral("Deploy Kubernetes now."));
    // The same input under the exact mode keeps the misspelling but still gets its capital and
    // full stop, which shows that the mode governs the dictionary stage alone.
    EXPECT_EQ(polisher.prepareTranscriptDraft(QStringLiteral("deploy kubernetis now"), std::nullopt, dictionary,
                                              DictionaryMode::preserveExactOnly, true, false, false)
                  .finalText,
              QStringLiteral("Deploy kubernetis now."));
}

TEST(TextPolisherDrafts, PolishAutoByLevel)
{
    PolisherFixture f;
    PolishRequest request;
    // With the local backend as the one choice, a model call would have to show up in f.local.
    request.backendPreference = PolishBackendPreference::localOnly;
    request.executionSnapshot.selectedLocalModel = LocalLLMModel::qwen3_5_08b_4bit;
    const QString text = QStringLiteral("so we need the numbers for the review meeting by thursday and also the slides please");

    // Either setting is enough to bypass polishing: level off under the automatic preset, or the
    // raw preset at level medium. In both cases the whole draft, not just its final text, equals
    // the untouched transcript.
    for (auto [level, preset] : {std::pair{PolishLevel::off, ContextPreset::autoPreset}, std::pair{PolishLevel::medium, ContextPreset::raw}}) {
        request.level = level;
        request.preset = preset;
        EXPECT_EQ(finishOn(f.time, f.polisher->polishAutoDraft(text, request)).value(), TranscriptDraft::fromRawTranscript(text));
    }
    // The loop leaves the preset at raw, which would bypass the levels tested next.
    request.preset = ContextPreset::autoPreset;
    request.level = PolishLevel::light;
    // Light runs the deterministic stages and stops there, so the final text is the
    // dictionary-corrected one. The empty request list below also covers the two bypass cases
    // above, since nothing cleared it in between.
    const TranscriptDraft light = finishOn(f.time, f.polisher->polishAutoDraft(text, request)).value();
    EXPECT_EQ(light.finalText, light.dictionaryCorrectedText);
    EXPECT_TRUE(f.local.requests.empty());

    request.level = PolishLevel::medium;
    // From medium on the model is asked. Its answer replaces the final text, while the
    // deterministic text stays equal to the one from light, so a caller can still compare the two.
    f.local.script = {{QStringLiteral("Polished text."), Duration(0)}};
    const TranscriptDraft medium = finishOn(f.time, f.polisher->polishAutoDraft(text, request)).value();
    EXPECT_EQ(medium.finalText, QStringLiteral("Polished text."));
    EXPECT_EQ(medium.deterministicText, light.deterministicText);

    // This road has no deterministic fallback. A failing model gives a failed result, unlike the
    // finalisers, which answer with a fallback draft. The single scripted failure repeats, so a
    // second attempt would meet it too.
    f.local.script = {{LocalModelPolishFailure{LocalModelPolishFailure::Kind::modelNotReady, {}}, Duration(0)}};
    EXPECT_FALSE(finishOn(f.time, f.polisher->polishAutoDraft(text, request)).ok()) << "the model's failure reaches the caller";
}

TEST(TextPolisherPrompts, FormsOfTheSystemPrompt)
{
    PolisherFixture f;
    // With neither a formatting intent nor a context profile, the last two arguments, the long
    // classic prompt is built.
    const QString classic = f.polisher->buildSystemPrompt(ContextPreset::autoPreset, AppProfile::none, OutputMode::autoFormat,
                                                          FormatTarget::chat, LanguagePolicy::preserveSpokenLanguage, QString(),
                                                          std::nullopt, std::nullopt);
    EXPECT_TRUE(classic.startsWith(QStringLiteral("You are an intelligent dictation editor.")));
    EXPECT_TRUE(classic.contains(QStringLiteral("OUTPUT MODE: AUTO-FORMAT")));
    EXPECT_FALSE(classic.contains(QStringLiteral("Additional formatting")));
    EXPECT_TRUE(classic.contains(QStringLiteral("FORMAT TARGET: chat")));

    DictationContextProfile profile;
    profile.id = DictationContextProfileID::chat;
    profile.intent = QStringLiteral("reply");
    // Passing a context profile switches to the compact prompt. The bug-report intent adds its own
    // section, which has to come last, after the context profile and the output mode.
    const QString compact = f.polisher->buildSystemPrompt(ContextPreset::slack, AppProfile::slack, OutputMode::rewrite, FormatTarget::chat,
                                                          LanguagePolicy::preserveSpokenLanguage, QString(),
                                                          DictationFormattingIntent::bugReport, profile);
    EXPECT_TRUE(compact.startsWith(QStringLiteral("You are a low-latency dictation editor.")));
    EXPECT_TRUE(compact.contains(QStringLiteral("\n\nCONTEXT PROFILE: chat\n")));
    EXPECT_TRUE(compact.contains(QStringLiteral("OUTPUT MODE: rewrite\nFORMAT TARGET: chat")));
    EXPECT_TRUE(compact.endsWith(QStringLiteral("DICTATION FORMAT MODE:\nStructure the output as a compact bug report.\n"
                                                "Prefer these sections when supported by the content:\n- Problembeschreibung\n- Details\n"
                                                "- Erwartetes Verhalten\nDo not invent missing sections if the content is too thin.")));
    // Without an intent the format section is left out completely, heading included.
    EXPECT_FALSE(TextPolisher::contextualDictationSystemPrompt(profile, std::nullopt, OutputMode::rewrite, FormatTarget::chat,
                                                               LanguagePolicy::preserveSpokenLanguage, QString())
                     .contains(QStringLiteral("DICTATION FORMAT MODE")));
    // The same profile with the thought-aware intent selects a third form with its own opening, so
    // the intent is what tells these two prompts apart.
    const QString thoughtAware = f.polisher->buildSystemPrompt(ContextPreset::autoPreset, AppProfile::none, OutputMode::rewrite,
                                                               FormatTarget::note, LanguagePolicy::preserveSpokenLanguage, QString(),
                                                               DictationFormattingIntent::thoughtAware, profile);
    EXPECT_TRUE(thoughtAware.startsWith(QStringLiteral("You are a low-latency thought-aware dictation editor.")));
    EXPECT_TRUE(thoughtAware.endsWith(QStringLiteral("- Preserve the spoken language and intentional mixed-language segments.")));
}

TEST(TextPolisherPrompts, CleaningModelAnswers)
{
    struct Case {
        const char* answer;
        const char* dictated;
        const char* expected;
    };
    // In each row the dictated text decides doubtful cases: wording the speaker used is kept, and
    // the same wording without that evidence is treated as the model's own. Surrounding straight
    // quotes go even when doubled, and so does a German pair, whereas an English curly pair stays.
    // A lone quote mark or a bare end token leaves an empty answer.
    const Case cases[] = {
        {"<|im_end|>", "", ""},
        {"HERE IS the Plan.", "", "the Plan."},
        {"  Here is it", "", "Here is it"},
        // A preamble that announces what follows goes with its whole clause...
        {"Here is the corrected text: Meet me at 9.", "meet me at 9", "Meet me at 9."},
        {"Here's the cleaned-up version:\nMeet me at 9.", "meet me at 9", "Meet me at 9."},
        // ...unless the speaker dictated that clause, or the colon belongs to a later line.
        {"Here are the three points: milk, eggs.", "the three points milk eggs", "the three points: milk, eggs."},
        {"Here is the plan.\nNote: bring tea.", "", "the plan.\nNote: bring tea."},
        {"Corrected text: Meet me at 9.", "", "Meet me at 9."},
        {"Hallo, Anna ist da.", "", "Anna ist da."},
        // The speaker's own greeting is not the model's preamble.
        {"Hallo, Anna, wie geht es dir?", "hallo anna wie geht es dir", "Hallo, Anna, wie geht es dir?"},
        {"Done.\nThe system restarts nightly. Then it is fast.", "", "Done.\n Then it is fast."},
        // A sentence the speaker dictated about "the system" stays.
        {"The system restarts nightly. Then it is fast.", "the system restarts nightly then it is fast",
         "The system restarts nightly. Then it is fast."},
        {"Hier ist ein Vorschlag: Wir treffen uns.", "", "Wir treffen uns."},
        {"\"\"Quoted twice\"\"", "", "Quoted twice"},
        {"\u201EGerman\u201C", "", "German"},
        {"\u201CEnglish\u201D", "", "\u201CEnglish\u201D"},
        {"\"", "", ""},
        {"A \"quoted\" middle", "", "A \"quoted\" middle"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextPolisher::cleanLLMResponse(QString::fromUtf8(c.answer), QString::fromUtf8(c.dictated)), QString::fromUtf8(c.expected))
            << c.answer;

    // Both a short answer and little shared wording are needed before an answer counts as
    // truncated.
    const QString twenty = QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
                                          "sixteen seventeen eighteen nineteen twenty");
    // Nine words cut down to three isn't flagged; the three that remain are taken from the source.
    EXPECT_FALSE(TextPolisher::isLikelyTruncatedDictationOutput(QStringLiteral("a b c d e f g h i"), QStringLiteral("a b c")));
    // Eleven words for twenty, none of them from the source, is flagged.
    EXPECT_TRUE(TextPolisher::isLikelyTruncatedDictationOutput(twenty, QStringLiteral("x y z w v u t s r q p")));
    // Again eleven words, but four of them come from the source, which is enough overlap to pass.
    EXPECT_FALSE(TextPolisher::isLikelyTruncatedDictationOutput(twenty, QStringLiteral("one two three four y z w v u t s")));
    // Still no shared word, but twelve words for twenty is long enough to pass.
    EXPECT_FALSE(TextPolisher::isLikelyTruncatedDictationOutput(twenty, QStringLiteral("x y z w v u t s r q p o")));
}

}  // namespace
}  // namespace ploxen
