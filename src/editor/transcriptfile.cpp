#include "transcriptfile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace editor {

namespace {

constexpr char TemporaryEnd[] = ".vornel-save";
constexpr int RandomLength = 8;
// Links within links: the system's own limit for a path.
constexpr int MaxLinks = 40;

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

// The file a path names once every symbolic link on its end is followed, whether or not that file exists yet:
// saving through a link writes the file it points to, as editors do, and leaves the link a link.
QByteArray followLinks(QByteArray path, int *error)
{
    for (int i = 0; i < MaxLinks; ++i) {
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (size < 0 || size >= target.size()) {
            *error = size < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        target.truncate(size);
        const qsizetype slash = path.lastIndexOf('/');
        path = target.startsWith('/') || slash < 0 ? target : path.left(slash + 1) + target;
    }
    *error = ELOOP;
    return {};
}

struct Place
{
    QByteArray folder; // as given; "." for a bare name
    QByteArray name;
};

Place placeOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// Hidden, named after the file and ending so that nobody's own file looks like it. A long name is cut, at a
// character's start, so that the temporary name still fits the file system.
QByteArray temporaryPrefix(const QByteArray &name)
{
    const qsizetype room = NAME_MAX - 2 - RandomLength - qsizetype(sizeof(TemporaryEnd) - 1);
    qsizetype length = qMin(name.size(), room);
    while (length > 0 && length < name.size() && (uchar(name.at(length)) & 0xC0) == 0x80)
        --length;
    return '.' + name.left(length) + '.';
}

QByteArray randomPart()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray part(RandomLength, Qt::Uninitialized);
    for (char &c : part)
        c = letters[QRandomGenerator::system()->bounded(int(sizeof(letters) - 1))];
    return part;
}

bool isTemporaryName(const char *entry, const QByteArray &prefix)
{
    const size_t length = std::strlen(entry);
    const size_t endLength = sizeof(TemporaryEnd) - 1;
    if (length != size_t(prefix.size()) + RandomLength + endLength
        || std::memcmp(entry, prefix.constData(), size_t(prefix.size())) != 0
        || std::memcmp(entry + length - endLength, TemporaryEnd, endLength) != 0)
        return false;
    for (int i = 0; i < RandomLength; ++i) {
        const char c = entry[prefix.size() + i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// A save holds a lock on its temporary file until the file has taken the transcript's place, and the system
// lets go of it when the save is killed: a locked one belongs to a save still running, here or in another
// window. Only plain files of this user with no other name are taken.
void removeLeftover(int folder, const char *entry)
{
    const int fd = ::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() && opened.st_nlink == 1
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlinkat(folder, entry, 0);
    ::close(fd);
}

void removeLeftovers(const Place &place)
{
    const int folder = ::open(place.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    const int listed = ::dup(folder);
    DIR *dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        ::close(folder);
        return;
    }
    const QByteArray prefix = temporaryPrefix(place.name);
    // Unsorted: a folder of thousands of files is read once, in the order the file system keeps.
    while (const dirent *entry = ::readdir(dir)) {
        if (isTemporaryName(entry->d_name, prefix))
            removeLeftover(folder, entry->d_name);
    }
    ::closedir(dir);
    ::close(folder);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        left -= size_t(written);
    }
    return true;
}

// A file system that cannot sync a file or a folder (some network and FUSE ones) says so with EINVAL; what was
// written is then as safe as that file system makes anything.
bool syncToDisk(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL;
}

// Creates the temporary file, locked; the file it replaces lends it its owner and permissions.
int createTemporary(const Place &place, const struct stat *existing, QByteArray *temporary)
{
    const QByteArray prefix = place.folder + '/' + temporaryPrefix(place.name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = prefix + randomPart() + TemporaryEnd;
        const int fd = ::open(
            temporary->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, existing ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        ::flock(fd, LOCK_EX);
        // Another window's clean-up may have taken the name between its creation and the lock.
        struct stat info;
        if (::fstat(fd, &info) == 0 && info.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        // Root saving a typist's file keeps it the typist's; a user may only pass the group on. File systems
        // without owners or permissions (a USB stick's) refuse both, and the file is saved all the same.
        if (existing) {
            if (info.st_uid != existing->st_uid || info.st_gid != existing->st_gid) {
                [[maybe_unused]] const int ignored = ::fchown(fd, existing->st_uid, existing->st_gid);
            }
            [[maybe_unused]] const int ignored = ::fchmod(fd, existing->st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID));
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

QString SaveResult::reason() const
{
    switch (error) {
    case 0: return {};
    case ENOSPC: return QStringLiteral("磁盘空间不足");
    case EDQUOT: return QStringLiteral("超出了磁盘配额");
    case EROFS: return QStringLiteral("只读文件系统");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case EFBIG: return QStringLiteral("文件太大");
    case ENOENT: return QStringLiteral("文件夹不存在");
    case EISDIR: return QStringLiteral("已有同名的文件夹");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EIO: return QStringLiteral("磁盘读写出错");
    case ENOTSUP: return QStringLiteral("不是普通文件");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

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

SaveResult saveFileSafely(const QString &path, const QByteArray &bytes, const std::function<void()> &beforeReplacing)
{
    int error = 0;
    const QByteArray target = followLinks(QFile::encodeName(path), &error);
    if (target.isEmpty())
        return {error ? error : ENOENT};
    const Place place = placeOf(target);

    struct stat existing;
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode))
            return {EISDIR};
        // A FIFO or a device is no transcript, and replacing it would be a surprise.
        if (!S_ISREG(existing.st_mode))
            return {ENOTSUP};
        // A file nobody may write is read-only, also for a user whom the system would let write it anyway.
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return {EACCES};
        if (::access(target.constData(), W_OK) != 0)
            return {errno};
    } else if (errno != ENOENT) {
        return {errno};
    }

    // No direct-write fallback: a folder that takes no temporary file fails the save, because rewriting the
    // transcript in place would lose it to a full disk or a crash halfway.
    QByteArray temporary;
    const int fd = createTemporary(place, exists ? &existing : nullptr, &temporary);
    if (fd < 0)
        return {errno};
    if (!writeAll(fd, bytes) || !syncToDisk(fd)) {
        error = errno;
        ::unlink(temporary.constData());
        ::close(fd);
        return {error};
    }
    if (beforeReplacing)
        beforeReplacing();
    if (::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
        ::unlink(temporary.constData());
        ::close(fd);
        return {error};
    }
    ::close(fd);
    // The new name is on the disk only once the folder is.
    const int folder = ::open(place.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        syncToDisk(folder);
        ::close(folder);
    }
    removeLeftovers(place);
    return {};
}

} // namespace editor
