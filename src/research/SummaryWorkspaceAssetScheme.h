#pragma once

// The "summary-workspace" scheme's files: every request maps to a file below one resource folder,
// never outside it, and is answered with the file's bytes and a MIME type chosen by extension.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace ploxen {

struct SummaryWorkspaceAsset {
    QByteArray mimeType;
    QByteArray bytes;
};

struct SummaryWorkspaceAssetError {
    int code = 0;  // 2 outside the folder, 3 no such file, 4 unreadable
    QString description;
};

class SummaryWorkspaceURLSchemeHandler {
public:
    explicit SummaryWorkspaceURLSchemeHandler(QString resourcesDirectory);

    // The file a request names, or none when its decoded path leaves the folder. Host, query and
    // fragment play no part; an empty path is the page itself.
    std::optional<QString> localFileURL(const QUrl& request) const;

    std::variant<SummaryWorkspaceAsset, SummaryWorkspaceAssetError> serve(const QUrl& request) const;

    static QByteArray mimeTypeFor(const QString& filePath);

private:
    QString resourcesDirectory_;
};

}  // namespace ploxen
