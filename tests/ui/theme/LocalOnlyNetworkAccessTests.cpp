// No view reaches a host: an engine prepared for the application's views refuses every scheme but
// qrc, file and data, for images, rich text's images and scripts' requests alike.

#include "ui/theme/LocalOnlyNetworkAccess.h"
#include "ui/theme/PloxenQml.h"

#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

using namespace ploxen;
using namespace std::chrono_literals;

TEST(LocalOnlyNetworkAccess, AViewOfAPreparedEngineSendsNoRequestToALoopbackServer)
{
    test::FakeHttpServer server;
    server.route("GET", "/summary.png", test::FakeHttpServer::Response{});
    ASSERT_TRUE(server.start());
    const QString image = server.url(QStringLiteral("/summary.png")).toString();

    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData(QStringLiteral(R"(
import QtQuick
Item {
    property bool requestDone: false
    property bool imageFailed: picture.status === Image.Error
    Image { id: picture; source: "%1" }
    Text { textFormat: Text.RichText; text: "<img src=\"%1?rich\">" }
    Component.onCompleted: {
        const request = new XMLHttpRequest();
        request.onreadystatechange = function() { if (request.readyState === XMLHttpRequest.DONE) requestDone = true; };
        request.open("GET", "%1?script");
        request.send();
    }
}
)").arg(image).toUtf8(), QUrl(QStringLiteral("qrc:/test/View.qml")));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();

    ASSERT_TRUE(test::waitUntil([&] { return view->property("imageFailed").toBool()
                                             && view->property("requestDone").toBool(); }));
    // The rich text's image has no status of its own: give it the time a loopback answer takes.
    EXPECT_FALSE(test::waitUntil([&] { return server.requestCount() > 0; }, 500ms));
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(LocalOnlyNetworkAccess, OnlyResourcesAndLocalFilesAreAllowed)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"qrc:/qml/overlay/NodePreviewCard.qml", true}, {"file:///tmp/picture.png", true},
        {"QRC:/x.png", true},                           {"http://127.0.0.1:8080/a.png", false},
        {"https://example.com/a.png", false},           {"ftp://example.com/a", false},
        {"data:image/png;base64,AAAA", true},           {"//example.com/a.png", false},
        {"ws://127.0.0.1:8080/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalOnlyNetworkAccessManager::allows(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}
