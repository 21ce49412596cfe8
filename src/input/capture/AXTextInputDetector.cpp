/*
 * Answers questions about accessibility elements by combining several small queries to the
 * accessibility interface. The text reads here pass through hasTextCapability, which turns
 * password fields away before text is requested. Two searches build on these answers:
 * editableElement climbs from an element to near ancestors with a plain yes or no test, while
 * bestEditableDescendant walks down a subtree and compares scores. No result is kept between
 * calls.
 */
#include "input/capture/AXTextInputDetector.h"

#include "input/capture/CapturedTextLength.h"

#include <QSet>

#include <algorithm>

#include <deque>

namespace ploxen::AXTextInputDetector {

namespace {

// Roles of editable text on the AT-SPI desktop; password fields are deliberately absent.
bool isEditableRole(const std::optional<QString>& role)
{
    static const QSet<QString> roles{QStringLiteral("entry"), QStringLiteral("text"), QStringLiteral("combo box"),
                                     QStringLiteral("editbar"), QStringLiteral("terminal")};
    return role && roles.contains(*role);
}

bool passesEditableTest(const Accessibility& ax, const AccessibleElement& element)
{
    // Must come first: the role and state tests below know nothing of passwords, so a password
    // field marked editable would otherwise pass.
    if (isSecureTextElement(ax, element))
        return false;
    // Any one sign is enough, so an element that offers no readable text still passes by its role
    // or its editable state.
    return hasTextCapability(ax, element) || isEditableRole(ax.role(element)) || isMarkedEditable(ax, element);
}

}  // namespace

bool isSecureTextElement(const Accessibility& ax, const AccessibleElement& element)
{
    const std::optional<QString> role = ax.role(element);
    return role && *role == passwordTextRole();
}

bool hasTextCapability(const Accessibility& ax, const AccessibleElement& element)
{
    return !isSecureTextElement(ax, element) && ax.hasText(element);
}

std::optional<QString> valueText(const Accessibility& ax, const AccessibleElement& element)
{
    if (!hasTextCapability(ax, element))
        return std::nullopt;
    const std::optional<int> count = ax.characterCount(element);
    // An unknown length is not an empty text: without a count there is no range to ask for.
    if (!count)
        return std::nullopt;
    return ax.text(element, {0, *count});
}

std::optional<AccessibleTextRange> selectedTextRange(const Accessibility& ax, const AccessibleElement& element)
{
    if (!hasTextCapability(ax, element))
        return std::nullopt;
    return ax.selection(element);
}

std::optional<QString> selectedText(const Accessibility& ax, const AccessibleElement& element)
{
    const std::optional<AccessibleTextRange> range = selectedTextRange(ax, element);
    // A range of length 0 is only a caret position, so it counts as no selection.
    if (!range || range->length <= 0)
        return std::nullopt;
    return ax.text(element, *range);
}

std::optional<QString> stringForRange(const Accessibility& ax, const AccessibleElement& element, AccessibleTextRange range)
{
    // Only negative values are refused here; a range reaching past the end of the text goes on to
    // the interface as it is.
    if (!hasTextCapability(ax, element) || range.location < 0 || range.length < 0)
        return std::nullopt;
    return ax.text(element, range);
}

std::optional<int> numberOfCharacters(const Accessibility& ax, const AccessibleElement& element)
{
    if (!hasTextCapability(ax, element))
        return std::nullopt;
    return ax.characterCount(element);
}

bool isValueSettable(const Accessibility& ax, const AccessibleElement& element)
{
    if (!hasTextCapability(ax, element) || !ax.hasEditableText(element))
        return false;
    const std::optional<AccessibleStates> states = ax.states(element);
    // Unreadable states count as not settable, so a caller never takes an unknown field for a
    // writable one.
    return states && !states->has(AccessibleState::readOnly);
}

bool isSelectedTextRangeSettable(const Accessibility& ax, const AccessibleElement& element)
{
    if (!hasTextCapability(ax, element))
        return false;
    // Editable text is enough even when the element is read-only, since moving the selection does
    // not change the text. Other text must carry the selectable state.
    if (ax.hasEditableText(element))
        return true;
    const std::optional<AccessibleStates> states = ax.states(element);
    return states && states->has(AccessibleState::selectableText);
}

bool isSelectedTextSettable(const Accessibility& ax, const AccessibleElement& element)
{
    // Replacing the selected text changes the value, so the same conditions apply.
    return isValueSettable(ax, element);
}

bool isMarkedEditable(const Accessibility& ax, const AccessibleElement& element)
{
    const std::optional<AccessibleStates> states = ax.states(element);
    return states && states->has(AccessibleState::editable);
}

bool isFocused(const Accessibility& ax, const AccessibleElement& element)
{
    const std::optional<AccessibleStates> states = ax.states(element);
    return states && states->has(AccessibleState::focused);
}

std::optional<bool> isSingleLineField(const Accessibility& ax, const AccessibleElement& element)
{
    const std::optional<AccessibleStates> states = ax.states(element);
    if (!states)
        return std::nullopt;
    if (states->has(AccessibleState::singleLine))
        return true;
    if (states->has(AccessibleState::multiLine))
        return false;
    return std::nullopt;
}

std::optional<AccessibleElement> axParent(const Accessibility& ax, const AccessibleElement& element)
{
    return ax.parent(element);
}

QList<AccessibleElement> axChildren(const Accessibility& ax, const AccessibleElement& element)
{
    return ax.children(element).value_or(QList<AccessibleElement>{});
}

std::optional<AccessibleElement> editableElement(const Accessibility& ax, const AccessibleElement& startingAt)
{
    AccessibleElement current = startingAt;
    if (passesEditableTest(ax, current))
        return current;
    // With the starting element this tests five elements at most, and it ends early at an element
    // without a parent.
    for (int step = 0; step < 4; ++step) {
        const std::optional<AccessibleElement> parent = axParent(ax, current);
        if (!parent)
            return std::nullopt;
        current = *parent;
        if (passesEditableTest(ax, current))
            return current;
    }
    return std::nullopt;
}

bool isTextInputElement(const Accessibility& ax, const AccessibleElement& element)
{
    return editableElement(ax, element).has_value();
}

// Adds up the evidence. A focused, writable entry marked editable, 120 plain letters long, nothing
// selected, at depth 3: 140 + 50, then 65 for the range, 40 for the role, 120 for focus, 20 and 40
// for its text, 12 for depth, 487 in all.
std::optional<int> editableCandidateScore(const Accessibility& ax, const AccessibleElement& element, int depth)
{
    if (isSecureTextElement(ax, element))
        return std::nullopt;
    const std::optional<QString> role = ax.role(element);
    const bool textCapability = hasTextCapability(ax, element);
    const bool editable = isMarkedEditable(ax, element);
    const bool valueSettable = isValueSettable(ax, element);
    const bool rangeSettable = isSelectedTextRangeSettable(ax, element);
    const bool editableRole = isEditableRole(role);

    int score = 0;
    const int settableBonus = valueSettable ? 50 : 0;
    if (textCapability && editable)
        score = 140 + settableBonus;
    else if (textCapability)
        score = 80 + settableBonus;
    else if (editable)
        score = 60 + settableBonus;
    else if (editableRole || valueSettable || rangeSettable)
        score = settableBonus;
    else
        return std::nullopt;

    if (rangeSettable)
        score += 65;
    if (editableRole)
        score += 40;
    if (isFocused(ax, element))
        score += 120;
    // A selection of blanks only earns nothing.
    if (const auto selected = selectedText(ax, element); selected && !selected->trimmed().isEmpty())
        score += 75;
    // Any visible text earns at least 10 and at most 60: 30 graphemes give 5, raised to 10, and
    // 600 give 100, cut to 60.
    if (const auto value = valueText(ax, element); value && !value->trimmed().isEmpty())
        score += std::clamp(CapturedTextLength::graphemeCount(*value) / 6, 10, 60);
    // Unlike the value bonus, this one also counts blanks. It stops growing at 320 characters,
    // worth 90.
    if (const auto count = numberOfCharacters(ax, element); count && *count > 0)
        score += std::min(*count / 4, 80) + 10;
    // Favours an inner field over a container that scores alike; the bonus peaks at depth 9.
    score += std::min(4 * depth, 36);
    return score;
}

std::optional<AccessibleElement> bestEditableDescendant(const Accessibility& ax, const AccessibleElement& root,
                                                        int maxDepth, int nodeBudget)
{
    std::deque<std::pair<AccessibleElement, int>> queue{{root, 0}};
    std::optional<AccessibleElement> best;
    std::optional<int> bestScore;
    int visited = 0;
    // The budget counts elements taken from the queue, not those waiting in it, and bounds the
    // queries made on a huge tree.
    while (visited < nodeBudget && !queue.empty()) {
        // Copies the entry, because pop_front destroys the original.
        const auto [element, depth] = queue.front();
        queue.pop_front();
        ++visited;
        const std::optional<int> score = editableCandidateScore(ax, element, depth);
        if (score && (!bestScore || *score > *bestScore)) {
            bestScore = score;
            best = element;
        }
        // Children are queued even when the element itself is no candidate, since a field may sit
        // inside plain containers. Elements at maxDepth are scored but not expanded.
        if (depth < maxDepth) {
            for (const AccessibleElement& child : axChildren(ax, element))
                queue.emplace_back(child, depth + 1);
        }
    }
    return best;
}

}  // namespace ploxen::AXTextInputDetector
