#include "support/FakeHttpServer.h"

#include "platform/Log.h"
#include "support/EventLoop.h"

#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <future>
#include <optional>
#include <string_view>
#include <vector>

namespace ploxen::test {

namespace {

// Bounds the head and, separately, a line of the trailer section that has not ended yet. Without a
// bound, a client that never ends its head would be buffered for ever.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxChunkLineBytes = 4 * 1024;

bool sameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool hasHeader(const HttpHeaders& headers, const QByteArray& name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameName(h.first, name); });
}

// The first value wins when a header is repeated. A missing header and one with an empty value
// both give an empty result; hasHeader() tells them apart.
QByteArray headerValue(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers)
        if (sameName(key, name))
            return value;
    return {};
}

// The characters HTTP allows in a method or a header name, spelled out as ranges so that the
// locale has no say in them, as it has with isalnum().
bool isTokenChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return c != '\0' && std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Tab and bytes from 0x80 up pass, and so does an empty value. The cast matters where char is
// signed: there 0xC3 would be negative and fail the test against 0x20.
bool isFieldValue(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u != 0x7f);
    });
}

bool isHex(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// Joins repeated header lines and comma lists into one lower-case list without the empty entries,
// so "Keep-Alive, , Close" gives "keep-alive" and "close". Callers compare with lower-case words
// for that reason.
QList<QByteArray> commaTokens(const QList<QByteArray>& values)
{
    QList<QByteArray> tokens;
    for (const QByteArray& value : values)
        for (const QByteArray& part : value.split(','))
            if (const QByteArray token = part.trimmed().toLower(); !token.isEmpty())
                tokens.append(token);
    return tokens;
}

// A status not listed still needs some phrase on the status line, and gets "Status". respond()
// asks for this only when the response brings no reason of its own.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// The outcome of parsing the front of a connection's buffer. The whole request is parsed again
// from its start as bytes arrive; only the head and chunk size lines are re-read, so that stays
// cheap, and there is no half-parsed state to get wrong.
struct ParsedRequest {
    // NeedMore is the starting value, so returning a ParsedRequest early, with nothing refused,
    // means "call again when more bytes are here".
    enum class Kind { NeedMore, Complete, Refused };
    Kind kind = Kind::NeedMore;
    int status = 0;       // Refused
    QByteArray why;       // Refused
    // Set once the whole head has passed its checks. process() looks at it before sending 100
    // Continue, so a head that is refused is never answered with one.
    bool headComplete = false;
    bool expectsContinue = false;
    bool keepAlive = true;
    // Counted from the front of the buffer, skipped empty lines included, so that removing this
    // many bytes leaves the start of the next request. Set for Complete alone.
    qsizetype consumed = 0;
    RecordedRequest request;
};

// Starts from a fresh ParsedRequest, so nothing of the half-read request goes out with the
// refusal.
ParsedRequest refused(int status, QByteArray why)
{
    ParsedRequest parsed;
    parsed.kind = ParsedRequest::Kind::Refused;
    parsed.status = status;
    parsed.why = std::move(why);
    return parsed;
}

// Depends on its arguments alone and changes nothing in the buffer; the caller removes the
// consumed bytes. The order of the checks decides which status a request with several faults gets:
// the request line comes first, then the header lines, then Host, then the body's framing.
ParsedRequest parseRequest(const QByteArray& buffer, qint64 maxBodyBytes)
{
    ParsedRequest parsed;
    qsizetype start = 0;
    // Empty lines before a request line are allowed (and some clients send one after a body).
    while (buffer.size() - start >= 2 && buffer[start] == '\r' && buffer[start + 1] == '\n')
        start += 2;
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n", start);
    // Too long can mean two things: the head has ended but lies over the limit, or it has not
    // ended and the limit is already passed. Only an unfinished head within the limit is waited
    // for.
    if (headEnd < 0 || headEnd - start > kMaxHeadBytes) {
        if (headEnd >= 0 || buffer.size() - start > kMaxHeadBytes)
            return refused(431, "request head longer than 64 KiB");
        return parsed;
    }

    QList<QByteArray> lines;
    // headEnd is where the last header line's own CR LF begins, hence "<=". For "GET / HTTP/1.1",
    // CR LF, "Host: a" and two CR LF, headEnd is 23: the lines begin at 0 and 16, then `at`
    // becomes 25 and the loop ends with two lines. There is at least one line, which takeFirst()
    // below relies on.
    for (qsizetype at = start; at <= headEnd;) {
        const qsizetype end = buffer.indexOf("\r\n", at);
        lines.append(buffer.mid(at, end - at));
        at = end + 2;
    }
    // The lines were cut at CR LF pairs, so a CR or LF still inside one stood alone.
    for (const QByteArray& line : lines)
        if (line.contains('\r') || line.contains('\n') || line.contains('\0'))
            return refused(400, "stray CR, LF or NUL in the request head");

    // split() keeps empty parts, so two spaces in a row give four parts and are refused too.
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    if (requestLine.size() != 3)
        return refused(400, "request line is not METHOD SP TARGET SP VERSION");
    RecordedRequest& request = parsed.request;
    request.method = requestLine[0];
    request.target = requestLine[1];
    request.version = requestLine[2];
    if (!isToken(request.method))
        return refused(400, "bad method");
    // Only a target that begins with a path is taken, so "*" and a full URL are refused. Spaces
    // and bytes outside ASCII have to arrive percent-encoded.
    if (!request.target.startsWith('/') || request.target.contains('#')
        || !std::all_of(request.target.begin(), request.target.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
        return refused(400, "bad request target");
    if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0")
        return refused(400, "unsupported HTTP version");
    // The first question mark divides the two: "/a?b=1?c" has the path "/a" and the raw query
    // "b=1?c". Routes are matched against the path alone.
    const qsizetype question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    request.rawQuery = question < 0 ? QByteArray() : request.target.mid(question + 1);
    request.query = QUrlQuery(QString::fromLatin1(request.rawQuery));

    for (const QByteArray& line : lines) {
        if (line.startsWith(' ') || line.startsWith('\t'))
            return refused(400, "folded header line");
        // "<= 0" covers both a line without a colon (-1) and one with an empty name (0). A space
        // before the colon, as in "Host : a", fails as a token.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)))
            return refused(400, "malformed header line");
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!isFieldValue(value))
            return refused(400, "control character in a header value");
        request.headers.append(HttpHeaders::value_type(line.left(colon), value));
    }

    if (request.version == "HTTP/1.1" && request.headerValues("Host").size() != 1)
        return refused(400, "HTTP/1.1 request without exactly one Host header");

    // The default depends on the version: HTTP/1.1 stays open unless told "close", HTTP/1.0 closes
    // unless told "keep-alive".
    const QList<QByteArray> connection = commaTokens(request.headerValues("Connection"));
    parsed.keepAlive = request.version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
    parsed.expectsContinue = request.header("Expect").toLower() == "100-continue";

    const QList<QByteArray> lengths = request.headerValues("Content-Length");
    const QList<QByteArray> encodings = commaTokens(request.headerValues("Transfer-Encoding"));
    // The two headers could put the end of the body in different places, and then the start of the
    // next request on the connection would be unknown.
    if (!lengths.isEmpty() && request.hasHeader("Transfer-Encoding"))
        return refused(400, "both Content-Length and Transfer-Encoding");
    // hasHeader() is asked as well as the tokens because a Transfer-Encoding with an empty value
    // yields no tokens, and would pass for no transfer encoding at all further down.
    if (request.hasHeader("Transfer-Encoding") && encodings != QList<QByteArray>{"chunked"})
        return refused(501, "transfer encoding other than chunked");
    qint64 contentLength = 0;
    // Repeated lengths are accepted when their text is the same: "5" twice is fine, "5" and "05"
    // are refused.
    for (const QByteArray& length : lengths) {
        const bool digits = !length.isEmpty() && std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || length != lengths.first())
            return refused(400, "bad Content-Length");
        // Fifteen decimal digits fit a qint64, so the length test has to stand before the
        // conversion; a longer number is turned away without being converted.
        if (length.size() > 15 || length.toLongLong() > maxBodyBytes)
            return refused(413, "body larger than the server accepts");
        contentLength = length.toLongLong();
    }
    parsed.headComplete = true;

    const qsizetype bodyStart = headEnd + 4;
    // With neither header contentLength is still 0, so the request is complete as soon as its head
    // is.
    if (encodings.isEmpty()) {
        if (buffer.size() - bodyStart < contentLength)
            return parsed;
        request.body = buffer.mid(bodyStart, contentLength);
        parsed.consumed = bodyStart + contentLength;
        parsed.kind = ParsedRequest::Kind::Complete;
        return parsed;
    }

    request.chunked = true;
    // Where each chunk's data lies; the body is put together once it is complete, so re-parsing
    // a large upload as it arrives copies nothing.
    QList<QPair<qsizetype, qsizetype>> spans;
    qint64 bodySize = 0;
    qsizetype at = bodyStart;
    // Walks the chunks with `at` on the next unread byte. For the body "4", CR LF, "Wiki", CR LF,
    // "0", CR LF, CR LF, counted from its start: the data span is {3, 4}, `at` moves to 9, the
    // zero size moves it to 12 and ends the loop, and the trailer loop finds the empty line there
    // and stops at 14, which becomes `consumed`.
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", at);
        if (lineEnd < 0) {
            if (buffer.size() - at > kMaxChunkLineBytes)
                return refused(400, "chunk size line too long");
            return parsed;
        }
        QByteArray sizeText = buffer.mid(at, lineEnd - at);
        // A chunk extension after the semicolon is dropped, and so are blanks left before it: "5
        // ;x=1" is read as "5".
        if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
            sizeText.truncate(semicolon);
        while (sizeText.endsWith(' ') || sizeText.endsWith('\t'))
            sizeText.chop(1);
        if (!isHex(sizeText))
            return refused(400, "bad chunk size");
        // Fifteen hex digits stay below 2 to the 60th, so the conversion cannot overflow once the
        // length test has passed. The running total is checked at the size line, so an upload that
        // is too large is refused before that chunk's data arrives.
        if (sizeText.size() > 15 || bodySize + sizeText.toLongLong(nullptr, 16) > maxBodyBytes)
            return refused(413, "body larger than the server accepts");
        const qsizetype size = sizeText.toLongLong(nullptr, 16);
        at = lineEnd + 2;
        if (size == 0)
            break;
        // The two extra bytes are the CR LF after the data; they must be in the buffer before they
        // can be compared below.
        if (buffer.size() - at < size + 2)
            return parsed;
        if (QByteArrayView(buffer).sliced(at + size, 2) != "\r\n")
            return refused(400, "chunk data not followed by CR LF");
        spans.append({at, size});
        bodySize += size;
        at += size + 2;
    }
    // Trailer fields, then the empty line that ends the message.
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", at);
        if (lineEnd < 0) {
            if (buffer.size() - at > kMaxHeadBytes)
                return refused(431, "trailer section too long");
            return parsed;
        }
        if (lineEnd == at) {
            at += 2;
            break;
        }
        // Trailer fields are checked for their shape and then dropped; they do not show up in the
        // recorded request's headers.
        const QByteArray line = buffer.mid(at, lineEnd - at);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)) || !isFieldValue(line.mid(colon + 1)))
            return refused(400, "malformed trailer line");
        at = lineEnd + 2;
    }
    request.body.reserve(bodySize);
    for (const auto& [offset, size] : spans)
        request.body.append(QByteArrayView(buffer).sliced(offset, size));
    parsed.consumed = at;
    parsed.kind = ParsedRequest::Kind::Complete;
    return parsed;
}

