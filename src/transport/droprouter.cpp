/*
 * Sorts files by the last three bytes of their paths, and finds the files a drag or a command line
 * names. DropTarget filters drag and drop events on one window and on the children it has when
 * registered. A drag that carries a local file is accepted as a copy and goes no further, while
 * other drags pass through untouched. The dropped path is emitted later, from the event loop, once
 * the drop has been handled.
 */
#include "droprouter.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace transport {

DropRoute routeForPath(const QString &path)
{
    // Compared as encoded bytes, so "notes.txt" gives "txt" and a PlainTranscript, while
    // "notes.TXT" gives "TXT" and falls through to Media.
    const QByteArray last = QFile::encodeName(path).right(3);
    if (last == "txt")
        return DropRoute::PlainTranscript;
    if (last == "rtf")
        return DropRoute::RichTranscript;
    if (last == "doc")
        return DropRoute::WordDocument;
    return DropRoute::Media;
}

QString firstDroppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

QStringList filesFromArguments(const QStringList &arguments, const QString &workingDirectory)
{
    QStringList files;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        // Only the first "--" ends the options; after it, "-x" and a second "--" are both taken as
        // file names.
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')))
            continue;
        QString path = argument;
        if (argument.startsWith(QLatin1String("file:"))) {
            const QUrl url(argument);
            if (!url.isLocalFile())
                continue;
            path = url.toLocalFile();
        } else if (argument.contains(QLatin1String("://"))) {
            continue;
        }
        // "b.rtf" given in "/home/t" becomes "/home/t/b.rtf", and "a/../b.rtf" is cleaned to that
        // same path.
        files.append(QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(path)));
    }
    return files;
}

DropTarget::DropTarget(QObject *parent)
    : QObject(parent)
{
}

void DropTarget::registerWindow(QWidget *window)
{
    // A null window, or the same window again, installs no filters a second time.
    if (!window || m_window == window)
        return;
    m_window = window;
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // Children created after this call get no filter.
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);
}

bool DropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // A drag without a local file goes on to the watched widget, so the editor can still move
        // its own text.
        if (firstDroppedFile(drag->mimeData()).isEmpty())
            break;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = firstDroppedFile(drop->mimeData());
        if (path.isEmpty())
            break;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        QMetaObject::invokeMethod(
            this, [this, path] { emit fileDropped(path); }, Qt::QueuedConnection);
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace transport
