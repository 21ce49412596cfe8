#pragma once

// Stateless questions about accessibility elements: is this (or a near ancestor) editable text,
// how good a candidate for the user's text field is it, which descendant is the best one, and
// typed reads of what an element holds. Password fields are never treated as text: their text
// is never read and they are never a candidate.

#include "platform/Accessibility.h"

#include <optional>

namespace ploxen::AXTextInputDetector {

bool isTextInputElement(const Accessibility& ax, const AccessibleElement& element);
// The element itself or one of its four nearest ancestors that passes the editable test.
std::optional<AccessibleElement> editableElement(const Accessibility& ax, const AccessibleElement& startingAt);
// The highest-scoring editable candidate in the subtree, breadth first; the first met wins ties.
std::optional<AccessibleElement> bestEditableDescendant(const Accessibility& ax, const AccessibleElement& root,
                                                        int maxDepth = 12, int nodeBudget = 320);
// nullopt: not a candidate.
std::optional<int> editableCandidateScore(const Accessibility& ax, const AccessibleElement& element, int depth);

std::optional<AccessibleElement> axParent(const Accessibility& ax, const AccessibleElement& element);
QList<AccessibleElement> axChildren(const Accessibility& ax, const AccessibleElement& element);

// A password field (role "password text").
bool isSecureTextElement(const Accessibility& ax, const AccessibleElement& element);
// The element offers readable text (never a password field).
bool hasTextCapability(const Accessibility& ax, const AccessibleElement& element);
// The element's whole text, untrimmed.
std::optional<QString> valueText(const Accessibility& ax, const AccessibleElement& element);
// The selected text, untrimmed; nullopt when nothing is selected.
std::optional<QString> selectedText(const Accessibility& ax, const AccessibleElement& element);
std::optional<AccessibleTextRange> selectedTextRange(const Accessibility& ax, const AccessibleElement& element);
std::optional<QString> stringForRange(const Accessibility& ax, const AccessibleElement& element, AccessibleTextRange range);
std::optional<int> numberOfCharacters(const Accessibility& ax, const AccessibleElement& element);
bool isValueSettable(const Accessibility& ax, const AccessibleElement& element);
bool isSelectedTextRangeSettable(const Accessibility& ax, const AccessibleElement& element);
bool isSelectedTextSettable(const Accessibility& ax, const AccessibleElement& element);
bool isMarkedEditable(const Accessibility& ax, const AccessibleElement& element);
bool isFocused(const Accessibility& ax, const AccessibleElement& element);
// Whether the element is a one-line field (true) or a multi-line one (false); nullopt when its
// states are unreadable or name neither.
std::optional<bool> isSingleLineField(const Accessibility& ax, const AccessibleElement& element);

}  // namespace ploxen::AXTextInputDetector
