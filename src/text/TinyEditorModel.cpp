/*
 * Builds the dense numeric arrays exchanged with the models, deriving row-major strides from the
 * shape and checking flat offsets against the stored values.
 */
#include "text/TinyEditorModel.h"

#include <cmath>
#include <limits>

namespace ploxen {

namespace {

// Works from the last axis back, so a shape of 2, 3, 4 gives strides 12, 4, 1; an empty shape
// gives none.
QList<qint64> rowMajorStrides(const QList<qint64>& shape)
{
    QList<qint64> strides(shape.size(), 1);
    for (qsizetype i = shape.size() - 2; i >= 0; --i)
        strides[i] = strides[i + 1] * shape[i + 1];
    return strides;
}

qint64 elementCount(const QList<qint64>& shape)
{
    qint64 count = 1;
    // A negative size counts as zero, which makes the whole array empty.
    for (qint64 size : shape)
        count *= std::max<qint64>(0, size);
    return count;
}

}  // namespace

TinyEditorArray::TinyEditorArray(ElementType type, QList<qint64> shape)
    : type_(type), shape_(shape), strides_(rowMajorStrides(shape)), values_(std::size_t(elementCount(shape)), 0.0)
{
}

TinyEditorArray::TinyEditorArray(ElementType type, QList<qint64> shape, QList<qint64> strides, std::vector<double> values)
    : type_(type), shape_(std::move(shape)), strides_(std::move(strides)), values_(std::move(values))
{
}

double TinyEditorArray::at(qint64 flatOffset) const
{
    if (flatOffset < 0 || flatOffset >= count())
        return std::numeric_limits<double>::quiet_NaN();
    return values_[std::size_t(flatOffset)];
}

void TinyEditorArray::set(qint64 flatOffset, double value)
{
    if (flatOffset < 0 || flatOffset >= count())
        return;
    // Integers drop their fraction: 2.7 is kept as 2 and -2.7 as -2.
    values_[std::size_t(flatOffset)] = type_ == ElementType::float32 ? double(float(value)) : std::trunc(value);
}

}  // namespace ploxen
