#include "records/DictionarySuggestion.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

using namespace ploxen;

namespace {

DictionarySuggestion correction(std::optional<QString> source, QString replacement)
{
    return DictionarySuggestion{.kind = DictionarySuggestionKind::correction,
                                .source = std::move(source),
                                .replacement = std::move(replacement),
                                .origin = DictionarySuggestionOrigin::correctionMonitor()};
}

DictionarySuggestion term(QString replacement, std::optional<QString> source = std::nullopt)
{
    return DictionarySuggestion{.kind = DictionarySuggestionKind::term,
                                .source = std::move(source),
                                .replacement = std::move(replacement),
                                .origin = DictionarySuggestionOrigin::finalizedDictation()};
}

}  // namespace

TEST(DictionarySuggestion, DisplayTextShowsTheArrowOnlyForACorrectionWithASource)
{
    EXPECT_EQ(correction(QStringLiteral("teh"), QStringLiteral("the")).displayText(), QStringLiteral("teh → the"));
    EXPECT_EQ(correction(std::nullopt, QStringLiteral("the")).displayText(), QStringLiteral("the"));
    EXPECT_EQ(term(QStringLiteral("Kubernetes"), QStringLiteral("kube")).displayText(), QStringLiteral("Kubernetes"));
}

TEST(DictionarySuggestion, DeduplicationKeyIgnoresCaseAndAbsentSource)
{
    EXPECT_EQ(correction(QStringLiteral("teh"), QStringLiteral("the")).deduplicationKey(), QStringLiteral("correction|teh|the"));
    EXPECT_EQ(correction(QStringLiteral("TEH"), QStringLiteral("The")).deduplicationKey(), QStringLiteral("correction|teh|the"));
    EXPECT_EQ(term(QStringLiteral("Foo")).deduplicationKey(), QStringLiteral("term||foo"));
    EXPECT_EQ(term(QStringLiteral("FOO")).deduplicationKey(), term(QStringLiteral("Foo")).deduplicationKey());
    EXPECT_NE(term(QStringLiteral("foo")).deduplicationKey(), correction(std::nullopt, QStringLiteral("foo")).deduplicationKey());
}

TEST(DictionarySuggestion, DefaultsGiveANewIdAndTheCurrentTime)
{
    const Date before = Date::fromDateTime(QDateTime::currentDateTimeUtc());
    const DictionarySuggestion a = term(QStringLiteral("x"));
    const DictionarySuggestion b = term(QStringLiteral("x"));
    const Date after = Date::fromDateTime(QDateTime::currentDateTimeUtc());
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.id.isNull());
    EXPECT_GE(a.createdAt, before);
    EXPECT_LE(a.createdAt, after);
    EXPECT_NE(a, b);
}

TEST(DictionarySuggestion, JsonRoundTripKeepsEveryFieldIncludingAnUnknownOrigin)
{
    DictionarySuggestion suggestion = correction(QStringLiteral("teh"), QStringLiteral("the"));
    suggestion.origin = DictionarySuggestionOrigin(QStringLiteral("clipboard_watch"));
    suggestion.createdAt = Date(789012345.678901);

    const QJsonValue json = suggestion.toJson();
    const QJsonObject object = json.toObject();
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(), suggestion.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(object.value(QStringLiteral("kind")).toString(), QStringLiteral("correction"));
    EXPECT_EQ(object.value(QStringLiteral("origin")).toString(), QStringLiteral("clipboard_watch"));
    EXPECT_EQ(object.value(QStringLiteral("createdAt")).toDouble(), 789012345.678901);

    const auto decoded = DictionarySuggestion::fromJson(json);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, suggestion);
    EXPECT_EQ(decoded->origin.rawValue(), QStringLiteral("clipboard_watch"));
}

TEST(DictionarySuggestion, AbsentSourceIsLeftOutAndANullSourceReadsAsAbsent)
{
    const DictionarySuggestion suggestion = term(QStringLiteral("Ploxen"));
    QJsonObject object = suggestion.toJson().toObject();
    EXPECT_FALSE(object.contains(QStringLiteral("source")));

    object.insert(QStringLiteral("source"), QJsonValue::Null);
    object.insert(QStringLiteral("futureField"), 42);
    const auto decoded = DictionarySuggestion::fromJson(object);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, suggestion);
}

