// A transcript loaded into the editor on screen: how long the window stops answering, and how long until the
// text shows, in one run for: the RTF read straight into the shown editor's document in one go (as the
// program did before it loaded in parts), the program's own load, and the same RTF read into a document that
// no window shows (no layout at all). Also: how long a key pressed half way through a load waits, and a plain
// text file of the same size.

#include "common/dialogs.h"
#include "editor/documentstate.h"
#include "editor/rtf/rtf.h"
#include "editor/textcodec.h"
#include "editor/transcriptdocument.h"
#include "editor/transcriptedit.h"
#include "sampletranscript.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class NoDialogs : public common::Dialogs
{
public:
    int message(const QString &, const QString &, common::Buttons, common::Icon) override
    {
        return common::AnswerCancel;
    }
    common::FileChoice openFile(const common::FileRequest &) override { return {}; }
    common::FileChoice saveFile(const common::FileRequest &) override { return {}; }
};

struct Load
{
    double shownMs = 0; // until the first screen of text is laid out and painted
    double longestStallMs = 0; // the longest stretch without the event loop running, until layout is done
    double doneMs = 0; // until the whole text is in and laid out
    double keyWaitMs = -1; // how long a key pressed half way waited for the rest of the text
    double typedMs = -1; // a letter typed in the middle of the text once it is in: until laid out and painted
};

enum class Way { OneGo, Program, ProgramPlainText };

// Loads into a shown editor while a 1 ms timer notes every turn of the event loop. With keyAfterMs >= 0, a key
// press (what the editor does before it acts on a key) comes that long after the load began.
Load loadShown(const QByteArray &bytes, Way way, double keyAfterMs = -1, bool typeAfter = false)
{
    editor::TranscriptEdit edit;
    edit.resize(582, 260);
    edit.show();
    editor::DocumentState state;
    NoDialogs dialogs;
    editor::TranscriptDocument document(state, edit, dialogs);
    QCoreApplication::processEvents();

    Load load;
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 lastStallEnd = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        load.longestStallMs = std::max(load.longestStallMs, double(now - lastTurn) / 1e6);
        if (now - lastTurn > 20'000'000)
            lastStallEnd = now;
        lastTurn = now;
    });
    ticker.start(1);
    QCoreApplication::processEvents();

    // Done once the text is in and the layout has not grown for a while, stalls included. (Asking the layout
    // for its size would finish it at once.)
    qint64 grown = 0;
    QObject::connect(edit.document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
        [&] { grown = clock.nsecsElapsed(); });
    clock.start();
    switch (way) {
    case Way::OneGo: rtf::readRtf(bytes, edit.document()); break;
    case Way::Program: document.setEditorText(bytes, editor::TextFormat::RichText); break;
    case Way::ProgramPlainText: document.setEditorText(bytes, editor::TextFormat::PlainText); break;
    }
    edit.viewport()->repaint();
    load.shownMs = double(clock.nsecsElapsed()) / 1e6;
    const auto quiet = [&] {
        const qint64 now = clock.nsecsElapsed();
        return !document.isLoading() && now - std::max(grown, lastStallEnd) > 500'000'000;
    };
    while (clock.elapsed() < 60000 && !quiet()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (keyAfterMs >= 0 && load.keyWaitMs < 0 && double(clock.nsecsElapsed()) / 1e6 >= keyAfterMs) {
            const qint64 pressed = clock.nsecsElapsed();
            edit.needWholeText();
            load.keyWaitMs = double(clock.nsecsElapsed() - pressed) / 1e6;
        }
    }
    load.doneMs = double(std::max(grown, lastStallEnd)) / 1e6;
    if (typeAfter) {
        QTextCursor middle(edit.document());
        middle.setPosition(edit.document()->characterCount() / 2);
        edit.setTextCursor(middle);
        QCoreApplication::processEvents();
        const qint64 pressed = clock.nsecsElapsed();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
        QCoreApplication::sendEvent(&edit, &press);
        edit.document()->documentLayout()->documentSize();
        edit.viewport()->repaint();
        load.typedMs = double(clock.nsecsElapsed() - pressed) / 1e6;
    }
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

struct Figures
{
    std::vector<double> shown, stall, done, key;
    void add(const Load &load)
    {
        shown.push_back(load.shownMs);
        stall.push_back(load.longestStallMs);
        done.push_back(load.doneMs);
        key.push_back(load.keyWaitMs);
    }
};

// The median with the range of the runs.
QByteArray spread(const std::vector<double> &values)
{
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    return QByteArray::number(median(values), 'f', 0) + " (" + QByteArray::number(*least, 'f', 0) + "–"
        + QByteArray::number(*most, 'f', 0) + ")";
}

void printRow(const char *label, const char *way, double bytes, const Figures &f, double reference)
{
    std::printf("| %s (%.1f MB) | %s | %s ms | %.0f ms | %.2f | %s ms (%s) | %s ms |\n", label, bytes / 1e6, way,
        spread(f.shown).constData(), reference, median(f.shown) / reference, spread(f.stall).constData(),
        median(f.stall) <= 100 ? "≤ 100 ms: met" : "≤ 100 ms: NOT met", spread(f.done).constData());
}

