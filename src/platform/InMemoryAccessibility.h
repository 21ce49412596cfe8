#pragma once

// An accessible desktop held in memory, for tests: applications with windows and element trees,
// each element with its role, states, name, description and, when it has text, its text, caret
// and selection. Tests build it, move the focus, make reads or edits fail, and inspect what the
// code under test read and changed.

#include "platform/Accessibility.h"

#include <QHash>
#include <QSet>

#include <map>

namespace ploxen {

class InMemoryAccessibility final : public Accessibility {
public:
    struct Node {
        qint64 processIdentifier = 0;
        QString role;
        AccessibleStates states;
        std::optional<QString> name;
        std::optional<QString> description;
        QHash<QString, QString> attributes;
        // Present: the element is a document with these attributes.
        std::optional<QHash<QString, QString>> documentAttributes;
        // Lists no children until its attributes have been asked for, as a Chromium window does.
        bool childrenAfterAttributes = false;
        // Present: the element offers text.
        std::optional<QString> text;
        bool editableText = false;
        AccessibleTextRange selection;  // caret when empty
        std::optional<AccessibleElement> parent;
        QList<AccessibleElement> children;
        // Every read of this element fails.
        bool unreadable = false;
        bool refusesSelection = false;
        bool refusesReplacement = false;
        // Accepts a selection but keeps the old one (a field that fights back).
        bool ignoresSelection = false;
        // Rewrites inserted text, as an application that reformats what it is given.
        std::function<QString(const QString&)> rewriteInsertedText;
    };

    InMemoryAccessibility() = default;

    void setTrusted(bool trusted) { trusted_ = trusted; }
    // Every read is answered `delay` late, blocking the caller, as an application busy with
    // something else answers the accessibility bus.
    void setAnswerDelay(std::chrono::milliseconds delay) { answerDelay_ = delay; }
    // The application with this process id stops answering (a hung one) or answers again: reads
    // of its elements, its focus and its windows get nothing, counted as unanswered.
    void setUnanswering(qint64 processIdentifier, bool unanswering = true);

    // An application and its top-level window; returns the window.
    AccessibleElement addApplicationWindow(qint64 processIdentifier, const QString& windowTitle);
    // A child of `parent`, last among its children.
    AccessibleElement addElement(const AccessibleElement& parent, const QString& role, AccessibleStates states = {});
    Node& node(const AccessibleElement& element);
    const Node& node(const AccessibleElement& element) const;
    // An element with editable text, focusable and editable.
    AccessibleElement addTextField(const AccessibleElement& parent, const QString& text, const QString& role = QStringLiteral("text"));

    // Moves the keyboard focus of an application (and of the desktop) to `element` and reports it.
    void focus(const AccessibleElement& element);
    // Sets the element's text as its application would (caret at the end) and reports the change.
    void changeText(const AccessibleElement& element, const QString& text);
    // Clears the application's focused element (its window stays active).
    void clearFocus(qint64 processIdentifier);
    void setFocusedWindow(qint64 processIdentifier, std::optional<AccessibleElement> window);
    // Which application has the desktop's focus.
    void setDesktopFocusProcess(std::optional<qint64> processIdentifier) { desktopFocusProcess_ = processIdentifier; }

    // How often elements were read (any attribute), by element path.
    int readCount(const AccessibleElement& element) const { return readCounts_.value(element.path); }
    int totalReads() const;
    void resetReadCounts() { readCounts_.clear(); }

    // Accessibility
    bool isTrusted() const override { return trusted_; }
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
    quint64 unansweredReads() const override { return unanswered_; }

    // The ranges given to setSelection, in order, and the texts read through `text`.
    QList<AccessibleTextRange> selectionsSet;
    QStringList textsRead;

private:
    const Node* readable(const AccessibleElement& element) const;

    // Waits out the answer delay; false once the read deadline has passed, or when the
    // application with `processIdentifier` does not answer.
    bool answers(std::optional<qint64> processIdentifier = std::nullopt) const;

    bool trusted_ = true;
    std::chrono::milliseconds answerDelay_{0};
    std::optional<SteadyTime> readDeadline_;
    QSet<qint64> unanswering_;
    mutable quint64 unanswered_ = 0;
    int nextId_ = 1;
    std::map<QString, Node> nodes_;
    QList<AccessibleElement> windows_;  // in the order added
    mutable QSet<QString> attributesAsked_;
    QHash<qint64, AccessibleElement> focusedWindows_;
    QHash<qint64, AccessibleElement> focusedElements_;
    std::optional<qint64> desktopFocusProcess_;
    mutable QHash<QString, int> readCounts_;
    std::map<Token, std::function<void(qint64, const AccessibleElement&)>> observers_;
    std::map<Token, std::pair<AccessibleElement, std::function<void()>>> textObservers_;
    Token nextToken_ = 1;

    void reportTextChanged(const AccessibleElement& element);
};

}  // namespace ploxen
