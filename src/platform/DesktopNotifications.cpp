/*
 * Escapes markup characters in a single pass, so the ampersands it writes are not escaped again;
 * an "&lt;" already in the text becomes "&amp;lt;".
 */
#include "platform/DesktopNotifications.h"

namespace ploxen {

QString escapedNotificationBody(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace ploxen
