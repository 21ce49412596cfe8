#include "records/DictationVocabularyResolutionContext.h"
#include "records/DictationVocabularyScope.h"
#include "records/ScopedDictionaryEntry.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace ploxen;

TEST(DictationVocabularyScope, ConstructionTrimsButKeepsCase)
{
    const DictationVocabularyScope scope(DictationVocabularyScopeKind::app, QStringLiteral("  com.Example.App \n"),
                                         QStringLiteral("  Example\t"));
    EXPECT_EQ(scope.identifier(), QStringLiteral("com.Example.App"));
    EXPECT_EQ(scope.displayName(), QStringLiteral("Example"));
    EXPECT_EQ(scope.normalizedIdentifier(), QStringLiteral("com.example.app"));
    EXPECT_TRUE(scope.isUsable());
    EXPECT_EQ(ScopedDictionaryEntry(scope, {}).id(), QStringLiteral("app:com.example.app"));
}

TEST(DictationVocabularyScope, BlankDisplayNameStaysPresentAndDiffersFromAbsent)
{
    const DictationVocabularyScope blank(DictationVocabularyScopeKind::contact, QStringLiteral("c1"), QStringLiteral(" \n "));
    const DictationVocabularyScope absent(DictationVocabularyScopeKind::contact, QStringLiteral("c1"));
    EXPECT_EQ(blank.displayName(), QString());
    EXPECT_TRUE(blank.displayName().has_value());
    EXPECT_FALSE(absent.displayName().has_value());
    EXPECT_NE(blank, absent);
}

TEST(DictationVocabularyScope, BlankIdentifierIsNotUsable)
{
    EXPECT_FALSE(DictationVocabularyScope(DictationVocabularyScopeKind::project, QStringLiteral(" \t\n")).isUsable());
    EXPECT_FALSE(DictationVocabularyScope::stored(DictationVocabularyScopeKind::project, QStringLiteral("  "), std::nullopt).isUsable());
}

TEST(DictationVocabularyScope, ScopesDifferingOnlyInCaseAreUnequalButShareAnEntryId)
{
    const DictationVocabularyScope lower(DictationVocabularyScopeKind::app, QStringLiteral("com.a"));
    const DictationVocabularyScope upper(DictationVocabularyScopeKind::app, QStringLiteral("COM.A"));
    EXPECT_NE(lower, upper);
    EXPECT_EQ(ScopedDictionaryEntry(lower, {}).id(), ScopedDictionaryEntry(upper, {}).id());
    // Same identifier under another kind is another scope and another entry.
    const DictationVocabularyScope project(DictationVocabularyScopeKind::project, QStringLiteral("com.a"));
    EXPECT_NE(ScopedDictionaryEntry(lower, {}).id(), ScopedDictionaryEntry(project, {}).id());
}

TEST(DictationVocabularyScope, DecodedIdentifierKeepsItsBlanks)
{
    const QJsonObject stored{{QStringLiteral("kind"), QStringLiteral("app")},
                             {QStringLiteral("identifier"), QStringLiteral("  com.Example.App ")}};
    const auto scope = DictationVocabularyScope::fromJson(stored);
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->identifier(), QStringLiteral("  com.Example.App "));
    EXPECT_FALSE(scope->displayName());
    EXPECT_EQ(scope->normalizedIdentifier(), QStringLiteral("com.example.app"));
    EXPECT_EQ(ScopedDictionaryEntry(*scope, {}).id(), QStringLiteral("app:com.example.app"));
    // And it encodes back exactly as it was stored.
    EXPECT_EQ(scope->toJson().toObject(), stored);
}

TEST(ScopedDictionaryEntry, JsonRoundTrip)
{
    for (DictationVocabularyScopeKind kind : allDictationVocabularyScopeKinds()) {
        const ScopedDictionaryEntry entry(DictationVocabularyScope(kind, QStringLiteral("Id-1"), QStringLiteral("Name")),
                                          {QStringLiteral("Kubernetes"), QStringLiteral("kubectl")});
        const auto decoded = ScopedDictionaryEntry::fromJson(entry.toJson());
        ASSERT_TRUE(decoded) << toString(kind).toStdString();
        EXPECT_EQ(*decoded, entry);
    }
    const ScopedDictionaryEntry noName(DictationVocabularyScope(DictationVocabularyScopeKind::app, QStringLiteral("x")), {});
    EXPECT_FALSE(noName.toJson().toObject().value(QStringLiteral("scope")).toObject().contains(QStringLiteral("displayName")));
}

