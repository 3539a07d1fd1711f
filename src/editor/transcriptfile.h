#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace editor {

// Reads a whole regular file. Anything else is refused before a byte is read: a FIFO would wait for a writer
// and a device such as /dev/zero never ends.
bool readRegularFile(const QString &path, QByteArray *bytes);

// How a save ended: the system's error number when it failed.
struct SaveResult
{
    int error = 0;

    bool ok() const { return error == 0; }
    // The reason in a few words for the typist, in Chinese where the error is a common one.
    QString reason() const;
};

// Replaces the file with the bytes once they are all on the disk; through a symbolic link, the file it points
// to is replaced and the link stays. The bytes go into a hidden temporary file beside it first, named after it
// and ending in ".vornel-save", which then takes its place with the old file's permissions. On any failure (a
// full disk, a folder that takes no new file, a read-only file) the file is as it was. After a save, those
// temporary files of the same file that killed saves left behind are removed, and nothing else.
// beforeReplacing runs once the temporary file is complete, before it replaces the file.
SaveResult saveFileSafely(
    const QString &path, const QByteArray &bytes, const std::function<void()> &beforeReplacing = nullptr);

} // namespace editor
