/*
 * Builds a tree of nodes in one map keyed by element path and answers accessibility calls from it;
 * nodes name their parent and children by element, not by pointer. Calls that read or edit an
 * element pass through readable(), which applies the delay, the deadline and unanswering processes
 * by way of answers() and then counts the read; focus and window queries call answers() directly.
 * Edits then change the node and tell its text observers. The methods that build the tree or move
 * the focus use node() instead, so an element must have been added before it is passed to them.
 * Nothing here takes a lock, and even const reads change counters, so calls must not overlap
 * between threads.
 */
#include "platform/InMemoryAccessibility.h"

#include <thread>

#include <QStringList>

namespace ploxen {

namespace {
const QString kInMemoryAccessibilityService = QStringLiteral("memory");
}

AccessibleElement InMemoryAccessibility::addApplicationWindow(qint64 processIdentifier, const QString& windowTitle)
{
    // Windows and elements draw on one counter, so no path repeats: the first window is /window/1
    // and a child added next is /element/2.
    AccessibleElement window{kInMemoryAccessibilityService, QStringLiteral("/window/%1").arg(nextId_++)};
    Node n;
    n.processIdentifier = processIdentifier;
    n.role = QStringLiteral("frame");
    n.states = {AccessibleState::active, AccessibleState::showing, AccessibleState::visible};
    n.name = windowTitle;
    nodes_[window.path] = n;
    windows_.append(window);
    // A later window of the same process does not take the focus from the one that has it;
    // setFocusedWindow does that.
    if (!focusedWindows_.contains(processIdentifier))
        focusedWindows_.insert(processIdentifier, window);
    return window;
}

AccessibleElement InMemoryAccessibility::addElement(const AccessibleElement& parent, const QString& role,
                                                    AccessibleStates states)
{
    AccessibleElement element{kInMemoryAccessibilityService, QStringLiteral("/element/%1").arg(nextId_++)};
    // An unknown parent throws here, before any node is stored. The child takes its process from
    // the parent, so a whole tree answers, or stops answering, with its application.
    Node& p = node(parent);
    Node n;
    n.processIdentifier = p.processIdentifier;
    n.role = role;
    n.states = states;
    n.parent = parent;
    p.children << element;
    nodes_[element.path] = n;
    return element;
}

AccessibleElement InMemoryAccessibility::addTextField(const AccessibleElement& parent, const QString& text,
                                                      const QString& role)
{
    const AccessibleElement field =
        addElement(parent, role, {AccessibleState::editable, AccessibleState::focusable, AccessibleState::showing});
    Node& n = node(field);
    n.text = text;
    n.editableText = true;
    // A selection of length 0 is a caret; the text "hello" puts it at {5, 0}, after the last
    // character.
    n.selection = {int(text.size()), 0};
    return field;
}

InMemoryAccessibility::Node& InMemoryAccessibility::node(const AccessibleElement& element)
{
    // at() throws std::out_of_range for an unknown path, where operator[] would quietly add an
    // empty node. Only the path is compared here; readable() also checks the service.
    return nodes_.at(element.path);
}

const InMemoryAccessibility::Node& InMemoryAccessibility::node(const AccessibleElement& element) const
{
    return nodes_.at(element.path);
}

void InMemoryAccessibility::focus(const AccessibleElement& element)
{
    const qint64 pid = node(element).processIdentifier;
    // The old element loses its flag before the new one gets it. In the other order, focusing the
    // element that already has the focus would leave it without the flag.
    if (const auto old = focusedElements_.find(pid); old != focusedElements_.end())
        node(*old).states.set(AccessibleState::focused, false);
    node(element).states.set(AccessibleState::focused);
    focusedElements_.insert(pid, element);
    desktopFocusProcess_ = pid;
    // Handlers run on a copy, so they may add or remove observers without upsetting the loop. One
    // removed during the round is still called in it, unlike in reportTextChanged.
    const auto observers = observers_;
    for (const auto& [token, handler] : observers)
        handler(pid, element);
}

// The process stays the desktop's focus process and no observer is told; focusedElement then finds
// nothing for it.
void InMemoryAccessibility::clearFocus(qint64 processIdentifier)
{
    if (const auto old = focusedElements_.find(processIdentifier); old != focusedElements_.end())
        node(*old).states.set(AccessibleState::focused, false);
    focusedElements_.remove(processIdentifier);
}

void InMemoryAccessibility::setFocusedWindow(qint64 processIdentifier, std::optional<AccessibleElement> window)
{
    if (window)
        focusedWindows_.insert(processIdentifier, *window);
    else
        focusedWindows_.remove(processIdentifier);
}

// Sums the reads that readable() counted. Unanswered calls and focus or window queries are not
// among them, but reads of an unreadable node are.
int InMemoryAccessibility::totalReads() const
{
    int total = 0;
    for (const int n : readCounts_)
        total += n;
    return total;
}

void InMemoryAccessibility::setUnanswering(qint64 processIdentifier, bool unanswering)
{
    if (unanswering)
        unanswering_.insert(processIdentifier);
    else
        unanswering_.remove(processIdentifier);
}

// Uses the real steady clock and really sleeps. With a delay of 50 ms and 20 ms left before the
// deadline, the call sleeps 20 ms, counts as unanswered and gives false; with 80 ms left it sleeps
// 50 ms and gives true.
bool InMemoryAccessibility::answers(std::optional<qint64> processIdentifier) const
{
    // An unanswering process fails at once, without the delay.
    if (processIdentifier && unanswering_.contains(*processIdentifier)) {
        ++unanswered_;
        return false;
    }
    const SteadyTime now = std::chrono::steady_clock::now();
    if (readDeadline_ && now >= *readDeadline_) {
        ++unanswered_;
        return false;
    }
    if (answerDelay_.count() > 0) {
        // As over the bus, a call waits no longer than the deadline leaves.
        if (readDeadline_ && now + answerDelay_ > *readDeadline_) {
            std::this_thread::sleep_until(*readDeadline_);
            ++unanswered_;
            return false;
        }
        std::this_thread::sleep_for(answerDelay_);
    }
    return true;
}

const InMemoryAccessibility::Node* InMemoryAccessibility::readable(const AccessibleElement& element) const
{
    // The node is looked up first because answers() needs its process. An unknown path is asked
    // without a process, so it still costs the delay and can still miss the deadline.
    const auto it = nodes_.find(element.path);
    if (!answers(it != nodes_.end() ? std::optional(it->second.processIdentifier) : std::nullopt))
        return nullptr;
    if (element.service != kInMemoryAccessibilityService || it == nodes_.end())
        return nullptr;
    // Counted before the unreadable test, so a test can see that the code under test tried such an
    // element.
    ++readCounts_[element.path];
    // The pointer goes into a std::map, so it stays valid while other nodes are added.
    return it->second.unreadable ? nullptr : &it->second;
}

std::optional<AccessibleElement> InMemoryAccessibility::focusedElement(std::optional<qint64> processIdentifier) const
{
    // Without a process the question is about the desktop, which means the process that last took
    // the focus or was set by setDesktopFocusProcess.
    const std::optional<qint64> pid = processIdentifier ? processIdentifier : desktopFocusProcess_;
    if (!answers(pid))
        return std::nullopt;
    if (!pid || !focusedElements_.contains(*pid))
        return std::nullopt;
    return focusedElements_.value(*pid);
}

std::optional<AccessibleElement> InMemoryAccessibility::focusedWindow(qint64 processIdentifier) const
{
    if (!answers(processIdentifier) || !focusedWindows_.contains(processIdentifier))
        return std::nullopt;
    return focusedWindows_.value(processIdentifier);
}

std::optional<qint64> InMemoryAccessibility::processIdentifier(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    return n ? std::optional<qint64>(n->processIdentifier) : std::nullopt;
}

std::optional<AccessibleElement> InMemoryAccessibility::parent(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    return n ? n->parent : std::nullopt;
}

std::optional<QList<AccessibleElement>> InMemoryAccessibility::children(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    if (!n)
        return std::nullopt;
    // The answer is an empty list, not a failure, so the caller sees an element that merely seems
    // to have no children.
    if (n->childrenAfterAttributes && !attributesAsked_.contains(element.path))
        return QList<AccessibleElement>{};
    return n->children;
}

std::optional<QString> InMemoryAccessibility::role(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    return n ? std::optional<QString>(n->role) : std::nullopt;
}

std::optional<AccessibleStates> InMemoryAccessibility::states(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    return n ? std::optional<AccessibleStates>(n->states) : std::nullopt;
}

std::optional<QString> InMemoryAccessibility::name(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    return n ? n->name : std::nullopt;
}

std::optional<QString> InMemoryAccessibility::description(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    return n ? n->description : std::nullopt;
}

std::optional<QHash<QString, QString>> InMemoryAccessibility::attributes(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    if (!n)
        return std::nullopt;
    // Reached only by a read that succeeded: an unanswered request for attributes does not make
    // the children appear. The mark is kept for good.
    attributesAsked_.insert(element.path);
    return n->attributes;
}

std::optional<QHash<QString, QString>> InMemoryAccessibility::documentAttributes(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    return n ? n->documentAttributes : std::nullopt;
}

// The whole list costs one answer, and the windows' nodes are not counted as read. An empty result
// can mean either no windows or no answer.
QList<AccessibleElement> InMemoryAccessibility::windows(qint64 processIdentifier) const
{
    QList<AccessibleElement> found;
    if (!answers(processIdentifier))
        return found;
    for (const AccessibleElement& window : windows_) {
        if (nodes_.at(window.path).processIdentifier == processIdentifier)
            found.append(window);
    }
    return found;
}

bool InMemoryAccessibility::hasText(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    return n && n->text.has_value();
}

bool InMemoryAccessibility::hasEditableText(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    return n && n->text && n->editableText;
}

std::optional<int> InMemoryAccessibility::characterCount(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    if (!n || !n->text)
        return std::nullopt;
    // Counts UTF-16 units, as the ranges do, so an emoji outside the basic plane counts as 2.
    return int(n->text->size());
}

std::optional<QString> InMemoryAccessibility::text(const AccessibleElement& element, AccessibleTextRange range) const
{
    const Node* n = readable(element);
    if (!n || !n->text || range.location < 0 || range.length < 0)
        return std::nullopt;
    // mid() clips a range that runs past the end: {3, 10} of "hello" gives "lo". A start beyond
    // the end gives an empty string, not a failure, and that is logged too.
    const QString result = n->text->mid(range.location, range.length);
    const_cast<InMemoryAccessibility*>(this)->textsRead << result;
    return result;
}

std::optional<AccessibleTextRange> InMemoryAccessibility::selection(const AccessibleElement& element) const
{
    const Node* n = readable(element);
    if (!n || !n->text)
        return std::nullopt;
    return n->selection;
}

bool InMemoryAccessibility::setSelection(const AccessibleElement& element, AccessibleTextRange range)
{
    if (!readable(element))
        return false;
    Node& n = node(element);
    // Logged before the checks, so refused ranges appear in selectionsSet as well; a range for an
    // element that could not be read does not.
    selectionsSet << range;
    // The end may equal the text's size: in "hello", {5, 0} is accepted and {3, 3} is refused,
    // since 6 > 5.
    if (!n.text || n.refusesSelection || range.location < 0 || range.length < 0
        || range.location + range.length > n.text->size())
        return false;
    // The call still reports success when the node ignores it, so a caller learns the truth only
    // by reading the selection back.
    if (!n.ignoresSelection)
        n.selection = range;
    return true;
}

bool InMemoryAccessibility::replaceText(const AccessibleElement& element, AccessibleTextRange range,
                                        const QString& replacement)
{
    if (!readable(element))
        return false;
    Node& n = node(element);
    if (!n.text || !n.editableText || n.refusesReplacement || range.location < 0 || range.length < 0
        || range.location + range.length > n.text->size())
        return false;
    // The caret follows what was really inserted: if "a" goes in at 2 and is rewritten to "abc",
    // the caret lands at 5, not 3.
    const QString inserted = n.rewriteInsertedText ? n.rewriteInsertedText(replacement) : replacement;
    n.text->replace(range.location, range.length, inserted);
    n.selection = {int(range.location + inserted.size()), 0};
    // Observers run before this returns and already see the new text and caret.
    reportTextChanged(element);
    return true;
}

// Acts as the application itself, so the delay, the refusal flags and the read count play no part.
// A node without text gains one, but does not become editable by it.
void InMemoryAccessibility::changeText(const AccessibleElement& element, const QString& text)
{
    Node& n = node(element);
    n.text = text;
    n.selection = {int(text.size()), 0};
    reportTextChanged(element);
}

Accessibility::Token InMemoryAccessibility::onTextChanged(const AccessibleElement& element, std::function<void()> handler)
{
    const Token token = nextToken_++;
    textObservers_[token] = {element, std::move(handler)};
    return token;
}

void InMemoryAccessibility::reportTextChanged(const AccessibleElement& element)
{
    const auto observers = textObservers_;
    for (const auto& [token, observer] : observers) {
        // The copy keeps the loop valid, and the look into the live map skips an observer that an
        // earlier handler of this round removed. One added during the round waits for the next
        // change.
        if (observer.first == element && textObservers_.count(token))
            observer.second();
    }
}

Accessibility::Token InMemoryAccessibility::onFocusChanged(std::function<void(qint64, const AccessibleElement&)> handler)
{
    const Token token = nextToken_++;
    observers_[token] = std::move(handler);
    return token;
}

void InMemoryAccessibility::removeObserver(Token token)
{
    // Both kinds of observer share one token counter, so a token is in at most one map and the
    // other erase does nothing.
    observers_.erase(token);
    textObservers_.erase(token);
}

}  // namespace ploxen
