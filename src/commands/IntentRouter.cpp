#include "commands/IntentRouter.h"

#include "commands/PromptEnhanceIntentDetector.h"
#include "commands/RephraseIntentDetector.h"
#include "commands/TranslateIntentDetector.h"
#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/MultilingualCommandLexicon.h"
#include "text/SpokenListFormatting.h"
#include "text/TextMetrics.h"
#include "text/TextTools.h"

#include <array>
#include <vector>

namespace ploxen {

namespace {

// --- Matching helpers --------------------------------------------------------------------------------

// A pattern that matches only where no letter or digit touches its match on either side.
Regex routerWholeWordPattern(const QString& pattern)
{
    QString body = pattern;
    if (body.startsWith(QLatin1String("(?i)")))
        body = body.mid(4);
    return Regex(QStringLiteral(R"((?<![\p{L}\p{N}])(?:)") + body + QStringLiteral(R"()(?![\p{L}\p{N}]))"), Regex::CaseInsensitive);
}

struct NamedPattern {
    QString source;
    Regex regex;
};

std::vector<NamedPattern> routerWholeWordPatterns(std::initializer_list<const char16_t*> routerPatterns)
{
    std::vector<NamedPattern> out;
    for (const char16_t* pattern : routerPatterns) {
        const QString source = QString::fromUtf16(pattern);
        out.push_back({source, routerWholeWordPattern(source)});
    }
    return out;
}

std::vector<Regex> routerPlainPatterns(std::initializer_list<const char16_t*> routerPatterns)
{
    std::vector<Regex> out;
    for (const char16_t* pattern : routerPatterns)
        out.emplace_back(QString::fromUtf16(pattern));
    return out;
}

const NamedPattern* routerFirstMatching(const std::vector<NamedPattern>& routerPatterns, const QString& text)
{
    for (const NamedPattern& pattern : routerPatterns) {
        if (pattern.regex.matches(text))
            return &pattern;
    }
    return nullptr;
}

bool routerAnyMatches(const std::vector<Regex>& routerPatterns, const QString& text)
{
    for (const Regex& regex : routerPatterns) {
        if (regex.matches(text))
            return true;
    }
    return false;
}

QStringList routerWords(std::initializer_list<const char*> words)
{
    QStringList out;
    for (const char* word : words)
        out << QString::fromUtf8(word);
    return out;
}

std::optional<QString> routerFirstKeyword(const QString& lowered, const QStringList& keywords)
{
    for (const QString& phrase : keywords) {
        if (TextMetrics::containsWholePhrase(lowered, phrase))
            return phrase;
    }
    return std::nullopt;
}

bool routerContainsAnyKeyword(const QString& lowered, const QStringList& keywords)
{
    return routerFirstKeyword(lowered, keywords).has_value();
}

// A cheap literal test in front of a pattern group: each pattern of the group needs one of these.
bool routerMentionsAny(const QString& lowered, const QStringList& literals)
{
    for (const QString& literal : literals) {
        if (TextTools::containsLiteral(lowered, literal))
            return true;
    }
    return false;
}

QString routerLoweredComposed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toLower();
}

// --- The category patterns -----------------------------------------------------------------------------

struct RouterPatterns {
    std::vector<NamedPattern> message = routerWholeWordPatterns({
        uR"(nachricht an)",
        uR"(schreib(?:e)? an)",
        uR"(e-?mail an)",
        uR"(mail an)",
        uR"(schreib(?:e)?\s+(?:mir\s+)?(?:eine?n?\s+)?(?:(?:ausfuhrliche|ausführliche|lange|kurze|formelle|professionelle|freundliche|knappe)\s+){0,3}(?:e-?mail|email|mail))",
        uR"(schreib(?:e)? mir eine e-?mail)",
        uR"(schreib(?:e)? mir eine email)",
        uR"(schreib(?:e)? eine e-?mail)",
        uR"(schreib(?:e)? eine email)",
        uR"(sms an)",
        uR"(antworte auf)",
        uR"(reply to)",
        uR"(write me an email)",
        uR"(write an email)",
        uR"(write (?:me )?(?:an )?(?:(?:detailed|long|short|professional|friendly|formal|polite) )*(?:email|e-?mail))",
        uR"(write (?:me )?(?:an )?(?:email|e-?mail) to)",
        uR"(write (?:me )?(?:a )?message to)",
        uR"(email to)",
        uR"(mail to)",
        uR"(weiterleiten an)",
        uR"(message to)",
        uR"(text to)",
        uR"(tell)",
    });
    std::vector<NamedPattern> rephrase = routerWholeWordPatterns({
        uR"(formuliere)", uR"(rephrase)", uR"(rewrite)", uR"(umschreiben)", uR"(kürze das)", uR"(fasse zusammen)",
        uR"(erweitere das)", uR"(mehr details)", uR"(korrigiere)", uR"(grammar correct)", uR"(correct grammar)",
        uR"(grammar correction)", uR"(fix grammar)", uR"(fix that)",
    });
    std::vector<NamedPattern> coding = routerWholeWordPatterns({
        uR"(prompt (für|for) coding)", uR"(coding prompt)", uR"(codex prompt)", uR"(schreib(?:e)? (mir )?einen prompt)",
        uR"(build (a )?prompt)", uR"(vibe coding)", uR"(vibecoding)",
    });
    // A name ends before a word that starts the message ("to Anna that I am late" names Anna), so
    // the recipient and the body never share words.
    std::vector<Regex> quotedRecipient = routerPlainPatterns({
        uR"((?i)\ban\s+„([^“]{1,60})“)",
        uR"((?i)\ban\s+“([^”]{1,60})”)",
        uR"re((?i)\ban\s+"([^"]{1,60})")re",
        uR"((?i)\bto\s+„([^“]{1,60})“)",
        uR"((?i)\bto\s+“([^”]{1,60})”)",
        uR"re((?i)\bto\s+"([^"]{1,60})")re",
        uR"((?i)\ban\s+([\p{L}][\p{L}\p{M}\-']*(?:\s+(?!(?:dass|das|that|saying|about|regarding|wegen|über)\b)[\p{L}][\p{L}\p{M}\-']*){0,2}))",
        uR"((?i)\bto\s+([\p{L}][\p{L}\p{M}\-']*(?:\s+(?!(?:dass|das|that|saying|about|regarding|wegen|über)\b)[\p{L}][\p{L}\p{M}\-']*){0,2}))",
        uR"((?i)\breply\s+to\s+([\p{L}][\p{L}\p{M}\-']*(?:\s+(?!(?:dass|das|that|saying|about|regarding|wegen|über)\b)[\p{L}][\p{L}\p{M}\-']*){0,2}))",
        uR"((?i)\bauf\s+([\p{L}][\p{L}\p{M}\-']*(?:\s+(?!(?:dass|das|that|saying|about|regarding|wegen|über)\b)[\p{L}][\p{L}\p{M}\-']*){0,2})\s+antwort)",
        uR"((?i)\bemail\s+to\s+([\p{L}][\p{L}\p{M}\-']*(?:\s+(?!(?:dass|das|that|saying|about|regarding|wegen|über)\b)[\p{L}][\p{L}\p{M}\-']*){0,2}))",
    });

    // Composed commands.
    std::vector<Regex> summary = routerPlainPatterns({
        uR"((?i)\b(?:can|could)\s+you\s+(?:please\s+)?(?:summari[sz]e|summarise)\b)",
        uR"((?i)\b(?:give|show|make|create|draft)\s+me\s+(?:a\s+)?(?:quick\s+|brief\s+|short\s+)?summary\b)",
        uR"((?i)\b(?:summari[sz]e|summarise|sum up)\s+(?:what(?:'s| is)\s+on\s+)?(?:my\s+|the\s+|this\s+|current\s+)?(?:screen|page|window|document|article|paper|meeting)\b)",
        uR"((?i)\b(?:gib|mach|erstell(?:e)?)\s+mir\s+(?:bitte\s+)?(?:eine?\s+)?(?:kurze?\s+|knappe?\s+)?(?:zusammenfassung|kurzfassung)\b)",
        uR"((?i)\b(?:fass(?:e)?|zusammenfass(?:e|en)?)\s+(?:mir\s+|bitte\s+)?(?:den\s+|das\s+|diesen?\s+|dieses\s+|aktuellen?\s+)?(?:bildschirm|screen|dokument|seite|fenster|artikel|paper|meeting|besprechung)\s+zusammen\b)",
        uR"((?i)\b(?:zusammenfassung|kurzfassung)\s+(?:vom|vom aktuellen|des|von diesem|dieses|für das|für den)\s+(?:bildschirm|screen|dokument|seite|fenster|artikel|paper|meeting|besprechung)\b)",
    });
    std::vector<Regex> topThree = routerPlainPatterns({
        uR"((?i)\btop\s*3\b)",
        uR"((?i)\b(?:3|drei)\s+top(?:\s+punkte?n?)?\b)",
        uR"((?i)\b(?:3|drei)\s+(?:wichtigsten?|zentralen?)\s+punkte?n?\b)",
    });
    std::vector<Regex> draft = routerPlainPatterns({
        uR"((?i)\b(?:write|create|draft|compose)\s+(?:me\s+)?(?:a|an)?\s*(?:viral\s+)?(?:social(?:\s+media)?\s+)?(?:post|caption|tweet|thread)\b)",
        uR"((?i)\b(?:write|create|draft|compose)\s+(?:me\s+)?(?:a|an)?\s*(?:linkedin|twitter|x|instagram)\s+(?:post|caption|thread)\b)",
        uR"((?i)\b(?:write|create|draft|compose)\s+(?:me\s+)?(?:a|an)?\s*(?:viral\s+)?(?:post|caption|tweet|thread)\s+(?:for|on)\s+(?:social(?:\s+media)?\s+platform\s+)?(?:linkedin|twitter|x|instagram)\b)",
        uR"((?i)\b(?:write|create|draft|compose)\s+(?:me\s+)?(?:something|copy)\s+for\s+(?:linkedin|twitter|x|instagram)\b)",
        uR"((?i)\b(?:write|create|draft|compose)\b.*\b(?:hook|cta|call\s+to\s+action|hashtags?|emojis?)\b.*\b(?:post|caption|tweet|thread)\b)",
        uR"((?i)\b(?:write|create|draft|compose)\b.*\b(?:use|using|with)\b.*\b(?:hashtags?|emojis?)\b)",
        uR"((?i)\b(?:schreib(?:e)?|erstelle|verfasse)\s+(?:mir\s+)?(?:einen?|eine)?\s*(?:viralen?\s+)?(?:social(?:\s+media)?\s+)?(?:post|caption|tweet|thread)\b)",
        uR"((?i)\b(?:schreib(?:e)?|erstelle|verfasse)\s+(?:mir\s+)?(?:einen?|eine)?\s*(?:linkedin|twitter|x|instagram)\s+(?:post|caption|thread)\b)",
        uR"((?i)\b(?:schreib(?:e)?|erstelle|verfasse)\s+(?:mir\s+)?(?:einen?|eine)?\s*(?:viralen?\s+)?(?:post|caption|tweet|thread)\s+(?:für|auf)\s+(?:social(?:\s+media)?\s+plattform\s+)?(?:linkedin|twitter|x|instagram)\b)",
        uR"((?i)\b(?:für|for)\s+(?:linkedin|twitter|x|instagram)\b.*\b(?:hashtags?|emojis?)\b)",
        uR"((?i)\b(?:hashtags?|emojis?)\b.*\b(?:linkedin|twitter|x|instagram|post|caption|tweet)\b)",
        uR"((?i)\b(?:mit|nutze|verwende)\b.*\b(?:hashtags?|emojis?)\b.*\b(?:post|caption|tweet|thread|linkedin|twitter|x|instagram)\b)",
        uR"((?i)\b(?:schreib(?:e)?|erstelle|verfasse)\b.*\b(?:hook|cta|call\s+to\s+action|hashtags?|emojis?)\b.*\b(?:post|caption|tweet|thread)\b)",
        uR"((?i)\b(?:write|create|draft|compose)\b.*\b(?:for|on)\s+x\b.*\b(?:post|thread|tweet)\b)",
        uR"((?i)\b(?:schreib(?:e)?|erstelle|verfasse)\b.*\b(?:für|auf)\s+x\b.*\b(?:post|thread|tweet)\b)",
    });
    Regex whitespaceRuns{QStringLiteral(R"(\s+)")};
};

const RouterPatterns& routerPatterns()
{
    static const RouterPatterns instance;
    return instance;
}

// --- Composed commands -----------------------------------------------------------------------------

std::optional<ScreenSummaryStructure> routerStructureHint(const QString& normalized)
{
    if (routerContainsAnyKeyword(normalized, [] { static const QStringList words = routerWords({"action points", "action point", "action items", "next steps", "to do", "todo", "todos",
                                        "task list", "aktionspunkte", "aktionspunkt", "nächste schritte", "naechste schritte"}); return words; }()))
        return ScreenSummaryStructure::actionPoints;
    if (routerContainsAnyKeyword(normalized, [] { static const QStringList words = routerWords({"top 3", "top three", "three key points", "3 key points", "three points", "3 points",
                                        "three top points", "3 top points", "drei top punkte", "drei top punkten", "3 top punkte",
                                        "3 top punkten", "drei wichtigsten punkte", "3 wichtigsten punkte", "top punkte", "top punkten",
                                        "kernpunkte", "hauptpunkte", "top points", "key points"}); return words; }())
        || ((TextTools::containsLiteral(normalized, u"top") || TextTools::containsLiteral(normalized, u"3")
             || TextTools::containsLiteral(normalized, u"drei"))
            && routerAnyMatches(routerPatterns().topThree, normalized)))
        return ScreenSummaryStructure::topThree;
    if (routerContainsAnyKeyword(normalized, [] { static const QStringList words = routerWords({"bullet points", "bullet point", "bullet list", "bullets", "stichpunkte", "stichpunkten",
                                        "auflistung", "aufzählung", "aufzaehlung", "as bullets"}); return words; }()))
        return ScreenSummaryStructure::bullets;
    return std::nullopt;
}

std::optional<ScreenSummaryDetailLevel> routerDetailHint(const QString& lowered)
{
    if (routerContainsAnyKeyword(lowered, [] { static const QStringList words = routerWords({"detailed", "detailliert", "detaillierte", "ausführlich", "ausfuehrlich", "more detailed", "in detail",
                                     "more detail", "deep dive"}); return words; }()))
        return ScreenSummaryDetailLevel::detailed;
    if (routerContainsAnyKeyword(lowered, [] { static const QStringList words = routerWords({"concise", "brief", "short", "kurz", "knapp", "compact", "kompakt", "tl;dr", "tldr"}); return words; }()))
        return ScreenSummaryDetailLevel::concise;
    return std::nullopt;
}

bool routerScreenSummaryCue(const QString& lowered)
{
    return routerContainsAnyKeyword(lowered, [] { static const QStringList words = routerWords({"screen", "screenshot", "screen shot", "window", "page", "document", "article", "paper", "meeting",
                                        "visible", "what do you see", "what is on", "what's on", "current screen", "current window",
                                        "my screen", "bildschirm", "bildschirminhalt", "fenster", "seite", "dokument", "sichtbar",
                                        "was siehst du", "was ist auf dem bildschirm"}); return words; }());
}

bool routerSummarizeHint(const QString& lowered, bool hasStructureOrDetail)
{
    static const QStringList phrases = routerWords({
        "summarize", "summarise", "summary", "summarization", "please summarize", "can you summarize", "could you summarize",
        "give me a summary", "give me a quick summary", "give me a brief summary", "quick summary", "brief summary",
        "summarize what you see", "summarize this current screen", "summarize this screen", "summarize the screen", "summarize my screen",
        "summarize this page", "summarize this window", "summarize this document", "summarize this article", "summarize this paper",
        "summarize this meeting", "summarize the open document", "summarize what's on the screen", "summarize what is on the screen",
        "summarize what do you see on the screen", "summarize what you see on the screen", "summarize this screen in bullet points",
        "summarize this screen in top 3 points", "summarize this screen in action points", "summary of this screen", "screen overview",
        "article summary", "paper summary", "meeting summary", "screen summary", "current document", "open document", "zusammenfassen",
        "zusammenfassung", "fass das zusammen", "fass zusammen", "fasse das zusammen", "fasse zusammen", "fass den bildschirm zusammen",
        "fasse den bildschirm zusammen", "bildschirm zusammenfassen", "zusammenfassung vom bildschirm",
        "zusammenfassung vom aktuellen bildschirm", "zusammenfassung des bildschirms", "was siehst du auf dem bildschirm",
        "was ist auf dem bildschirm", "was ist auf dem aktuellen bildschirm", "bildschirmübersicht", "bildschirm uebersicht",
        "kurzfassung vom bildschirm", "gib mir eine zusammenfassung", "mach mir eine zusammenfassung", "fass dieses dokument zusammen",
        "fasse dieses dokument zusammen", "fasse diese seite zusammen", "fasse dieses fenster zusammen", "fasse diesen artikel zusammen",
        "fasse dieses paper zusammen", "fasse dieses meeting zusammen", "fasse diese besprechung zusammen",
        "zusammenfassung dieses artikels", "zusammenfassung dieses papers", "zusammenfassung dieses meetings",
        "zusammenfassung dieser besprechung", "kurz zusammen", "kurzfassung", "resume", "resumer", "résume", "résumer", "fais un resume",
        "fais un résumé", "resumen", "resume esto", "resumir", "haz un resumen", "sum up this", "sum up that", "sum up the text",
        "sum it up", "sum this up", "sum that up", "tl;dr", "tldr", "shorten this", "shorten it", "shorten that", "shorten the text",
        "make this shorter", "make it shorter", "make that shorter"});
    static const QStringList summaryLiterals = {QStringLiteral("summar"), QStringLiteral("sum up"), QStringLiteral("zusammen"),
                                                QStringLiteral("kurzfassung")};
    if (routerContainsAnyKeyword(lowered, phrases)
        || (routerMentionsAny(lowered, summaryLiterals) && routerAnyMatches(routerPatterns().summary, lowered)))
        return true;
    return routerScreenSummaryCue(lowered) && hasStructureOrDetail;
}

std::optional<RephraseTonality> routerToneHint(const QString& lowered)
{
    using T = RephraseTonality;
    static const std::vector<std::pair<QString, T>> lexicon = [] {
        const std::pair<const char*, T> table[] = {
        {"casual", T::casual},          {"locker", T::casual},         {"informal", T::casual},
        {"entspannt", T::casual},       {"kind", T::kind},             {"kindly", T::kindly},
        {"nett", T::kind},              {"lieb", T::kind},             {"friendly", T::friendly},
        {"freundlich", T::friendly},    {"warm", T::friendly},         {"formal", T::formal},
        {"formell", T::formal},         {"official", T::formal},       {"professional", T::professional},
        {"professionell", T::professional}, {"engineering", T::professional}, {"engineering language", T::professional},
        {"polite", T::polite},          {"höflich", T::polite},        {"neutral", T::neutral},
        {"informel", T::casual},        {"decontracte", T::casual},    {"décontracté", T::casual},
        {"gentil", T::kind},            {"amical", T::friendly},       {"chaleureux", T::friendly},
        {"professionnel", T::professional}, {"poli", T::polite},       {"informal", T::casual},
        {"informalmente", T::casual},   {"amable", T::kind},           {"cordial", T::friendly},
        {"formalmente", T::formal},     {"profesional", T::professional}, {"educado", T::polite},
        };
        std::vector<std::pair<QString, T>> out;
        for (const auto& [phrase, tonality] : table)
            out.emplace_back(QString::fromUtf8(phrase), tonality);
        return out;
    }();
    for (const auto& [phrase, tonality] : lexicon) {
        if (TextMetrics::containsWholePhrase(lowered, phrase))
            return tonality;
    }
    return std::nullopt;
}

bool routerContentDraftHint(const QString& normalized)
{
    // Every draft pattern names a post, caption, tweet, thread, hashtag or emoji.
    static const QStringList draftLiterals = {QStringLiteral("post"), QStringLiteral("caption"), QStringLiteral("tweet"),
                                              QStringLiteral("thread"), QStringLiteral("hashtag"), QStringLiteral("emoji")};
    const bool asked = routerContainsAnyKeyword(normalized, [] { static const QStringList words = routerWords({
                           "social media post", "social post", "viral post", "viral tweet", "viral thread", "linkedin post",
                           "twitter post", "x post", "x.com", "x.com post", "instagram caption", "instagram post",
                           "instagram reel caption", "social media platform", "social platform", "write copy for", "draft copy for",
                           "caption for", "hook for", "tweet", "twitter thread", "x thread", "caption with hashtags",
                           "post with hashtags", "post with emojis", "use emojis and hashtags", "using emojis and hashtags",
                           "schreib mir einen post", "schreibe mir einen post", "schreib mir einen viralen post",
                           "schreibe mir einen viralen post", "schreib mir einen linkedin post", "schreib mir einen twitter post",
                           "schreib mir einen x post", "schreib mir eine instagram caption", "schreib mir copy für",
                           "verfasse einen post für", "erstelle einen post für", "für social media", "mit emojis und hashtags",
                           "mit hashtag und emoji", "mit emoji", "mit emojis", "mit hashtags", "with emojis", "with hashtags",
                           "social-media-post", "social media caption", "post für x", "post for x", "post auf x", "thread for x",
                           "thread für x", "tweet für x", "tweet for x"}); return words; }())
                       || (routerMentionsAny(normalized, draftLiterals) && routerAnyMatches(routerPatterns().draft, normalized));
    if (!asked)
        return false;
    // "übersetz" is the stem of every form of the German verb.
    if (normalized.contains(QLatin1String("übersetz")))
        return false;
    return !routerContainsAnyKeyword(normalized, [] { static const QStringList words = routerWords({"email", "e-mail", "mail", "summary", "summarize", "summarise", "zusammenfassung",
                                            "zusammenfassen", "analyse", "analysis", "analyze", "translate", "translation", "timer",
                                            "reminder", "erinnerung"}); return words; }());
}

std::optional<QString> routerContentDraftPlatform(const QString& lowered)
{
    static const std::pair<const char*, const char*> platforms[] = {
        {"linkedin", "LinkedIn"}, {"instagram", "Instagram"}, {"twitter", "X/Twitter"},
        {"x.com", "X/Twitter"},   {"tweet", "X/Twitter"},     {"thread", "X/Twitter"},
    };
    for (const auto& [keyword, platform] : platforms) {
        if (TextMetrics::containsWholePhrase(lowered, QString::fromUtf8(keyword)))
            return QString::fromUtf8(platform);
    }
    if (routerContainsAnyKeyword(lowered, [] { static const QStringList words = routerWords({"social media", "social-media", "social platform", "social media platform", "social media plattform"}); return words; }()))
        return QStringLiteral("social media");
    return std::nullopt;
}

}  // namespace

// --- Names -------------------------------------------------------------------------------------------

namespace {
constexpr std::array<std::pair<IntentCategory, const char*>, 8> kRouterCategories{{
    {IntentCategory::message, "message"},
    {IntentCategory::promptEnhance, "promptEnhance"},
    {IntentCategory::rephrase, "rephrase"},
    {IntentCategory::coding, "coding"},
    {IntentCategory::tone, "tone"},
    {IntentCategory::format, "format"},
    {IntentCategory::meta, "meta"},
    {IntentCategory::none, "none"},
}};
}  // namespace

QString toString(IntentCategory category)
{
    for (const auto& [value, name] : kRouterCategories) {
        if (value == category)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<IntentCategory> intentCategoryFromString(const QString& raw)
{
    for (const auto& [value, name] : kRouterCategories) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

QString toString(IntentAction action)
{
    switch (action) {
    case IntentAction::defaultPolish: return QStringLiteral("defaultPolish");
    case IntentAction::enhancePrompt: return QStringLiteral("enhancePrompt");
    case IntentAction::rephraseSelection: return QStringLiteral("rephraseSelection");
    case IntentAction::composeMessage: return QStringLiteral("composeMessage");
    case IntentAction::buildCodingPrompt: return QStringLiteral("buildCodingPrompt");
    }
    return {};
}

QString toString(ScreenSummaryStructure structure)
{
    switch (structure) {
    case ScreenSummaryStructure::automatic: return QStringLiteral("automatic");
    case ScreenSummaryStructure::bullets: return QStringLiteral("bullets");
    case ScreenSummaryStructure::topThree: return QStringLiteral("topThree");
    case ScreenSummaryStructure::actionPoints: return QStringLiteral("actionPoints");
    }
    return {};
}

QString toString(ScreenSummaryDetailLevel level)
{
    switch (level) {
    case ScreenSummaryDetailLevel::automatic: return QStringLiteral("automatic");
    case ScreenSummaryDetailLevel::concise: return QStringLiteral("concise");
    case ScreenSummaryDetailLevel::detailed: return QStringLiteral("detailed");
    }
    return {};
}

IntentAction DetectedIntent::action() const
{
    switch (category) {
    case IntentCategory::message: return IntentAction::composeMessage;
    case IntentCategory::promptEnhance: return IntentAction::enhancePrompt;
    case IntentCategory::rephrase: return IntentAction::rephraseSelection;
    case IntentCategory::coding: return IntentAction::buildCodingPrompt;
    default: return IntentAction::defaultPolish;
    }
}

// --- The router ------------------------------------------------------------------------------------

const IntentRouter& IntentRouter::shared()
{
    static const IntentRouter instance;
    return instance;
}

DetectedIntent IntentRouter::detectIntent(const QString& transcript) const
{
    const QString lowered = routerLoweredComposed(transcript);
    const RouterPatterns& p = routerPatterns();
    // A message to a name however it is opened ("text Jonas thanks ...", "send Jonas a text ..."),
    // as the message detector reads it: its name ends where the message begins, which the
    // patterns below cannot tell ("text to Jonas thanks for the lift"), and it is found where they
    // find none ("tell Anna that ...").
    const std::optional<MultilingualCommandLexicon::MessageToName> named = MultilingualCommandLexicon::messageToNameSaid(transcript);
    const NamedPattern* hit = routerFirstMatching(p.message, lowered);
    // "tell me a joke", "can you tell us about Rome": a "tell" said to the speaker or the
    // assistant asks something of the assistant and sends no one a message.
    if (hit && hit->source == QLatin1String("tell") && !MultilingualCommandLexicon::tellsSomeone(lowered))
        hit = nullptr;
    if (hit) {
        if (named)
            return DetectedIntent{IntentCategory::message, 0.95, named->recipient, named->body, hit->source};
        return DetectedIntent{IntentCategory::message, 0.95, extractRecipient(transcript), extractBody(transcript), hit->source};
    }
    if (named)
        return DetectedIntent{IntentCategory::message, 0.95, named->recipient, named->body, QStringLiteral("message_to_name")};
    if (const PromptEnhanceIntentMatch match = PromptEnhanceIntentDetector::shared().detect(lowered); match.isMatch)
        return DetectedIntent{IntentCategory::promptEnhance, std::max(match.confidence, 0.8), std::nullopt, match.extractedBody,
                              QStringLiteral("prompt_enhance_intent_detector")};
    if (const NamedPattern* hit = routerFirstMatching(p.rephrase, lowered))
        return DetectedIntent{IntentCategory::rephrase, 0.9, std::nullopt, std::nullopt, hit->source};
    if (const NamedPattern* hit = routerFirstMatching(p.coding, lowered))
        return DetectedIntent{IntentCategory::coding, 0.9, std::nullopt, std::nullopt, hit->source};
    if (const auto keyword = routerFirstKeyword(lowered, [] { static const QStringList words = routerWords({"formell", "casual", "professionell", "freundlich", "höflich", "direkter"}); return words; }()))
        return DetectedIntent{IntentCategory::tone, 0.85, keyword, std::nullopt, keyword};
    if (const auto keyword = routerFirstKeyword(lowered, [] { static const QStringList words = routerWords({"lösche", "undo", "rückgängig", "stopp", "pause", "weiter"}); return words; }()))
        return DetectedIntent{IntentCategory::meta, 0.9, keyword, std::nullopt, keyword};
    if (const auto keyword = routerFirstKeyword(lowered, [] { static const QStringList words = routerWords({"aufzählung", "neue zeile", "neuer absatz", "liste", "bullet"}); return words; }()))
        return DetectedIntent{IntentCategory::format, 0.85, keyword, std::nullopt, keyword};
    return DetectedIntent::none();
}

std::optional<QString> IntentRouter::extractRecipient(const QString& original)
{
    for (const Regex& regex : routerPatterns().quotedRecipient) {
        const std::optional<RegexMatch> match = regex.firstMatch(original);
        if (!match || !match->hasGroup(1))
            continue;
        const QString name = TextTools::trimmedOf(match->captured(1), u"\"\u201E\u201C\u201D' ,.;:\t\n\r");
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

std::optional<QString> IntentRouter::extractBody(const QString& original)
{
    // The log names the delimiter and the body's length, never the dictated words.
    for (const char* delimiter : {" dass ", " das ", " that ", " saying ", " about ", " regarding ", " wegen ", " über "}) {
        const QString key = QString::fromUtf8(delimiter);
        const qsizetype at = original.indexOf(key, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        const QString body = TextTools::trimmedOfBlanks(original.mid(at + key.size()));
        if (body.isEmpty())
            continue;
        LogLine(QStringLiteral("[IntentRouter]"), QStringLiteral("🔍"))
            .text(QStringLiteral("extractBody: Found delimiter '%1' → bodyChars=%2").arg(key).arg(TextTools::graphemeCount(body)));
        return body;
    }
    if (const qsizetype comma = original.indexOf(QLatin1Char(',')); comma >= 0) {
        const QString body = TextTools::trimmed(original.mid(comma + 1));
        if (!body.isEmpty()) {
            LogLine(QStringLiteral("[IntentRouter]"), QStringLiteral("🔍"))
                .text(QStringLiteral("extractBody: Using comma fallback → bodyChars=%1").arg(TextTools::graphemeCount(body)));
            return body;
        }
    }
    LogLine(QStringLiteral("[IntentRouter]"), QStringLiteral("🔍")).text(QStringLiteral("extractBody: No delimiter found in text"));
    return std::nullopt;
}

ComposedTextCommandIntent IntentRouter::detectComposedTextCommand(const QString& command, const QString& defaultTranslationTargetLanguage) const
{
    const QString lowered = routerLoweredComposed(command);
    const TranslateIntent translate = TranslateIntentDetector::shared().parse(command, defaultTranslationTargetLanguage);
    const RephraseIntent rephrase = RephraseIntentDetector::shared().parse(command);

    QString normalized = lowered;
    normalized.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QChar(0x2013), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    normalized = TextTools::trimmed(routerPatterns().whitespaceRuns.replace(normalized, QStringLiteral(" ")));

    const std::optional<ScreenSummaryStructure> structure = routerStructureHint(normalized);
    const std::optional<ScreenSummaryDetailLevel> detail = routerDetailHint(lowered);
    const bool grammar = routerContainsAnyKeyword(
        lowered, {"grammar correct", "correct grammar", "grammar correction", "fix grammar", "fix the grammar", "correct the grammar",
                  "korrigiere die grammatik", "grammatik korrigieren", "verbessere die grammatik", "korrigier die grammatik",
                  "korrigiere den ausgewählten text", "korrigiere ausgewählten text", "korrigiere den markierten text",
                  "korrigiere markierten text", "corrige la grammaire", "corrige la gramatica", "corrige la gramática"});
    const std::optional<RephraseTonality> tone = routerToneHint(lowered);

    ComposedTextCommandIntent intent;
    intent.wantsTranslate = translate.isTranslate;
    if (translate.isTranslate)
        intent.targetLanguage = translate.targetLanguage;
    intent.wantsSummarize = routerSummarizeHint(lowered, structure.has_value() || detail.has_value());
    intent.wantsAnalyze = routerContainsAnyKeyword(
        lowered, {"analyze", "analyse", "analysis", "analyzing", "please analyze", "analysiere", "analysier", "analyse das", "analyze this",
                  "analyze this document", "analyze this screen", "what do you see on the screen", "what is on the screen",
                  "what's on the screen", "what is on my screen", "what's on my screen", "screen analysis", "analyser", "analyse ceci",
                  "analiza", "analizar", "analiza esto", "analiza este documento"});
    intent.wantsGrammarCorrect = grammar;
    intent.wantsRephrase = (rephrase.isRephrase && !grammar) || tone.has_value();
    if (tone)
        intent.tonality = toString(*tone);
    else if (rephrase.isRephrase && !grammar)
        intent.tonality = toString(rephrase.tonality);
    intent.wantsEmailStyle = routerContainsAnyKeyword(
        lowered, {"email", "e-mail", "mail", "nachricht", "reply", "antwort", "subject", "betreff", "schreib mir eine email",
                  "schreibe eine email", "schreibe eine e-mail", "schreibe eine ausführliche email", "schreibe eine ausfuhrliche email",
                  "write me an email", "write an email", "compose an email", "draft an email", "courriel", "e-mailer", "correo", "mensaje"});
    intent.wantsContentDraft = routerContentDraftHint(normalized);
    intent.contentDraftPlatform = routerContentDraftPlatform(lowered);
    intent.wantsHashtags = routerContainsAnyKeyword(lowered, [] { static const QStringList words = routerWords({"hashtag", "hashtags", "with hashtag", "with hashtags", "mit hashtag", "mit hashtags",
                                                        "use hashtags", "using hashtags", "nutze hashtags", "verwende hashtags"}); return words; }());
    intent.wantsEmojis = routerContainsAnyKeyword(lowered, [] { static const QStringList words = routerWords({"emoji", "emojis", "with emoji", "with emojis", "mit emoji", "mit emojis", "use emojis",
                                                      "using emojis", "nutze emojis", "verwende emojis"}); return words; }());
    intent.wantsQuotedPhrases = routerContainsAnyKeyword(
        lowered, {"in quotes", "put in quotes", "put that in quotes", "put this in quotes", "put the hook in quotes", "quoted",
                  "quotation marks", "in quotation marks", "double quotes", "anführungszeichen", "in anführungszeichen",
                  "setze in anführungszeichen", "schreibe in anführungszeichen"});
    intent.wantsListFormatting = SpokenListFormatting::hasExplicitListFormattingCommand(lowered);
    if (structure)
        intent.screenSummaryStructure = toString(*structure);
    if (detail)
        intent.screenSummaryDetailLevel = toString(*detail);
    return intent;
}

bool IntentRouter::isStandaloneDraftRequest(const ComposedTextCommandIntent& intent)
{
    return intent.wantsContentDraft && !intent.wantsTranslate && !intent.wantsSummarize && !intent.wantsAnalyze
        && !intent.wantsGrammarCorrect && !intent.wantsRephrase && !intent.wantsEmailStyle && !intent.tonality;
}

QString IntentRouter::processingStatusText(GeneralAssistantRequestKind kind)
{
    switch (kind) {
    case GeneralAssistantRequestKind::rewrite: return QStringLiteral("Rewriting...");
    case GeneralAssistantRequestKind::answer: return QStringLiteral("Working it out...");
    case GeneralAssistantRequestKind::generate: return QStringLiteral("Drafting...");
    }
    return {};
}

std::optional<GeneralAssistantRequestIntent> IntentRouter::detectGeneralAssistantRequest(const QString& command) const
{
    const QString trimmed = TextTools::trimmed(command);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lowered = routerLoweredComposed(trimmed);
    const auto containsAny = [&](std::initializer_list<const char*> phrases) {
        for (const char* phrase : phrases) {
            if (lowered.contains(QString::fromUtf8(phrase)))
                return true;
        }
        return false;
    };
    const auto beginsWithAny = [&](std::initializer_list<const char*> phrases) {
        for (const char* phrase : phrases) {
            if (lowered.startsWith(QString::fromUtf8(phrase)))
                return true;
        }
        return false;
    };
    const auto intent = [&](GeneralAssistantRequestKind kind) { return GeneralAssistantRequestIntent{kind, trimmed}; };
    if (containsAny({"rewrite this email draft", "rewrite this email", "rewrite this", "make this paragraph more engaging", "fix the grammar",
                     "improve the flow", "improve the flow of what i just said", "sound more professional", "sound more concise",
                     "schreib das professioneller", "mach das professioneller", "verbessere den text", "verbessere die grammatik",
                     "fix grammar"})
        || beginsWithAny({"rewrite ", "rewrite this ", "fix the grammar", "improve the flow"}))
        return intent(GeneralAssistantRequestKind::rewrite);
    if (containsAny({"what are the latest trends", "what are the latest trends in ai for small businesses", "explain ",
                     "explain quantum computing", "compare ", "compare wispr flow vs. willow voice", "compare wispr flow vs willow voice",
                     "summarize ", "summarise ", "summarize the key points", "summarize the key points from my last meeting notes",
                     "teach me ", "teach me the basics of prompt engineering", "what are common mistakes",
                     "what are common mistakes people make with dictation apps", "break down ",
                     "break down how large language models like you actually work", "latest trends in ai", "compare wispr flow", "erklär",
                     "erklaer", "vergleiche", "fass zusammen", "fasse zusammen", "teach me the basics"})
        || beginsWithAny({"explain ", "compare ", "summarize ", "summarise ", "teach me ", "break down "}))
        return intent(GeneralAssistantRequestKind::answer);
    if (containsAny({"brainstorm ", "give me creative title ideas", "title ideas", "help me outline", "outline a presentation",
                     "create a prioritized to-do list", "suggest a weekly schedule", "write a short sci-fi story",
                     "generate a witty linkedin post", "role-play as a career coach", "role-play as", "brainstorming",
                     "prioritized to-do list", "weekly schedule", "gib mir kreative titelideen", "hilf mir beim gliedern",
                     "hilf mir beim outline", "erstell mir eine priorisierte to-do-liste", "erstelle mir eine priorisierte to-do-liste",
                     "schlag mir einen wochenplan vor"})
        || beginsWithAny({"brainstorm ", "help me outline", "suggest a weekly schedule", "write a short ", "role-play as "}))
        return intent(GeneralAssistantRequestKind::generate);
    if (isStandaloneDraftRequest(detectComposedTextCommand(trimmed)))
        return intent(GeneralAssistantRequestKind::generate);
    return std::nullopt;
}

}  // namespace ploxen
