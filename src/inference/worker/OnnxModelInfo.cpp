/*
 * Walks the protobuf encoding of an ONNX file and collects its metadata, the shapes of the graph's
 * inputs and the number of outputs. `read` runs one file cursor over the whole file and a second
 * over the graph's extent; small messages are copied into memory and parsed with a bytes cursor.
 * Both cursors need the same order of calls: `nextField`, then the value consumed or skipped
 * according to its wire type, then `nextField` again. Damage in the file or graph framing fails
 * the read, while damage inside a small message only costs that entry or the rest of that
 * description.
 */
#include "inference/worker/OnnxModelInfo.h"

#include <QFile>

namespace ploxen {

namespace {

// Field numbers of onnx.proto that matter here.
constexpr quint64 kModelGraph = 7;
constexpr quint64 kModelMetadataProps = 14;
constexpr quint64 kGraphInput = 11;
constexpr quint64 kGraphOutput = 12;
// Field numbers count only within their own message, so 1 and 2 recur below with different
// meanings. Compare each constant only while the cursor stands in the matching message.
constexpr quint64 kEntryKey = 1;
constexpr quint64 kEntryValue = 2;
constexpr quint64 kValueInfoName = 1;
constexpr quint64 kValueInfoType = 2;
constexpr quint64 kTypeTensor = 1;
constexpr quint64 kTensorShape = 2;
constexpr quint64 kShapeDim = 1;
constexpr quint64 kDimValue = 1;

// Small messages (metadata entries, input descriptions) are read whole; nothing larger is.
constexpr qint64 kLargestSmallMessage = 1 << 20;

// A protobuf reader over a window of the file, seeking over what it does not need.
class OnnxFileCursor {
public:
    // Expects begin <= end. The file is borrowed and may be shared by several cursors, since each
    // keeps its own position.
    OnnxFileCursor(QFile& file, qint64 begin, qint64 end) : file_(file), position_(begin), end_(end) {}

    bool atEnd() const { return position_ >= end_; }
    qint64 position() const { return position_; }

    // Collects seven bits per byte, lowest group first: the bytes 0xAC 0x02 give 0x2C + (2 << 7) =
    // 300. It gives up after ten bytes, and on failure `value` is left untouched although the
    // position may have moved.
    bool readVarint(quint64* value)
    {
        quint64 result = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            // Seeks before each byte because `bytes` and other cursors move the shared file's
            // position.
            if (position_ >= end_ || !file_.seek(position_))
                return false;
            char byte = 0;
            if (!file_.getChar(&byte))
                return false;
            ++position_;
            result |= static_cast<quint64>(static_cast<unsigned char>(byte) & 0x7f) << shift;
            if (!(static_cast<unsigned char>(byte) & 0x80)) {
                *value = result;
                return true;
            }
        }
        return false;
    }

    // Reads a field key; false at the end of the window or on damage (`broken_` tells which).
    bool nextField(quint64* number, quint64* wireType)
    {
        // Ending exactly at the window's edge between two fields is the normal end, so `broken_`
        // stays as it is.
        if (atEnd())
            return false;
        // The key packs number and wire type together: 0x72 is 114, so 114 >> 3 = 14 (a metadata
        // entry) and 114 & 7 = 2 (length-delimited).
        quint64 key = 0;
        if (!readVarint(&key)) {
            broken_ = true;
            return false;
        }
        *number = key >> 3;
        *wireType = key & 7;
        return true;
    }

    // The extent of a length-delimited field that follows.
    bool lengthDelimited(qint64* begin, qint64* end)
    {
        // The length is compared unsigned with what is left of the window. `position_` never
        // passes `end_`, so the difference is not negative, and an accepted length also fits the
        // signed cast below.
        quint64 length = 0;
        if (!readVarint(&length) || length > static_cast<quint64>(end_ - position_)) {
            broken_ = true;
            return false;
        }
        *begin = position_;
        *end = position_ + static_cast<qint64>(length);
        // Steps over the contents before the caller has looked at them. The caller can parse the
        // extent with another cursor or drop it, and this one already stands at the next field.
        position_ = *end;
        return true;
    }

