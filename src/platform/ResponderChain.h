#pragma once

// The application's own key focus as its text-editing shortcuts see it: whether the application
// is active, whether the object holding the key focus edits text itself (it then handles the
// shortcuts on its own), and sending a text-editing action ("copy:", "paste:", ...) to the
// focused object and on to the objects around it until one takes it.

#include <QString>

#include <set>
#include <vector>

class QObject;

namespace ploxen {

class ResponderChain {
public:
    virtual ~ResponderChain() = default;

    virtual bool isApplicationActive() const = 0;
    virtual bool focusOwnsTextEditingShortcuts() const = 0;
    // True when some object took the action.
    virtual bool sendAction(const QString& selector) = 0;
};

// Over Qt: the focus object of the focus window, its parents, the window and the application. An
// object takes an action when it has a public slot or invokable method named after the selector
// without its colon ("copy:" is copy()). Main thread.
class QtResponderChain final : public ResponderChain {
public:
    bool isApplicationActive() const override;
    bool focusOwnsTextEditingShortcuts() const override;
    bool sendAction(const QString& selector) override;

    // A text field or editor (widget or Qt Quick), an object that takes input-method text, or web
    // content; false for none.
    static bool responderOwnsTextEditingShortcut(QObject* responder);
    // Sends `selector` along the chain that starts at `first`; true when an object took it.
    static bool sendActionFrom(QObject* first, const QString& selector);
};

// A responder chain that tests set up: the answers are fields, and the actions the focused
// object takes are named; every action sent is recorded.
class InMemoryResponderChain final : public ResponderChain {
public:
    bool isApplicationActive() const override { return applicationActive; }
    bool focusOwnsTextEditingShortcuts() const override { return focusEditsText; }
    bool sendAction(const QString& selector) override
    {
        sent.push_back(selector);
        return handledActions.count(selector) > 0;
    }

    bool applicationActive = true;
    bool focusEditsText = false;
    std::set<QString> handledActions;
    std::vector<QString> sent;
};

}  // namespace ploxen
