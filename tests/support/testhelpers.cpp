/*
 * Helpers for editor and window tests: a text rendering of a character format, lookup of a word's
 * format, a large generated RTF transcript, a selection helper and a watcher for modal windows.
 * describe() and formatOf() return plain strings, so a failing comparison prints the attribute
 * that differs.
 */
#include "testhelpers.h"

#include "editor/rtf/textproperties.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace testing {

QString describe(const QTextCharFormat &f)
{
    QStringList parts;
    parts << f.fontFamilies().toStringList().value(0) << QString::number(f.fontPointSize());
    // Any weight from DemiBold up counts as bold, so weights of 600 and 700 both print "bold".
    if (f.fontWeight() >= QFont::DemiBold)
        parts << u"bold"_s;
    if (f.fontItalic())
        parts << u"italic"_s;
    if (f.fontUnderline())
        parts << u"underline"_s;
    if (f.fontStrikeOut())
        parts << u"strike"_s;
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        parts << f.foreground().color().name();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << u"super"_s;
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << u"sub"_s;
    if (f.intProperty(rtf::OffsetTwipsProperty) != 0)
        parts << u"offset%1"_s.arg(f.intProperty(rtf::OffsetTwipsProperty));
    if (f.boolProperty(rtf::ProtectedProperty))
        parts << u"protected"_s;
    return parts.join(u' ');
}

QString formatOf(const QTextDocument &doc, const QString &needle)
{
    const QTextCursor found = doc.find(needle);
    if (found.isNull())
        return u"<not found: "_s + needle + u'>';
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    // charFormat() gives the format of the character before the cursor, so the position one past
    // the match start yields the match's first character.
    c.setPosition(found.selectionStart() + 1);
    return describe(c.charFormat());
}

QByteArray longRtf(const QByteArray &lastWords, bool cutShort)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                     "{\\colortbl;\\red0\\green0\\blue200;}\\f0\\fs21 ";
    // 3000 paragraphs, each opened by a coloured time mark built from i (i = 125 gives 2:5), then
    // twelve runs, of which those at j = 0, 5 and 10 are bold.
    for (int i = 0; i < 3000; ++i) {
        rtf += "{\\cf1 \\'a1\\'be" + QByteArray::number(i / 60) + ":" + QByteArray::number(i % 60) + "\\'a1\\'bf}";
        for (int j = 0; j < 12; ++j)
            rtf += j % 5 == 0 ? "{\\b \\'c4\\'e3\\'ba\\'c3}" : "\\'ce\\'d2\\'c3\\'c7\\'cc\\'d6\\'c2\\'db";
        rtf += "\\par\r\n";
    }
    rtf += "{\\i " + lastWords;
    return cutShort ? rtf : rtf + "}\\par}";
}

void select(QTextEdit *edit, int from, int to)
{
    QTextCursor c = edit->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
}

std::unique_ptr<QTimer> whenModalOpens(const std::function<void(QWidget *)> &check)
{
    auto poll = std::make_unique<QTimer>();
    QTimer *timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The timer stops before check runs, so a nested event loop inside check cannot fire the
        // watch again; the QPointer notices if check destroyed the window.
        timer->stop();
        check(modal);
        if (modal && modal->isVisible())
            modal->close();
    });
    timer->start(10);
    return poll;
}

} // namespace testing
