/*
 * Reads a model's JSON manifest, works out the addresses in it and checks the result against a
 * base address. The path runs in two stages: decode checks only JSON shape and types, and validate
 * then applies the rules on identifiers, names, sizes, digests and addresses. bundled picks the
 * catalogue file and decodes it but does not validate, so a manifest it returns still needs
 * validate with the base in use. Both stages report a refusal as the same invalidManifest error
 * with an empty detail. The functions share no mutable state, and environment variables are read
 * through a caller's function.
 */
#include "llm/TrainedModelManifest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <limits>

namespace ploxen {

namespace {

// Compared whole and case-sensitively by validate. The tier names after the slash are repeated in
// bundled, so a new model has to be added in both places.
const QStringList kTrainedModelIdentifiers{QStringLiteral("tuskel-trained/Kettrin"), QStringLiteral("tuskel-trained/Obrasel")};

TrainedModelDownloadError invalidManifestError()
{
    return {TrainedModelDownloadError::Kind::invalidManifest, {}};
}

// Uppercase digits are refused because sha256Hex writes lowercase, and the two forms would differ
// when compared as text.
bool isLowerHexDigest(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

// QUrl::host() gives an IPv6 address without its brackets, hence "::1".
bool isLoopbackHost(const QString& host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

// JSON integers up to 2^53 are exact in a double; larger sizes are refused.
std::optional<qint64> manifestInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast, since converting a double that does not fit qint64 is
    // undefined. 1.5 is refused for its fraction; negative numbers pass here and are left to
    // validate.
    if (number != std::floor(number) || std::abs(number) > 9007199254740992.0)
        return std::nullopt;
    return static_cast<qint64>(number);
}

}  // namespace

QString TrainedModelDownloadError::message() const
{
    switch (kind) {
    case Kind::integrityFailure:
        return QStringLiteral("The trained model download failed its integrity check (%1). Please try again.").arg(detail);
    case Kind::invalidManifest:
        return QStringLiteral("The trained model download catalogue is invalid or missing.");
    case Kind::invalidResponse:
        return QStringLiteral("The trained model server returned an invalid download response.");
    case Kind::insufficientDiskSpace:
        return QStringLiteral("Not enough free disk space for the trained model and its temporary download parts.");
    case Kind::network:
        return QStringLiteral("The trained model download was interrupted (%1). It resumes where it stopped next time.").arg(detail);
    case Kind::fileSystem:
        return QStringLiteral("The trained model could not be written (%1).").arg(detail);
    case Kind::cancelled:
        return QStringLiteral("The trained model download was cancelled.");
    }
    return {};
}

// Reduces the error to the coarser kinds of the setup. A bad server response counts as offline,
// like a broken connection, while a cancelled download has no kind of its own and becomes unknown.
SetupFailureKind TrainedModelDownloadError::setupFailure() const
{
    switch (kind) {
    case Kind::insufficientDiskSpace:
        return SetupFailureKind::noSpace;
    case Kind::network:
    case Kind::invalidResponse:
        return SetupFailureKind::offline;
    case Kind::integrityFailure:
        return SetupFailureKind::verification;
    case Kind::invalidManifest:
    case Kind::fileSystem:
    case Kind::cancelled:
        return SetupFailureKind::unknown;
    }
    return SetupFailureKind::unknown;
}

QString sha256Hex(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex());
}

// One malformed entry refuses the whole manifest; no partial result is returned. An empty file
// list or an empty address still decodes and is turned down by validate.
Result<TrainedModelManifest, TrainedModelDownloadError> TrainedModelManifest::decode(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return failure(invalidManifestError());
    const QJsonObject root = document.object();
    TrainedModelManifest manifest;
    const auto schema = manifestInteger(root.value(QStringLiteral("schemaVersion")));
    if (!schema || !root.value(QStringLiteral("modelID")).isString() || !root.value(QStringLiteral("revision")).isString()
        || !root.value(QStringLiteral("files")).isArray())
        return failure(invalidManifestError());
    manifest.schemaVersion = static_cast<int>(*schema);
    manifest.modelID = root.value(QStringLiteral("modelID")).toString();
    manifest.revision = root.value(QStringLiteral("revision")).toString();
    for (const QJsonValue& fileValue : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject fileObject = fileValue.toObject();
        File file;
        const auto size = manifestInteger(fileObject.value(QStringLiteral("sizeBytes")));
        const QJsonValue parts = fileObject.value(QStringLiteral("parts"));
        const QJsonValue url = fileObject.value(QStringLiteral("url"));
        // A file is stored in parts or whole at one address, never both.
        if (!fileValue.isObject() || !size || !fileObject.value(QStringLiteral("path")).isString()
            || !fileObject.value(QStringLiteral("sha256")).isString() || parts.isArray() == url.isString()
            || (!parts.isArray() && !parts.isUndefined()) || (!url.isString() && !url.isUndefined()))
            return failure(invalidManifestError());
        file.path = fileObject.value(QStringLiteral("path")).toString();
        file.sizeBytes = *size;
        file.sha256 = fileObject.value(QStringLiteral("sha256")).toString();
        file.url = url.toString();
        // For a file stored whole, parts is undefined and toArray() gives an empty array, so the
        // loop does nothing.
        for (const QJsonValue& partValue : parts.toArray()) {
            const QJsonObject partObject = partValue.toObject();
            const auto partSize = manifestInteger(partObject.value(QStringLiteral("sizeBytes")));
            if (!partValue.isObject() || !partSize || !partObject.value(QStringLiteral("url")).isString()
                || !partObject.value(QStringLiteral("sha256")).isString())
                return failure(invalidManifestError());
            file.parts.append(Part{partObject.value(QStringLiteral("url")).toString(), *partSize,
                                   partObject.value(QStringLiteral("sha256")).toString()});
        }
        manifest.files.append(file);
    }
    return manifest;
}

Result<TrainedModelManifest, TrainedModelDownloadError> TrainedModelManifest::bundled(const QString& modelID,
                                                                                     const QString& folder)
{
    // Only the last piece names the catalogue file: "tuskel-trained/Kettrin" gives "Kettrin.json".
    // Checking it against the two fixed names first keeps other text in modelID out of the file
    // path.
    const QStringList pieces = modelID.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString tier = pieces.isEmpty() ? QString() : pieces.last();
    if (tier != QLatin1String("Kettrin") && tier != QLatin1String("Obrasel"))
        return failure(invalidManifestError());
    QFile file(QDir(folder).filePath(tier + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly))
        return failure(invalidManifestError());
    auto manifest = decode(file.readAll());
    // The file was chosen by tier alone, so the full identifier is compared here: "other/Kettrin"
    // opens Kettrin.json but is refused. A decoding error passes through unchanged.
    if (manifest.ok() && manifest.value().modelID != modelID)
        return failure(invalidManifestError());
    return manifest;
}

// A variable that is set but empty counts as unset, and so does a missing environment function.
QString TrainedModelManifest::catalogueFolder(const std::function<QString(const QString&)>& environment)
{
    const QString folder = environment ? environment(QStringLiteral("PLOXEN_TRAINED_MODELS_CATALOGUE")) : QString();
    return folder.isEmpty() ? QString::fromLatin1(kBundledFolder) : folder;
}

// Lets validate treat both storage forms alike: a whole file becomes one part carrying the file's
// own size and digest.
QList<TrainedModelManifest::Part> TrainedModelManifest::File::sources() const
{
    if (!url.isEmpty())
        return {Part{url, sizeBytes, sha256}};
    return parts;
}

// Plain http is accepted for loopback hosts only, and an address carrying a user name or password
// is refused.
bool TrainedModelManifest::isAllowedBase(const QUrl& base)
{
    const QString scheme = base.scheme();
    return base.isValid() && !base.host().isEmpty() && base.userInfo().isEmpty()
           && (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(base.host())));
}

