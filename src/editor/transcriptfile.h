#pragma once

#include <QByteArray>
#include <QString>

namespace editor {

// Reads a whole regular file. Anything else is refused before a byte is read: a FIFO would wait for a writer
// and a device such as /dev/zero never ends.
bool readRegularFile(const QString &path, QByteArray *bytes);

// Replaces the file with the bytes once they are all on the disk. On any failure (a full disk, a folder that
// takes no new file, a read-only file) it returns false and the file is as it was. After a save, the temporary
// files that earlier saves of this very file left when they were killed halfway are removed: named as its
// temporary file is, ours, untouched for a minute, and empty or beginning as the bytes just saved do.
bool saveFileSafely(const QString &path, const QByteArray &bytes);

} // namespace editor