// The PEM text of the process's self-signed certificate and key. Kept as bytes: QSslKey and
// QSslCertificate hold TLS backend objects that must not outlive the application object.
struct TlsMaterial {
    QByteArray certificatePem;
    QByteArray keyPem;
    // Empty when both PEM texts are usable; otherwise the reason there is no HTTPS, with both
    // texts left empty.
    QString error;
};

// Makes the certificate with the openssl command. Whatever fails is returned as text and not
// logged or thrown, so that tlsUnavailableReason() can hand it to a test and start() can report
// it.
TlsMaterial makeTlsMaterial()
{
    if (!QSslSocket::supportsSsl())
        return {{}, {}, QStringLiteral("TLS is not available to Qt (backend \"%1\", library \"%2\")")
                            .arg(QSslSocket::activeBackend(), QSslSocket::sslLibraryVersionString())};
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return {{}, {}, QStringLiteral("the openssl command is not installed; it makes the test certificate")};
    // Removes itself with its files on return, so the private key does not stay on disk. The PEM
    // texts have to be read into memory before that.
    QTemporaryDir dir;
    if (!dir.isValid())
        return {{}, {}, QStringLiteral("no temporary folder for the test certificate: %1").arg(dir.errorString())};
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = dir.filePath(QStringLiteral("certificate.pem"));
    // The arguments below matter together: "-nodes" leaves the key without a passphrase, so it can
    // be read unattended, and subjectAltName names the IP address because clients connect by
    // address and check the certificate against it.
    QProcess process;
    // openssl explains its failures on stderr; merged, they end up in the error text built from
    // readAll().
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A P-256 key: made in about 10 ms, where a 2048-bit RSA key took 0.5 to 1.5 CPU-seconds in
    // every test process that serves TLS.
    process.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-keyout"), keyPath,
                            QStringLiteral("-out"), certificatePath});
    // An openssl that could not be started ends up here as well, since waitForFinished() then
    // returns false.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{}, {}, QStringLiteral("openssl could not make the test certificate: %1")
                            .arg(QString::fromLocal8Bit(process.readAll()).trimmed())};
    QFile key(keyPath);
    QFile certificate(certificatePath);
    if (!key.open(QIODevice::ReadOnly) || !certificate.open(QIODevice::ReadOnly))
        return {{}, {}, QStringLiteral("openssl wrote no certificate or key")};
    TlsMaterial material{certificate.readAll(), key.readAll(), {}};
    // Parsed once here for checking only, so that a key Qt cannot use is reported as a reason and
    // not as a failed handshake later.
    if (QSslCertificate(material.certificatePem, QSsl::Pem).isNull() || QSslKey(material.keyPem, QSsl::Ec, QSsl::Pem).isNull())
        return {{}, {}, QStringLiteral("Qt could not read the certificate or key openssl made")};
    return material;
}

