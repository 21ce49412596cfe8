// Properties of the payload coding over every member of the sample records: rapidcheck picks the
// record, the member and the change, and shrinks a failure to the smallest one.
#include "agent/AssistantPayloadCoding.h"

#include "records/RecordJsonCases.h"
#include "support/AssistantPayloadSamples.h"
#include "support/PayloadJsonPaths.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <string>

namespace ploxen {
namespace {

namespace payloadProperties {

using Kind = payload::KeySchema::Kind;
using Presence = payload::KeySchema::Presence;

// How one JSON object read as its record: the failing path, or the record written again and
// whether reading that gives the same record.
struct ReadOutcome {
    // Set as soon as the first decode succeeds. If writing the record again then fails, this stays
    // true while rewritten is empty and roundTrips is false.
    bool ok = false;
    QString failedPath;
    QJsonObject rewritten;
    bool roundTrips = false;
};

// Decodes, encodes and decodes again, stopping at the first step that fails. It works on one
// concrete record type, and its address is stored in Root::read so that the properties can call it
// without knowing that type.
template <typename R>
ReadOutcome readAs(const QJsonObject& object)
{
    const auto read = payload::decode<R>(test::throughBytes(object));
    if (!read)
        return {false, read.error().path, {}, false};
    const auto written = payload::encode(read.value());
    if (!written)
        return {true, {}, {}, false};
    const auto again = payload::decode<R>(test::throughBytes(written.value()));
    // The second decode has to succeed before its value is looked at; a failure there counts as no
    // round trip and not as a failed read.
    return {true, {}, written.value(), again && again.value() == read.value()};
}

// A sample record with its type erased: the JSON and the schema are plain data, and the function
// pointer remembers which type to decode. That is what lets records of different types share one
// vector.
struct Root {
    const char* name;
    QJsonObject json;
    // Held by reference, so the vector that schemaOf returns has to outlive the Root. The Roots in
    // roots() live until the program ends.
    const std::vector<payload::KeySchema>& schema;
    ReadOutcome (*read)(const QJsonObject&);
};

// Takes the encode result without testing it, so a sample passed in here must be one that can be
// encoded.
template <typename R>
Root rootOf(const char* name, const R& record)
{
    return {name, payload::encode(record).value(), payload::schemaOf<R>(), &readAs<R>};
}

// Built once, on the first call, and not changed afterwards. A record type added to this list is
// picked up by all the properties below, since each of them starts from anyRoot().
const std::vector<Root>& roots()
{
    static const std::vector<Root> all{
        rootOf("render payload", test::sampleRenderPayload()),
        rootOf("thread metadata", test::sampleThreadMetadata()),
        rootOf("action request", test::sampleActionRequest()),
        rootOf("source reference", test::sampleSourceReference()),
        rootOf("structured result", test::sampleStructuredResult()),
        rootOf("suggestion", test::sampleSuggestion()),
        rootOf("action result", ActionResult::failure(QStringLiteral("No"), QStringLiteral("Try again"))),
        rootOf("agent step", test::sampleAgentStep()),
        rootOf("structured payload", test::sampleStructuredPayload()),
    };
    return all;
}

const Root& anyRoot()
{
    // inRange leaves out its upper bound, so the index is valid for a list that is not empty. The
    // reference returned stays good because the vector is static.
    return roots()[*rc::gen::inRange<size_t>(0, roots().size())];
}

// One member of the root that satisfies `wanted`; the property is discarded when none does.
template <typename Wanted>
test::PayloadMember anyMember(const Root& root, Wanted wanted)
{
    std::vector<test::PayloadMember> members;
    for (auto& member : test::payloadMembers(root.json, root.schema)) {
        if (wanted(member))
            members.push_back(member);
    }
    // Has to come before the draw, because an empty range holds no index to pick. Discarded cases
    // are not failures, but rapidcheck gives up on a property that discards too many.
    RC_PRE(!members.empty());
    return members[*rc::gen::inRange<size_t>(0, members.size())];
}

// An empty optional takes the key out, while an optional holding a JSON null keeps the key with
// null as its value. The sample itself is left as it was; the result is a new object.
QJsonObject changed(const Root& root, const QString& path, const std::optional<QJsonValue>& value)
{
    return test::changedAt(root.json, path, value).toObject();
}

// Flips one letter: the first found when searching from `at` and wrapping round at the end. For
// "ab1" with at = 2, the digit is passed over, the search wraps to index 0 and the result is
// "Ab1". A text without letters comes back unchanged, and an empty one never enters the loop, so
// there is no modulo by zero.
QString flippedCase(const QString& text, size_t at)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Unsigned all the way: a large `at` must not wrap to a negative index.
        const auto index = qsizetype((at + size_t(i)) % size_t(out.size()));
        const QChar c = out[index];
        if (c.isLetter()) {
            out[index] = c.isUpper() ? c.toLower() : c.toUpper();
            return out;
        }
    }
    return out;
}

// "a.b.c" gives "a.b". A path without a dot gives the empty string, which callers take to mean the
// root object.
QString parentOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.left(dot);
}

