/*
 * Declares free functions and the plain structs that carry results between them. The functions
 * take their text by const reference and return new text, a flag or a struct, so the caller's
 * string stays as it was. Where the result is optional, nullopt is a separate answer from an empty
 * string. Passes owned by the text polisher come in through Environment as callbacks, which keeps
 * this header from including the polisher.
 */
#pragma once

// Lists from dictation: spoken list commands in German, English, French and Spanish ("als Liste",
// "make a numbered list of …"), inline and shopping cues ("ich brauche …", "what I still need to
// buy: …"), list headings, ordered enumerations ("erstens …, zweitens …", "1. … 2. …") and their
// repairs, and the shared routines that split a list body into items, clean them and render them
// as Markdown-style lines. Pure static functions over tables built once; callable from any thread.

#include "platform/Regex.h"
#include "text/ComposedTextCommandIntent.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace ploxen::SpokenListFormatting {

// The text passes list formatting borrows from the text polisher.
struct Environment {
    // linePolish is documented to leave out the polisher's fixed repairs while this is set.
    bool developerDictationModeEnabled = false;
    // An unset pass is an empty std::function, and calling one throws std::bad_function_call. Go
    // through applyPass, which hands the text back unchanged when the pass is unset.
    std::function<QString(const QString&)> applyQuibboStyleDictationRepairs;
    std::function<QString(const QString&)> ensureTerminalSentencePunctuation;
    std::function<QString(const QString&)> capitalizeLeadingNaturalSentenceIfNeeded;
    std::function<QString(const QString&)> normalizeWhitespacePreservingLayout;
    // The transforms a finished dictation asks for. Unset, only the list command is recognised
    // (`wantsListFormatting`); intent detection binds its own detector here.
    std::function<ComposedTextCommandIntent(const QString&)> detectComposedTextCommand;
};

// `unknown` is a regular value that callers meet: TrailingListDirective and ExplicitListContext
// start with it, so a switch over the four languages alone is incomplete.
enum class ListLanguageFamily { german, english, french, spanish, unknown };
enum class ExplicitDictationListStyle { bulleted, numbered };

// --- list bodies, items and rendering ---
QStringList delimitedListComponents(const QString& text, ListLanguageFamily language);
// The three limits are adjacent ints, so swapped arguments still compile. The order is items,
// words in total, words per item.
bool looksLikeDelimitedListBody(const QString& text, ListLanguageFamily language, int maxItemCount, int maxTotalWords,
                                int maxWordsPerItem);
bool looksLikeDelimitedListBody(const QString& text, ListLanguageFamily language);
ListLanguageFamily detectedListLanguage(const QString& text);
QString cleanExplicitListItem(const QString& item, ListLanguageFamily language, const Environment& env);
QString capitalizeLeadingLetter(const QString& text);
QString renderExplicitList(const std::optional<QString>& title, const QStringList& items, ExplicitDictationListStyle style);

// --- explicit list commands ---
struct LeadingListDirective {
    QString text;
    // Neither style nor language has an initializer, so a plain `LeadingListDirective d;` holds
    // indeterminate values in both. Set all the fields when building one.
    ExplicitDictationListStyle style;
    ListLanguageFamily language;
};
struct TrailingListDirective {
    QString text;
    // Unlike in LeadingListDirective, the style may be absent; nullopt must not be read as
    // bulleted.
    std::optional<ExplicitDictationListStyle> style;
    bool explicitCommand = false;
    ListLanguageFamily language = ListLanguageFamily::unknown;
};

QString applyExplicitDictationFormattingIntents(const QString& text, const Environment& env);
std::optional<QString> applyExplicitListFormattingIfNeeded(const QString& text, const ComposedTextCommandIntent& intent,
                                                           const Environment& env);
bool hasExplicitListFormattingCommand(const QString& text);
QString stripLeadingConversationalPrefix(const QString& text);
bool isNegatedCommandMatch(const RegexMatch& match, const QString& text);
bool mayContainSeparatorlessListCommand(const QString& text);
std::optional<LeadingListDirective> stripLeadingListDirective(const QString& text);
std::optional<QString> removeTrailingDirective(const QString& text, const QStringList& directives);
QString cleanupDirectiveRemainder(const QString& text);
TrailingListDirective stripTrailingListDirective(const QString& text, bool revocationAlreadyChecked);
const Regex& listHeadingRegex();

