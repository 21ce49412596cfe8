#include "text/TextPolisher.h"

#include "text/PolishPolicies.h"

#include "platform/LanguageRecognizer.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "text/DeveloperDictationTransformer.h"
#include "text/NumeralNormalizer.h"
#include "text/ProperNounRecognizer.h"
#include "text/SelfCorrectionResolver.h"
#include "text/SpokenStructureFormatting.h"
#include "text/TextTools.h"

#include <QNetworkAccessManager>

namespace ploxen {

namespace {

// Self-corrections are resolved outside developer dictation and only for texts long enough to
// hold one (at least 11 characters).
constexpr qsizetype kMinimumSelfCorrectionGraphemes = 11;

struct StageZeroRegexes {
    std::vector<Regex> transcriptionArtifacts;
    Regex repetition;
    Regex filler;
    Regex separatorRuns;
    Regex leadingSeparator;
    Regex einkommensliste;
};

const StageZeroRegexes& stageZeroRegexes()
{
    static const StageZeroRegexes r = [] {
        const QString artefact = QString::fromUtf16(
            u"(?:music|musik|sound|geräusch(?:e)?|piepsen|lachen|laughter|applause|applaus|noise|beep|silence|stille|inaudible|unverständlich|blank_audio|music playing)");
        StageZeroRegexes x{
            {
                makeConstantRegex(QStringLiteral("\\*") + artefact + QStringLiteral("\\*"), Regex::CaseInsensitive),
                makeConstantRegex(QStringLiteral("\\[") + artefact + QStringLiteral("\\]"), Regex::CaseInsensitive),
                makeConstantRegex(QStringLiteral("\\(") + artefact + QStringLiteral("\\)"), Regex::CaseInsensitive),
                makeConstantRegex(QStringLiteral("\\([^)]*(?:background|hintergrund)[^)]*\\)"), Regex::CaseInsensitive),
            },
            // Besides words whose doubling is grammatical, number words never collapse: a
            // repeated number is a value ("twenty twenty four", "eins eins zwei"), not a stutter.
            makeConstantRegex(QString::fromUtf16(
                uR"re(\b(?!(?:had|that|die|der|das|den|dem|des|sie|es|is|do|can|ja|nein|sehr|bitte)\b)(?!)re"
                uR"re((?:zero|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|)re"
                uR"re(sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety|hundred|)re"
                uR"re(thousand|null|eins|zwei|drei|vier|fünf|sechs|sieben|acht|neun|zehn|elf|zwölf|zwanzig|dreißig|)re"
                uR"re(vierzig|fünfzig|sechzig|siebzig|achtzig|neunzig|hundert|tausend)\b)([a-zäöüß]\w*)\s+\1\b)re")),
            // Besides these, the English "um" goes where a comma sets it off ("Um, I think"): the
            // German "um" ("um 5 Uhr") never has one after it. "umm" and "erm" are no words at all.
            makeConstantRegex(QString::fromUtf16(u"\\b(ähm|äh|uhm|uh|hmm|mhm|öhm|ehm)\\b|\\b(?-i:[Uu]mm+|[Ee]rm+)\\b|\\bum\\b(?=\\s*,(?!\\s*(?:äh|ähm|öhm|ehm)\\b))"),
                              Regex::CaseInsensitive),
            makeConstantRegex(QStringLiteral("([,;])\\s*(?:[,;]\\s*)+")),
            makeConstantRegex(QStringLiteral("(^|\\n)\\s*[,;]\\s*")),
            makeConstantRegex(QStringLiteral("Einkommensliste|Einkommens Liste"), Regex::CaseInsensitive),
        };
        return x;
    }();
    return r;
}

// The repetition pattern run only where it can match. A match is the end of one blank-separated
// piece, from a lower-case letter on, and the same letters beginning the next piece; so the text
// is cut into runs of pieces joined by such a pair, and the pattern searches only those runs,
// each a few words long. The result is the pattern's own over the whole text (no match crosses a
// cut, and a cut falls where a blank is on both sides of it), but a long dictation costs time in
// proportion to its length and never reaches the match time limit, which one search over the
// whole text did.
QString collapseRepeatedWords(const Regex& repetition, const QString& text)
{
    static const QString lowerStarts = QString::fromUtf16(u"äöüß");
    const auto joined = [](QStringView previous, QStringView piece) {
        for (qsizetype s = 0; s < previous.size(); ++s) {
            const QChar c = previous.at(s);
            if (((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || lowerStarts.contains(c)) && piece.startsWith(previous.mid(s)))
                return true;
        }
        return false;
    };
    struct Piece {
        qsizetype start;
        qsizetype end;
    };
    QList<Piece> pieces;
    for (qsizetype i = 0; i < text.size();) {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !text.at(i).isSpace())
            ++i;
        if (i > start)
            pieces.append({start, i});
    }
    const QStringView view(text);
    const auto pieceAt = [&](qsizetype index) { return view.mid(pieces[index].start, pieces[index].end - pieces[index].start); };
    QString out;
    qsizetype copied = 0;  // the text before this offset is in `out`
    for (qsizetype first = 0; first < pieces.size();) {
        qsizetype last = first;
        while (last + 1 < pieces.size() && joined(pieceAt(last), pieceAt(last + 1)))
            ++last;
        if (last > first) {
            const qsizetype from = pieces[first].start;
            const qsizetype to = pieces[last].end;
            const QString run = text.mid(from, to - from);
            const QString collapsed = repetition.replace(run, QStringLiteral("$1"));
            if (collapsed != run) {
                out += view.mid(copied, from - copied);
                out += collapsed;
                copied = to;
            }
        }
        first = last + 1;
    }
    if (copied == 0)
        return text;
    out += view.mid(copied);
    return out;
}

// Whether the dictation reads German: a German word or letter anywhere, or the recogniser's word.
bool dictationReadsGerman(const QString& text)
{
    static const Regex german(QString::fromUtf16(
                                  uR"re(\b(?:halb|viertel|uhr|zu|und|ist|ich|wir|es|der|das|den|dem|des|ein|eine|einen|einem|nicht|sich|mich|dich|uns|euch|auf|für|bitte|ehrlich|jeden|jede)\b|[äöüßÄÖÜ])re"),
                              Regex::CaseInsensitive);
    if (german.matches(text))
        return true;
    const std::optional<QString> language = LanguageRecognizer::system().dominantLanguage(text);
    return language && *language == QLatin1String("de");
}

// Whether the words after an "um" make it the German word of a time, an amount or a purpose ("um
// 5 Uhr", "um acht", "um die Ecke", "um es zu schaffen"), said inside an English dictation.
bool opensGermanUmPhrase(QStringView after)
{
    static const Regex germanPhrase(QString::fromUtf16(
                                        uR"re(^\s*(?:\d{1,2}(?:[.:]\d{2})?\s*uhr\b|(?:halb|viertel|punkt|mitternacht|eins|zwei|drei|vier|fünf|sechs|sieben|acht|neun|zehn|elf|zwölf|die|den|das|dem|der|des|sich|mich|dich|uns|euch|ihn|ihm|es|ein|eine|einen|jeden|jede|jeder|zu)\b))re"),
                                    Regex::CaseInsensitive);
    return germanPhrase.matches(after.toString());
}

// "Um hello", "um so I think", "I think um we should go": the English filler without a comma, at
// the start of a sentence or between two words.
const Regex& bareUmRegex()
{
    static const Regex bare(QStringLiteral(R"((^|[.!?]\s+|\n\s*|(?<=[\p{L}\p{N},;])\s+)[Uu]m(?:\s*(?:\.+|…|-))?\s+(?=[\p{L}\p{N}]))"));
    return bare;
}

QString withoutBareUmOnce(const QString& text)
{
    return TextTools::replaceEachMatch(bareUmRegex(), text, [&text](const RegexMatch& match) -> std::optional<QString> {
        const QString lead = match.captured(1);
        const bool opensSentence = match.start() == 0 || std::any_of(lead.begin(), lead.end(), [](QChar c) {
                                       return QStringView(u".!?\n").contains(c);
                                   });
        // Inside a sentence only the lower-case word: a capital "Um" there is a name.
        if (!opensSentence && text.at(match.start() + lead.size()) != u'u')
            return std::nullopt;
        if (opensGermanUmPhrase(QStringView(text).mid(match.end())))
            return std::nullopt;
        return opensSentence ? lead : QStringLiteral(" ");
    });
}

// In German "um" opens a phrase of time or purpose ("Um halb drei ...", "Um das zu schaffen ...",
// "wir treffen uns um 5"), so where the dictation reads German every "um" stays; in an English
// one an "um" stays only where the words after it are German.
QString withoutBareEnglishUm(const QString& text)
{
    if (!bareUmRegex().matches(text) || dictationReadsGerman(text))
        return text;
    // A match takes the blank after its "um", so one said twice ("um um") goes in a second round.
    QString result = text;
    for (int round = 0; round < 3; ++round) {
        const QString next = withoutBareUmOnce(result);
        if (next == result)
            break;
        result = next;
    }
    return result;
}

}  // namespace

// The two cloud backends the polisher holds for its life, over one HTTP client.
struct TextPolisher::Backends {
    std::unique_ptr<QNetworkAccessManager> ownedNetwork;
    std::unique_ptr<DirectOpenAICompatibleTextPolishingClient> directOpenAITextBackend;
    std::unique_ptr<GroqTextPolishingBackendAdapter> groqTextBackend;
};

TextPolisher& TextPolisher::shared()
{
    static TextPolisher polisher;
    return polisher;
}

TextPolisher::TextPolisher() : TextPolisher(Services{}) {}

TextPolisher::TextPolisher(Services services)
    : services_(std::move(services)), defaultPolicies_(std::make_shared<PolishPolicies>())
{
    // The expressions are compiled once per process, on first use of a pass.
    LogLine("[TextPolisher]", QStringLiteral("⚡")).text(QStringLiteral("Performance optimizations enabled: narrow filler regex + dictionary processor"));
}

TextPolisher::~TextPolisher() = default;

void TextPolisher::setServices(Services services)
{
    std::lock_guard lock(mutex_);
    services_ = std::move(services);
    backends_.reset();
}

TextPolisher::Services TextPolisher::servicesSnapshot() const
{
    std::lock_guard lock(mutex_);
    return services_;
}

std::shared_ptr<const PolishPolicyServices> TextPolisher::policies() const
{
    std::lock_guard lock(mutex_);
    return services_.policies ? services_.policies : defaultPolicies_;
}

std::shared_ptr<const NameTagger> TextPolisher::nameTagger() const
{
    std::lock_guard lock(mutex_);
    return services_.nameTagger;
}

Scheduler& TextPolisher::scheduler() const
{
    std::lock_guard lock(mutex_);
    return services_.scheduler ? *services_.scheduler : Scheduler::main();
}

TextPolisher::Backends& TextPolisher::backends()
{
    assertMainThread("TextPolisher::backends");
    std::lock_guard lock(mutex_);
    if (!backends_) {
        backends_ = std::make_unique<Backends>();
        QNetworkAccessManager* network = services_.network;
        if (!network) {
            backends_->ownedNetwork = std::make_unique<QNetworkAccessManager>();
            network = backends_->ownedNetwork.get();
        }
        Scheduler* timer = services_.scheduler ? services_.scheduler : &Scheduler::main();
        backends_->directOpenAITextBackend =
            std::make_unique<DirectOpenAICompatibleTextPolishingClient>(network, timer, services_.directClientSsl);
        backends_->groqTextBackend = std::make_unique<GroqTextPolishingBackendAdapter>(services_.chatClient);
    }
    return *backends_;
}

CloudTextPolishingBackend& TextPolisher::cloudBackendFor(const CloudTextChatConfiguration& configuration,
                                                         std::unique_ptr<CloudTextPolishingBackend>& managedHolder)
{
    if (configuration.credentialMode == CloudTextCredentialMode::managedProxy) {
        managedHolder = std::make_unique<ManagedProxyTextPolishingBackendAdapter>(servicesSnapshot().managedChat);
        return *managedHolder;
    }
    if (configuration.provider == QLatin1String("groq"))
        return *backends().groqTextBackend;
    return *backends().directOpenAITextBackend;
}

void TextPolisher::setDevelopmentStepSink(DevelopmentStepSink sink)
{
    std::lock_guard lock(mutex_);
    developmentStepSink_ = std::move(sink);
}

void TextPolisher::setComposedTextCommandDetector(ComposedTextCommandDetector detector)
{
    std::lock_guard lock(mutex_);
    composedTextCommandDetector_ = std::move(detector);
}

void TextPolisher::recordDevelopmentDictationStep(const DevelopmentStep& step) const
{
    recordDevelopmentDictationSteps({step});
}

void TextPolisher::recordDevelopmentDictationSteps(const std::vector<DevelopmentStep>& steps) const
{
    if (steps.empty())
        return;
    DevelopmentStepSink sink;
    {
        std::lock_guard lock(mutex_);
        sink = developmentStepSink_;
    }
    if (!sink)
        return;
    if (isMainThread())
        sink(steps);
    else
        postToMainThread([sink, steps] { sink(steps); });
}

SpokenListFormatting::Environment TextPolisher::makeSpokenListFormattingEnvironment(bool developerDictationModeEnabled) const
{
    SpokenListFormatting::Environment env;
    env.developerDictationModeEnabled = developerDictationModeEnabled;
    env.applyQuibboStyleDictationRepairs = &TextPolisher::applyQuibboStyleDictationRepairs;
    env.ensureTerminalSentencePunctuation = &TextPolisher::ensureTerminalSentencePunctuation;
    env.capitalizeLeadingNaturalSentenceIfNeeded = &TextPolisher::capitalizeLeadingNaturalSentenceIfNeeded;
    env.normalizeWhitespacePreservingLayout = &TextPolisher::normalizeWhitespacePreservingLayout;
    std::lock_guard lock(mutex_);
    env.detectComposedTextCommand = composedTextCommandDetector_;
    return env;
}

DeterministicTextPipeline::Environment TextPolisher::makeFinalNormalizationEnvironment(bool developerDictationModeEnabled) const
{
    const SpokenListFormatting::Environment listEnvironment = makeSpokenListFormattingEnvironment(developerDictationModeEnabled);
    DeterministicTextPipeline::Environment env;
    env.applyLastChanceRepairFragments = &TextPolisher::applyLastChanceRepairFragments;
    env.applySelfCorrectionCleanup = [developerDictationModeEnabled](const QString& text) {
        if (developerDictationModeEnabled || !TextTools::hasAtLeastGraphemes(text, kMinimumSelfCorrectionGraphemes))
            return text;
        // A correction replaces only the value, so a word the speaker said again around it
        // ("floor 2 sorry floor 3", "20 dollars I mean 30 dollars") stands twice; stage 0's
        // repetition rule, which has run by now, collapses it here as it would there.
        const QString resolved = SelfCorrectionResolver::resolveSelfCorrections(text);
        return resolved == text ? resolved : collapseRepeatedWords(stageZeroRegexes().repetition, resolved);
    };
    env.applyQuibboStyleDictationRepairs = &TextPolisher::applyQuibboStyleDictationRepairs;
    env.repairGluedSentencePunctuation = &TextPolisher::repairGluedSentencePunctuation;
    env.repairEmailLocalPartSymbols = &TextPolisher::repairEmailLocalPartSymbols;
    env.normalizeNaturalDictationPhrasing = &TextPolisher::normalizeNaturalDictationPhrasing;
    env.applyLiteralPunctuationCues = &TextPolisher::applyLiteralPunctuationCues;
    env.repairNestedSpokenOrdinalList = [listEnvironment](const QString& text) {
        return SpokenListFormatting::repairNestedSpokenOrdinalList(text, listEnvironment);
    };
    env.applyExplicitDictationFormattingIntents = [listEnvironment](const QString& text) {
        return SpokenListFormatting::applyExplicitDictationFormattingIntents(text, listEnvironment);
    };
    env.formatDictatedSectionParagraphsIfNeeded = [](const QString& text) {
        if (!SpokenListFormatting::isSectionStructuredDictation(text))
            return text;
        return repairSectionStructuredDictationArtifacts(SpokenStructureFormatting::formatDictatedSectionParagraphs(text));
    };
    env.repairAccidentalNumberedFragmentList = &SpokenListFormatting::repairAccidentalNumberedFragmentList;
    env.applyProtectedDictationTerms = &TextPolisher::applyProtectedDictationTerms;
    env.collapseDoubledQuotes = &TextPolisher::collapseDoubledQuotes;
    env.applyGermanConversationalCommas = &TextPolisher::applyGermanConversationalCommas;
    env.maybeApplyDeveloperModeTerminalSentencePunctuation = &TextPolisher::maybeApplyDeveloperModeTerminalSentencePunctuation;
    env.ensureTerminalSentencePunctuation = &TextPolisher::ensureTerminalSentencePunctuation;
    env.capitalizeLeadingNaturalSentenceIfNeeded = &TextPolisher::capitalizeLeadingNaturalSentenceIfNeeded;
    return env;
}

QString TextPolisher::applyDeterministicCleanup(const QString& text, bool allowSelfCorrectionCut,
                                               bool developerDictationModeEnabled) const
{
    // Nothing to clean in two characters or fewer.
    if (TextTools::leadingGraphemes(text, 2) == text)
        return text;
    const StageZeroRegexes& r = stageZeroRegexes();
    const bool paragraphsPresent = text.contains(QLatin1String("\n\n"));
    QString result = text;
    if (allowSelfCorrectionCut && !developerDictationModeEnabled
        && TextTools::hasAtLeastGraphemes(result, kMinimumSelfCorrectionGraphemes))
        result = SelfCorrectionResolver::resolveSelfCorrections(result);
    if (result.contains(QLatin1Char('*')) || result.contains(QLatin1Char('[')) || result.contains(QLatin1Char('('))) {
        for (const Regex& artefact : r.transcriptionArtifacts)
            result = artefact.replace(result, QStringLiteral(" "));
    }
    result = convertSpokenSymbols(result);
    static const QStringList fillerWords{QStringLiteral("äh"), QStringLiteral("uh"), QStringLiteral("hm"), QStringLiteral("öhm"),
                                         QStringLiteral("ehm"), QStringLiteral("um"), QStringLiteral("erm")};
    if (mayContainAnyOf(result, fillerWords))
        result = withoutBareEnglishUm(r.filler.replace(result, QString()));
    result = r.separatorRuns.replace(result, QStringLiteral("$1 "));
    result = r.leadingSeparator.replace(result, QStringLiteral("$1"));
    result = collapseRepeatedWords(r.repetition, result);
    result = normalizeWhitespacePreservingLayout(result);
    if (!developerDictationModeEnabled)
        result = applyQuibboStyleDictationRepairs(result);
    result = r.einkommensliste.replace(result, QStringLiteral("Einkaufsliste"));
    if (developerDictationModeEnabled)
        return DeveloperDictationTransformer::transform(result);
    result = NumeralNormalizer::normalize(result);
    {
        const std::shared_ptr<const NameTagger> tagger = nameTagger();
        result = ProperNounRecognizer::normalize(result, LanguageRecognizer::system(), tagger ? *tagger : NameTagger::system());
    }
    if (!result.isEmpty() && !paragraphsPresent)
        result = ensureTerminalSentencePunctuation(result);
    return capitalizeLeadingNaturalSentenceIfNeeded(result);
}

QString TextPolisher::prepareSentenceForStreamingPipeline(const QString& text, bool developerDictationModeEnabled) const
{
    return applyDeterministicCleanup(text, false, developerDictationModeEnabled);
}

QString TextPolisher::normalizeDictationOutput(const QString& text, bool developerDictationModeEnabled,
                                               bool recordsDevelopmentTelemetry) const
{
    const DeterministicTextPipeline::Environment env = makeFinalNormalizationEnvironment(developerDictationModeEnabled);
    const DeterministicTextPipeline::Policy policy{developerDictationModeEnabled};
    if (!recordsDevelopmentTelemetry)
        return DeterministicTextPipeline::normalize(text, policy, env);
    std::vector<DevelopmentStep> steps;
    const QString normalized = DeterministicTextPipeline::normalize(
        text, policy, env, [&steps](const QString& phase, const QDateTime& start, const QDateTime& end) {
            steps.push_back({phase, start, end});
        });
    recordDevelopmentDictationSteps(steps);
    return normalized;
}

}  // namespace ploxen