    // The wire type alone tells how long a value is. Types other than these four have no length
    // known here, so the walk cannot go on and the window counts as broken.
    bool skip(quint64 wireType)
    {
        quint64 ignored = 0;
        qint64 begin = 0;
        qint64 end = 0;
        switch (wireType) {
        // `readVarint` does not set `broken_` itself, so the comma expression does; the helpers
        // used by the other cases set it on their own.
        case 0: return readVarint(&ignored) || (broken_ = true, false);
        case 1: return advance(8);
        case 2: return lengthDelimited(&begin, &end);
        case 5: return advance(4);
        default: broken_ = true; return false;
        }
    }

    // Leaves `position_` alone. A message over the size limit or a failed seek gives empty bytes,
    // which the parsers below take as a message without fields.
    QByteArray bytes(qint64 begin, qint64 end)
    {
        if (end - begin > kLargestSmallMessage || !file_.seek(begin))
            return {};
        return file_.read(end - begin);
    }

    bool broken() const { return broken_; }

private:
    bool advance(qint64 count)
    {
        if (count > end_ - position_) {
            broken_ = true;
            return false;
        }
        position_ += count;
        return true;
    }

    QFile& file_;
    qint64 position_;
    qint64 end_;
    // Never reset: once set, it still tells the caller after the loop why the walk ended.
    bool broken_ = false;
};

// The same over bytes already in memory, for the small messages.
class OnnxBytesCursor {
public:
    // Keeps a reference, so the byte array must outlive the cursor.
    explicit OnnxBytesCursor(const QByteArray& bytes) : bytes_(bytes) {}

    bool nextField(quint64* number, quint64* wireType)
    {
        quint64 key = 0;
        // There is no broken flag here: the end of the bytes and a damaged key both just end the
        // caller's loop, and what was parsed before is kept.
        if (position_ >= bytes_.size() || !readVarint(&key))
            return false;
        *number = key >> 3;
        *wireType = key & 7;
        return true;
    }
    bool readVarint(quint64* value)
    {
        quint64 result = 0;
        for (int shift = 0; shift < 64 && position_ < bytes_.size(); shift += 7) {
            const auto byte = static_cast<unsigned char>(bytes_[position_++]);
            result |= static_cast<quint64>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) {
                *value = result;
                return true;
            }
        }
        return false;
    }
    bool readBytes(QByteArray* out)
    {
        quint64 length = 0;
        if (!readVarint(&length) || length > static_cast<quint64>(bytes_.size() - position_))
            return false;
        *out = bytes_.mid(position_, static_cast<qsizetype>(length));
        position_ += static_cast<qsizetype>(length);
        return true;
    }
    bool skip(quint64 wireType)
    {
        quint64 ignored = 0;
        QByteArray ignoredBytes;
        switch (wireType) {
        case 0: return readVarint(&ignored);
        // The position may now lie past the end. The false result has to stop the caller, because
        // the length check in `readBytes` relies on a position within the bytes.
        case 1: position_ += 8; return position_ <= bytes_.size();
        case 2: return readBytes(&ignoredBytes);
        case 5: position_ += 4; return position_ <= bytes_.size();
        default: return false;
        }
    }

private:
    const QByteArray& bytes_;
    qsizetype position_ = 0;
};

// Accepts key and value in either order, and a repeated field overwrites the earlier one. A field
// that is absent stays an empty string, while a damaged value drops the whole entry.
std::optional<std::pair<QString, QString>> metadataEntry(const QByteArray& bytes)
{
    OnnxBytesCursor cursor(bytes);
    QString key;
    QString value;
    quint64 number = 0;
    quint64 wireType = 0;
    while (cursor.nextField(&number, &wireType)) {
        QByteArray text;
        if ((number == kEntryKey || number == kEntryValue) && wireType == 2) {
            if (!cursor.readBytes(&text))
                return std::nullopt;
            (number == kEntryKey ? key : value) = QString::fromUtf8(text);
        } else if (!cursor.skip(wireType)) {
            return std::nullopt;
        }
    }
    return std::make_pair(key, value);
}

// The message nested under `path` field numbers (each length-delimited), or empty.
QList<QByteArray> nestedMessages(const QByteArray& bytes, quint64 field)
{
    // Matches one level only, so deeper paths are followed by nesting calls. Matches keep their
    // order, and damage ends the scan with those found so far.
    QList<QByteArray> out;
    OnnxBytesCursor cursor(bytes);
    quint64 number = 0;
    quint64 wireType = 0;
    while (cursor.nextField(&number, &wireType)) {
        if (number == field && wireType == 2) {
            QByteArray inner;
            if (!cursor.readBytes(&inner))
                break;
            out.append(inner);
        } else if (!cursor.skip(wireType)) {
            break;
        }
    }
    return out;
}

