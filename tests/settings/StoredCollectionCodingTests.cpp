#include "settings/StoredCollectionCoding.h"

#include "platform/UserDefaults.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
namespace coding = ploxen::StoredCollectionCoding;

namespace {

std::optional<QList<QString>> readWords(UserDefaults& suite, QString* problem)
{
    return coding::readList<QString>(suite, QStringLiteral("words"), &coding::stringElement, problem);
}

}  // namespace

TEST(StoredCollectionCoding, ReadsElementByElementAndOnlyAValueThatIsNoListFailsWhole)
{
    InMemoryDefaultsDomain domain;
    auto suite = domain.suite(QStringLiteral("account"));
    QString problem;
    EXPECT_EQ(readWords(*suite, &problem), std::nullopt);
    EXPECT_TRUE(problem.isEmpty());
    EXPECT_TRUE(suite->keys().isEmpty());

    suite->setData(QStringLiteral("words"), QByteArray(R"(["a", 1, "b", {"c": 2}])"));
    EXPECT_EQ(readWords(*suite, &problem), (QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(problem, QStringLiteral("2 of 4 elements cannot be read; kept under 'words.undecodableElements'"));
    EXPECT_EQ(coding::elementsKeptAside(*suite, QStringLiteral("words")), (QJsonArray{1, QJsonObject{{QStringLiteral("c"), 2}}}));

    suite->setData(QStringLiteral("words"), QByteArray(R"({"a": 1})"));
    problem.clear();
    EXPECT_EQ(readWords(*suite, &problem), std::nullopt);
    EXPECT_EQ(problem, QStringLiteral("not a JSON array"));
    EXPECT_EQ(suite->dataValue(QStringLiteral("words.undecodable")), QByteArray(R"({"a": 1})"));
}

TEST(StoredCollectionCoding, WhatStandsWhereElementsAreKeptIsCopiedAsideBeforeItIsReplaced)
{
    InMemoryDefaultsDomain domain;
    auto suite = domain.suite(QStringLiteral("account"));
    suite->setString(QStringLiteral("words.undecodableElements"), QStringLiteral("someone's text"));
    suite->setData(QStringLiteral("words"), QByteArray(R"(["a", 1])"));
    EXPECT_EQ(readWords(*suite, nullptr), QList<QString>{QStringLiteral("a")});
    EXPECT_EQ(suite->value(QStringLiteral("words.undecodableElements.undecodable")), QVariant(QStringLiteral("someone's text")));
    EXPECT_EQ(coding::elementsKeptAside(*suite, QStringLiteral("words")), QJsonArray{1});
}
