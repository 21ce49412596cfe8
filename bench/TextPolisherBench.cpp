// The deterministic road of one plain dictation: the transcript draft (rule clean-up, personal
// corrections, personal dictionary) and the final normalisation with topic-shift paragraphs, as
// every dictation without a model pass takes it. Budget: a 100-word dictation under 3 ms median.
// The log lines of the stages go to a sink that drops them, so the figure is the text work.
// The same road with the application's name tagger over the system's word lists shows what the
// name capitalisation costs a dictation; the reading of the lists, done in the background at start
// (and again for a dictionary word added once their everyday words were let go at rest), is
// measured beside it: 42 ms, and 10 us for the names of a 100-word dictation (Release, 2027-01-02).
#include "text/TextPolisher.h"

#include "platform/Log.h"
#include "platform/WordListNameTagger.h"

#include "harness/BenchMain.h"

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

const QStringList& polisherBenchSentences()
{
    static const QStringList list{
        QStringLiteral("ähm ich komme um 15 Uhr, nein, 16 Uhr ins Büro und bringe zwanzig Unterlagen mit"),
        QStringLiteral("please send the quarterly figures to the team before friday and ask whether the venue has room"),
        QStringLiteral("wir brauchen noch Milch, Eier und Brot für das Frühstück am dritten März"),
        QStringLiteral("the launch was in twenty twenty four and open ai said the numbers were up"),
        QStringLiteral("visit https://example.com/docs or write to anna at example.com if anything is unclear"),
        QStringLiteral("okay aber das geht so nicht, wir müssen das Budget mit gogle prüfen"),
    };
    return list;
}

QString polisherBenchTranscript(int words)
{
    QStringList out;
    int count = 0;
    for (int i = 0; count < words; ++i) {
        const QString& sentence = polisherBenchSentences()[i % polisherBenchSentences().size()];
        out << sentence;
        count += static_cast<int>(sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    }
    return out.join(QStringLiteral(". "));
}

}  // namespace

static void DeterministicPlainDictation(benchmark::State& state)
{
    Log::setSinkForTesting([](LogLevel, const QString&) {});
    const QString text = polisherBenchTranscript(static_cast<int>(state.range(0)));
    const PersonalVocabulary corrections = QMap<QString, QString>{
        {QStringLiteral("open ai"), QStringLiteral("OpenAI")}, {QStringLiteral("gogle"), QStringLiteral("Google")},
        {QStringLiteral("tuskl"), QStringLiteral("Ploxen")}};
    const PersonalVocabulary dictionary = QMap<QString, QString>{{QStringLiteral("budget"), QStringLiteral("Budget")}};
    const TextPolisher& polisher = TextPolisher::shared();
    polisher.finalizePlainDictationDraft(text, corrections, dictionary, DictionaryMode::preserveAndNearMiss, true, false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            polisher.finalizePlainDictationDraft(text, corrections, dictionary, DictionaryMode::preserveAndNearMiss, true, false, false));
    Log::setSinkForTesting({});
}
BENCHMARK(DeterministicPlainDictation)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

static void DeterministicPlainDictationWithNames(benchmark::State& state)
{
    const auto lexicon = WordListNameTagger::lexiconFromWordLists(WordListNameTagger::WordListFiles::system());
    if (!lexicon.ok()) {
        state.SkipWithError(qPrintable(lexicon.error()));
        return;
    }
    Log::setSinkForTesting([](LogLevel, const QString&) {});
    auto tagger = std::make_shared<WordListNameTagger>();
    tagger->setLexicon(lexicon.value());
    tagger->setUserNames(std::make_shared<const WordListNameTagger::Names>(
        WordListNameTagger::namesFromWrittenForms({QStringLiteral("Ploxen"), QStringLiteral("Kowalczyk")})));
    TextPolisher::Services services;
    services.nameTagger = tagger;
    const TextPolisher polisher(std::move(services));
    const QString text = polisherBenchTranscript(static_cast<int>(state.range(0)));
    const PersonalVocabulary corrections = QMap<QString, QString>{
        {QStringLiteral("open ai"), QStringLiteral("OpenAI")}, {QStringLiteral("gogle"), QStringLiteral("Google")},
        {QStringLiteral("tuskl"), QStringLiteral("Ploxen")}};
    const PersonalVocabulary dictionary = QMap<QString, QString>{{QStringLiteral("budget"), QStringLiteral("Budget")}};
    polisher.finalizePlainDictationDraft(text, corrections, dictionary, DictionaryMode::preserveAndNearMiss, true, false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            polisher.finalizePlainDictationDraft(text, corrections, dictionary, DictionaryMode::preserveAndNearMiss, true, false, false));
    Log::setSinkForTesting({});
}
BENCHMARK(DeterministicPlainDictationWithNames)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

static void NameTaggingOfADictation(benchmark::State& state)
{
    const auto lexicon = WordListNameTagger::lexiconFromWordLists(WordListNameTagger::WordListFiles::system());
    if (!lexicon.ok()) {
        state.SkipWithError(qPrintable(lexicon.error()));
        return;
    }
    WordListNameTagger tagger;
    tagger.setLexicon(lexicon.value());
    const QString text = polisherBenchTranscript(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(tagger.taggedNames(text, QStringLiteral("en")));
}
BENCHMARK(NameTaggingOfADictation)->Unit(benchmark::kMicrosecond);

static void NameTaggerWordListReading(benchmark::State& state)
{
    for (auto _ : state) {
        const auto lexicon = WordListNameTagger::lexiconFromWordLists(WordListNameTagger::WordListFiles::system());
        if (!lexicon.ok()) {
            state.SkipWithError(qPrintable(lexicon.error()));
            return;
        }
        benchmark::DoNotOptimize(lexicon.value()->nameCount());
    }
}
BENCHMARK(NameTaggerWordListReading)->Unit(benchmark::kMillisecond)->Iterations(3);



static void PolisherStageZero(benchmark::State& state)
{
    const QString text = polisherBenchTranscript(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextPolisher::shared().applyDeterministicCleanup(text, true, false));
}
BENCHMARK(PolisherStageZero)->Unit(benchmark::kMillisecond);

static void PolisherFinalNormalization(benchmark::State& state)
{
    const QString text = TextPolisher::shared().applyDeterministicCleanup(polisherBenchTranscript(100), true, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextPolisher::shared().normalizeDictationOutput(text, false, false));
}
BENCHMARK(PolisherFinalNormalization)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none});
}