QString keyOf(const QString& path)
{
    // Without a dot lastIndexOf gives -1, so mid starts at 0 and returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
}

// A JSON value of any type, to put where the record expects something else.
QJsonValue anyJsonValue()
{
    // Draws 0 to 6, and 6 lands in the default branch. Each kind of JSON value needs a number
    // within this range, or it is never generated.
    switch (*rc::gen::inRange(0, 7)) {
    case 0: return QJsonValue(QJsonValue::Null);
    case 1: return *rc::gen::arbitrary<bool>();
    // The cast picks the qint64 constructor. Where int64_t is long, QJsonValue has no exact match
    // and the call would be ambiguous.
    case 2: return qint64(*rc::gen::arbitrary<int64_t>());
    // Adding a half keeps the number from ever being whole, so it cannot pass as an integer by
    // accident.
    case 3: return *rc::gen::inRange(-1000, 1000) + 0.5;
    case 4: return QString::fromStdString(*rc::gen::arbitrary<std::string>());
    case 5: return QJsonArray{QString::fromStdString(*rc::gen::arbitrary<std::string>())};
    default: return QJsonObject{{QStringLiteral("k"), 1}};
    }
}

// These are the kinds valueOfKind can generate, and the two lists have to agree. A kind added here
// alone yields no value there, and its cases are discarded instead of tested.
bool valueKindIsPlain(Kind kind)
{
    return kind == Kind::string || kind == Kind::boolean || kind == Kind::integer || kind == Kind::number || kind == Kind::stringList;
}

// A value of the member's own JSON type (texts with non-ASCII characters too).
std::optional<QJsonValue> valueOfKind(Kind kind)
{
    static const std::vector<QString> texts{QString(), QStringLiteral(" padded "), QStringLiteral("Grüße 🎉"), QStringLiteral("明天"),
                                            QStringLiteral("line\nbreak"), QStringLiteral("\"quoted\"")};
    switch (kind) {
    case Kind::string: return *rc::gen::elementOf(texts);
    case Kind::boolean: return *rc::gen::arbitrary<bool>();
    case Kind::integer: return qint64(*rc::gen::arbitrary<int64_t>());
    case Kind::number: {
        const double value = *rc::gen::arbitrary<double>();
        // JSON has no spelling for NaN or infinity, so such a value could not come back as it was
        // written.
        RC_PRE(std::isfinite(value));
        return value;
    }
    case Kind::stringList: {
        QJsonArray list;
        for (const QString& text : *rc::gen::container<std::vector<QString>>(rc::gen::elementOf(texts)))
            list.append(text);
        return list;
    }
    default: return std::nullopt;
    }
}


RC_GTEST_PROP(AssistantPayloadProperties, TheSamplesReadAndRoundTrip, ())
{
    const Root& root = anyRoot();
    const ReadOutcome read = root.read(root.json);
    RC_ASSERT(read.ok);
    RC_ASSERT(read.roundTrips);
    // Stricter than roundTrips: a member dropped on the first read would be missing from both
    // decoded records and they would still be equal, but it would differ from the sample here.
    RC_ASSERT(read.rewritten == root.json);
}

