#pragma once

// Amounts of money as people dictate them and correct them on the way: a price said, taken back
// with one of the markers people use ("no wait", "sorry", "I mean" ...) and said again, in the
// sentences prices come in. An amount said inside a sentence keeps its currency word ("60
// dollars"), one the recogniser wrote with its sign keeps the sign, and the corrected amount is
// typed exactly as the same amount said without a correction. The text pipeline's tests and the desktop tests read the same table.

#include <QList>
#include <QString>

namespace ploxen::EverydaySpokenAmounts {

struct Amount {
    const char* first;      // what was said first
    const char* corrected;  // what was said in its place
    const char* typed;      // how the corrected amount is typed
    const char* plainly = nullptr;  // the same amount said with no correction, when not `corrected`
};

inline QList<Amount> amounts()
{
    return {
        {"fifty dollars", "sixty dollars", "60 dollars"},
        {"twenty five euros", "thirty euros", "30 euros"},
        {"fifty pounds", "sixty pounds", "60 pounds"},
        {"five hundred yen", "six hundred yen", "600 yen"},
        {"ten francs", "twelve francs", "12 francs"},
        {"fifty cents", "seventy cents", "70 cents"},
        {"five bucks", "ten bucks", "10 bucks"},
        {"a hundred dollars", "one hundred and twenty dollars", "120 dollars"},
        {"50 dollars", "60 dollars", "60 dollars"},
        {"25 euros", "30 euros", "30 euros"},
        {"$5.99", "$6.49", "$6.49"},
        {"$1,000", "$1,200", "$1,200"},
        // A correction that names no currency keeps the first one's.
        {"fifty dollars", "sixty", "60 dollars", "sixty dollars"},
        {"twenty euros", "thirty", "30 euros", "thirty euros"},
        {"$50", "60", "$60", "$60"},
        // The recogniser wrote the currency's sign, with its word or in its place.
        {"$5 dollars", "$6 dollars", "$6"},
        {"sixty €", "seventy €", "70 €"},
        {"50 €", "60 € euros", "60 €"},
    };
}

struct Sentence {
    const char* said;   // "%1" the amount
    const char* typed;  // "%1" the amount as typed
};

inline QList<Sentence> sentences()
{
    return {
        {"the price is %1", "The price is %1."},
        {"um lunch costs %1 per month", "Lunch costs %1 per month."},
        {"the tickets are %1 each", "The tickets are %1 each."},
        {"I think we paid %1 for it in the end", "I think we paid %1 for it in the end."},
        {"so the total comes to %1", "So the total comes to %1."},
    };
}

// The markers with the marks a recogniser writes around them.
inline QList<const char*> markers()
{
    return {", no wait, ", ", no, ", " no wait ", ", sorry, ", " sorry ", ", I mean ", ", actually, ", ", wait, ",
            ", or rather ", " scratch that ", ", sorry, I mean ", ", no, make that ", ", correction, "};
}

}  // namespace ploxen::EverydaySpokenAmounts
