/*
 * Remembers the latest delivered texts for one scope at a time and checks whether the text before
 * a cursor still ends with them. Recording validates, prunes by age, switches scope if needed,
 * appends and then trims to capacity. A query prunes the same way, then matches the turns
 * backwards from the cursor; a failed match or another scope empties the buffer, so asking can
 * change state. One mutex guards scope and turns together. The pruning, trimming and clearing
 * steps must not take it themselves, since a std::mutex cannot be locked twice by one thread.
 */
#include "delivery/RecentDictationDecisionBuffer.h"

#include "input/capture/CapturedTextLength.h"
#include "platform/Clock.h"

#include <QHashFunctions>
#include <QTextBoundaryFinder>

#include <vector>

namespace ploxen {

namespace {

using CapturedTextLength::graphemeCount;

bool isBlank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

// Start offsets of every character of `text`, followed by its length: character i spans
// [bounds[i], bounds[i + 1]).
std::vector<qsizetype> characterBounds(const QString& text)
{
    // The leading 0 means an empty text still has one bound, which puts the cursor at 0. "e" +
    // U+0301 + "x" gives {0, 2, 3}: two characters in three UTF-16 units.
    std::vector<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        bounds.push_back(finder.position());
    // The last bound must equal the text's length, or a stretch ending at the cursor would miss
    // its tail.
    if (bounds.back() != text.size())
        bounds.push_back(text.size());
    return bounds;
}

// Decoding to UCS-4 judges a character outside the BMP as one code point, not by half a surrogate
// pair.
bool isWhiteSpaceCharacter(QStringView character)
{
    // A character is white space when its base is: "\r\n" counts, like a lone space or newline.
    return !character.isEmpty() && QChar::isSpace(character.toString().toUcs4().constFirst());
}

// Surrogates also lie above U+0300, so a character outside the BMP makes this false.
bool isBelowCombiningMarks(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return false;
    }
    return true;
}

// Text read back from another application may be composed differently than the text we
// delivered; canonically equivalent texts are the same words.
bool sameText(QStringView visible, const QString& turnText)
{
    if (visible == turnText)
        return true;
    if (isBelowCombiningMarks(visible) && isBelowCombiningMarks(turnText))
        return false;  // nothing there has another composition
    // U+00E9 and "e" + U+0301 differ unit by unit, but both become U+00E9 here. Normalizing
    // allocates, so it comes after the two cheap tests.
    return visible.toString().normalized(QString::NormalizationForm_C) == turnText.normalized(QString::NormalizationForm_C);
}

}  // namespace

std::optional<RecentDictationDecisionBuffer::Scope> RecentDictationDecisionBuffer::Scope::make(
    const std::optional<QString>& bundleIdentifier, qint32 processIdentifier, const std::optional<QString>& windowTitle)
{
    if (isBlank(bundleIdentifier) || processIdentifier < 1 || isBlank(windowTitle))
        return std::nullopt;
    return Scope{*bundleIdentifier, processIdentifier, *windowTitle};
}

int RecentDictationDecisionBuffer::EligibleTrailingBlock::replacementCharacterCount() const
{
    // Counts the white space between and after the turns too: "one two " gives 8, although the two
    // turns hold 6 characters.
    return graphemeCount(visibleText);
}

RecentDictationDecisionBuffer::RecentDictationDecisionBuffer(const Clock& clock) : clock_(clock) {}

RecentDictationDecisionBuffer::RecentDictationDecisionBuffer() : RecentDictationDecisionBuffer(Clock::system()) {}

bool RecentDictationDecisionBuffer::recordExternalDelivery(const QString& text, const Scope& scope, bool isFinalized,
                                                           bool wasSuccessful, Date deliveredAt)
{
    if (!isFinalized || !wasSuccessful || !isValidText(text))
        return false;
    // A turn without a real date could never expire, nor be ordered against the others.
    if (!deliveredAt.isFinite())
        return false;

    const std::lock_guard guard(lock_);
    // Ages are measured against the new delivery, so turns stamped later than it go as well as
    // expired ones. What stays is ordered by delivery time. If nothing stays, scope_ is cleared
    // too and set again just below.
    pruneExpiredTurns(deliveredAt);
    if (!scope_ || *scope_ != scope) {
        turns_.clear();
        scope_ = scope;
    }
    turns_.append(Turn{text, deliveredAt});
    enforceCapacity();
    return true;
}

bool RecentDictationDecisionBuffer::recordExternalDelivery(const QString& text, const Scope& scope, bool isFinalized,
                                                           bool wasSuccessful)
{
    return recordExternalDelivery(text, scope, isFinalized, wasSuccessful, clockNow());
}

