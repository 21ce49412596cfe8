#pragma once

// The research services' hosts on one loopback fake: each route serves a recorded reply from
// tests/fixtures/research/<service>/<case> (plain or gzip-encoded), or a scripted status or stall,
// and the helpers read back what a request carried (its raw query split at "&", as sent, before
// any re-decoding). The sources' paths differ, so one router stands for every host.

#include "support/BuildPaths.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

namespace ploxen::test {

class ResearchFixtureRouter {
public:
    using Response = FakeHttpServer::Response;

    explicit ResearchFixtureRouter(FakeHttpServer& server) : server_(server) {}

    static QByteArray fixture(const QString& service, const QString& name)
    {
        QFile file(fixturesFolder() + QStringLiteral("/research/") + service + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        return file.readAll();
    }

    // GET `path` answers with the fixture, as JSON or (for .xml) as a feed.
    void serve(const QByteArray& path, const QString& service, const QString& name, int status = 200)
    {
        server_.route("GET", path, reply(service, name, status));
    }
    // The same, sent with Content-Encoding: gzip, as the services answer a client that accepts it.
    void serveGzipped(const QByteArray& path, const QString& service, const QString& name)
    {
        Response response = reply(service, name, 200);
        response.body = gzip(response.body);
        server_.route("GET", path, std::move(response.withHeader("Content-Encoding", "gzip")));
    }
    static QByteArray gzip(const QByteArray& data);
    void fail(const QByteArray& path, int status)
    {
        server_.route("GET", path, Response::json(status, QByteArrayLiteral(R"({"error":"scripted"})")));
    }
    void stall(const QByteArray& path) { server_.route("GET", path, Response::stall()); }

    // The map card's service: the geocoder ("/search") answers each query of `places` with its
    // fixture of research/nominatim (any other query finds no place), and every map tile
    // ("/<zoom>/<x>/<y>.png") is `mapTile`.
    void serveMaps(const QMap<QString, QString>& places);
    // The map tiles only.
    void serveMapTiles();
    // A tile of a made-up town: warm sand-coloured land under a grid of white streets, the same
    // for every tile, so that the map shows its tiles seamlessly.
    static QByteArray mapTile();
    static bool isMapTilePath(const QByteArray& path);
    // The requests for map tiles, in order.
    QList<RecordedRequest> mapTileRequests() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& request : server_.requests()) {
            if (isMapTilePath(request.path))
                out.append(request);
        }
        return out;
    }

    // Every request that reached the hosts, in order.
    QList<RecordedRequest> requests() const { return server_.requests(); }

    // The requests that reached `path`, in order.
    QList<RecordedRequest> requestsTo(const QByteArray& path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& request : server_.requests()) {
            if (request.path == path)
                out.append(request);
        }
        return out;
    }

    static QList<QByteArray> rawQueryItems(const RecordedRequest& request) { return request.rawQuery.split('&'); }

private:
    static Response reply(const QString& service, const QString& name, int status)
    {
        const QByteArray body = fixture(service, name);
        return name.endsWith(QLatin1String(".xml")) ? Response::text(status, body, "application/rss+xml; charset=utf-8")
                                                    : Response::json(status, body);
    }

    FakeHttpServer& server_;
};

}  // namespace ploxen::test
