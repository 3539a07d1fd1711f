/*
 * Runs the fetch helper as a child process and reads its standard output through a pipe until end
 * of file, the body cap or a deadline. spawnHelper gives the child /dev/null as input, the pipe's
 * write end as output, default SIGPIPE handling and an empty signal mask. fetchPageInHelper then
 * closes its own copy of the write end and polls the read end. When it stops before end of file it
 * kills the child, and in every case it reaps it. fetchHelperPath picks the executable from two
 * fixed places relative to the program folder.
 */
#include "update/curl/helperfetch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace update::curl {

namespace {

constexpr int graceMs = 1000;

// Owns both ends of one pipe and closes whichever are still open when it goes. A closed or failed
// end is held as -1, so closing twice does nothing.
class Pipe
{
public:
    Pipe()
    {
        // O_CLOEXEC keeps both ends out of any other program this process starts. The child still
        // gets the write end, because the spawn action dups it onto its standard output.
        if (::pipe2(m_fds, O_CLOEXEC) != 0)
            m_fds[0] = m_fds[1] = -1;
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    bool isOpen() const { return m_fds[0] >= 0; }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeRead() { closeFd(m_fds[0]); }
    void closeWrite() { closeFd(m_fds[1]); }

private:
    static void closeFd(int &fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int m_fds[2] = {-1, -1};
};

pid_t spawnHelper(const QByteArray &program, const QList<QByteArray> &arguments, int stdoutFd)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // The helper reads nothing, and the pipe becomes its standard output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    // The helper gets the default signal handling whatever this process set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Only SIGPIPE is reset to default, so a helper writing to a closed pipe ends instead of
    // blocking or ignoring it.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // argv[0] is the program path itself. The pointers stay valid because program and arguments
    // outlive the spawn call.
    QList<char *> argv;
    argv.append(const_cast<char *>(program.constData()));
    for (const QByteArray &argument : arguments)
        argv.append(const_cast<char *>(argument.constData()));
    argv.append(nullptr);

    pid_t pid = -1;
    if (posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void reap(pid_t pid)
{
    // Retries when a signal interrupts the wait, so the child does not linger as a zombie.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
}

} // namespace

QByteArray fetchPageInHelper(const QString &helperPath, const QByteArray &address, const FetchLimits &limits)
{
    if (address.isEmpty() || helperPath.isEmpty())
        return {};
    Pipe output;
    if (!output.isOpen())
        return {};
    const QList<QByteArray> arguments = {address, QByteArray::number(qint64(limits.connectTimeoutMs)),
        QByteArray::number(qint64(limits.totalTimeoutMs)), QByteArray::number(qint64(limits.maxBodyBytes))};
    const pid_t pid = spawnHelper(QFile::encodeName(helperPath), arguments, output.writeEnd());
    // Without closing this copy, the read end would never see end of file while this process held
    // a writer, and every fetch would run to the deadline.
    output.closeWrite();
    if (pid < 0)
        return {};

    QByteArray body;
    // The helper's own total timeout plus graceMs; with the default limits that is 15000 + 1000 =
    // 16000 ms.
    const QDeadlineTimer deadline(qint64(limits.totalTimeoutMs) + graceMs);
    bool finished = false;
    char chunk[16384];
    while (!finished && body.size() < limits.maxBodyBytes) {
        pollfd ready = {output.readEnd(), POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        // Zero means the deadline has passed; the helper is then killed below.
        if (left == 0)
            break;
        // poll takes an int; the wait is capped at 60000 ms so a long remainder cannot overflow
        // it.
        const int polled = ::poll(&ready, 1, int(qMin<qint64>(left, 60000)));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            break;
        if (polled == 0)
            continue; // the deadline decides
        // A read of zero is end of file: the helper has closed its output, so it is not killed.
        const ssize_t got = ::read(output.readEnd(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            finished = true;
            break;
        }
        // Never passes the cap. With 100 bytes of room left and 16384 read, only 100 are kept, the
        // loop ends and the helper is killed.
        body.append(chunk, qMin<qsizetype>(got, limits.maxBodyBytes - body.size()));
    }
    if (!finished)
        ::kill(pid, SIGKILL);
    output.closeRead();
    reap(pid);
    return body;
}

QString fetchHelperPath(const QString &programDir)
{
    if (programDir.isEmpty())
        return {};
    const QString name = QString::fromLatin1(FetchHelperName);
    // First the program's own folder, then ../libexec/vornel-transcriber beside it; the first
    // executable file found wins.
    const QStringList candidates = {programDir + QLatin1Char('/') + name,
        QDir::cleanPath(programDir + QStringLiteral("/../libexec/vornel-transcriber/") + name)};
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

} // namespace update::curl