// The first non-empty address wins. It is not judged here; validate refuses an unusable one
// through isAllowedBase.
QUrl TrainedModelManifest::configuredBase(const std::function<QString(const QString&)>& environment)
{
    QString address = environment ? environment(QStringLiteral("PLOXEN_TRAINED_MODELS_URL")) : QString();
    if (address.isEmpty() && environment)
        address = environment(QStringLiteral("HF_ENDPOINT"));
    if (address.isEmpty())
        address = QStringLiteral("https://huggingface.co/");
    QUrl base(address);
    // Addresses resolve below the base's path, not beside its last segment.
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    return base;
}

QUrl TrainedModelManifest::partUrl(const Part& part, const QUrl& base)
{
    QUrl folder = base;
    if (!folder.path().endsWith(QLatin1Char('/')))
        folder.setPath(folder.path() + QLatin1Char('/'));
    return folder.resolved(QUrl(part.url));
}

qint64 TrainedModelManifest::totalBytes() const
{
    qint64 total = 0;
    for (const File& file : files)
        total += file.sizeBytes;
    return total;
}

Result<void, TrainedModelDownloadError> TrainedModelManifest::validate(const QUrl& base) const
{
    const auto invalid = [] { return Result<void, TrainedModelDownloadError>(failure(invalidManifestError())); };
    if (schemaVersion != 1 || !kTrainedModelIdentifiers.contains(modelID) || revision.isEmpty() || !isAllowedBase(base))
        return invalid();
    QSet<QString> paths;
    for (const File& file : files) {
        if (paths.contains(file.path))
            return invalid();
        paths.insert(file.path);
    }
    if (!paths.contains(QLatin1String(kModelFileName)))
        return invalid();
    // With the closing slash, the prefix test below cannot take "/models-other/x" for something
    // under "/models".
    QString basePath = base.path();
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    for (const File& file : files) {
        // A file is a plain name in the model folder. Names beginning with a dot are the folder's
        // own (".", "..", the install record, the parts on their way) and never a model file.
        if (file.path.isEmpty() || file.path.contains(QLatin1Char('/')) || file.path.contains(QLatin1Char('\\'))
            || file.path.startsWith(QLatin1Char('.')) || file.sizeBytes < 1
            || !isLowerHexDigest(file.sha256) || file.parts.isEmpty() == file.url.isEmpty())
            return invalid();
        qint64 sum = 0;
        for (const Part& part : file.sources()) {
            const QUrl url = partUrl(part, base);
            // A whole file is one download of any size; a part is at most the part limit.
            const bool tooLarge = file.url.isEmpty() && part.sizeBytes > kMaximumPartBytes;
            // Ports are compared as written: a part naming :443 fails against a base that names no
            // port, because port() is then -1. path() is decoded, so the "/../" test also sees
            // segments hidden behind escaped slashes. The size must be known to be at least 1
            // before the last test, which subtracts it from the maximum so that the sum cannot
            // overflow.
            if (!url.isValid() || url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port()
                || !url.userName().isEmpty() || !url.password().isEmpty() || !url.path().startsWith(basePath)
                || url.path().contains(QStringLiteral("/../")) || part.sizeBytes < 1 || tooLarge
                || !isLowerHexDigest(part.sha256) || sum > std::numeric_limits<qint64>::max() - part.sizeBytes)
                return invalid();
            sum += part.sizeBytes;
        }
        // The parts must fill the file exactly: 300000000 bytes may be split as 268435456 +
        // 31564544, and one byte more or less is refused.
        if (sum != file.sizeBytes)
            return invalid();
    }
    return {};
}

}  // namespace ploxen
