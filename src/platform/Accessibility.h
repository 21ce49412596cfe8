#pragma once

// The desktop's accessibility interface, as the capture code needs it: the focused element and
// window of an application, roles and states, text with its caret and selection, setting the
// selection, replacing text, the application of an element and a walk over children.
// Every text position and length here is in UTF-16 code units (QString indices); a layer whose
// platform counts otherwise converts. A read that fails gives nullopt, never a default.

#include "platform/Clock.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

// One element of another application. A value: copied freely, equal when it names the same
// element.
struct AccessibleElement {
    QString service;  // where the element lives (its bus name for AT-SPI)
    QString path;     // which element there

    friend bool operator==(const AccessibleElement&, const AccessibleElement&) = default;
};

// States, numbered as AT-SPI numbers them.
enum class AccessibleState : int {
    active = 1,
    checked = 4,
    editable = 7,
    enabled = 8,
    focusable = 11,
    focused = 12,
    modal = 16,
    multiLine = 17,
    pressed = 20,
    selectable = 22,
    selected = 23,
    sensitive = 24,
    showing = 25,
    singleLine = 26,
    visible = 30,
    selectableText = 38,
    checkable = 41,
    readOnly = 43,
};

class AccessibleStates {
public:
    AccessibleStates() = default;
    AccessibleStates(std::initializer_list<AccessibleState> states)
    {
        for (AccessibleState s : states)
            set(s);
    }
    static AccessibleStates fromBits(quint64 bits)
    {
        AccessibleStates states;
        states.bits_ = bits;
        return states;
    }
    bool has(AccessibleState s) const { return (bits_ >> int(s)) & 1u; }
    void set(AccessibleState s, bool on = true)
    {
        if (on)
            bits_ |= (quint64(1) << int(s));
        else
            bits_ &= ~(quint64(1) << int(s));
    }
    quint64 bits() const { return bits_; }

    friend bool operator==(const AccessibleStates&, const AccessibleStates&) = default;

private:
    quint64 bits_ = 0;
};

// A UTF-16 range: `length` 0 is a caret position.
struct AccessibleTextRange {
    int location = 0;
    int length = 0;

    friend bool operator==(const AccessibleTextRange&, const AccessibleTextRange&) = default;
};

// The role name of a password field, whose text is never read.
inline QString passwordTextRole() { return QStringLiteral("password text"); }

class Accessibility {
public:
    using Token = unsigned long long;

    virtual ~Accessibility() = default;

    // Whether the desktop's accessibility interface is switched on for this session.
    virtual bool isTrusted() const = 0;

    // The element holding the keyboard focus in the application with this process id; without a
    // process id, in whichever application has it.
    virtual std::optional<AccessibleElement> focusedElement(std::optional<qint64> processIdentifier) const = 0;
    // The application's active window.
    virtual std::optional<AccessibleElement> focusedWindow(qint64 processIdentifier) const = 0;
    // The process id of the application an element belongs to.
    virtual std::optional<qint64> processIdentifier(const AccessibleElement& element) const = 0;

    virtual std::optional<AccessibleElement> parent(const AccessibleElement& element) const = 0;
    virtual std::optional<QList<AccessibleElement>> children(const AccessibleElement& element) const = 0;

    // The AT-SPI role name ("entry", "text", "password text", "push button", ...).
    virtual std::optional<QString> role(const AccessibleElement& element) const = 0;
    virtual std::optional<AccessibleStates> states(const AccessibleElement& element) const = 0;
    virtual std::optional<QString> name(const AccessibleElement& element) const = 0;
    virtual std::optional<QString> description(const AccessibleElement& element) const = 0;
    // The element's object attributes as its application names them ("tag", "class", ...).
    // Chromium builds the tree below a window only once something has asked for these.
    virtual std::optional<QHash<QString, QString>> attributes(const AccessibleElement& element) const = 0;
    // The attributes of the document the element is (a web page's address: "DocURL" in Firefox,
    // "URI" in Chromium); none when it is no document.
    virtual std::optional<QHash<QString, QString>> documentAttributes(const AccessibleElement& element) const = 0;
    // The top-level windows of the application with this process id, in its order.
    virtual QList<AccessibleElement> windows(qint64 processIdentifier) const = 0;

    // Whether the element offers text (and its caret and selection), and whether that text can
    // be edited through the interface.
    virtual bool hasText(const AccessibleElement& element) const = 0;
    virtual bool hasEditableText(const AccessibleElement& element) const = 0;

    virtual std::optional<int> characterCount(const AccessibleElement& element) const = 0;
    // The text of `range`, clipped to the element's text.
    virtual std::optional<QString> text(const AccessibleElement& element, AccessibleTextRange range) const = 0;
    // The first selection, or the caret as an empty range when nothing is selected.
    virtual std::optional<AccessibleTextRange> selection(const AccessibleElement& element) const = 0;
    // Selects `range`; an empty range places the caret. False when refused.
    virtual bool setSelection(const AccessibleElement& element, AccessibleTextRange range) = 0;
    // Replaces the text of `range` by `replacement`. False when refused.
    virtual bool replaceText(const AccessibleElement& element, AccessibleTextRange range, const QString& replacement) = 0;

    // Called on the main thread whenever an element of some application gains the focus.
    virtual Token onFocusChanged(std::function<void(qint64 processIdentifier, const AccessibleElement& element)> handler) = 0;
    // Called on the main thread whenever the text of `element` changes. 0 when the layer cannot
    // tell (the caller then polls). Removed with `removeObserver`.
    virtual Token onTextChanged(const AccessibleElement& element, std::function<void()> handler)
    {
        (void)element;
        (void)handler;
        return 0;
    }
    virtual void removeObserver(Token token) = 0;

    // How many reads so far got nothing because the application did not answer in time (the call
    // ran out, the read deadline had passed, or the application was not asked, having left calls
    // unanswered just before): a caller that found nothing tells by it whether that means nothing
    // is there. Never goes back.
    virtual quint64 unansweredReads() const { return 0; }

    // Reads asked after `deadline` on the steady clock answer nothing at once, and a call under
    // way waits no longer than the deadline leaves, so a walk over a slow application ends by
    // then; none: no limit. For a reader of its own on a worker thread, or one bounded read on the
    // thread that owns the connection.
    virtual void setReadDeadline(std::optional<SteadyTime> /*deadline*/) {}
};

}  // namespace ploxen
