/*
 * Checks how a voice control plan is written to JSON and read back, with intents stored as codes
 * that differ from their case names. The tests start from one shared sample plan or from the list
 * of intent names. They hold both directions together: what toJson writes must decode to an equal
 * plan, and a damaged object must give no plan at all.
 */
#include "agent/AgentVoiceControlPlan.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace ploxen;

namespace {

// Leaves clarification, operation and fileSearchQuery unset and several lists empty. The tests
// below count on that: one looks for the missing keys, another expects a decoded plan without an
// operation.
AgentVoiceControlPlan voicePlanCodingSample()
{
    AgentVoiceControlPlan plan;
    plan.intent = QStringLiteral("manageFiles");
    plan.capabilities = {QStringLiteral("desktopAutomation"), QStringLiteral("documentProcessing")};
    plan.userGoal = QStringLiteral("Find the invoice.");
    plan.actionPlan = {QStringLiteral("Search."), QStringLiteral("Open.")};
    plan.safetyChecks = {QStringLiteral("Read-only search only.")};
    plan.targetRoots = {QStringLiteral("~/Downloads")};
    return plan;
}

TEST(AgentVoiceControlPlanCoding, WritesCodesAndLeavesAbsentOptionalsOut)
{
    const QJsonObject json = toJson(voicePlanCodingSample());
    EXPECT_EQ(json.value(QStringLiteral("intent")).toString(), QStringLiteral("ManageFiles"));
    EXPECT_EQ(json.value(QStringLiteral("nameHints")).toArray(), QJsonArray());
    for (const char* key : {"clarification", "operation", "fileSearchQuery"})
        EXPECT_FALSE(json.contains(QLatin1String(key))) << key;
    // Empty lists and a false open flag are still written, so only the three absent optionals are
    // missing from the count. A new field that is written every time changes this number.
    EXPECT_EQ(json.size(), 15);
    EXPECT_EQ(agentVoiceControlPlanFromJson(json), voicePlanCodingSample());

    AgentVoiceControlPlan full = voicePlanCodingSample();
    // An optional that holds an empty string must still get its key, or it would come back as
    // absent.
    full.clarification = QString();
    full.operation = QStringLiteral("find_open");
    full.fileSearchQuery = QStringLiteral("Find invoice in ~/");
    full.shouldOpenTopLocalFileMatch = true;
    EXPECT_EQ(agentVoiceControlPlanFromJson(toJson(full)), full);
    EXPECT_NE(full, voicePlanCodingSample()) << "an empty clarification is not an absent one";
}

TEST(AgentVoiceControlPlanCoding, EveryIntentRoundTripsThroughItsCode)
{
    const QStringList names{"refactorCode",  "editFile",        "runCommand",      "organizeDesktop", "manageFiles", "searchWeb",
                            "readDocs",      "analyzeDocument", "draftDocument",   "openApplication", "openURL",     "activeApplication",
                            "selectedText",  "clipboard",       "macOSAutomation", "queryIntegration", "syncExternalApp"};
    for (const QString& name : names) {
        const std::optional<QString> code = agentVoiceControlIntentCode(name);
        ASSERT_TRUE(code) << name.toStdString();
        // Only the first letter is compared, as in manageFiles and ManageFiles; the lookup back to
        // the name covers the rest.
        EXPECT_EQ(code->at(0), name.at(0).toUpper());
        EXPECT_EQ(agentVoiceControlIntentFromCode(*code), name);
        EXPECT_FALSE(agentVoiceControlIntentFromCode(name)) << "a case name is no code";
    }
}

TEST(AgentVoiceControlPlanCoding, DecodingIsStrict)
{
    struct VoicePlanDecodeCase {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool decodes;
    };
    // Each row changes one thing in an object that otherwise decodes, so a refusal can only come
    // from that change.
    const QList<VoicePlanDecodeCase> cases{
        {"the case name instead of the code", [](QJsonObject& o) { o.insert("intent", "manageFiles"); }, false},
        {"an unknown capability", [](QJsonObject& o) { o.insert("capabilities", QJsonArray{"desktopAutomation", "flying"}); }, false},
        {"no open flag", [](QJsonObject& o) { o.remove("shouldOpenTopLocalFileMatch"); }, false},
        {"the open flag as text", [](QJsonObject& o) { o.insert("shouldOpenTopLocalFileMatch", "true"); }, false},
        {"no goal", [](QJsonObject& o) { o.remove("userGoal"); }, false},
        {"a list missing", [](QJsonObject& o) { o.remove("services"); }, false},
        {"a list holding a number", [](QJsonObject& o) { o.insert("paths", QJsonArray{1}); }, false},
        {"an operation that is a number", [](QJsonObject& o) { o.insert("operation", 3); }, false},
        {"a null operation", [](QJsonObject& o) { o.insert("operation", QJsonValue::Null); }, true},
        {"an unknown key", [](QJsonObject& o) { o.insert("confidence", 0.9); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject json = toJson(voicePlanCodingSample());
        c.change(json);
        const auto decoded = agentVoiceControlPlanFromJson(json);
        EXPECT_EQ(decoded.has_value(), c.decodes);
        // A null operation reads as absent, and the row with the unknown key never had one.
        if (decoded)
            EXPECT_FALSE(decoded->operation);
    }
    // A value that is no object gives no plan, not one filled with defaults.
    EXPECT_FALSE(agentVoiceControlPlanFromJson(QJsonArray{}));
}

}  // namespace