// Takes the name and follows type, tensor, shape and dimension. A shape of 1 x 128 x a named size
// gives the dimensions {1, 128, none}.
OnnxModelInfo::Input graphInput(const QByteArray& bytes)
{
    OnnxModelInfo::Input input;
    OnnxBytesCursor cursor(bytes);
    quint64 number = 0;
    quint64 wireType = 0;
    while (cursor.nextField(&number, &wireType)) {
        QByteArray inner;
        if (number == kValueInfoName && wireType == 2 && cursor.readBytes(&inner))
            input.name = QString::fromUtf8(inner);
        else if (number == kValueInfoType && wireType == 2 && cursor.readBytes(&inner)) {
            // The loops serve as a descent through optional levels: where one is missing, as for
            // an input that is not a tensor, the body does not run and the dimensions stay empty.
            for (const QByteArray& tensor : nestedMessages(inner, kTypeTensor)) {
                for (const QByteArray& shape : nestedMessages(tensor, kTensorShape)) {
                    for (const QByteArray& dim : nestedMessages(shape, kShapeDim)) {
                        OnnxBytesCursor dimCursor(dim);
                        // Filled only by a fixed size; a dimension's name is skipped like any
                        // other field.
                        std::optional<qint64> size;
                        quint64 dimNumber = 0;
                        quint64 dimWire = 0;
                        while (dimCursor.nextField(&dimNumber, &dimWire)) {
                            quint64 value = 0;
                            if (dimNumber == kDimValue && dimWire == 0 && dimCursor.readVarint(&value))
                                size = static_cast<qint64>(value);
                            else if (!dimCursor.skip(dimWire))
                                break;
                        }
                        // Appended even without a size, so that the index in the list remains the
                        // axis number.
                        input.dimensions.append(size);
                    }
                }
            }
        } else if (!cursor.skip(wireType)) {
            break;
        }
    }
    return input;
}

}  // namespace

// `error` is written only on failure and must not be null.
std::optional<OnnxModelInfo> OnnxModelInfo::read(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return std::nullopt;
    }
    OnnxModelInfo info;
    bool sawGraph = false;
    OnnxFileCursor model(file, 0, file.size());
    quint64 number = 0;
    quint64 wireType = 0;
    while (model.nextField(&number, &wireType)) {
        if (number == kModelMetadataProps && wireType == 2) {
            qint64 begin = 0;
            qint64 end = 0;
            if (!model.lengthDelimited(&begin, &end))
                break;
            // A damaged entry is left out without failing the file. When a key occurs twice, the
            // later value replaces the earlier one.
            if (const auto entry = metadataEntry(model.bytes(begin, end)))
                info.metadata.insert(entry->first, entry->second);
        } else if (number == kModelGraph && wireType == 2) {
            qint64 begin = 0;
            qint64 end = 0;
            if (!model.lengthDelimited(&begin, &end))
                break;
            sawGraph = true;
            // `model` already stands behind the graph, so this cursor can walk the inside
            // independently. Weights stored there are passed over by their length alone.
            OnnxFileCursor graph(file, begin, end);
            // Reuses `number` and `wireType`; the outer loop is done with them for this round and
            // sets them again in its next `nextField`.
            while (graph.nextField(&number, &wireType)) {
                if ((number == kGraphInput || number == kGraphOutput) && wireType == 2) {
                    qint64 inputBegin = 0;
                    qint64 inputEnd = 0;
                    if (!graph.lengthDelimited(&inputBegin, &inputEnd))
                        break;
                    if (number == kGraphInput)
                        info.inputs.append(graphInput(graph.bytes(inputBegin, inputEnd)));
                    else
                        ++info.outputCount;
                } else if (!graph.skip(wireType)) {
                    break;
                }
            }
            // The graph cursor has its own flag, which `model.broken()` below would not show.
            if (graph.broken()) {
                *error = QStringLiteral("%1: damaged graph").arg(path);
                return std::nullopt;
            }
        } else if (!model.skip(wireType)) {
            break;
        }
    }
    // The breaks above arrive here with `model` broken. Requiring a graph also rejects input that
    // parses without damage, such as an empty file.
    if (model.broken() || !sawGraph) {
        *error = QStringLiteral("%1 is not an ONNX model").arg(path);
        return std::nullopt;
    }
    return info;
}

}  // namespace ploxen
