#include "platform/Regex.h"

#include "platform/Log.h"
#include "platform/RegexCaseClosure.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

namespace ploxen {

struct CompiledRegex {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// Patterns built from user text (dictionary terms and the like) would grow the cache without
// bound; past this size it starts again.
constexpr std::size_t kCacheLimit = 1024;

uint32_t icuFlags(Regex::Options options)
{
    uint32_t flags = 0;
    if (options & Regex::CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & Regex::AllowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    if (options & Regex::DotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & Regex::AnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & Regex::UseUnicodeWordBoundaries)
        flags |= UREGEX_UWORD;
    if (options & Regex::IgnoreMetacharacters)
        flags |= UREGEX_LITERAL;
    return flags;
}

icu::UnicodeString alias(const QString& text)
{
    // Read-only alias: no copy of the subject for each match. The length is given, so the text need
    // not end in a null (utf16() would copy a literal's text to add one).
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.constData()), static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

struct Cache {
    std::mutex mutex;
    std::map<std::pair<QString, int>, std::shared_ptr<const CompiledRegex>> entries;
};

Cache& cache()
{
    static Cache c;
    return c;
}

void logTimeout(const QString& pattern, qsizetype length)
{
    LogLine("[Regex]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Match time limit reached; treated as no match"))
        .kv(QStringLiteral("pattern"), pattern.left(80))
        .kv(QStringLiteral("textLength"), static_cast<qint64>(length));
}

// Making a matcher allocates its state and backtracking stack; the text rules run hundreds of
// patterns per dictation, so each thread keeps its matchers and only resets them onto a new text.
// An entry holds its pattern alive, so a matcher never outlives the pattern it was made from.
struct ThreadMatcherEntry {
    std::shared_ptr<const CompiledRegex> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
};

constexpr std::size_t kThreadMatcherLimit = 512;

// A matcher of this thread for `compiled`, set on `subject` (which must outlive its use); handed
// back to the thread's pool when the lease ends, detached from the subject. Matching never calls
// out, so one matcher is never used twice at once on its thread.
class MatcherLease {
public:
    MatcherLease(const std::shared_ptr<const CompiledRegex>& compiled, const icu::UnicodeString& subject)
    {
        thread_local std::unordered_map<const CompiledRegex*, ThreadMatcherEntry> pool;
        pool_ = &pool;
        UErrorCode status = U_ZERO_ERROR;
        if (auto it = pool.find(compiled.get()); it != pool.end()) {
            entry_ = std::move(it->second);
            pool.erase(it);
            entry_.matcher->reset(subject);
        } else {
            entry_.pattern = compiled;
            entry_.matcher.reset(compiled->pattern->matcher(subject, status));
            if (U_FAILURE(status)) {
                entry_.matcher.reset();
                return;
            }
        }
        entry_.matcher->setTimeLimit(Regex::timeLimitSteps(subject.length()), status);
    }
    ~MatcherLease()
    {
        if (!entry_.matcher)
            return;
        static const icu::UnicodeString kDetached;
        entry_.matcher->reset(kDetached);
        if (pool_->size() >= kThreadMatcherLimit)
            pool_->clear();
        const CompiledRegex* key = entry_.pattern.get();
        pool_->emplace(key, std::move(entry_));
    }
    MatcherLease(const MatcherLease&) = delete;
    MatcherLease& operator=(const MatcherLease&) = delete;

    icu::RegexMatcher* get() const { return entry_.matcher.get(); }

private:
    std::unordered_map<const CompiledRegex*, ThreadMatcherEntry>* pool_ = nullptr;
    ThreadMatcherEntry entry_;
};

RegexMatch matchFrom(const icu::RegexMatcher& matcher, const QString& subject)
{
    RegexMatch match;
    match.subject = subject;
    const int32_t groups = matcher.groupCount();
    for (int32_t g = 0; g <= groups; ++g) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t s = matcher.start(g, status);
        const int32_t e = matcher.end(g, status);
        match.starts << (U_SUCCESS(status) ? s : -1);
        match.ends << (U_SUCCESS(status) ? e : -1);
    }
    return match;
}

}  // namespace

QString RegexMatch::captured(int group) const
{
    if (!hasGroup(group))
        return {};
    return subject.mid(starts[group], ends[group] - starts[group]);
}

