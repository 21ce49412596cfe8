// The whole deterministic road of plain dictation over a varied corpus (English and German
// prose, numbers, times, lists, self-corrections, addresses, developer dictation, long mixed
// texts), checked byte for byte against recorded stages. It guards speed work on the rules: a
// faster pass must give exactly the text the old one gave.
//
// After a deliberate change of a rule's output, record the corpus again with
// PLOXEN_RECORD_POLISHER_GOLDEN=1 and review the fixture's diff.

#include "text/TextPolisher.h"

#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace ploxen {
namespace {

QString polisherGoldenPath()
{
    return test::fixturesFolder() + QStringLiteral("/text/polisher-golden.json");
}

TEST(TextPolisherGolden, DeterministicRoadMatchesTheRecordedCorpus)
{
    QFile file(polisherGoldenPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << polisherGoldenPath().toStdString();
    QJsonArray cases = QJsonDocument::fromJson(file.readAll()).array();
    ASSERT_GE(cases.size(), 150);

    const PersonalVocabulary corrections = QMap<QString, QString>{
        {QStringLiteral("open ai"), QStringLiteral("OpenAI")}, {QStringLiteral("gogle"), QStringLiteral("Google")},
        {QStringLiteral("tuskl"), QStringLiteral("Ploxen")}, {QStringLiteral("kubernetis"), QStringLiteral("Kubernetes")}};
    const PersonalVocabulary dictionary = QMap<QString, QString>{{QStringLiteral("budget"), QStringLiteral("Budget")},
                                                                 {QStringLiteral("DeVries"), QStringLiteral("DeVries")}};
    TextPolisher polisher;
    const bool record = qEnvironmentVariableIntValue("PLOXEN_RECORD_POLISHER_GOLDEN") == 1;
    int changed = 0;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        QJsonObject entry = cases[i].toObject();
        const QString input = entry.value(QStringLiteral("input")).toString();
        const bool developerMode = entry.value(QStringLiteral("developerMode")).toBool();
        const TranscriptDraft draft = polisher.finalizePlainDictationDraft(input, corrections, dictionary,
                                                                           DictionaryMode::preserveAndNearMiss, true, developerMode, false);
        const QJsonObject stages{{QStringLiteral("deterministicText"), draft.deterministicText},
                                 {QStringLiteral("dictionaryCorrectedText"), draft.dictionaryCorrectedText},
                                 {QStringLiteral("finalText"), draft.finalText}};
        for (auto stage = stages.begin(); stage != stages.end(); ++stage) {
            if (entry.value(stage.key()) == stage.value())
                continue;
            ++changed;
            if (!record)
                ADD_FAILURE() << "case " << i << " (" << input.toStdString() << ") " << stage.key().toStdString() << ":\n  expected "
                              << entry.value(stage.key()).toString().toStdString() << "\n  got      "
                              << stage.value().toString().toStdString();
            entry.insert(stage.key(), stage.value());
        }
        cases[i] = entry;
    }
    if (record) {
        QSaveFile out(polisherGoldenPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(cases).toJson(QJsonDocument::Indented));
        ASSERT_TRUE(out.commit());
        GTEST_SKIP() << "recorded " << changed << " changed stage(s) into " << polisherGoldenPath().toStdString();
    }
}

}  // namespace
}  // namespace ploxen