// The static is initialised on first use, and other threads wait for it meanwhile, so openssl runs
// at most once per process. A failure is kept just the same and not tried again.
const TlsMaterial& tlsMaterial()
{
    static const TlsMaterial material = makeTlsMaterial();
    return material;
}

}  // namespace

// --- RecordedRequest ---------------------------------------------------------------------------

QByteArray RecordedRequest::header(const QByteArray& name) const { return headerValue(headers, name); }

// The qualified name is needed: inside the class, hasHeader alone would find this member and not
// the free function.
bool RecordedRequest::hasHeader(const QByteArray& name) const { return test::hasHeader(headers, name); }

// Gives every value in the order received, unlike header(), which lets parseRequest() count Host
// lines and compare repeated lengths.
QList<QByteArray> RecordedRequest::headerValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [key, value] : headers)
        if (sameName(key, name))
            values.append(value);
    return values;
}

// --- Response ----------------------------------------------------------------------------------

using Response = FakeHttpServer::Response;

// Sets no Content-Length; respond() adds it from the body unless the response already carries one.
Response Response::text(int status, const QByteArray& body, const QByteArray& contentType)
{
    Response response;
    response.status = status;
    response.body = body;
    response.headers.append(HttpHeaders::value_type("Content-Type", contentType));
    return response;
}

