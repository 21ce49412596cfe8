#pragma once

// The last few dictations delivered into one window of another application and verified there,
// so that a later decision ("actually, make that ...") can replace the whole trailing block in one
// step. It answers one question: does the text in front of the cursor still end with exactly those
// dictations? Anything else there, or another window, voids the memory.
//
// Characters are user-perceived characters (grapheme clusters); white space is the Unicode set,
// newlines included. Nothing is persisted. Every public operation takes the buffer's lock, so it
// may be called from any thread, although the delivery flows use it from the main thread.

#include "platform/Date.h"

#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace ploxen {

class Clock;

class RecentDictationDecisionBuffer {
public:
    static constexpr int maximumTurnCount = 5;
    // Per turn, and for all turns together.
    static constexpr int maximumTextCharacterCount = 800;
    static constexpr double timeToLive = 600;  // seconds

    // The window the turns were delivered into. Unlike ExactTextReplacementTarget the values are
    // kept exactly as given (untrimmed) and this application's own id is not refused.
    struct Scope {
        QString bundleIdentifier;
        qint32 processIdentifier = 0;
        QString windowTitle;

        // None when the identifier or title is absent or blank, or the process id is below 1.
        static std::optional<Scope> make(const std::optional<QString>& bundleIdentifier, qint32 processIdentifier,
                                         const std::optional<QString>& windowTitle);

        friend bool operator==(const Scope&, const Scope&) = default;
    };

    struct Turn {
        QString text;  // exactly as delivered
        Date deliveredAt;

        friend bool operator==(const Turn&, const Turn&) = default;
    };

    struct EligibleTrailingBlock {
        QList<Turn> turns;    // every turn held at the query, oldest first
        QString visibleText;  // from the first character of the oldest turn up to the cursor

        // How many characters before the cursor a replacement removes.
        int replacementCharacterCount() const;

        friend bool operator==(const EligibleTrailingBlock&, const EligibleTrailingBlock&) = default;
    };

    // `clock` supplies the time for the overloads that take none; it must outlive the buffer.
    explicit RecentDictationDecisionBuffer(const Clock& clock);
    RecentDictationDecisionBuffer();  // on the system clock

    RecentDictationDecisionBuffer(const RecentDictationDecisionBuffer&) = delete;
    RecentDictationDecisionBuffer& operator=(const RecentDictationDecisionBuffer&) = delete;

    // Records a delivery that was finalized, successful and read back at the target. False, with
    // nothing changed, for anything else: either flag false, a blank text, a text over 800
    // characters, or a delivery time that is not a finite date. A different scope first drops
    // every turn of the old one.
    bool recordExternalDelivery(const QString& text, const Scope& scope, bool isFinalized, bool wasSuccessful,
                                Date deliveredAt);
    bool recordExternalDelivery(const QString& text, const Scope& scope, bool isFinalized, bool wasSuccessful);

    // The turns and the stretch of `visibleTextBeforeCursor` they cover, when that text ends with
    // every held turn, oldest first, separated and followed by white space only. When it does not,
    // or the scope differs, the buffer forgets everything and yields nothing.
    std::optional<EligibleTrailingBlock> eligibleTrailingBlock(const Scope& scope, const QString& visibleTextBeforeCursor,
                                                               Date now);
    std::optional<EligibleTrailingBlock> eligibleTrailingBlock(const Scope& scope, const QString& visibleTextBeforeCursor);

    void reset();

    // A copy of what is held, for diagnostics and tests.
    std::optional<Scope> scope() const;
    QList<Turn> turns() const;

private:
    static bool isValidText(const QString& text);
    // The steps below expect the lock to be held.
    void pruneExpiredTurns(Date now);
    void enforceCapacity();
    void resetLocked();
    Date clockNow() const;

    const Clock& clock_;
    mutable std::mutex lock_;
    std::optional<Scope> scope_;
    QList<Turn> turns_;
};

size_t qHash(const RecentDictationDecisionBuffer::Scope& scope, size_t seed = 0) noexcept;

}  // namespace ploxen