Regex::Regex(const QString& pattern, Options options)
    : source_(pattern)
{
    auto& c = cache();
    const auto key = std::make_pair(pattern, static_cast<int>(options.toInt()));
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.entries.find(key); it != c.entries.end()) {
            pattern_ = it->second;
            return;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled;
    // The sets of a case-insensitive pattern are handed to ICU already closed over case, which ICU
    // would otherwise work out again at every compile; should that form not compile, the pattern
    // as written is compiled (and reports its own error).
    if (!(options & (IgnoreMetacharacters | AllowCommentsAndWhitespace))) {
        const QString closed = RegexCaseClosure::closedPattern(pattern, options.testFlag(CaseInsensitive));
        if (closed != pattern)
            compiled.reset(icu::RegexPattern::compile(alias(closed), icuFlags(options), parseError, status));
        if (U_FAILURE(status) || !compiled) {
            compiled.reset();
            status = U_ZERO_ERROR;
            parseError = {};
        }
    }
    if (!compiled)
        compiled.reset(icu::RegexPattern::compile(alias(pattern), icuFlags(options), parseError, status));
    if (U_FAILURE(status) || !compiled) {
        error_ = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(u_errorName(status))).arg(parseError.offset);
        LogLine("[Regex]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Pattern does not compile"))
            .kv(QStringLiteral("error"), error_);
        return;
    }
    auto shared = std::make_shared<CompiledRegex>();
    shared->pattern = std::move(compiled);
    std::lock_guard lock(c.mutex);
    if (c.entries.size() >= kCacheLimit)
        c.entries.clear();
    pattern_ = c.entries.emplace(key, std::move(shared)).first->second;
}

bool Regex::matches(const QString& text, qsizetype from) const
{
    return firstMatch(text, from).has_value();
}

std::optional<RegexMatch> Regex::firstMatch(const QString& text, qsizetype from) const
{
    if (!pattern_ || from < 0 || from > text.size())
        return std::nullopt;
    const icu::UnicodeString subject = alias(text);
    const MatcherLease lease(pattern_, subject);
    icu::RegexMatcher* matcher = lease.get();
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const bool found = matcher->find(static_cast<int64_t>(from), status);
    if (status == U_REGEX_TIME_OUT) {
        logTimeout(source_, text.size());
        return std::nullopt;
    }
    if (!found || U_FAILURE(status))
        return std::nullopt;
    return matchFrom(*matcher, text);
}

QList<RegexMatch> Regex::allMatches(const QString& text) const
{
    QList<RegexMatch> out;
    if (!pattern_)
        return out;
    const icu::UnicodeString subject = alias(text);
    const MatcherLease lease(pattern_, subject);
    icu::RegexMatcher* matcher = lease.get();
    if (!matcher)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status))
        out << matchFrom(*matcher, text);
    if (status == U_REGEX_TIME_OUT) {
        logTimeout(source_, text.size());
        return {};
    }
    return out;
}

std::optional<QString> Regex::replaceImpl(const QString& text, const QString& replacement, bool all) const
{
    if (!pattern_)
        return std::nullopt;
    const icu::UnicodeString subject = alias(text);
    const MatcherLease lease(pattern_, subject);
    icu::RegexMatcher* matcher = lease.get();
    if (!matcher)
        return std::nullopt;
    // Our own find loop rather than RegexMatcher::replaceAll: replaceAll drops the find status, so a
    // time-out there silently ends the replacing half-way and hands back a half-replaced text.
    const icu::UnicodeString replacementText = alias(replacement);
    icu::UnicodeString result;
    UErrorCode status = U_ZERO_ERROR;
    bool found = matcher->find(status);
    // Most patterns find nothing in most texts: then the text itself comes back, not a copy.
    if (!found && U_SUCCESS(status))
        return text;
    for (; found && U_SUCCESS(status); found = matcher->find(status)) {
        matcher->appendReplacement(result, replacementText, status);
        if (U_FAILURE(status) || !all)
            break;
    }
    if (status == U_REGEX_TIME_OUT) {
        logTimeout(source_, text.size());
        return std::nullopt;
    }
    if (U_FAILURE(status)) {
        LogLine("[Regex]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Replacement failed"))
            .kv(QStringLiteral("pattern"), source_.left(80))
            .kv(QStringLiteral("error"), QString::fromLatin1(u_errorName(status)));
        return std::nullopt;
    }
    matcher->appendTail(result);
    return fromIcu(result);
}

QString Regex::replace(const QString& text, const QString& replacement) const
{
    return replaceImpl(text, replacement, true).value_or(text);
}

QString Regex::replaceFirst(const QString& text, const QString& replacement) const
{
    return replaceImpl(text, replacement, false).value_or(text);
}

std::optional<QString> Regex::tryReplace(const QString& text, const QString& replacement) const
{
    return replaceImpl(text, replacement, true);
}

int Regex::timeLimitSteps(qsizetype textLength)
{
    const qsizetype steps = kTimeLimitSteps + textLength / kCharactersPerExtraStep;
    return static_cast<int>(std::min<qsizetype>(steps, std::numeric_limits<int>::max()));
}

QString Regex::escapedPattern(const QString& text)
{
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}-/#&~ ");
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        if (special.contains(c)) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.isSpace() || c.unicode() == 0x200E || c.unicode() == 0x200F) {
            // Pattern white space is dropped where the pattern allows comments and white space;
            // spelled as a code point it stays literal in every mode.
            out += QStringLiteral("\\x{%1}").arg(c.unicode(), 0, 16);
        } else {
            out += c;
        }
    }
    return out;
}

QString Regex::escapedTemplate(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('$'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

}  // namespace ploxen
