#include "platform/Regex.h"

#include "platform/Log.h"
#include "platform/RegexCaseClosure.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ploxen {

struct CompiledRegex {
    std::unique_ptr<icu::RegexPattern> pattern;
};

// One pattern and its options. The compiled pattern is made on first use, by one thread at a
// time under the slot's lock, and may be let go at rest and made again; whether the pattern
// compiles at all is settled by its first compile, and an error is kept.
struct RegexSlot : std::enable_shared_from_this<RegexSlot> {
    enum class State { unknown, valid, invalid };

    RegexSlot(QString pattern, Regex::Options regexOptions);
    ~RegexSlot();
    RegexSlot(const RegexSlot&) = delete;
    RegexSlot& operator=(const RegexSlot&) = delete;

    // The compiled pattern, compiled now when there is none; empty when the pattern is invalid.
    std::shared_ptr<const CompiledRegex> acquire();

    const QString source;
    const Regex::Options options;
    std::atomic<State> state{State::unknown};
    std::mutex mutex;
    std::shared_ptr<const CompiledRegex> compiled;  // under mutex
    QString error;                                  // under mutex; set once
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
    std::map<std::pair<QString, int>, std::shared_ptr<RegexSlot>> entries;
};

Cache& cache()
{
    static Cache c;
    return c;
}

// Every object of a kind alive, so that a release reaches them all: every slot (also those the
// cache has dropped but a Regex still holds) and every thread's matchers. Never destroyed: slots
// and threads may end after static destruction began.
template <typename T>
struct LiveObjects {
    std::mutex mutex;
    std::unordered_set<T*> all;  // under mutex

    static LiveObjects& instance()
    {
        static auto* objects = new LiveObjects;
        return *objects;
    }
    static void add(T* object)
    {
        LiveObjects& objects = instance();
        std::lock_guard lock(objects.mutex);
        objects.all.insert(object);
    }
    static void remove(T* object)
    {
        LiveObjects& objects = instance();
        std::lock_guard lock(objects.mutex);
        objects.all.erase(object);
    }
};

