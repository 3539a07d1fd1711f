#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMimeData;
class QWidget;

namespace transport {

enum class DropRoute { PlainTranscript, RichTranscript, WordDocument, Media };

// By the last three bytes of the path as the file system spells it, case-sensitive: "TXT" is not "txt".
DropRoute routeForPath(const QString &path);

// The first local file a drag carries, empty for anything else (text, web addresses).
QString firstDroppedFile(const QMimeData *data);

// The files a file manager hands over on the command line, each to go the way of a dropped one: absolute paths
// in the order given, relative ones taken from the working folder, file addresses as their paths. Options
// (anything starting with "-" before a "--") and addresses of other kinds are left out.
QStringList filesFromArguments(const QStringList &arguments, const QString &workingDirectory);

// Takes file drops for one window: on the window itself and on every child, the editor included, so no
// control inserts a dropped file's name or content. Other drags (moving text in the editor) pass untouched.
class DropTarget : public QObject
{
    Q_OBJECT
public:
    explicit DropTarget(QObject *parent = nullptr);

    // Starts accepting file drops on the window and on the children it has now.
    void registerWindow(QWidget *window);

signals:
    // Queued after the drop completed, so a question it raises does not hold the dragging program.
    void fileDropped(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window = nullptr;
};

} // namespace transport
