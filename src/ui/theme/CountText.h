#pragma once

// A count with its noun, singular for exactly one: "1 word", "2 words", "0 sessions".

#include <QString>

namespace ploxen {

QString countText(qint64 count, const QString& singular, const QString& plural);
// The count already written out (a compact or grouped form such as "1" or "2.7K").
QString countText(const QString& writtenCount, qint64 count, const QString& singular, const QString& plural);

}  // namespace ploxen
