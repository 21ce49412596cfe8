#pragma once

// What the word-deletion editor needs of a model runtime and a tokenizer: numeric arrays read by
// shape and strides, a prediction from named input arrays to named output arrays, and a tokenizer
// that encodes, decodes and names its tokens. A model runtime or tokenizer fails with its own
// error text, which the editor passes on or replaces as its steps say.

#include "platform/Result.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace ploxen {

// A dense array of 32-bit integers or floats. Values are held as doubles; a float array rounds
// every value it stores to a 32-bit float.
class TinyEditorArray {
public:
    enum class ElementType { int32, float32 };

    TinyEditorArray() = default;
    // Row-major strides; every element 0.
    TinyEditorArray(ElementType type, QList<qint64> shape);
    TinyEditorArray(ElementType type, QList<qint64> shape, QList<qint64> strides, std::vector<double> values);

    ElementType elementType() const { return type_; }
    const QList<qint64>& shape() const { return shape_; }
    const QList<qint64>& strides() const { return strides_; }
    qint64 count() const { return qint64(values_.size()); }
    // Out-of-range offsets read as NaN and are not written.
    double at(qint64 flatOffset) const;
    void set(qint64 flatOffset, double value);

    friend bool operator==(const TinyEditorArray&, const TinyEditorArray&) = default;

private:
    ElementType type_ = ElementType::float32;
    QList<qint64> shape_;
    QList<qint64> strides_;
    std::vector<double> values_;
};

using TinyEditorFeatures = QMap<QString, TinyEditorArray>;

class TinyEditorModel {
public:
    virtual ~TinyEditorModel() = default;
    virtual Result<TinyEditorFeatures, QString> predict(const TinyEditorFeatures& inputs) const = 0;
};

class TinyEditorTokenizer {
public:
    virtual ~TinyEditorTokenizer() = default;
    // The default encoding, special tokens included.
    virtual QList<int> encode(const QString& text) const = 0;
    virtual QString decode(const QList<int>& ids, bool skipSpecialTokens) const = 0;
    virtual std::optional<QString> tokenString(int id) const = 0;
};

}  // namespace ploxen