TEST(DictionarySuggestion, MalformedStoredValuesFailToDecode)
{
    const QJsonObject valid{
        {QStringLiteral("id"), QStringLiteral("9F1C2A4E-5B6D-4C3B-8A1F-0E2D3C4B5A69")},
        {QStringLiteral("kind"), QStringLiteral("correction")},
        {QStringLiteral("source"), QStringLiteral("teh")},
        {QStringLiteral("replacement"), QStringLiteral("the")},
        {QStringLiteral("origin"), QStringLiteral("correction_monitor")},
        {QStringLiteral("createdAt"), 700000000.5},
    };
    ASSERT_TRUE(DictionarySuggestion::fromJson(valid));

    struct Case {
        const char* name;
        QString key;
        QJsonValue value;  // undefined removes the key
    };
    const Case cases[] = {
        {"missing createdAt", QStringLiteral("createdAt"), QJsonValue::Undefined},
        {"createdAt as text", QStringLiteral("createdAt"), QStringLiteral("700000000")},
        {"unknown kind", QStringLiteral("kind"), QStringLiteral("phrase")},
        {"kind in another case", QStringLiteral("kind"), QStringLiteral("Term")},
        {"null kind", QStringLiteral("kind"), QJsonValue::Null},
        {"id not a UUID", QStringLiteral("id"), QStringLiteral("not-a-uuid")},
        {"id as number", QStringLiteral("id"), 7},
        {"missing replacement", QStringLiteral("replacement"), QJsonValue::Undefined},
        {"null replacement", QStringLiteral("replacement"), QJsonValue::Null},
        {"source as number", QStringLiteral("source"), 3},
        {"missing origin", QStringLiteral("origin"), QJsonValue::Undefined},
        {"origin as bool", QStringLiteral("origin"), true},
    };
    for (const Case& c : cases) {
        QJsonObject object = valid;
        if (c.value.isUndefined())
            object.remove(c.key);
        else
            object.insert(c.key, c.value);
        EXPECT_FALSE(DictionarySuggestion::fromJson(object)) << c.name;
    }
    EXPECT_FALSE(DictionarySuggestion::fromJson(QJsonArray{valid}));
    EXPECT_FALSE(DictionarySuggestion::fromJson(QJsonValue::Null));
}

TEST(DictionarySuggestionKind, RawStringsAreExact)
{
    EXPECT_EQ(toString(DictionarySuggestionKind::term), QStringLiteral("term"));
    EXPECT_EQ(toString(DictionarySuggestionKind::correction), QStringLiteral("correction"));
    EXPECT_EQ(dictionarySuggestionKindFromString(QStringLiteral("correction")), DictionarySuggestionKind::correction);
    EXPECT_FALSE(dictionarySuggestionKindFromString(QStringLiteral("phrase")));
    EXPECT_FALSE(dictionarySuggestionKindFromString(QStringLiteral(" term")));
}

TEST(DictionarySuggestionOrigin, NamedValuesAndEqualityByString)
{
    EXPECT_EQ(DictionarySuggestionOrigin::correctionMonitor().rawValue(), QStringLiteral("correction_monitor"));
    EXPECT_EQ(DictionarySuggestionOrigin::finalizedDictation().rawValue(), QStringLiteral("finalized_dictation"));
    EXPECT_EQ(DictionarySuggestionOrigin(QStringLiteral("finalized_dictation")), DictionarySuggestionOrigin::finalizedDictation());
    EXPECT_EQ(qHash(DictionarySuggestionOrigin(QStringLiteral("finalized_dictation"))),
              qHash(DictionarySuggestionOrigin::finalizedDictation()));
    EXPECT_NE(DictionarySuggestionOrigin(QStringLiteral("Finalized_dictation")), DictionarySuggestionOrigin::finalizedDictation());
}