Response Response::json(int status, const QJsonDocument& body) { return json(status, body.toJson(QJsonDocument::Compact)); }

Response Response::json(int status, const QByteArray& body) { return text(status, body, "application/json"); }

// The request is recorded and then gets no byte of an answer; the connection stays open until the
// client leaves or the server stops.
Response Response::stall()
{
    Response response;
    response.behaviour = Behaviour::Stall;
    return response;
}

Response Response::dropAfterRequest()
{
    Response response;
    response.behaviour = Behaviour::DropAfterRequest;
    return response;
}

// The headers still announce the full length, which is how the client can tell that the body was
// cut. A body of 10 bytes with bytesSent 4 goes out as "Content-Length: 10", 4 bytes and the end
// of the connection. The clamp turns a negative count into 0 and one beyond the body into all of
// it.
Response Response::dropMidBody(int status, const QByteArray& body, qsizetype bytesSent)
{
    Response response = text(status, body, "application/octet-stream");
    response.behaviour = Behaviour::DropMidBody;
    response.dropAfterBodyBytes = std::clamp<qsizetype>(bytesSent, 0, body.size());
    return response;
}

// Events are written as given, so each must bring its own "data:" and closing empty line. An empty
// list makes no stream: respond() then sends an ordinary answer with an empty body and
// Content-Length 0.
Response Response::eventStream(const QList<QByteArray>& events, std::chrono::milliseconds interval, StreamFraming framing)
{
    Response response = text(200, {}, "text/event-stream");
    response.headers.append(HttpHeaders::value_type("Cache-Control", "no-cache"));
    response.chunks = events;
    response.chunkInterval = interval;
    response.framing = framing;
    return response;
}

// Appends and does not replace: giving a Content-Type to a response made by text() sends two of
// them.
Response& Response::withHeader(const QByteArray& name, const QByteArray& value)
{
    headers.append(HttpHeaders::value_type(name, value));
    return *this;
}

Response& Response::withDelay(std::chrono::milliseconds by)
{
    delay = by;
    return *this;
}

// `ready` is called on the server's thread, about once a millisecond until it returns true, with
// the index of the chunk to go next. The first chunk is not held, so the index starts at 1. What
// it shares with the test needs its own protection.
Response& Response::withChunksHeldUntil(std::function<bool(qsizetype next)> ready)
{
    holdChunkUntil = std::move(ready);
    return *this;
}

// Holds back the whole answer, status line included, and is likewise polled on the server's
// thread. A delay set as well begins only once `ready` has returned true.
FakeHttpServer::Response& FakeHttpServer::Response::heldUntil(std::function<bool()> ready)
{
    holdUntil = std::move(ready);
    return *this;
}

// --- Shared state ------------------------------------------------------------------------------

// What the test's thread and the server's thread share; every member is read under the mutex.
struct FakeHttpServer::State {
    // Answers either from `handler` or from the queue in `responses`; answer() takes the handler
    // when both are there.
    struct Route {
        QByteArray method;
        QByteArray path;
        QList<Response> responses;
        qsizetype served = 0;
        Handler handler;
        // Set for a pattern route: it matches the paths it matches whole, not `path`.
        std::optional<QRegularExpression> pattern;

        // The method is compared with its case. The path comes without the query and still
        // percent-encoded, so a route for a path with a space must be written with "%20".
        bool matches(const RecordedRequest& request) const
        {
            if (method != request.method)
                return false;
            if (!pattern)
                return path == request.path;
            return pattern->match(QString::fromLatin1(request.path)).hasMatch();
        }
    };

    mutable QMutex mutex;
    std::vector<Route> routes;
    QList<RecordedRequest> requests;
    // Not reset by clearRequests(), so an index is not given out twice during the server object's
    // life.
    int nextRequestIndex = 0;
    // Both the number of connections accepted so far and the next connection's id: the first one
    // has id 0.
    int connections = 0;
    qint64 maxBodyBytes = kDefaultMaxBodyBytes;

