#include "transcriptfile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace editor {

namespace {

// A leftover still being written by another save of the same file is not one yet.
constexpr time_t LeftoverQuietSeconds = 60;
// How much of a leftover must agree with the new file.
constexpr qsizetype LeftoverCompareBytes = 64;

// Opened without waiting, since a FIFO would wait for a writer; the type is asked of the opened file, so the
// file that was checked is the file that is read.
int openRegularFile(const QByteArray &nativePath, struct stat *info)
{
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// A file nobody may write is read-only, also for a user whom the system would let write it anyway.
bool isMarkedReadOnly(const QFileInfo &info)
{
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !info.isWritable() || !(info.permissions() & anyWrite);
}

// QSaveFile names its temporary file after the file, a dot and six random letters. A word such as "backup",
// "BACKUP" or "Backup" is a name somebody chose.
bool isRandomSuffix(QStringView suffix)
{
    if (suffix.size() != 6)
        return false;
    int uppers = 0;
    for (const QChar c : suffix) {
        if (c >= u'A' && c <= u'Z')
            ++uppers;
        else if (c < u'a' || c > u'z')
            return false;
    }
    const bool capitalised = uppers == 1 && suffix.front() <= u'Z';
    return uppers > 0 && uppers < suffix.size() && !capitalised;
}

// A killed save's file is ours, a plain file, and holds nothing or the start of an earlier version of the
// transcript, which begins as the new one does; a copy somebody made and edited would rarely pass all of that.
bool isLeftover(const QByteArray &nativePath, const QByteArray &saved)
{
    struct stat link;
    if (::lstat(nativePath.constData(), &link) != 0 || !S_ISREG(link.st_mode) || link.st_uid != ::geteuid()
        || link.st_mtime > std::time(nullptr) - LeftoverQuietSeconds)
        return false;
    struct stat info;
    const int fd = openRegularFile(nativePath, &info);
    if (fd < 0)
        return false;
    const qsizetype wanted = qMin<qsizetype>(LeftoverCompareBytes, info.st_size);
    QByteArray head(wanted, Qt::Uninitialized);
    const ssize_t got = wanted > 0 ? ::read(fd, head.data(), size_t(wanted)) : 0;
    ::close(fd);
    if (got != wanted || info.st_ino != link.st_ino)
        return false;
    return saved.size() >= wanted && std::memcmp(saved.constData(), head.constData(), size_t(wanted)) == 0;
}

void removeSaveLeftovers(const QString &path, const QByteArray &saved)
{
    // QSaveFile wrote to the file a link points to, so its leftovers are named after that file.
    const QFileInfo target(QFileInfo(path).canonicalFilePath());
    if (target.filePath().isEmpty())
        return;
    const QString prefix = target.fileName() + QLatin1Char('.');
    // Unsorted: a folder of thousands of files is read once, in the order the file system keeps.
    QDirIterator it(target.path(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QString name = it.fileName();
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)
            || !isRandomSuffix(QStringView(name).sliced(prefix.size())))
            continue;
        const QByteArray native = QFile::encodeName(entry);
        if (isLeftover(native, saved))
            ::unlink(native.constData());
    }
}

} // namespace

bool readRegularFile(const QString &path, QByteArray *bytes)
{
    struct stat info;
    const int fd = openRegularFile(QFile::encodeName(path), &info);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool saveFileSafely(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (info.isDir() || (info.exists() && isMarkedReadOnly(info)))
        return false;
    // No direct-write fallback: a folder that takes no temporary file fails the save, because rewriting the
    // transcript in place would lose it to a full disk or a crash halfway.
    QSaveFile file(path);
    // Unbuffered, so that write() itself meets a full disk; QSaveFile would otherwise meet it in the flush at
    // commit(), keep quiet and put the short file in place of the transcript.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    removeSaveLeftovers(path, bytes);
    return true;
}

} // namespace editor
