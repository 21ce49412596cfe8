#pragma once

// The accessibility interface of the desktop over AT-SPI2, spoken directly over D-Bus: the
// session bus names the accessibility bus (org.a11y.Bus GetAddress), whose registry lists the
// accessible applications. AT-SPI counts text offsets in code points; this layer converts them
// to and from UTF-16 so that callers see QString indices (Qt applications already count UTF-16
// units, against the AT-SPI rule, and are left as they are). Main thread only; every call blocks
// for at most a short timeout.

#include "platform/Accessibility.h"
#include "platform/Clock.h"

#include <QDBusConnection>
#include <QRect>
#include <QHash>
#include <QObject>

#include <map>
#include <memory>

class QDBusMessage;

namespace ploxen {

namespace AtspiTextOffsets {
// The code-point offset of a UTF-16 index into `text` (an index inside a surrogate pair counts
// as the start of that pair).
int toCodePoints(const QString& text, int utf16Index);
// The UTF-16 index of a code-point offset (clipped to the text).
int toUtf16(const QString& text, int codePointOffset);
}  // namespace AtspiTextOffsets

class AtspiAccessibility final : public QObject, public Accessibility {
    Q_OBJECT
public:
    // Connects to the accessibility bus named by `sessionBus`; null with `error` set when there
    // is none.
    // `followFocus` off: no focus events are asked for, for an instance on a thread without an
    // event loop, which could never take them.
    static std::unique_ptr<AtspiAccessibility> create(const QDBusConnection& sessionBus, QString* error,
                                                      const Clock& clock = Clock::system(), bool followFocus = true);

    // An application that let a call time out is not asked again for this long: a hung
    // application must not cost the main thread a timeout per attribute.
    static constexpr Duration unresponsiveBackoff = std::chrono::seconds(5);
    bool isUnresponsive(const AccessibleElement& element) const;
    // Off for a reader that stands in for the user's eyes (a screen reader, a check of the
    // application's own windows): it asks a slow application again at once, and sees its windows
    // as soon as it answers, instead of seeing nothing of them for the whole backoff.
    void setBacksOffFromSlowApplications(bool backsOff) { backsOff_ = backsOff; }
    // Whether `element` is of this process while the caller runs on the thread that answers for
    // this process's own windows: that call would wait for itself until it gave up (the whole
    // read deadline, or a fixed time), so it is not made, and this process's own windows are not
    // seen from there. Their focus is Qt's to tell.
    bool wouldWaitForItself(const AccessibleElement& element) const;
    ~AtspiAccessibility() override;

    bool isTrusted() const override;
    std::optional<AccessibleElement> focusedElement(std::optional<qint64> processIdentifier) const override;
    std::optional<AccessibleElement> focusedWindow(qint64 processIdentifier) const override;
    std::optional<qint64> processIdentifier(const AccessibleElement& element) const override;
    std::optional<AccessibleElement> parent(const AccessibleElement& element) const override;
    std::optional<QList<AccessibleElement>> children(const AccessibleElement& element) const override;
    std::optional<QString> role(const AccessibleElement& element) const override;
    std::optional<AccessibleStates> states(const AccessibleElement& element) const override;
    std::optional<QString> name(const AccessibleElement& element) const override;
    std::optional<QString> description(const AccessibleElement& element) const override;
    std::optional<QHash<QString, QString>> attributes(const AccessibleElement& element) const override;
    std::optional<QHash<QString, QString>> documentAttributes(const AccessibleElement& element) const override;
    QList<AccessibleElement> windows(qint64 processIdentifier) const override;
    bool hasText(const AccessibleElement& element) const override;
    bool hasEditableText(const AccessibleElement& element) const override;
    std::optional<int> characterCount(const AccessibleElement& element) const override;
    std::optional<QString> text(const AccessibleElement& element, AccessibleTextRange range) const override;
    std::optional<AccessibleTextRange> selection(const AccessibleElement& element) const override;
    bool setSelection(const AccessibleElement& element, AccessibleTextRange range) override;
    bool replaceText(const AccessibleElement& element, AccessibleTextRange range, const QString& replacement) override;
    Token onFocusChanged(std::function<void(qint64, const AccessibleElement&)> handler) override;
    Token onTextChanged(const AccessibleElement& element, std::function<void()> handler) override;
    void removeObserver(Token token) override;
    void setReadDeadline(std::optional<SteadyTime> deadline) override { readDeadline_ = deadline; }
    quint64 unansweredReads() const override { return unansweredReads_; }

    // The applications the registry lists, as their root elements.
    QList<AccessibleElement> applications() const;
    // Where the element is on the screen, in screen pixels; none when it has no extent.
    std::optional<QRect> screenFrame(const AccessibleElement& element) const;

private Q_SLOTS:
    void handleStateChanged(const QDBusMessage& message);
    void handleTextChanged(const QDBusMessage& message);

private:
    AtspiAccessibility(QDBusConnection sessionBus, QDBusConnection accessibilityBus, const Clock& clock);

    std::optional<QList<QVariant>> call(const AccessibleElement& element, const QString& interface, const QString& method,
                                        const QList<QVariant>& arguments = {}) const;
    std::optional<QVariant> property(const AccessibleElement& element, const QString& interface, const QString& name) const;
    QStringList interfaces(const AccessibleElement& element) const;
    // The whole text in one read: offsets are converted against it.
    std::optional<QString> wholeText(const AccessibleElement& element) const;
    std::optional<AccessibleElement> findFocused(const AccessibleElement& root) const;
    // Whether the element's application counts text offsets in UTF-16 units instead of code
    // points, as Qt's bridge does (measured with Qt 6.4).
    bool countsUtf16(const AccessibleElement& element) const;
    int toUtf16(const AccessibleElement& element, const QString& text, int offset) const;
    int toPlatform(const AccessibleElement& element, const QString& text, int utf16Index) const;
    QList<AccessibleElement> applicationsOf(qint64 processIdentifier) const;
    void listenForFocus();
    void listenForTextChanges();
    // Asks the registry to have applications send `event` ("object:...").
    void registerEvent(const QString& event);

    QDBusConnection sessionBus_;
    QDBusConnection bus_;
    const Clock& clock_;
    std::optional<SteadyTime> readDeadline_;
    mutable QHash<QString, SteadyTime> unresponsiveUntil_;
    mutable quint64 unansweredReads_ = 0;
    bool backsOff_ = true;
    mutable QHash<QString, qint64> processIdentifiers_;
    mutable QHash<QString, bool> countsUtf16_;
    // An element's interfaces never change; the scoring asks for them often.
    mutable QHash<QString, QStringList> interfaces_;
    std::map<Token, std::function<void(qint64, const AccessibleElement&)>> observers_;
    Token nextToken_ = 1;
    bool listening_ = false;
    bool listeningForText_ = false;
    std::map<Token, std::pair<AccessibleElement, std::function<void()>>> textObservers_;
    // The element each application last reported focused: checked and used before walking a
    // large tree to find it.
    QHash<qint64, AccessibleElement> lastFocused_;
};

}  // namespace ploxen