    void setRoute(Route route)
    {
        QMutexLocker lock(&mutex);
        // A route set again for the same method and path replaces the old one in its place, and
        // its queue starts over because `served` goes with it. A pattern whose text equals a plain
        // path counts as a different route.
        auto same = std::find_if(routes.begin(), routes.end(), [&](const Route& r) {
            return r.method == route.method && r.path == route.path && r.pattern.has_value() == route.pattern.has_value();
        });
        if (same != routes.end())
            *same = std::move(route);
        else
            routes.push_back(std::move(route));
    }

    int openConnection()
    {
        QMutexLocker lock(&mutex);
        return connections++;
    }

    qint64 maxBody() const
    {
        QMutexLocker lock(&mutex);
        return maxBodyBytes;
    }

    // Records the request and picks its response; a handler runs outside the lock, so it may
    // call back into the server.
    Response answer(RecordedRequest request)
    {
        // A copy, so the handler can be called after the lock is released even if its route is
        // replaced or cleared meanwhile.
        Handler handler;
        {
            QMutexLocker lock(&mutex);
            request.index = nextRequestIndex++;
            // Recorded before a route is looked for, so requests that end in a 404 are counted
            // too, and waitForRequests() may return before the client has its answer.
            requests.append(request);
            // Plain paths are searched before patterns whatever the order they were set in; among
            // patterns the one set first wins.
            auto route = std::find_if(routes.begin(), routes.end(),
                                      [&](const Route& r) { return !r.pattern && r.matches(request); });
            if (route == routes.end())
                route = std::find_if(routes.begin(), routes.end(), [&](const Route& r) { return r.pattern && r.matches(request); });
            if (route == routes.end()) {
                LogLine("[FakeHttpServer]", "⚠️").text("No route").kv("method", QString::fromLatin1(request.method))
                    .kv("path", QString::fromLatin1(request.path));
                return Response::text(404, "no route for " + request.method + ' ' + request.path + '\n');
            }
            if (route->handler) {
                handler = route->handler;
            } else if (route->responses.isEmpty()) {
                return Response::text(500, "the route's response queue is empty\n");
            } else {
                // The last response is repeated once the queue is used up: with two responses, the
                // requests get number 0, then 1, then min(2, 1) = 1 again.
                const qsizetype next = std::min(route->served, route->responses.size() - 1);
                ++route->served;
                return route->responses[next];
            }
        }
        return handler(request);
    }
};

// --- One connection ----------------------------------------------------------------------------

// Reads requests off one socket and answers them in order. Lives on the server's thread.
class FakeHttpServer::Connection : public QObject {
public:
    Connection(QTcpSocket* socket, int id, std::shared_ptr<State> state, QObject* parent)
        : QObject(parent), socket_(socket), id_(id), state_(std::move(state))
    {
        // Makes the socket a child, so that it is destroyed together with this object.
        socket_->setParent(this);
        connect(socket_, &QIODevice::readyRead, this, [this] { onReadyRead(); });
        // deleteLater() and not delete, because the signal can be emitted from within this
        // object's own call to disconnectFromHost(). closed_ stops any timer that fires before the
        // deletion.
        connect(socket_, &QAbstractSocket::disconnected, this, [this] {
            closed_ = true;
            deleteLater();
        });
        // Bytes that came in before the signal was connected are not announced again, so they are
        // fetched here. Queued, so that no request is handled while the constructor is still
        // running.
        if (socket_->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, [this] { onReadyRead(); }, Qt::QueuedConnection);
    }

private:
    // Bytes are gathered even while an answer is under way; process() then returns at once, and
    // finish() calls it again for what is waiting.
    void onReadyRead()
    {
        buffer_.append(socket_->readAll());
        process();
    }

    // Takes the next complete request off the buffer, unless one is still being answered.
    void process()
    {
        if (busy_ || closed_)
            return;
        ParsedRequest parsed = parseRequest(buffer_, state_->maxBody());
        switch (parsed.kind) {
        case ParsedRequest::Kind::NeedMore:
            // Each further piece of the body parses as NeedMore again, so the flag keeps the 100
            // from being sent twice for one request. If the body came along with the head, the
            // request is Complete and no 100 is sent.
            if (parsed.headComplete && parsed.expectsContinue && !continueSent_) {
                socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
                continueSent_ = true;
            }
            return;
        case ParsedRequest::Kind::Refused:
            refuse(parsed.status, parsed.why);
            return;
        case ParsedRequest::Kind::Complete:
            break;
        }
        // What remains is the start of the next request, if the client sent one without waiting
        // for its answer.
        buffer_.remove(0, parsed.consumed);
        continueSent_ = false;
        busy_ = true;
        parsed.request.connection = id_;
        // Read now, because the request is moved into answer() on the next line.
        const bool head = parsed.request.method == "HEAD";
        Response response = state_->answer(std::move(parsed.request));
        const bool keepAlive = parsed.keepAlive;
        if (response.holdUntil) {
            holdResponse(response, keepAlive, head);
            return;
        }
        if (response.delay.count() > 0) {
            // The response is captured by copy, as it has to outlive this call. With `this` as the
            // context the timer is dropped if the connection is deleted first.
            QTimer::singleShot(response.delay, Qt::PreciseTimer, this,
                               [this, response, keepAlive, head] { respond(response, keepAlive, head); });
        } else {
            respond(response, keepAlive, head);
        }
    }

