/*
 * Builds a mock meeting transcript in a new QTextDocument that the caller owns, one paragraph at a
 * time, until a running estimate of its RTF size reaches targetRtfBytes. Each paragraph is a time
 * mark, a speaker and several sentences drawn from a fixed pool, some with a marked opening or a
 * Latin note. A fixed seed makes the text depend only on the target; a target of zero or less
 * gives an empty document.
 */
#include "sampletranscript.h"

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>

#include <random>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// The pool sentences are drawn from; their lengths alone drive the size estimate.
const char16_t *const kSentences[] = {
    u"今天我们主要讨论三个方面的问题。",
    u"首先，关于今年上半年的工作情况，大家都已经看过材料了。",
    u"我补充几点意见，供大家参考。",
    u"第二个问题是预算的执行进度，目前完成了百分之六十二。",
    u"这个数字比去年同期略有提高，但距离目标还有差距。",
    u"请各部门在下周五之前把书面报告交上来。",
    u"刚才王主任提到的情况非常重要，我们要高度重视。",
    u"下面请财务部的同志介绍一下具体的安排。",
    u"好的，谢谢主持人，我简单说明一下。",
    u"会后请大家把意见汇总到办公室。",
    u"对于群众反映比较集中的问题，要逐条研究，限期答复。",
    u"另外，系统升级以后，操作流程有一些变化（详见附件二）。",
};

} // namespace

QTextDocument *makeTranscript(qsizetype targetRtfBytes)
{
    auto *doc = new QTextDocument;
    QTextCursor c(doc);
    QTextCharFormat body;
    body.setFontFamilies({u"宋体"_s});
    body.setFontPointSize(10.5);
    QTextCharFormat time = body;
    time.setForeground(QColor(0, 0, 200));
    QTextCharFormat speaker = body;
    speaker.setFontFamilies({u"黑体"_s});
    speaker.setFontWeight(QFont::Bold);
    QTextCharFormat marked = body;
    marked.setForeground(QColor(200, 0, 0));
    marked.setFontUnderline(true);
    QTextCharFormat latin;
    latin.setFontFamilies({u"Arial"_s});
    latin.setFontPointSize(10.5);
    latin.setFontItalic(true);

    std::mt19937 random(42);
    const int sentenceCount = int(std::size(kSentences));
    const QString speakers[] = {u"主持人："_s, u"王主任："_s, u"李科长："_s, u"记录员："_s};
    int seconds = 0;
    // About 8 bytes of RTF per Chinese character.
    qsizetype estimate = 0;
    bool first = true;
    while (estimate < targetRtfBytes) {
        // A block goes only between paragraphs, so the document does not open with an empty one.
        if (!first)
            c.insertBlock();
        first = false;
        // Time advances 7 to 56 seconds per paragraph; at 125 seconds the mark reads 【2:05】, the
        // seconds padded to two digits.
        seconds += 7 + int(random() % 50);
        c.insertText(u"【%1:%2】"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')), time);
        c.insertText(speakers[random() % 4], speaker);
        // Three to eight sentences per paragraph.
        const int sentences = 3 + int(random() % 6);
        for (int s = 0; s < sentences; ++s) {
            const QString sentence = QString::fromUtf16(kSentences[random() % sentenceCount]);
            // One sentence in five gets its first four characters marked, one in five a trailing
            // Latin note, the rest plain body text.
            switch (random() % 5) {
            case 0:
                c.insertText(sentence.left(4), marked);
                c.insertText(sentence.mid(4), body);
                break;
            case 1:
                c.insertText(sentence, body);
                c.insertText(u"(Q%1 report) "_s.arg(random() % 4 + 1), latin);
                break;
            default: c.insertText(sentence, body); break;
            }
            // Only the sentence text counts: a 16-character sentence adds 16 × 8 + 20 = 148 bytes,
            // whatever marks, speakers or notes come with it.
            estimate += sentence.size() * 8 + 20;
        }
    }
    return doc;
}

} // namespace bench