void measure(const char *label, qsizetype bytes, int runs)
{
    const std::unique_ptr<QTextDocument> source(bench::makeTranscript(bytes));
    const QByteArray rtf = rtf::writeRtf(source.get());
    Figures oneGo, program;
    std::vector<double> unshown;
    // Interleaved, so that the machine's load falls on both alike.
    for (int i = 0; i < runs; ++i) {
        oneGo.add(loadShown(rtf, Way::OneGo));
        program.add(loadShown(rtf, Way::Program));
        unshown.push_back(loadUnshown(rtf));
    }
    const double ref = median(unshown);
    printRow(label, "read in one go, before", double(rtf.size()), oneGo, ref);
    printRow(label, "**ours, in parts**", double(rtf.size()), program, ref);
}

void measureKeyHalfWay(qsizetype bytes, int runs)
{
    const std::unique_ptr<QTextDocument> source(bench::makeTranscript(bytes));
    const QByteArray rtf = rtf::writeRtf(source.get());
    std::vector<double> early, late, wholeLoad;
    for (int i = 0; i < runs; ++i) {
        const Load plain = loadShown(rtf, Way::Program);
        wholeLoad.push_back(plain.doneMs);
        early.push_back(loadShown(rtf, Way::Program, 100).keyWaitMs);
        late.push_back(loadShown(rtf, Way::Program, plain.doneMs / 2).keyWaitMs);
    }
    std::printf("\na key that reads or changes the text, pressed while %.1f MB load (the load itself takes %s ms): "
                "it waits for the rest of the text\n",
        double(rtf.size()) / 1e6, spread(wholeLoad).constData());
    std::printf("| pressed | waits |\n|---|---|\n| 100 ms after the start | %s ms |\n| half way | %s ms |\n",
        spread(early).constData(), spread(late).constData());
}

void measurePlainText(qsizetype bytes, int runs)
{
    // Plain text takes about a quarter of the bytes RTF takes for the same transcript.
    const std::unique_ptr<QTextDocument> source(bench::makeTranscript(bytes * 4));
    const QByteArray text = editor::encodePlainText(source->toPlainText());
    Figures plain;
    for (int i = 0; i < runs; ++i)
        plain.add(loadShown(text, Way::ProgramPlainText));
    std::printf("\nplain text (GBK), loaded as the program loads it, median (range) of %d runs\n", runs);
    std::printf("| text | shown after | longest time without answering input | all laid out after |\n"
                "|---|---|---|---|\n| %.1f MB | %s ms | %s ms | %s ms |\n",
        double(text.size()) / 1e6, spread(plain.shown).constData(), spread(plain.stall).constData(),
        spread(plain.done).constData());
}

// A file that is one line without a place to wrap it, beside an ordinary one of as many bytes.
void measureLongLine(int runs)
{
    const qsizetype characters = 1'000'000;
    const QByteArray letters = editor::encodePlainText(QString(characters, u'a'));
    const QByteArray brackets = editor::encodePlainText(QString(characters, u'【'));
    const auto ordinary = [](qsizetype bytes) {
        return editor::encodePlainText(u"会议记录的一行，长短和平常一样。\n"_s.repeated(bytes / 34));
    };
    // The RTF the program writes from such a line: one paragraph.
    const auto oneParagraph = [](const QString &text) {
        QTextDocument document;
        document.setPlainText(text);
        return rtf::writeRtf(&document);
    };
    const struct
    {
        const char *label;
        QByteArray bytes;
        Way way = Way::ProgramPlainText;
    } files[] = {
        {"1,000,000 × a on one line", letters},
        {"ordinary lines, as many bytes", ordinary(letters.size())},
        {"1,000,000 × 【 on one line", brackets},
        {"ordinary lines, as many bytes", ordinary(brackets.size())},
        {"RTF: 1,000,000 × a in one paragraph", oneParagraph(QString(characters, u'a')), Way::Program},
        {"RTF: 1,000,000 × 【 in one paragraph", oneParagraph(QString(characters, u'【')), Way::Program},
    };
    std::printf("\nplain text with one very long line, and RTF with one very long paragraph, loaded as the program "
                "loads them, median (range) of %d runs\n",
        runs);
    std::printf("| text | shown after | longest time without answering input | all laid out after | a letter typed in "
                "the middle, laid out and painted |\n|---|---|---|---|---|\n");
    for (const auto &f : files) {
        Figures figures;
        std::vector<double> typed;
        for (int i = 0; i < runs; ++i) {
            const Load load = loadShown(f.bytes, f.way, -1, true);
            figures.add(load);
            typed.push_back(load.typedMs);
        }
        std::printf("| %s (%.1f MB) | %s ms | %s ms (%s) | %s ms | %s ms |\n", f.label, double(f.bytes.size()) / 1e6,
            spread(figures.shown).constData(), spread(figures.stall).constData(),
            median(figures.stall) <= 100 ? "≤ 100 ms: met" : "≤ 100 ms: NOT met", spread(figures.done).constData(),
            spread(typed).constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(u"--quick"_s);
    const int runs = quick ? 2 : 5;
    std::printf("transcript loaded into the editor on screen, median (range) of %d runs; reference: read into a "
                "document no window shows\n",
        runs);
    std::printf("| transcript | load | text shown after | reference | ratio | longest time without answering input "
                "| all in and laid out after |\n|---|---|---|---|---|---|---|\n");
    measure("a two-hour transcript", 200000, runs);
    measure("a stress case", 10000000, quick ? 2 : 3);
    measureKeyHalfWay(10000000, quick ? 1 : 3);
    measurePlainText(10000000, quick ? 1 : 3);
    measureLongLine(quick ? 1 : 3);
    return 0;
}