    // Waits until the answer may go, then its delay.
    void holdResponse(Response response, bool keepAlive, bool head)
    {
        if (closed_)
            return;
        if (!response.holdUntil()) {
            // Asks again by timer and does not wait in a loop: all connections share this thread,
            // and a blocked one would hold up the others.
            QTimer::singleShot(1, Qt::PreciseTimer, this, [this, response, keepAlive, head] { holdResponse(response, keepAlive, head); });
            return;
        }
        response.holdUntil = nullptr;
        QTimer::singleShot(response.delay, Qt::PreciseTimer, this, [this, response, keepAlive, head] { respond(response, keepAlive, head); });
    }

    // Answers without consulting the routes or recording the request. The connection has to close,
    // since after a malformed message nobody knows where the next one begins. The length is one
    // more than the text because of the newline at its end.
    void refuse(int status, const QByteArray& why)
    {
        LogLine("[FakeHttpServer]", "⚠️").text("Refused request").kv("status", status).kv("why", QString::fromLatin1(why));
        socket_->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
                       + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(why.size() + 1)
                       + "\r\nConnection: close\r\n\r\n" + why + '\n');
        close();
    }

    void respond(const Response& response, bool keepAlive, bool head)
    {
        if (closed_)
            return;
        switch (response.behaviour) {
        case Response::Behaviour::Stall:
            return;  // busy_ stays set: nothing more is read or answered on this connection
        case Response::Behaviour::DropAfterRequest:
            close();
            return;
        case Response::Behaviour::Respond:
        case Response::Behaviour::DropMidBody:
            break;
        }

        const bool streamed = !response.chunks.isEmpty();
        const bool chunked = streamed && response.framing == Response::StreamFraming::Chunked;
        // These statuses have no body by definition of HTTP; a client would take any bytes after
        // the head for the next response.
        const bool noBody = response.status / 100 == 1 || response.status == 204 || response.status == 304;
        // A stream that is not chunked has neither a length nor an end marker, so closing the
        // connection is what ends it.
        const bool closeAfter = !keepAlive || (streamed && !chunked)
            || commaTokens({headerValue(response.headers, "Connection")}).contains("close");

        HttpHeaders headers = response.headers;
        // A framing header the test put on the response is sent as it is and none is added beside
        // it, so a test can announce a length that differs from the body.
        if (!test::hasHeader(headers, "Content-Length") && !test::hasHeader(headers, "Transfer-Encoding")) {
            if (chunked)
                headers.append(HttpHeaders::value_type("Transfer-Encoding", "chunked"));
            else if (!streamed && !noBody)
                headers.append(HttpHeaders::value_type("Content-Length", QByteArray::number(response.body.size())));
        }
        if (closeAfter && !test::hasHeader(headers, "Connection"))
            headers.append(HttpHeaders::value_type("Connection", "close"));
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + (response.reason.isEmpty() ? reasonPhrase(response.status) : response.reason) + "\r\n";
        for (const auto& [name, value] : headers)
            out += name + ": " + value + "\r\n";
        out += "\r\n";

        if (response.behaviour == Response::Behaviour::DropMidBody) {
            socket_->write(out + response.body.left(response.dropAfterBodyBytes));
            close();  // flushes what was written, then closes
            return;
        }
        // HEAD gets the headers the full answer would have, its Content-Length included, but no
        // body.
        if (head || noBody) {
            socket_->write(out);
            finish(closeAfter);
            return;
        }
        if (!streamed) {
            socket_->write(out + response.body);
            finish(closeAfter);
            return;
        }
        socket_->write(out);
        sendChunk(response, 0, closeAfter);
    }

    // Writes one chunk and books the next, so the thread is free in between. The interval also
    // passes after the last chunk: three chunks 50 ms apart go out at about 0, 50 and 100 ms, and
    // the end follows at about 150 ms.
    void sendChunk(const Response& response, qsizetype index, bool closeAfter)
    {
        if (closed_)
            return;
        const bool chunked = response.framing == Response::StreamFraming::Chunked;
        if (index == response.chunks.size()) {
            if (chunked)
                socket_->write("0\r\n\r\n");
            finish(closeAfter);
            return;
        }
        const QByteArray& chunk = response.chunks[index];
        // The size is written in hex, so a chunk of 16 bytes is announced as "10".
        if (!chunk.isEmpty())  // an empty chunk would end a chunked body early
            socket_->write(chunked ? QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n" : chunk);
        // Hands the chunk to the system now, so that chunks do not pile up in the socket's write
        // buffer and leave together.
        socket_->flush();
        // After the last chunk there is none to hold, so the callback is not asked about an index
        // past the end.
        if (response.holdChunkUntil && index + 1 < response.chunks.size()) {
            holdChunk(response, index + 1, closeAfter);
            return;
        }
        QTimer::singleShot(response.chunkInterval, Qt::PreciseTimer, this,
                           [this, response, index, closeAfter] { sendChunk(response, index + 1, closeAfter); });
    }

    // Waits until the next chunk may go, then its interval.
    void holdChunk(const Response& response, qsizetype next, bool closeAfter)
    {
        if (closed_)
            return;
        if (!response.holdChunkUntil(next)) {
            QTimer::singleShot(1, Qt::PreciseTimer, this, [this, response, next, closeAfter] { holdChunk(response, next, closeAfter); });
            return;
        }
        QTimer::singleShot(response.chunkInterval, Qt::PreciseTimer, this,
                           [this, response, next, closeAfter] { sendChunk(response, next, closeAfter); });
    }

    void finish(bool closeAfter)
    {
        if (closeAfter) {
            close();
            return;
        }
        // Cleared before process() is called, which would otherwise return at once. The call is
        // queued, so a row of pipelined requests is answered in turns of the event loop and not by
        // ever deeper recursion.
        busy_ = false;
        // A pipelined request may already be in the buffer.
        QMetaObject::invokeMethod(this, [this] { process(); }, Qt::QueuedConnection);
    }

    void close()
    {
        // Set at once, as the socket may report its disconnection only later, and no further
        // request may be taken in between.
        closed_ = true;
        socket_->disconnectFromHost();  // sends what was written first
    }

    QTcpSocket* socket_;
    int id_;
    std::shared_ptr<State> state_;
    // Received but not yet consumed; its front is always the start of a request that has not been
    // answered.
    QByteArray buffer_;
    // True from taking a request until finish(). It keeps the answers on one connection in the
    // order of their requests.
    bool busy_ = false;
    bool closed_ = false;
    bool continueSent_ = false;
};

