/*
 * Converts voice and markdown commands to JSON and back, and maps their enums to fixed names. A
 * command becomes an object with one key, the case name, whose value is an object holding that
 * case's fields. Decoding first picks the case by that key, then reads the fields through typed
 * helpers; the first failure is passed up with the dotted path of the value that caused it. A
 * markdown command nests inside a voice command in the same shape. Payload keys are spelled out
 * separately in each toJson and fromJson, so the two must change together.
 */
#include "dictation/completion/VoiceCommand.h"

#include <QJsonArray>

#include <climits>

#include <algorithm>
#include <array>
#include <utility>

namespace ploxen {

namespace {

// Compares exactly, case included: "selectAll" is found, "selectall" gives none. The scan is
// linear, which suits tables this short.
template <typename E, std::size_t N>
std::optional<E> fromRaw(const std::array<std::pair<E, const char*>, N>& table, const QString& raw)
{
    for (const auto& [value, name] : table) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// A value missing from the table gives a null string. The toJson methods use this result as the
// object key, so a new enum value needs its table row before it can be written and read back.
template <typename E, std::size_t N>
QString toRaw(const std::array<std::pair<E, const char*>, N>& table, E value)
{
    for (const auto& [candidate, name] : table) {
        if (candidate == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// These names are what toJson writes, so renaming one makes JSON written earlier undecodable. The
// row order is also the order allEditCommands returns. Keep the array size equal to the number of
// rows: a larger size compiles, but fills the rest with zero-valued entries that have a null name.
constexpr std::array<std::pair<EditCommand, const char*>, 11> kEditCommands{{
    {EditCommand::undo, "undo"},
    {EditCommand::redo, "redo"},
    {EditCommand::selectAll, "selectAll"},
    {EditCommand::copy, "copy"},
    {EditCommand::paste, "paste"},
    {EditCommand::cut, "cut"},
    {EditCommand::deleteLastInsertion, "deleteLastInsertion"},
    {EditCommand::deleteLastSentence, "deleteLastSentence"},
    {EditCommand::deleteLastWord, "deleteLastWord"},
    {EditCommand::newLine, "newLine"},
    {EditCommand::newParagraph, "newParagraph"},
}};

constexpr std::array<std::pair<AIProvider, const char*>, 2> kProviders{{
    {AIProvider::chatgpt, "chatgpt"},
    {AIProvider::perplexity, "perplexity"},
}};

// "none" is a category with its own row, so reading it gives CommandCategory::none, while an
// unknown name gives an empty optional.
constexpr std::array<std::pair<CommandCategory, const char*>, 11> kCategories{{
    {CommandCategory::mode, "mode"},
    {CommandCategory::edit, "edit"},
    {CommandCategory::markdown, "markdown"},
    {CommandCategory::app, "app"},
    {CommandCategory::web, "web"},
    {CommandCategory::ai, "ai"},
    {CommandCategory::notes, "notes"},
    {CommandCategory::webAdvanced, "webAdvanced"},
    {CommandCategory::aiAdvanced, "aiAdvanced"},
    {CommandCategory::developer, "developer"},
    {CommandCategory::none, "none"},
}};

// The names here are the top-level keys of an encoded command. caseMember recognises only keys
// listed in the table, so a kind without a row cannot be decoded.
constexpr std::array<std::pair<VoiceCommand::Kind, const char*>, 13> kVoiceCases{{
    {VoiceCommand::Kind::openApp, "openApp"},
    {VoiceCommand::Kind::closeApp, "closeApp"},
    {VoiceCommand::Kind::openURL, "openURL"},
    {VoiceCommand::Kind::webSearch, "webSearch"},
    {VoiceCommand::Kind::askAI, "askAI"},
    {VoiceCommand::Kind::askAIAuto, "askAIAuto"},
    {VoiceCommand::Kind::markdown, "markdown"},
    {VoiceCommand::Kind::edit, "edit"},
    {VoiceCommand::Kind::replaceLastSentence, "replaceLastSentence"},
    {VoiceCommand::Kind::note, "note"},
    {VoiceCommand::Kind::toggleCommandMode, "toggleCommandMode"},
    {VoiceCommand::Kind::vibeCodingPrompt, "vibeCodingPrompt"},
    {VoiceCommand::Kind::toggleDeveloperDictationMode, "toggleDeveloperDictationMode"},
}};

// Keys of the object nested under a markdown command's "_0", as in
// {"markdown":{"_0":{"bold":{"_0":"hi"}}}}.
constexpr std::array<std::pair<MarkdownCommand::Kind, const char*>, 7> kMarkdownCases{{
    {MarkdownCommand::Kind::bold, "bold"},
    {MarkdownCommand::Kind::italic, "italic"},
    {MarkdownCommand::Kind::inlineCode, "inlineCode"},
    {MarkdownCommand::Kind::codeBlock, "codeBlock"},
    {MarkdownCommand::Kind::heading, "heading"},
    {MarkdownCommand::Kind::bullets, "bullets"},
    {MarkdownCommand::Kind::numbered, "numbered"},
}};

using Decoding = VoiceCommandDecodingError;

// Joining "markdown" and "_0" gives "markdown._0"; with an empty path the key stands alone, so a
// top-level error has no leading dot.
QString joinedPath(const QString& path, const QString& key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

Decoding typeMismatch(const QString& path, const QString& description)
{
    return Decoding{Decoding::Kind::typeMismatch, path, description};
}

// The one case member of an enum-shaped object: its case and payload object.
template <typename E, std::size_t N>
Result<std::pair<E, QJsonObject>, Decoding> caseMember(const std::array<std::pair<E, const char*>, N>& cases,
                                                       const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        return failure(typeMismatch(path, QStringLiteral("Expected a JSON object.")));
    const QJsonObject object = value.toObject();
    std::optional<std::pair<E, QString>> found;
    int count = 0;
    // Counts only names from the table, so an unrecognised extra key neither matches nor fails.
    // {"edit":{...}} counts 1 and passes; {} counts 0 and {"edit":{...},"note":{...}} counts 2,
    // and both are refused.
    for (const auto& [kind, name] : cases) {
        if (object.contains(QLatin1String(name))) {
            ++count;
            found = std::pair(kind, QString::fromLatin1(name));
        }
    }
    if (count != 1)
        return failure(typeMismatch(path, QStringLiteral("Invalid number of keys found, expected one.")));
    // found is set whenever the count is 1, so it can be dereferenced from here on. The path now
    // includes the case name, because the fault lies in the payload rather than in the outer
    // object.
    const QJsonValue payload = object.value(found->second);
    const QString payloadPath = joinedPath(path, found->second);
    if (!payload.isObject())
        return failure(typeMismatch(payloadPath, QStringLiteral("Expected a JSON object.")));
    return std::pair(found->first, payload.toObject());
}

// Tests for the key itself, not for a usable value. A key holding null therefore passes here, and
// the typed readers below report it as a type mismatch instead of a missing key.
Result<QJsonValue, Decoding> member(const QJsonObject& object, const QString& key, const QString& path)
{
    if (!object.contains(key))
        return failure(Decoding{Decoding::Kind::keyNotFound, joinedPath(path, key),
                                QStringLiteral("No value associated with key \"%1\".").arg(key)});
    return object.value(key);
}

Result<QString, Decoding> stringMember(const QJsonObject& object, const QString& key, const QString& path)
{
    auto value = member(object, key, path);
    if (!value)
        return failure(value.error());
    if (!value.value().isString())
        return failure(typeMismatch(joinedPath(path, key), QStringLiteral("Expected to decode String.")));
    return value.value().toString();
}

// Takes only a JSON true or false; 1 or "true" is a type mismatch, not a conversion.
Result<bool, Decoding> boolMember(const QJsonObject& object, const QString& key, const QString& path)
{
    auto value = member(object, key, path);
    if (!value)
        return failure(value.error());
    if (!value.value().isBool())
        return failure(typeMismatch(joinedPath(path, key), QStringLiteral("Expected to decode Bool.")));
    return value.value().toBool();
}

// JSON has a single number type, so whole values are told apart by their content: 2.0 reads as 2,
// while 2.5 is refused because its whole part, 2, differs from it.
Result<int, Decoding> intMember(const QJsonObject& object, const QString& key, const QString& path)
{
    auto value = member(object, key, path);
    if (!value)
        return failure(value.error());
    const double number = value.value().toDouble();
    if (!value.value().isDouble() || number != double(qint64(number)) || number < INT_MIN || number > INT_MAX)
        return failure(typeMismatch(joinedPath(path, key), QStringLiteral("Expected to decode Int.")));
    return int(number);
}

// One item of the wrong type fails the whole list, and its zero-based index goes into the path: a
// number in second place under "_0" is reported at "_0[1]". An empty array is valid and gives an
// empty list.
Result<QStringList, Decoding> stringsMember(const QJsonObject& object, const QString& key, const QString& path)
{
    auto value = member(object, key, path);
    if (!value)
        return failure(value.error());
    if (!value.value().isArray())
        return failure(typeMismatch(joinedPath(path, key), QStringLiteral("Expected to decode Array<String>.")));
    QStringList items;
    const QJsonArray array = value.value().toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString())
            return failure(typeMismatch(joinedPath(path, key) + QStringLiteral("[%1]").arg(i),
                                        QStringLiteral("Expected to decode String.")));
        items << array.at(i).toString();
    }
    return items;
}

// For a value of the right JSON type whose content cannot be used, such as an unknown enum name; a
// wrong JSON type goes through typeMismatch.
Decoding corrupted(const QString& path, const QString& description)
{
    return Decoding{Decoding::Kind::dataCorrupted, path, description};
}

}  // namespace

QString toString(EditCommand command) { return toRaw(kEditCommands, command); }
std::optional<EditCommand> editCommandFromString(const QString& raw) { return fromRaw(kEditCommands, raw); }
QList<EditCommand> allEditCommands()
{
    QList<EditCommand> all;
    for (const auto& entry : kEditCommands)
        all << entry.first;
    return all;
}

QString toString(AIProvider provider) { return toRaw(kProviders, provider); }
std::optional<AIProvider> aiProviderFromString(const QString& raw) { return fromRaw(kProviders, raw); }
// Listed by hand rather than taken from kProviders, so a new provider has to be added in both
// places.
QList<AIProvider> allAIProviders() { return {AIProvider::chatgpt, AIProvider::perplexity}; }

// Ignores its argument and gives the one name that aiRoutingModeFromString accepts. A second mode
// would need both functions changed to survive a round trip.
QString toString(AIRoutingMode) { return QStringLiteral("localFirstThenGroqThenBrowser"); }
std::optional<AIRoutingMode> aiRoutingModeFromString(const QString& raw)
{
    if (raw == QLatin1String("localFirstThenGroqThenBrowser"))
        return AIRoutingMode::localFirstThenGroqThenBrowser;
    return std::nullopt;
}

QString toString(CommandCategory category) { return toRaw(kCategories, category); }
std::optional<CommandCategory> commandCategoryFromString(const QString& raw) { return fromRaw(kCategories, raw); }
QList<CommandCategory> allCommandCategories()
{
    QList<CommandCategory> all;
    for (const auto& entry : kCategories)
        all << entry.first;
    return all;
}

// --- MarkdownCommand -------------------------------------------------------------------------------

MarkdownCommand MarkdownCommand::codeBlock(std::optional<QString> lang, QString text)
{
    MarkdownCommand command(Kind::codeBlock, std::move(text));
    command.lang_ = std::move(lang);
    return command;
}

// The level is stored as given; neither this factory nor fromJson limits its range.
MarkdownCommand MarkdownCommand::heading(int level, QString text)
{
    MarkdownCommand command(Kind::heading, std::move(text));
    command.level_ = level;
    return command;
}

// The content lives in items_, so the text passed to the constructor is empty. toJson writes only
// the items for both list kinds.
MarkdownCommand MarkdownCommand::bullets(QStringList items)
{
    MarkdownCommand command(Kind::bullets, {});
    command.items_ = std::move(items);
    return command;
}

MarkdownCommand MarkdownCommand::numbered(QStringList items)
{
    MarkdownCommand command(Kind::numbered, {});
    command.items_ = std::move(items);
    return command;
}

QJsonObject MarkdownCommand::toJson() const
{
    QJsonObject payload;
    switch (kind_) {
    case Kind::bold:
    case Kind::italic:
    // A case with a single unnamed value stores it under "_0"; named values use their own keys, as
    // "level" and "text" do for a heading.
    case Kind::inlineCode: payload.insert(QStringLiteral("_0"), text_); break;
    case Kind::codeBlock:
        // Without a language the key is left out rather than written as null; fromJson reads
        // either form as no language.
        if (lang_)
            payload.insert(QStringLiteral("lang"), *lang_);
        payload.insert(QStringLiteral("text"), text_);
        break;
    case Kind::heading:
        payload.insert(QStringLiteral("level"), level_);
        payload.insert(QStringLiteral("text"), text_);
        break;
    case Kind::bullets:
    case Kind::numbered: payload.insert(QStringLiteral("_0"), QJsonArray::fromStringList(items_)); break;
    }
    return QJsonObject{{toRaw(kMarkdownCases, kind_), payload}};
}

// The path says where this value sits in the enclosing document. Called for a voice command it is
// "markdown._0", so a bad heading level is reported at "markdown._0.heading.level".
Result<MarkdownCommand, VoiceCommandDecodingError> MarkdownCommand::fromJson(const QJsonValue& value, const QString& path)
{
    auto found = caseMember(kMarkdownCases, value, path);
    if (!found)
        return failure(found.error());
    const auto& [kind, payload] = found.value();
    const QString at = joinedPath(path, toRaw(kMarkdownCases, kind));
    switch (kind) {
    case Kind::bold:
    case Kind::italic:
    case Kind::inlineCode: {
        auto text = stringMember(payload, QStringLiteral("_0"), at);
        if (!text)
            return failure(text.error());
        return MarkdownCommand(kind, text.value());
    }
    case Kind::codeBlock: {
        std::optional<QString> lang;
        // Read directly instead of through stringMember, because the language is optional and a
        // missing key must not be an error. A missing key gives undefined and is accepted like
        // null; any other non-string, such as a number, is refused.
        const QJsonValue rawLang = payload.value(QStringLiteral("lang"));
        if (rawLang.isString())
            lang = rawLang.toString();
        else if (!rawLang.isUndefined() && !rawLang.isNull())
            return failure(typeMismatch(joinedPath(at, QStringLiteral("lang")), QStringLiteral("Expected to decode String.")));
        auto text = stringMember(payload, QStringLiteral("text"), at);
        if (!text)
            return failure(text.error());
        return codeBlock(std::move(lang), text.value());
    }
    case Kind::heading: {
        auto level = intMember(payload, QStringLiteral("level"), at);
        if (!level)
            return failure(level.error());
        auto text = stringMember(payload, QStringLiteral("text"), at);
        if (!text)
            return failure(text.error());
        return heading(level.value(), text.value());
    }
    case Kind::bullets:
    case Kind::numbered: {
        auto items = stringsMember(payload, QStringLiteral("_0"), at);
        if (!items)
            return failure(items.error());
        return kind == Kind::bullets ? bullets(items.value()) : numbered(items.value());
    }
    }
    // caseMember returns only kinds found in the table, so this is reached only if a kind gets a
    // table row but no case in the switch.
    return failure(corrupted(path, QStringLiteral("Unknown case.")));
}

// --- VoiceCommand ----------------------------------------------------------------------------------

VoiceCommand VoiceCommand::openURL(QUrl url)
{
    VoiceCommand command(Kind::openURL);
    command.url_ = std::move(url);
    return command;
}

VoiceCommand VoiceCommand::askAI(AIProvider provider, QString query)
{
    VoiceCommand command(Kind::askAI, std::move(query));
    command.provider_ = provider;
    return command;
}

VoiceCommand VoiceCommand::markdown(MarkdownCommand markdown)
{
    VoiceCommand command(Kind::markdown);
    command.markdown_ = std::move(markdown);
    return command;
}

VoiceCommand VoiceCommand::edit(EditCommand edit)
{
    VoiceCommand command(Kind::edit);
    command.edit_ = edit;
    return command;
}

// Raises the count to at least 1, so 0 or -2 becomes 1 and 3 stays 3. The kind remains an ordinary
// edit with deleteLastWord; only editCount_ tells how many words are meant.
VoiceCommand VoiceCommand::deleteLastWords(int words)
{
    VoiceCommand command = edit(EditCommand::deleteLastWord);
    command.editCount_ = std::max(words, 1);
    return command;
}

// Shares on_ with toggleDeveloperDictationMode; the kind alone tells which mode the flag refers
// to.
VoiceCommand VoiceCommand::toggleCommandMode(bool on)
{
    VoiceCommand command(Kind::toggleCommandMode);
    command.on_ = on;
    return command;
}

VoiceCommand VoiceCommand::toggleDeveloperDictationMode(bool on)
{
    VoiceCommand command(Kind::toggleDeveloperDictationMode);
    command.on_ = on;
    return command;
}

QJsonObject VoiceCommand::toJson() const
{
    QJsonObject payload;
    switch (kind_) {
    case Kind::openApp:
    case Kind::closeApp: payload.insert(QStringLiteral("name"), text_); break;
    // Written fully encoded, with a space as %20 for example, because fromJson parses the string
    // in strict mode, which does not repair characters that are illegal in a URL.
    case Kind::openURL: payload.insert(QStringLiteral("url"), url_.toString(QUrl::FullyEncoded)); break;
    case Kind::webSearch:
    case Kind::askAIAuto: payload.insert(QStringLiteral("query"), text_); break;
    case Kind::askAI:
        payload.insert(QStringLiteral("provider"), toString(provider_));
        payload.insert(QStringLiteral("query"), text_);
        break;
    // The markdown factory always fills markdown_. Were it unset, the empty object written here
    // would be refused by fromJson, which needs exactly one case key.
    case Kind::markdown: payload.insert(QStringLiteral("_0"), markdown_ ? markdown_->toJson() : QJsonObject()); break;
    case Kind::edit:
        payload.insert(QStringLiteral("_0"), toString(edit_));
        // The count is written only above 1, so deleting one word encodes as
        // {"edit":{"_0":"deleteLastWord"}} and deleting three adds "count":3.
        if (editCount_ > 1)
            payload.insert(QStringLiteral("count"), editCount_);
        break;
    case Kind::replaceLastSentence:
    case Kind::note:
    case Kind::vibeCodingPrompt: payload.insert(QStringLiteral("text"), text_); break;
    case Kind::toggleCommandMode:
    case Kind::toggleDeveloperDictationMode: payload.insert(QStringLiteral("_0"), on_); break;
    }
    return QJsonObject{{toRaw(kVoiceCases, kind_), payload}};
}

// Decodes from the root, so paths start empty and the first element of an error path is the case
// name, as in "askAI.provider".
Result<VoiceCommand, VoiceCommandDecodingError> VoiceCommand::fromJson(const QJsonValue& value)
{
    auto found = caseMember(kVoiceCases, value, QString());
    if (!found)
        return failure(found.error());
    const auto& [kind, payload] = found.value();
    const QString at = toRaw(kVoiceCases, kind);
    // Binds the payload and its path, so each case below names only its key and still gets a full
    // error path.
    const auto text = [&](const char* key) { return stringMember(payload, QString::fromLatin1(key), at); };
    switch (kind) {
    case Kind::openApp:
    case Kind::closeApp:
    case Kind::webSearch:
    case Kind::askAIAuto:
    case Kind::replaceLastSentence:
    case Kind::note:
    case Kind::vibeCodingPrompt: {
        // These kinds carry one string and differ only in its key, which must match what toJson
        // writes: "name" for the app commands, "query" for webSearch and askAIAuto, "text" for the
        // rest.
        const char* key = (kind == Kind::openApp || kind == Kind::closeApp)       ? "name"
                          : (kind == Kind::webSearch || kind == Kind::askAIAuto) ? "query"
                                                                                 : "text";
        auto value = text(key);
        if (!value)
            return failure(value.error());
        return VoiceCommand(kind, value.value());
    }
    case Kind::openURL: {
        auto raw = text("url");
        if (!raw)
            return failure(raw.error());
        const QUrl url(raw.value(), QUrl::StrictMode);
        // Validity alone is not enough: a bare path parses as a valid relative URL. Requiring a
        // scheme keeps such text from becoming an openURL command.
        if (!url.isValid() || url.isRelative())
            return failure(corrupted(joinedPath(at, QStringLiteral("url")), QStringLiteral("Invalid URL string.")));
        return openURL(url);
    }
    case Kind::askAI: {
        auto raw = text("provider");
        if (!raw)
            return failure(raw.error());
        // The string has the right type but may name no known provider, hence a corrupted-data
        // error rather than a type mismatch. The provider is checked before the query, so when
        // both are bad the provider is reported.
        const std::optional<AIProvider> provider = aiProviderFromString(raw.value());
        if (!provider)
            return failure(corrupted(joinedPath(at, QStringLiteral("provider")),
                                     QStringLiteral("Cannot initialize AIProvider from invalid String value %1").arg(raw.value())));
        auto query = text("query");
        if (!query)
            return failure(query.error());
        return askAI(*provider, query.value());
    }
    case Kind::markdown: {
        // Only the presence of "_0" is checked here; MarkdownCommand::fromJson does the type
        // check, so a null there is reported as not being an object.
        auto inner = member(payload, QStringLiteral("_0"), at);
        if (!inner)
            return failure(inner.error());
        auto decoded = MarkdownCommand::fromJson(inner.value(), joinedPath(at, QStringLiteral("_0")));
        if (!decoded)
            return failure(decoded.error());
        return markdown(decoded.value());
    }
    case Kind::edit: {
        auto raw = text("_0");
        if (!raw)
            return failure(raw.error());
        const std::optional<EditCommand> command = editCommandFromString(raw.value());
        if (!command)
            return failure(corrupted(joinedPath(at, QStringLiteral("_0")),
                                     QStringLiteral("Cannot initialize EditCommand from invalid String value %1").arg(raw.value())));
        // A count is read only where it means something and is a whole number above one.
        const QJsonValue count = payload.value(QStringLiteral("count"));
        // toInt gives 0 for a fraction or a non-number, so 2.5 fails the comparison. An unusable
        // count is not an error: the command decodes as a plain edit. With 3 the result is
        // deleteLastWords(3), and a count next to any other edit, such as undo, is ignored.
        if (*command == EditCommand::deleteLastWord && count.isDouble() && count.toDouble() == double(count.toInt()) && count.toInt() > 1)
            return deleteLastWords(count.toInt());
        return edit(*command);
    }
    case Kind::toggleCommandMode:
    case Kind::toggleDeveloperDictationMode: {
        auto on = boolMember(payload, QStringLiteral("_0"), at);
        if (!on)
            return failure(on.error());
        return kind == Kind::toggleCommandMode ? toggleCommandMode(on.value()) : toggleDeveloperDictationMode(on.value());
    }
    }
    // Reached only when a kind has a row in kVoiceCases but no case above; the path is empty
    // because the command as a whole is at fault.
    return failure(corrupted(QString(), QStringLiteral("Unknown case.")));
}

}  // namespace ploxen
