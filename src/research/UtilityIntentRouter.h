#pragma once

// Recognises short utility requests (a nearby place, the news, research papers, the weather, the
// time somewhere, a currency conversion, arithmetic, a market quote or analytics question, a plain
// look-up) and turns each into a research request the quick answers can run. English, German,
// Spanish, French, Italian and Portuguese phrasings. Keywords match whole words only: "euro" is
// no part of "Europe", "market" none of "supermarket". No state; any thread.

#include "research/ResearchRecords.h"

#include <QString>

#include <functional>

namespace ploxen {

class UtilityIntentRouter {
public:
    // Whether an expression text reads as arithmetic (the math answers' own test).
    using MathGate = std::function<bool(const QString& expression)>;

    // With the math answers' test.
    UtilityIntentRouter();
    explicit UtilityIntentRouter(MathGate shouldRouteAsMath);

    static const UtilityIntentRouter& shared();

    UtilityIntentRouterResult parse(const QString& text) const;

private:
    MathGate shouldRouteAsMath_;
};

}  // namespace ploxen