RC_GTEST_PROP(AssistantPayloadProperties, ADeletedRequiredKeyFailsNamingIt, ())
{
    const Root& root = anyRoot();
    const auto member = anyMember(root, [](const test::PayloadMember& m) { return m.schema.presence == Presence::required; });
    const ReadOutcome read = root.read(changed(root, member.path, std::nullopt));
    RC_ASSERT(!read.ok);
    // The path is compared in full, so for a nested member it is not enough that the decoder names
    // the last key.
    RC_ASSERT(read.failedPath == member.path);
}

RC_GTEST_PROP(AssistantPayloadProperties, ANullOptionalEqualsAMissingOne, ())
{
    const Root& root = anyRoot();
    // Takes in every presence other than required, not just a single optional one.
    const auto member = anyMember(root, [](const test::PayloadMember& m) { return m.schema.presence != Presence::required; });
    const ReadOutcome asNull = root.read(changed(root, member.path, QJsonValue(QJsonValue::Null)));
    const ReadOutcome missing = root.read(changed(root, member.path, std::nullopt));
    RC_ASSERT(asNull.ok);
    RC_ASSERT(missing.ok);
    // The two results are compared with each other and not with the sample, because the member
    // taken out may have held a value there.
    RC_ASSERT(asNull.rewritten == missing.rewritten);
}

RC_GTEST_PROP(AssistantPayloadProperties, UnknownKeysChangeNothing, ())
{
    const Root& root = anyRoot();
    // The root itself, or any record nested in it.
    QString parent;
    if (*rc::gen::arbitrary<bool>())
        parent = anyMember(root, [](const test::PayloadMember& m) { return m.schema.kind == Kind::record; }).path;
    const QString key = QStringLiteral("zzUnknown%1").arg(*rc::gen::arbitrary<unsigned>());
    const QString path = parent.isEmpty() ? key : parent + QLatin1Char('.') + key;
    // The value may be of any JSON type, since a key outside the schema must not be looked at. It
    // must also be gone from the rewritten record, which is compared with the untouched sample.
    const ReadOutcome read = root.read(changed(root, path, anyJsonValue()));
    RC_ASSERT(read.ok);
    RC_ASSERT(read.rewritten == root.json);
}

// Covers two changes with one expectation: a key in the wrong case counts as missing, and an enum
// value in the wrong case as unknown. Both are reported under the path the schema gives, never
// under the flipped spelling.
RC_GTEST_PROP(AssistantPayloadProperties, ACaseFlippedRequiredKeyOrEnumValueFails, ())
{
    const Root& root = anyRoot();
    const bool flipKey = *rc::gen::arbitrary<bool>();
    const auto member = anyMember(root, [flipKey](const test::PayloadMember& m) {
        return flipKey ? m.schema.presence == Presence::required : m.schema.kind == Kind::enumeration;
    });
    const size_t at = *rc::gen::arbitrary<size_t>();
    QJsonObject json;
    if (flipKey) {
        const QString parent = parentOf(member.path);
        // Relies on the key having at least one letter; otherwise the name would not change and
        // the read would succeed.
        const QString flipped = flippedCase(keyOf(member.path), at);
        // The right key is deleted before its value goes in under the flipped name. With both
        // present, the flipped one would be just another unknown key and the read would succeed.
        json = test::changedAt(changed(root, member.path, std::nullopt), parent.isEmpty() ? flipped : parent + QLatin1Char('.') + flipped,
                               test::valueAt(root.json, member.path))
                   .toObject();
    } else {
        // Holds as long as no two spellings of an enum differ only in the case of one letter.
        json = changed(root, member.path, flippedCase(test::valueAt(root.json, member.path).toString(), at));
    }
    const ReadOutcome read = root.read(json);
    RC_ASSERT(!read.ok);
    RC_ASSERT(read.failedPath == member.path);
}

