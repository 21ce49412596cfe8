/*
 * Turns outcome codes and named processing steps of a dictation into their stored form and back.
 * Writing an outcome goes through one switch, and reading searches that switch's results, so each
 * code is spelled in a single place. Reading gives nullopt for bad input rather than a default.
 */
#include "diagnostics/DictationLatencyAttemptSnapshot.h"

#include "diagnostics/LatencySpan.h"
#include "records/JsonCoding.h"

namespace ploxen {

namespace {

// Search list for reading codes back. An outcome left out of it would still be written by toString
// but could no longer be read.
constexpr DictationLatencyOutcome kDictationLatencyOutcomes[] = {
    DictationLatencyOutcome::injectedIntoPloxenInput, DictationLatencyOutcome::injectedIntoExternalApp,
    DictationLatencyOutcome::panelPresented,          DictationLatencyOutcome::completedWithoutInjection,
    DictationLatencyOutcome::cancelled,               DictationLatencyOutcome::failed,
};

}  // namespace

QString toString(DictationLatencyOutcome outcome)
{
    switch (outcome) {
    case DictationLatencyOutcome::injectedIntoPloxenInput:
        return QStringLiteral("injected_ploxen_input");
    case DictationLatencyOutcome::injectedIntoExternalApp:
        return QStringLiteral("injected_external_app");
    case DictationLatencyOutcome::panelPresented:
        return QStringLiteral("panel_presented");
    case DictationLatencyOutcome::completedWithoutInjection:
        return QStringLiteral("completed_without_injection");
    case DictationLatencyOutcome::cancelled:
        return QStringLiteral("cancelled");
    case DictationLatencyOutcome::failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the enumerators; the null string returned here matches none
    // of the codes.
    return {};
}

std::optional<DictationLatencyOutcome> dictationLatencyOutcomeFromString(const QString& raw)
{
    for (DictationLatencyOutcome outcome : kDictationLatencyOutcomes) {
        if (toString(outcome) == raw)
            return outcome;
    }
    return std::nullopt;
}

DictationLatencyStepMetric DictationLatencyStepMetric::between(const QString& name, SteadyTime startedAt, SteadyTime endedAt)
{
    return {name, LatencySpan::milliseconds(startedAt, endedAt)};
}

QJsonObject DictationLatencyStepMetric::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("durationMs"), durationMs}};
}

std::optional<DictationLatencyStepMetric> DictationLatencyStepMetric::fromJson(const QJsonObject& object)
{
    json::ObjectReader reader(object);
    DictationLatencyStepMetric step;
    step.name = reader.requiredString(QStringLiteral("name"));
    step.durationMs = reader.requiredInt(QStringLiteral("durationMs"));
    // One check after both reads covers a failure in either, so a half-filled step never leaves
    // this function.
    if (!reader.ok())
        return std::nullopt;
    return step;
}

}  // namespace ploxen
