/*
 * Serves canned HTTP answers on a loopback port from a worker object on its own thread, so a test
 * thread that blocks on a fetch still gets an answer. start() creates the thread, moves the worker
 * there and waits until it listens. The worker then reads each request head, logs it through
 * record() and replies with answerFor(). The answer table and the request log are shared by the
 * test thread and the worker, so every access to them goes through the mutex.
 */
#include "localhttpserver.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace testing {

class HttpWorker : public QObject
{
public:
    explicit HttpWorker(LocalHttpServer &owner)
        : m_owner(owner)
    {
    }

    quint16 listen()
    {
        // Port 0 lets the system pick a free port; returning 0 on failure makes start() report
        // false.
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, &HttpWorker::accept);
        return m_server->serverPort();
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // Each connection keeps its own head buffer, which is freed when its socket is
            // destroyed after disconnecting.
            auto *head = new QByteArray;
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, socket, [head] { delete head; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] { read(socket, *head); });
        }
    }

    void read(QTcpSocket *socket, QByteArray &head)
    {
        // A complete head means this connection was already answered, so any further bytes are
        // read and dropped.
        if (head.endsWith("\r\n\r\n")) {
            socket->readAll();
            return;
        }
        head += socket->readAll();
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Anything after the blank line is cut off, so the logged head never includes a body.
        head.truncate(end + 4);
        m_owner.record(head);
        // From a request line such as "GET /a HTTP/1.1" the second field is the path /a; a
        // malformed line gives an empty path.
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        answer(socket, m_owner.answerFor(requestLine.value(1)));
    }

    static void answer(QTcpSocket *socket, const LocalHttpServer::Answer &a)
    {
        if (a.kind == LocalHttpServer::Kind::NeverAnswer)
            return;
        // Stall announces more than it writes: an announcedLength of 100 with a 10-byte body
        // leaves the client waiting for 90 bytes on an open connection.
        const qint64 length = a.announcedLength >= 0 ? a.announcedLength : a.body.size();
        socket->write("HTTP/1.0 " + a.status + "\r\nContent-Type: text/html; charset=gbk\r\nContent-Length: "
            + QByteArray::number(length) + "\r\nConnection: close\r\n" + a.headers + "\r\n");
        socket->write(a.body);
        if (a.kind == LocalHttpServer::Kind::Page)
            socket->disconnectFromHost();
    }

    LocalHttpServer &m_owner;
    QTcpServer *m_server = nullptr;
};

LocalHttpServer::LocalHttpServer() = default;

LocalHttpServer::~LocalHttpServer()
{
    if (!m_thread)
        return;
    // The worker and its server must be destroyed on the worker thread, so the deletion runs there
    // and this waits for it before stopping the thread.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool LocalHttpServer::start()
{
    m_thread = new QThread;
    m_thread->start();
    m_worker = new HttpWorker(*this);
    m_worker->moveToThread(m_thread);
    quint16 port = 0;
    QMetaObject::invokeMethod(
        m_worker, [this, &port] { port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
    m_port = port;
    return m_port != 0;
}

QByteArray LocalHttpServer::root() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

void LocalHttpServer::serve(const QByteArray &path, const QByteArray &body, const QByteArray &status)
{
    Answer a;
    a.body = body;
    a.status = status;
    serve(path, a);
}

void LocalHttpServer::serve(const QByteArray &path, const Answer &answer)
{
    const QMutexLocker lock(&m_mutex);
    m_answers.insert(path, answer);
}

QList<QByteArray> LocalHttpServer::requests() const
{
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<QByteArray> LocalHttpServer::requestedPaths() const
{
    QList<QByteArray> paths;
    for (const QByteArray &head : requests())
        paths.append(head.left(head.indexOf("\r\n")).split(' ').value(1));
    return paths;
}

LocalHttpServer::Answer LocalHttpServer::answerFor(const QByteArray &path) const
{
    const QMutexLocker lock(&m_mutex);
    const auto found = m_answers.constFind(path);
    if (found != m_answers.cend())
        return *found;
    Answer missing;
    missing.status = QByteArrayLiteral("404 Not Found");
    missing.body = QByteArrayLiteral("<html><body>404 page not found</body></html>");
    return missing;
}

void LocalHttpServer::record(const QByteArray &head)
{
    const QMutexLocker lock(&m_mutex);
    m_requests.append(head);
}

quint16 LocalHttpServer::refusingPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace testing
