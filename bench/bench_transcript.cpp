// Transcript load and save: RTF and plain text against QTextDocument's own HTML import and export of the same
// document, measured side by side in one run.

#include "editor/rtf/rtf.h"
#include "editor/textcodec.h"
#include "sampletranscript.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Runs the work the given number of times and returns the fastest run in milliseconds, so a single
// slow run caused by the machine does not count; with zero runs it returns 1e300.
double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = qMin(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Returns the first number after "field:" in /proc/self/status (the kernel gives these in kB), or
// -1 if the file cannot be opened or has no such line; "VmRSS:   123456 kB" gives 123456.
long statusKb(const char *field)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a field from matching a longer field name that begins the same way.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Peak resident memory that the work adds, in MiB, measured in a child process so that every measurement
// starts from the same heap.
double peakMiB(const std::function<void()> &work)
{
    // The child sends the kB it added back through this pipe as one long.
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        // Hand the parent's freed heap back to the system, so the work cannot hide in pages already resident.
        malloc_trim(0);
        {
            // Resets VmHWM to the current resident size.
            QFile clear(u"/proc/self/clear_refs"_s);
            if (clear.open(QIODevice::WriteOnly))
                clear.write("5");
        }
        // Read after the reset, so peak minus this is only what the work adds.
        const long before = statusKb("VmRSS");
        work();
        const long peak = statusKb("VmHWM");
        const long added = peak - before;
        const ssize_t written = write(pipeFds[1], &added, sizeof added);
        // _exit leaves without running the parent's destructors in the child; the exit status
        // tells whether the whole value was written.
        _exit(written == sizeof added ? 0 : 1);
    }
    close(pipeFds[1]);
    long added = -1;
    // A short read, as when the child dies before writing, gives -1.
    if (read(pipeFds[0], &added, sizeof added) != sizeof added)
        added = -1;
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // kB to MiB: 20480 kB gives 20.0.
    return added < 0 ? -1 : added / 1024.0;
}

void measure(const char *label, qsizetype targetBytes, int runs)
{
    // Owned here and deleted at the end of measure.
    QTextDocument *source = bench::makeTranscript(targetBytes);
    const QByteArray rtf = rtf::writeRtf(source);
    const QString html = source->toHtml();
    const QByteArray plain = editor::encodePlainText(source->toPlainText());

    // Sanity: what we measure reads back as the same text.
    {
        QTextDocument check;
        rtf::readRtf(rtf, &check);
        if (check.toPlainText() != source->toPlainText())
            std::printf("warning: RTF did not read back the same text\n");
    }

    // Each load builds and destroys its document inside the lambda, so that cost is timed as well.
    const double rtfLoad = bestOf(runs, [&] {
        QTextDocument d;
        rtf::readRtf(rtf, &d);
    });
    const double htmlLoad = bestOf(runs, [&] {
        QTextDocument d;
        d.setHtml(html);
    });
    const double plainLoad = bestOf(runs, [&] {
        QTextDocument d;
        d.setPlainText(editor::decodePlainText(plain));
    });
    // Saves all write the same source document, so they time the export alone.
    const double rtfSave = bestOf(runs, [&] { (void)rtf::writeRtf(source); });
    const double htmlSave = bestOf(runs, [&] { (void)source->toHtml(); });
    const double plainSave = bestOf(runs, [&] { (void)editor::encodePlainText(source->toPlainText()); });

    // The same loads again, each in its own child process, for peak memory instead of time.
    const double rtfMem = peakMiB([&] {
        QTextDocument d;
        rtf::readRtf(rtf, &d);
    });
    const double htmlMem = peakMiB([&] {
        QTextDocument d;
        d.setHtml(html);
    });
    const double plainMem = peakMiB([&] {
        QTextDocument d;
        d.setPlainText(editor::decodePlainText(plain));
    });

    std::printf("\n%s: RTF %.2f MB, HTML %.2f MB (UTF-8), plain text %.2f MB, %d paragraphs, %d characters\n", label,
        rtf.size() / 1e6, html.toUtf8().size() / 1e6, plain.size() / 1e6, source->blockCount(),
        source->characterCount());
    std::printf("  %-22s %10s %12s %10s %8s %s\n", "measurement", "ours", "reference", "ratio", "target", "");
    // The ratio is ours over the reference, checked against the target: 15 ms against 12 ms is
    // 1.25x, which passes a 1.5x target.
    auto row = [](const char *name, double ours, double ref, double target, const char *unit) {
        const double ratio = ours / ref;
        std::printf("  %-22s %8.1f%-2s %10.1f%-2s %9.2fx %7.2fx %s\n", name, ours, unit, ref, unit, ratio, target,
            ratio <= target ? "ok" : "MISSED");
    };
    row("RTF load vs setHtml", rtfLoad, htmlLoad, 1.5, "ms");
    row("RTF save vs toHtml", rtfSave, htmlSave, 1.0, "ms");
    row("RTF load peak memory", rtfMem, htmlMem, 2.0, "MB");
    std::printf("  %-22s %8.1fms  (setPlainText of the decoded GB18030 text)\n", "plain load", plainLoad);
    std::printf("  %-22s %8.1fms  (encode toPlainText as GB18030, CR LF)\n", "plain save", plainSave);
    std::printf("  %-22s %8.1fMB\n\n", "plain load peak memory", plainMem);
    delete source;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QGuiApplication is built, so it runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool quick = app.arguments().contains(u"--quick"_s);
    std::printf("best of several runs each; peak memory is the resident size a load adds, in a child process\n");
    // With --quick only the 1 MB case runs, twice; otherwise five runs, then the 10 MB case twice.
    measure("about 1 MB of RTF", 1000000, quick ? 2 : 5);
    if (!quick)
        measure("about 10 MB of RTF", 10000000, 2);
    return 0;
}