TEST(ScopedDictionaryEntry, EqualityComparesWordsInOrder)
{
    const DictationVocabularyScope scope(DictationVocabularyScopeKind::app, QStringLiteral("x"));
    EXPECT_EQ(ScopedDictionaryEntry(scope, {QStringLiteral("a"), QStringLiteral("b")}),
              ScopedDictionaryEntry(scope, {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_NE(ScopedDictionaryEntry(scope, {QStringLiteral("a"), QStringLiteral("b")}),
              ScopedDictionaryEntry(scope, {QStringLiteral("b"), QStringLiteral("a")}));
}

TEST(ScopedDictionaryEntry, MalformedStoredValuesFailToDecode)
{
    const QJsonObject scope{{QStringLiteral("kind"), QStringLiteral("project")},
                            {QStringLiteral("identifier"), QStringLiteral("p1")},
                            {QStringLiteral("displayName"), QStringLiteral("Project One")}};
    const QJsonObject valid{{QStringLiteral("scope"), scope}, {QStringLiteral("words"), QJsonArray{QStringLiteral("a")}}};
    ASSERT_TRUE(ScopedDictionaryEntry::fromJson(valid));

    auto withScope = [&](const QString& key, const QJsonValue& value) {
        QJsonObject s = scope;
        if (value.isUndefined())
            s.remove(key);
        else
            s.insert(key, value);
        QJsonObject entry = valid;
        entry.insert(QStringLiteral("scope"), s);
        return entry;
    };
    auto withEntry = [&](const QString& key, const QJsonValue& value) {
        QJsonObject entry = valid;
        if (value.isUndefined())
            entry.remove(key);
        else
            entry.insert(key, value);
        return entry;
    };
    const std::pair<const char*, QJsonObject> cases[] = {
        {"unknown scope kind", withScope(QStringLiteral("kind"), QStringLiteral("team"))},
        {"upper-case scope kind", withScope(QStringLiteral("kind"), QStringLiteral("APP"))},
        {"missing identifier", withScope(QStringLiteral("identifier"), QJsonValue::Undefined)},
        {"null identifier", withScope(QStringLiteral("identifier"), QJsonValue::Null)},
        {"display name as number", withScope(QStringLiteral("displayName"), 5)},
        {"missing scope", withEntry(QStringLiteral("scope"), QJsonValue::Undefined)},
        {"scope as text", withEntry(QStringLiteral("scope"), QStringLiteral("app:x"))},
        {"missing words", withEntry(QStringLiteral("words"), QJsonValue::Undefined)},
        {"null words", withEntry(QStringLiteral("words"), QJsonValue::Null)},
        {"word as number", withEntry(QStringLiteral("words"), QJsonArray{QStringLiteral("a"), 1})},
        {"words as text", withEntry(QStringLiteral("words"), QStringLiteral("a"))},
    };
    for (const auto& [name, object] : cases)
        EXPECT_FALSE(ScopedDictionaryEntry::fromJson(object)) << name;

    // A null display name reads as absent.
    const auto nullName = ScopedDictionaryEntry::fromJson(withScope(QStringLiteral("displayName"), QJsonValue::Null));
    ASSERT_TRUE(nullName);
    EXPECT_FALSE(nullName->scope().displayName());
}

TEST(DictationVocabularyScopeKind, RawStringsInDeclarationOrder)
{
    QStringList raw;
    for (DictationVocabularyScopeKind kind : allDictationVocabularyScopeKinds())
        raw << toString(kind);
    EXPECT_EQ(raw, (QStringList{QStringLiteral("app"), QStringLiteral("project"), QStringLiteral("contact")}));
    for (const QString& text : raw)
        EXPECT_EQ(toString(*dictationVocabularyScopeKindFromString(text)), text);
    EXPECT_FALSE(dictationVocabularyScopeKindFromString(QStringLiteral("team")));
}

TEST(DictationVocabularyResolutionContext, TrimsGivenIdentifiersAndKeepsAbsentOnesAbsent)
{
    const DictationVocabularyResolutionContext context(QStringLiteral(" com.Mail\n"), QStringLiteral("   "), std::nullopt);
    EXPECT_EQ(context.appBundleIdentifier(), QStringLiteral("com.Mail"));
    ASSERT_TRUE(context.projectIdentifier());
    EXPECT_EQ(*context.projectIdentifier(), QString());
    EXPECT_FALSE(context.contactIdentifier());

    EXPECT_EQ(context, DictationVocabularyResolutionContext(QStringLiteral("com.Mail"), QString(), std::nullopt));
    EXPECT_NE(context, DictationVocabularyResolutionContext(QStringLiteral("com.Mail"), std::nullopt, std::nullopt));
}
