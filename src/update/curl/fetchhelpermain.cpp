// The fetch helper: vornel-transcriber-fetch ADDRESS CONNECT_MS TOTAL_MS MAX_BYTES
// Writes the body to its standard output and nothing else; what it could not fetch is simply not there.
#include "update/curl/curlfetch.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

bool number(const char *text, long long *value)
{
    char *end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < 0)
        return false;
    *value = parsed;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // A program that gave up on this fetch and ended takes the helper with it instead of leaving it to its
    // request bound.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    long long connectMs = 0;
    long long totalMs = 0;
    long long maxBytes = 0;
    if (argc != 5 || !number(argv[2], &connectMs) || !number(argv[3], &totalMs) || !number(argv[4], &maxBytes))
        return 2;
    update::curl::FetchLimits limits;
    limits.connectTimeoutMs = long(connectMs);
    limits.totalTimeoutMs = long(totalMs);
    limits.maxBodyBytes = qsizetype(maxBytes);
    const QByteArray body = update::curl::fetchPage(QByteArray(argv[1]), limits);
    qsizetype written = 0;
    while (written < body.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, body.constData() + written, size_t(body.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        written += n;
    }
    return 0;
}