// --- inline, shopping and contextual lists ---
struct InlineListCue {
    QString intro;
    QString title;
    QString body;
    // Has no initializer, unlike the language of ExplicitListContext, so it must be set whenever a
    // cue is built.
    ListLanguageFamily language;
};
struct ExplicitListContext {
    std::optional<QString> title;
    QString body;
    bool isShoppingList = false;
    bool autoListEligible = false;
    ListLanguageFamily language = ListLanguageFamily::unknown;
};

bool hasExplicitListHeading(const QString& text);
bool hasExplicitInlineListCue(const QString& text);
std::optional<InlineListCue> extractInlineUnorderedListCue(const QString& text);
ExplicitListContext parseExplicitListContext(const QString& text);
bool isShoppingCue(const QString& title);
std::optional<QStringList> extractUnorderedListItems(const QString& body, bool shoppingHeuristic, ListLanguageFamily language,
                                                     const Environment& env);
std::optional<QStringList> splitShoppingWordsIntoItems(const QString& text);
std::optional<QString> inferredListTitle(const std::optional<QString>& intro, const QString& text,
                                         ExplicitDictationListStyle style, ListLanguageFamily language);
std::optional<QString> applyContextualQuoteFormattingIfNeeded(const QString& text, const ComposedTextCommandIntent& intent);
std::optional<QString> quoteTargetMatchedByContext(const QString& text);
std::optional<QString> stripSuppressedTrailingTransformDirective(const QString& text, const ComposedTextCommandIntent& intent);

// --- ordered lists ---
struct OrderedListContext {
    std::optional<QString> prefix;
    QStringList items;
    std::optional<QString> suffix;
    std::optional<QString> bridgeBeforeLastItem;

    // Compares all four fields. An absent prefix and a present but empty one are unequal, since an
    // optional without a value never equals one that has a value.
    friend bool operator==(const OrderedListContext&, const OrderedListContext&) = default;
};

struct OrderedListRoutingAnalysis {
    // Carries no data; the alternative held by the variant is the whole message. Equality is true
    // because two such values cannot differ.
    struct None {
        friend bool operator==(None, None) { return true; }
    };
    struct Ambiguous {
        friend bool operator==(Ambiguous, Ambiguous) { return true; }
    };
    // The explicit None matters: a variant without an initializer holds its first alternative,
    // here OrderedListContext, so a fresh analysis would claim to have found an ordered list.
    std::variant<OrderedListContext, Ambiguous, None> value = None{};

    // At most one of the three tests is true for a given analysis.
    bool isOrdered() const { return std::holds_alternative<OrderedListContext>(value); }
    bool isAmbiguous() const { return std::holds_alternative<Ambiguous>(value); }
    bool isNone() const { return std::holds_alternative<None>(value); }
    // Null unless isOrdered() is true. The pointer leads into this object, so it must not outlive
    // the analysis or a new assignment to `value`; do not keep it from a temporary.
    const OrderedListContext* context() const { return std::get_if<OrderedListContext>(&value); }
};

OrderedListRoutingAnalysis analyzeOrderedListRouting(const QString& text, const Environment& env);
std::optional<OrderedListContext> extractOrderedListContext(const QString& text, const Environment& env);
bool hasStrongOrderedListMarkerEvidence(const QString& text);
bool hasAmbiguousOrderedListMarkerSequence(const QString& text);
bool isSectionStructuredDictation(const QString& text);
bool isKnownAccidentalMeasurementFragmentPair(const QStringList& segments);

// --- ordered-list repairs and rendering ---
std::optional<QString> renderRepeatedActionItemListIfNeeded(const QString& text, const Environment& env);
QString repairEnumeratedDictationFraming(const QString& input, const QString& output, const Environment& env);
QString repairNestedSpokenOrdinalList(const QString& text, const Environment& env);
QString repairAccidentalNumberedFragmentList(const QString& text);
QString renderOrderedDictationFrame(const OrderedListContext& context, const Environment& env);

}  // namespace ploxen::SpokenListFormatting