std::optional<RecentDictationDecisionBuffer::EligibleTrailingBlock> RecentDictationDecisionBuffer::eligibleTrailingBlock(
    const Scope& scope, const QString& visibleTextBeforeCursor, Date now)
{
    const std::lock_guard guard(lock_);
    pruneExpiredTurns(now);
    if (turns_.isEmpty())
        return std::nullopt;
    // Asking from another window forgets the turns for good; going back to the first window does
    // not revive them.
    if (!scope_ || *scope_ != scope) {
        resetLocked();
        return std::nullopt;
    }

    const std::vector<qsizetype> bounds = characterBounds(visibleTextBeforeCursor);
    // The cursor, as the number of characters before it.
    std::size_t cursor = bounds.size() - 1;
    const auto stretch = [&](std::size_t from, std::size_t to) {
        return QStringView(visibleTextBeforeCursor).mid(bounds[from], bounds[to] - bounds[from]);
    };

    // Newest turn first. With turns "one", "two" and the text "x one two ", the cursor starts at
    // 10, skips a space to 9, matches "two" down to 6, skips to 5 and matches "one" down to 2,
    // which leaves "one two " as the block.
    for (auto turn = turns_.crbegin(); turn != turns_.crend(); ++turn) {
        const std::size_t length = static_cast<std::size_t>(graphemeCount(turn->text));
        while (true) {
            // The match is tried before white space is skipped, so a turn that itself ends in a
            // newline can still match whole. The length test also keeps the unsigned subtraction
            // from wrapping. Turns may touch: "onetwo" matches as well.
            if (cursor >= length && sameText(stretch(cursor - length, cursor), turn->text)) {
                cursor -= length;
                break;
            }
            // Testing for 0 first keeps cursor - 1 from wrapping. Any other character, such as the
            // "!" in "one two!", ends the search and drops every turn.
            if (cursor == 0 || !isWhiteSpaceCharacter(stretch(cursor - 1, cursor))) {
                resetLocked();
                return std::nullopt;
            }
            --cursor;
        }
    }
    // bounds turns the character index back into the UTF-16 offset that mid() needs.
    return EligibleTrailingBlock{turns_, visibleTextBeforeCursor.mid(bounds[cursor])};
}

std::optional<RecentDictationDecisionBuffer::EligibleTrailingBlock> RecentDictationDecisionBuffer::eligibleTrailingBlock(
    const Scope& scope, const QString& visibleTextBeforeCursor)
{
    return eligibleTrailingBlock(scope, visibleTextBeforeCursor, clockNow());
}

void RecentDictationDecisionBuffer::reset()
{
    const std::lock_guard guard(lock_);
    resetLocked();
}

std::optional<RecentDictationDecisionBuffer::Scope> RecentDictationDecisionBuffer::scope() const
{
    const std::lock_guard guard(lock_);
    return scope_;
}

QList<RecentDictationDecisionBuffer::Turn> RecentDictationDecisionBuffer::turns() const
{
    const std::lock_guard guard(lock_);
    return turns_;
}

bool RecentDictationDecisionBuffer::isValidText(const QString& text)
{
    // Trimming serves only the blank test; white space at the ends counts towards the limit, and
    // exactly 800 characters pass.
    return !text.trimmed().isEmpty() && graphemeCount(text) <= maximumTextCharacterCount;
}

void RecentDictationDecisionBuffer::pruneExpiredTurns(Date now)
{
    turns_.removeIf([now](const Turn& turn) {
        const double age = now.secondsSince(turn.deliveredAt);
        // A turn from the future (the clock was set back) is as untrustworthy as an old one; so is
        // an age that is no number at all.
        return !(age >= 0 && age <= timeToLive);
    });
    // Keeps the rule that a scope is held only while there are turns for it.
    if (turns_.isEmpty())
        scope_.reset();
}

void RecentDictationDecisionBuffer::enforceCapacity()
{
    while (turns_.size() > maximumTurnCount)
        turns_.removeFirst();

    // Three turns of 300 characters make 900, so the oldest goes and 600 remain.
    int totalCharacters = 0;
    for (const Turn& turn : turns_)
        totalCharacters += graphemeCount(turn.text);
    // The newest turn always stays; it is valid on its own.
    while (totalCharacters > maximumTextCharacterCount && turns_.size() >= 2) {
        totalCharacters -= graphemeCount(turns_.constFirst().text);
        turns_.removeFirst();
    }
}

void RecentDictationDecisionBuffer::resetLocked()
{
    scope_.reset();
    turns_.clear();
}

Date RecentDictationDecisionBuffer::clockNow() const { return Date::fromDateTime(clock_.wallNow()); }

// Hashes the same three fields that equality compares, so equal scopes get equal hashes for the
// same seed.
size_t qHash(const RecentDictationDecisionBuffer::Scope& scope, size_t seed) noexcept
{
    return qHashMulti(seed, scope.bundleIdentifier, scope.processIdentifier, scope.windowTitle);
}

}  // namespace ploxen