// --- The server's thread -----------------------------------------------------------------------

namespace {

// A port of 0 means that listening failed, and `error` then says why.
struct ListenResult {
    quint16 port = 0;
    QString error;
};

}  // namespace

// Owns the listener and its connections for one start()..stop(); they are made and destroyed on
// this thread, so stop() is quit() and wait().
class FakeHttpServer::Thread : public QThread {
public:
    Thread(std::shared_ptr<State> state, std::optional<QSslConfiguration> tls)
        : state_(std::move(state)), tls_(std::move(tls))
    {
    }

    // Starts the thread and blocks until run() reports the port or the failure. A promise can be
    // fulfilled only once, so each Thread object serves a single listen().
    ListenResult listen()
    {
        std::future<ListenResult> result = listening_.get_future();
        start();
        return result.get();
    }

protected:
    void run() override
    {
        // A local of run(), so the listener is created and destroyed on the thread whose event
        // loop serves it, as Qt requires of sockets.
        std::unique_ptr<QTcpServer> server;
        if (tls_) {
            auto ssl = std::make_unique<QSslServer>();
            ssl->setSslConfiguration(*tls_);
            // The server's own 5 s for a handshake is too short for a busy machine: a test run
            // starts many applications at once, and a client that took longer to finish its
            // handshake was dropped (SocketTimeoutError) and its sign-in never happened.
            ssl->setHandshakeTimeout(60000);
            QObject::connect(ssl.get(), &QSslServer::errorOccurred, ssl.get(), [](QSslSocket*, QAbstractSocket::SocketError error) {
                LogLine("[FakeHttpServer]", "⚠️").text("TLS connection failed").kv("error", static_cast<int>(error));
            });
            server = std::move(ssl);
        } else {
            server = std::make_unique<QTcpServer>();
        }
        // Port 0 lets the system pick a free one, so servers in tests that run side by side do not
        // collide.
        if (!server->listen(QHostAddress::LocalHost, 0)) {
            listening_.set_value({0, server->errorString()});
            return;
        }
        QTcpServer* listener = server.get();
        // One signal can stand for several waiting connections, hence the loop. With the listener
        // as context the lambda runs on this thread, and as their parent the listener owns the
        // connections.
        QObject::connect(listener, &QTcpServer::pendingConnectionAvailable, listener, [this, listener] {
            while (QTcpSocket* socket = listener->nextPendingConnection())
                new Connection(socket, state_->openConnection(), state_, listener);
        });
        // Reported after the signal is connected. A client that connects before exec() runs is
        // accepted when the event loop starts.
        listening_.set_value({listener->serverPort(), {}});
        exec();
        // The listener's destruction takes its connections, stalled ones included, with it.
    }

private:
    std::shared_ptr<State> state_;
    std::optional<QSslConfiguration> tls_;
    std::promise<ListenResult> listening_;
};

// --- FakeHttpServer ----------------------------------------------------------------------------

FakeHttpServer::FakeHttpServer(Scheme scheme)
    : scheme_(scheme), state_(std::make_shared<State>())
{
}

// The thread has to have ended before its QThread object is destroyed; Qt aborts the program
// otherwise.
FakeHttpServer::~FakeHttpServer() { stop(); }

