/*
 * Joins a count to its noun with a space, choosing the noun by the number, not by its written
 * form.
 */
#include "ui/theme/CountText.h"

namespace ploxen {

QString countText(qint64 count, const QString& singular, const QString& plural)
{
    return countText(QString::number(count), count, singular, plural);
}

QString countText(const QString& writtenCount, qint64 count, const QString& singular, const QString& plural)
{
    return writtenCount + QLatin1Char(' ') + (count == 1 ? singular : plural);
}

}  // namespace ploxen