// Bumped by each release: a thread's matchers made before it are not kept.
std::atomic<std::uint64_t>& releaseGeneration()
{
    static std::atomic<std::uint64_t> generation{0};
    return generation;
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

using MatcherMap = std::unordered_map<const CompiledRegex*, ThreadMatcherEntry>;

// One thread's matchers. Its lock is held only to take an entry out or put one back, never while
// matching, so that a release on another thread can empty it at any time.
struct MatcherPool {
    MatcherPool();
    ~MatcherPool();
    MatcherPool(const MatcherPool&) = delete;
    MatcherPool& operator=(const MatcherPool&) = delete;

    std::mutex mutex;
    std::uint64_t generation = 0;  // under mutex; the release its entries date from
    MatcherMap entries;            // under mutex
};

MatcherPool::MatcherPool()
{
    LiveObjects<MatcherPool>::add(this);
}

MatcherPool::~MatcherPool()
{
    LiveObjects<MatcherPool>::remove(this);
}

// A matcher of this thread for the slot's compiled pattern (compiled now if it was let go), set
// on `subject` (which must outlive its use); handed back to the thread's pool when the lease ends,
// detached from the subject, unless a release came in between: then it is dropped. Matching never
// calls out, so one matcher is never used twice at once on its thread.
class MatcherLease {
public:
    MatcherLease(RegexSlot& slot, const icu::UnicodeString& subject)
    {
        thread_local MatcherPool pool;
        pool_ = &pool;
        // Read before the pattern is taken from its slot: a release drops the slots' patterns
        // before it bumps the generation, so a pattern taken before a release always carries an
        // older generation and is not kept past it.
        generation_ = releaseGeneration().load(std::memory_order_acquire);
        std::shared_ptr<const CompiledRegex> compiled = slot.acquire();
        if (!compiled)
            return;
        MatcherMap stale;
        {
            std::lock_guard lock(pool.mutex);
            if (pool.generation < generation_) {
                stale.swap(pool.entries);
                pool.generation = generation_;
            }
            if (auto it = pool.entries.find(compiled.get()); it != pool.entries.end()) {
                entry_ = std::move(it->second);
                pool.entries.erase(it);
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        if (entry_.matcher) {
            entry_.matcher->reset(subject);
        } else {
            entry_.pattern = std::move(compiled);
            entry_.matcher.reset(entry_.pattern->pattern->matcher(subject, status));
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
        std::lock_guard lock(pool_->mutex);
        if (pool_->generation != generation_ || releaseGeneration().load(std::memory_order_acquire) != generation_)
            return;  // let go with the lease
        if (pool_->entries.size() >= kThreadMatcherLimit)
            pool_->entries.clear();
        const CompiledRegex* key = entry_.pattern.get();
        pool_->entries.emplace(key, std::move(entry_));
    }
    MatcherLease(const MatcherLease&) = delete;
    MatcherLease& operator=(const MatcherLease&) = delete;

    icu::RegexMatcher* get() const { return entry_.matcher.get(); }

private:
    MatcherPool* pool_ = nullptr;
    std::uint64_t generation_ = 0;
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

RegexSlot::RegexSlot(QString pattern, Regex::Options regexOptions)
    : source(std::move(pattern))
    , options(regexOptions)
{
    LiveObjects<RegexSlot>::add(this);
}

RegexSlot::~RegexSlot()
{
    LiveObjects<RegexSlot>::remove(this);
}

std::shared_ptr<const CompiledRegex> RegexSlot::acquire()
{
    std::lock_guard lock(mutex);
    if (compiled || state.load(std::memory_order_relaxed) == State::invalid)
        return compiled;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> pattern;
    // The sets of a case-insensitive pattern are handed to ICU already closed over case, which ICU
    // would otherwise work out again at every compile; should that form not compile, the pattern
    // as written is compiled (and reports its own error).
    if (!(options & (Regex::IgnoreMetacharacters | Regex::AllowCommentsAndWhitespace))) {
        const QString closed = RegexCaseClosure::closedPattern(source, options.testFlag(Regex::CaseInsensitive));
        if (closed != source)
            pattern.reset(icu::RegexPattern::compile(alias(closed), icuFlags(options), parseError, status));
        if (U_FAILURE(status) || !pattern) {
            pattern.reset();
            status = U_ZERO_ERROR;
            parseError = {};
        }
    }
    if (!pattern)
        pattern.reset(icu::RegexPattern::compile(alias(source), icuFlags(options), parseError, status));
    if (U_FAILURE(status) || !pattern) {
        // A pattern that compiled once and fails now (out of memory) is not marked invalid: it
        // matches nothing this time and compiles again at its next use.
        if (state.load(std::memory_order_relaxed) == State::valid)
            return {};
        error = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(u_errorName(status))).arg(parseError.offset);
        state.store(State::invalid, std::memory_order_release);
        LogLine("[Regex]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Pattern does not compile"))
            .kv(QStringLiteral("error"), error);
        return {};
    }
    auto shared = std::make_shared<CompiledRegex>();
    shared->pattern = std::move(pattern);
    compiled = std::move(shared);
    state.store(State::valid, std::memory_order_release);
    return compiled;
}

Regex::Regex(const QString& pattern, Options options)
{
    auto& c = cache();
    auto key = std::make_pair(pattern, static_cast<int>(options.toInt()));
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.entries.find(key); it != c.entries.end()) {
            slot_ = it->second;
        } else {
            if (c.entries.size() >= kCacheLimit)
                c.entries.clear();
            slot_ = std::make_shared<RegexSlot>(pattern, options);
            c.entries.emplace(key, slot_);
        }
    }
    // A new pattern compiles at once, so that whether it is valid is known (and an error logged)
    // where it is made; one let go at rest compiles at its next use.
    if (slot_->state.load(std::memory_order_acquire) != RegexSlot::State::unknown)
        return;
    slot_->acquire();
    // An invalid pattern is not shared: each place that makes one hears of its error.
    if (!isValid()) {
        std::lock_guard lock(c.mutex);
        if (auto it = c.entries.find(key); it != c.entries.end() && it->second == slot_)
            c.entries.erase(it);
    }
}

bool Regex::isValid() const
{
    return slot_->state.load(std::memory_order_acquire) == RegexSlot::State::valid;
}

QString Regex::errorString() const
{
    std::lock_guard lock(slot_->mutex);
    return slot_->error;
}

QString Regex::pattern() const
{
    return slot_->source;
}

std::size_t Regex::releaseCompiledPatterns()
{
    // Destroyed once every lock is let go: freeing a few thousand ICU objects takes a while.
    std::vector<std::shared_ptr<const CompiledRegex>> patterns;
    std::vector<MatcherMap> matchers;
    {
        auto& slots = LiveObjects<RegexSlot>::instance();
        std::lock_guard lock(slots.mutex);
        patterns.reserve(slots.all.size());
        for (RegexSlot* slot : slots.all) {
            std::lock_guard slotLock(slot->mutex);
            if (slot->compiled)
                patterns.push_back(std::move(slot->compiled));
        }
    }
    const std::uint64_t generation = releaseGeneration().fetch_add(1, std::memory_order_acq_rel) + 1;
    {
        auto& pools = LiveObjects<MatcherPool>::instance();
        std::lock_guard lock(pools.mutex);
        for (MatcherPool* pool : pools.all) {
            std::lock_guard poolLock(pool->mutex);
            if (pool->generation < generation) {
                matchers.push_back(std::move(pool->entries));
                pool->entries.clear();
                pool->generation = generation;
            }
        }
    }
    return patterns.size();
}

std::size_t Regex::compileReleasedPatterns()
{
    // Compiled outside the live slots' lock: a slot alive now stays alive while it is compiled,
    // and one whose last Regex is going is skipped.
    std::vector<std::shared_ptr<RegexSlot>> slots;
    {
        auto& live = LiveObjects<RegexSlot>::instance();
        std::lock_guard lock(live.mutex);
        slots.reserve(live.all.size());
        for (RegexSlot* slot : live.all) {
            if (slot->state.load(std::memory_order_acquire) != RegexSlot::State::valid)
                continue;
            if (auto alive = slot->weak_from_this().lock())
                slots.push_back(std::move(alive));
        }
    }
    std::size_t compiled = 0;
    for (const auto& slot : slots) {
        bool empty = false;
        {
            std::lock_guard lock(slot->mutex);
            empty = !slot->compiled;
        }
        if (empty && slot->acquire())
            ++compiled;
    }
    return compiled;
}

bool Regex::matches(const QString& text, qsizetype from) const
{
    return firstMatch(text, from).has_value();
}

std::optional<RegexMatch> Regex::firstMatch(const QString& text, qsizetype from) const
{
    if (from < 0 || from > text.size())
        return std::nullopt;
    const icu::UnicodeString subject = alias(text);
    const MatcherLease lease(*slot_, subject);
    icu::RegexMatcher* matcher = lease.get();
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const bool found = matcher->find(static_cast<int64_t>(from), status);
    if (status == U_REGEX_TIME_OUT) {
        logTimeout(slot_->source, text.size());
        return std::nullopt;
    }
    if (!found || U_FAILURE(status))
        return std::nullopt;
    return matchFrom(*matcher, text);
}

QList<RegexMatch> Regex::allMatches(const QString& text) const
{
    QList<RegexMatch> out;
    const icu::UnicodeString subject = alias(text);
    const MatcherLease lease(*slot_, subject);
    icu::RegexMatcher* matcher = lease.get();
    if (!matcher)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status))
        out << matchFrom(*matcher, text);
    if (status == U_REGEX_TIME_OUT) {
        logTimeout(slot_->source, text.size());
        return {};
    }
    return out;
}

bool Regex::mayMatchAtStartOfTextBeginningWith(const QString& start) const
{
    const icu::UnicodeString subject = alias(start);
    const MatcherLease lease(*slot_, subject);
    icu::RegexMatcher* matcher = lease.get();
    // A pattern that did not compile this time may match once it does.
    if (!matcher)
        return isValid();
    UErrorCode status = U_ZERO_ERROR;
    const bool found = matcher->lookingAt(status);
    return found || U_FAILURE(status) || matcher->hitEnd();
}

std::optional<QString> Regex::replaceImpl(const QString& text, const QString& replacement, bool all) const
{
    const icu::UnicodeString subject = alias(text);
    const MatcherLease lease(*slot_, subject);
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
        logTimeout(slot_->source, text.size());
        return std::nullopt;
    }
    if (U_FAILURE(status)) {
        LogLine("[Regex]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Replacement failed"))
            .kv(QStringLiteral("pattern"), slot_->source.left(80))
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