RC_GTEST_PROP(AssistantPayloadProperties, IntegersReadOnlyAsIntegers, ())
{
    const Root& root = anyRoot();
    const auto member = anyMember(root, [](const test::PayloadMember& m) { return m.schema.kind == Kind::integer; });
    // A fraction, 2^63 (one more than the largest qint64), a number in a string, and a boolean.
    // None of them may be rounded, clamped or converted.
    const std::vector<QJsonValue> wrong{2.5, 9223372036854775808.0, QStringLiteral("3"), true};
    const ReadOutcome bad = root.read(changed(root, member.path, *rc::gen::elementOf(wrong)));
    RC_ASSERT(!bad.ok);
    RC_ASSERT(bad.failedPath == member.path);
    // A whole number counts as an integer even when it arrives as a double.
    const ReadOutcome three = root.read(changed(root, member.path, 3.0));
    RC_ASSERT(three.ok);
    RC_ASSERT(test::valueAt(three.rewritten, member.path) == QJsonValue(3));
    // Anywhere in the signed 64-bit range, past 2^53 too.
    const qint64 big = *rc::gen::arbitrary<int64_t>();
    // Goes through JSON text so that the parser is tested as well. Passing through a double on the
    // way would turn 9007199254740993 into 9007199254740992.
    const QByteArray text = QJsonDocument(changed(root, member.path, QJsonValue(big))).toJson(QJsonDocument::Compact);
    const ReadOutcome exact = root.read(QJsonDocument::fromJson(text).object());
    RC_ASSERT(exact.ok);
    RC_ASSERT(test::valueAt(exact.rewritten, member.path).toInteger() == big);
}

RC_GTEST_PROP(AssistantPayloadProperties, UuidsReadInEitherCaseAndNothingElse, ())
{
    const Root& root = anyRoot();
    const auto member = anyMember(root, [](const test::PayloadMember& m) { return m.schema.kind == Kind::uuid; });
    const QString text = test::valueAt(root.json, member.path).toString();
    const ReadOutcome lower = root.read(changed(root, member.path, text.toLower()));
    RC_ASSERT(lower.ok);
    // Lower-case input has to be written out in the sample's spelling, so the case of the output
    // does not follow the input.
    RC_ASSERT(lower.rewritten == root.json);
    // Braces, one character too many, one too few, and the right length with shifted hyphens and a
    // g at the end. QUuid's own parser takes the braced form, so reading with it alone would not
    // be strict enough.
    const std::vector<QString> wrong{QLatin1Char('{') + text + QLatin1Char('}'), text + QLatin1Char('0'), text.left(35),
                                     text.mid(1) + QLatin1Char('g')};
    const ReadOutcome bad = root.read(changed(root, member.path, *rc::gen::elementOf(wrong)));
    RC_ASSERT(!bad.ok);
    RC_ASSERT(bad.failedPath == member.path);
}

RC_GTEST_PROP(AssistantPayloadProperties, ValuesOfTheRightTypeReadBackAsWritten, ())
{
    const Root& root = anyRoot();
    const auto member = anyMember(root, [](const test::PayloadMember& m) { return valueKindIsPlain(m.schema.kind); });
    const auto value = valueOfKind(member.schema.kind);
    RC_PRE(value.has_value());
    const ReadOutcome read = root.read(changed(root, member.path, *value));
    RC_ASSERT(read.ok);
    RC_ASSERT(read.roundTrips);
    // Compares with the generated value itself, so " padded " has to keep its spaces and an empty
    // string must not turn into a missing member.
    RC_ASSERT(test::valueAt(read.rewritten, member.path) == *value);
}

RC_GTEST_PROP(AssistantPayloadProperties, AnyDamageReadsWholeOrNotAtAll, ())
{
    const Root& root = anyRoot();
    QJsonObject json = root.json;
    // Gives one to four changes, as the upper bound is left out.
    const int damages = *rc::gen::inRange(1, 5);
    for (int i = 0; i < damages; ++i) {
        // Listed again on each round, because earlier damage may have removed or replaced the
        // object a path led through.
        const auto members = test::payloadMembers(json, root.schema);
        RC_PRE(!members.empty());
        const auto& member = members[*rc::gen::inRange<size_t>(0, members.size())];
        const bool remove = *rc::gen::arbitrary<bool>();
        json = test::changedAt(json, member.path, remove ? std::nullopt : std::optional<QJsonValue>(anyJsonValue())).toObject();
    }
    // Either outcome is accepted, as some damage is harmless, such as removing an optional member.
    // What may not happen is a record that does not survive being rewritten, or a failure that
    // names no path.
    const ReadOutcome read = root.read(json);
    if (read.ok)
        RC_ASSERT(read.roundTrips);
    else
        RC_ASSERT(!read.failedPath.isEmpty());
}

}  // namespace payloadProperties
}  // namespace
}  // namespace ploxen
