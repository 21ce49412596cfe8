/*
 * Builds the replies that need more than a recorded file, gzip bodies and a drawn map tile, and
 * registers the map routes. Reply data is made up front and captured by value, so the handlers
 * share no state with the router or the test. One path pattern serves both the tile route and the
 * check that picks tile requests out later.
 */
#include "support/ResearchFixtureRouter.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <zlib.h>

namespace ploxen::test {

QByteArray ResearchFixtureRouter::gzip(const QByteArray& data)
{
    z_stream stream{};
    // 15 window bits, +16 for the gzip wrapper rather than zlib's own.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the largest size the output can reach, so one call with Z_FINISH is
    // enough; the array is then cut to what was written.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int done = deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return done == Z_STREAM_END ? out : QByteArray();
}

namespace {

const QRegularExpression& tilePaths()
{
    static const QRegularExpression paths(QStringLiteral("/\\d+/\\d+/\\d+\\.png"));
    return paths;
}

}  // namespace

// The map goes from the decoded text of a query to the name of its fixture file.
void ResearchFixtureRouter::serveMaps(const QMap<QString, QString>& places)
{
    // Read here: the handler runs on the server's thread.
    QMap<QString, QByteArray> answers;
    for (auto place = places.begin(); place != places.end(); ++place)
        answers.insert(place.key(), fixture(QStringLiteral("nominatim"), place.value()));
    server_.route("GET", "/search", [answers](const RecordedRequest& request) {
        const QString query = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        return Response::json(200, answers.value(query, QByteArrayLiteral("[]")));
    });
    serveMapTiles();
}

void ResearchFixtureRouter::serveMapTiles()
{
    const QByteArray tile = mapTile();
    server_.route("GET", tilePaths(), [tile](const RecordedRequest&) { return Response::text(200, tile, "image/png"); });
}

QByteArray ResearchFixtureRouter::mapTile()
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xe9, 0xc9, 0x8f));
    QPainter painter(&image);
    // Streets start at 0, 64, 128 and 192 across, and 30 lower down. As 64 divides 256, the grid
    // runs on evenly over tile edges.
    for (int line = 0; line < 256; line += 64) {
        painter.fillRect(QRect(line, 0, 6, 256), Qt::white);
        painter.fillRect(QRect(0, line + 30, 256, 6), Qt::white);
    }
    // Painting has to end before the image is saved.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

bool ResearchFixtureRouter::isMapTilePath(const QByteArray& path)
{
    // The whole path must match: "/3/4/2.png" does, "/a/3/4/2.png" does not.
    return QRegularExpression(QRegularExpression::anchoredPattern(tilePaths().pattern())).match(QString::fromLatin1(path)).hasMatch();
}

}  // namespace ploxen::test