// Returns true without doing anything when the server already runs. On failure errorString() has
// the reason and the server stays stopped, so start() can be called again.
bool FakeHttpServer::start()
{
    if (thread_)
        return true;
    std::optional<QSslConfiguration> tls;
    if (scheme_ == Scheme::Https) {
        if (const QString reason = tlsUnavailableReason(); !reason.isEmpty()) {
            error_ = reason;
            return false;
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate());
        configuration.setPrivateKey(QSslKey(tlsMaterial().keyPem, QSsl::Ec, QSsl::Pem));
        // The client is not asked for a certificate of its own.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls = configuration;
    }
    auto thread = std::make_unique<Thread>(state_, std::move(tls));
    const ListenResult result = thread->listen();
    // run() has returned or is about to, without an event loop, so wait() is brief; it is needed
    // before the Thread object goes out of scope.
    if (result.port == 0) {
        thread->wait();
        error_ = QStringLiteral("could not listen on 127.0.0.1: %1").arg(result.error);
        return false;
    }
    // Stored only after success, which is what lets isRunning() go by the pointer alone. Each
    // start may bring another port, so URLs made before a restart have to be asked for again.
    thread_ = std::move(thread);
    port_ = result.port;
    error_.clear();
    return true;
}

// Returns once the listener and its connections are gone. Call it from outside the server's
// thread, and so not from a handler: the thread would be waiting for itself. port() keeps its last
// value afterwards.
void FakeHttpServer::stop()
{
    if (!thread_)
        return;
    thread_->quit();
    thread_->wait();
    thread_.reset();
}

bool FakeHttpServer::isRunning() const { return thread_ != nullptr; }

QString FakeHttpServer::errorString() const { return error_; }

quint16 FakeHttpServer::port() const { return port_; }

QUrl FakeHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(scheme_ == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port_));
}

// pathAndQuery has to begin with "/", as it is put directly after the port.
QUrl FakeHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl().toString() + pathAndQuery);
}

// A queue of one, so every matching request gets this same response.
void FakeHttpServer::route(const QByteArray& method, const QByteArray& path, Response response)
{
    state_->setRoute({method, path, {std::move(response)}, 0, {}, std::nullopt});
}

// The responses are given out one per request, in order. An empty list is accepted here, but its
// requests are answered with a 500.
void FakeHttpServer::route(const QByteArray& method, const QByteArray& path, QList<Response> responses)
{
    state_->setRoute({method, path, std::move(responses), 0, {}, std::nullopt});
}

// The handler runs on the server's thread, so data it shares with the test needs a lock, and while
// it runs no other connection is served.
void FakeHttpServer::route(const QByteArray& method, const QByteArray& path, Handler handler)
{
    state_->setRoute({method, path, {}, 0, std::move(handler), std::nullopt});
}

void FakeHttpServer::route(const QByteArray& method, const QRegularExpression& pattern, Handler handler)
{
    // Anchored at both ends, so "/a/\d+" matches "/a/12" but not "/a/12/b". The unanchored text is
    // kept as the route's path, by which setRoute() finds it when it is set again.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()), pattern.patternOptions());
    state_->setRoute({method, pattern.pattern().toUtf8(), {}, 0, std::move(handler), whole});
}

void FakeHttpServer::clearRoutes()
{
    QMutexLocker lock(&state_->mutex);
    state_->routes.clear();
}

// Read anew for each parse, so it also applies to a request whose body is still arriving.
void FakeHttpServer::setMaxBodyBytes(qint64 bytes)
{
    QMutexLocker lock(&state_->mutex);
    state_->maxBodyBytes = bytes;
}

// Returns a copy, which later requests do not change.
QList<RecordedRequest> FakeHttpServer::requests() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->requests;
}

int FakeHttpServer::requestCount() const
{
    QMutexLocker lock(&state_->mutex);
    return static_cast<int>(state_->requests.size());
}

// Counts the connections accepted since the server object was made, closed ones and those of
// earlier runs included.
int FakeHttpServer::connectionCount() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->connections;
}

// Lets a test count afresh; routes, request indexes and the connection count go on as they were.
void FakeHttpServer::clearRequests()
{
    QMutexLocker lock(&state_->mutex);
    state_->requests.clear();
}

// `count` is the total since the last clearRequests(), not the number still to come, so requests
// that arrived before the call count as well.
bool FakeHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return requestCount() >= count; }, timeout);
}

// Empty when HTTPS can be served. The first call in a process makes the certificate and so may
// take a while.
QString FakeHttpServer::tlsUnavailableReason() { return tlsMaterial().error; }

// Built from the PEM text on each call, so that no TLS object is kept in a static. Null when the
// certificate could not be made.
QSslCertificate FakeHttpServer::certificate() { return QSslCertificate(tlsMaterial().certificatePem, QSsl::Pem); }

QSslConfiguration FakeHttpServer::clientSslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The certificate is self-signed, so it serves as its own CA; it is added to the default ones
    // and does not replace them. Without a certificate the default configuration is returned
    // unchanged.
    if (const QSslCertificate trusted = certificate(); !trusted.isNull())
        configuration.addCaCertificate(trusted);
    return configuration;
}

}  // namespace ploxen::test
