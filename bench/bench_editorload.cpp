// A transcript loaded into the editor on screen: how long the window stops answering, and how long until the
// text shows, against the same RTF read into a document that no window shows (no layout at all), in one run.

#include "editor/rtf/rtf.h"
#include "editor/transcriptedit.h"
#include "sampletranscript.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Load
{
    double shownMs = 0; // until the first screen of text is laid out and painted
    double longestStallMs = 0; // the longest stretch without the event loop running, until layout is done
    double doneMs = 0; // until the whole document is laid out
};

// Loads the RTF into a shown editor while a 1 ms timer notes every turn of the event loop.
Load loadShown(const QByteArray &rtf)
{
    editor::TranscriptEdit edit;
    edit.resize(582, 260);
    edit.show();
    QCoreApplication::processEvents();

    Load load;
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        load.longestStallMs = std::max(load.longestStallMs, double(now - lastTurn) / 1e6);
        lastTurn = now;
    });
    ticker.start(1);
    QCoreApplication::processEvents();

    clock.start();
    rtf::readRtf(rtf, edit.document());
    edit.viewport()->repaint();
    load.shownMs = double(clock.nsecsElapsed()) / 1e6;
    // Done once the layout has not grown for a while. (Asking the layout for its size would finish it at once.)
    qint64 grown = clock.nsecsElapsed();
    QObject::connect(edit.document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
        [&] { grown = clock.nsecsElapsed(); });
    while (clock.elapsed() < 30000 && clock.nsecsElapsed() - grown < 500'000'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    load.doneMs = double(grown) / 1e6;
    const qint64 now = clock.nsecsElapsed();
    load.longestStallMs = std::max({load.longestStallMs, double(now - lastTurn) / 1e6, 0.0});
    return load;
}

double loadUnshown(const QByteArray &rtf)
{
    QTextDocument document;
    QElapsedTimer clock;
    clock.start();
    rtf::readRtf(rtf, &document);
    return double(clock.nsecsElapsed()) / 1e6;
}

template <typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void measure(const char *label, qsizetype bytes, int runs)
{
    const std::unique_ptr<QTextDocument> source(bench::makeTranscript(bytes));
    const QByteArray rtf = rtf::writeRtf(source.get());
    std::vector<double> shown, stall, done, unshown;
    for (int i = 0; i < runs; ++i) {
        const Load load = loadShown(rtf);
        shown.push_back(load.shownMs);
        stall.push_back(load.longestStallMs);
        done.push_back(load.doneMs);
        unshown.push_back(loadUnshown(rtf));
    }
    const double ref = median(unshown);
    std::printf("| %s (%.1f MB) | text shown after %.0f ms | read into a document no window shows: %.0f ms | %.2f |"
                " longest time without answering input %.0f ms (target ≤ 100 ms: %s); all laid out after %.0f ms |\n",
        label, double(rtf.size()) / 1e6, median(shown), ref, median(shown) / ref, median(stall),
        median(stall) <= 100 ? "met" : "NOT met", median(done));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(u"--quick"_s);
    std::printf("transcript loaded into the editor on screen, median of %d runs\n", quick ? 2 : 5);
    std::printf("| transcript | ours | reference | ratio | responsiveness |\n|---|---|---|---|---|\n");
    measure("a two-hour transcript", 200000, quick ? 2 : 5);
    measure("a stress case", 10000000, quick ? 2 : 3);
    return 0;
}
