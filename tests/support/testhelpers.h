#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QTextCharFormat;
class QTextDocument;
class QTextEdit;
class QWidget;

namespace testing {

// One word per attribute a format sets, so that a failing comparison shows what differs.
QString describe(const QTextCharFormat &f);

// The description of the first character of the first occurrence of needle.
QString formatOf(const QTextDocument &doc, const QString &needle);

// A transcript longer than the part of it that loads at once (paragraphs of GBK text with marks and formats),
// so that it goes on loading after it was opened; it ends in lastWords. Cut short, its last group never closes.
QByteArray longRtf(const QByteArray &lastWords, bool cutShort = false);

// Selects [from, to) in an editor, the anchor at from.
void select(QTextEdit *edit, int from, int to);

// Runs check on the modal window that the next command opens, then closes it if check left it open. The watch
// ends with the returned timer, so a window that never opens leaves nothing behind for the next test.
std::unique_ptr<QTimer> whenModalOpens(const std::function<void(QWidget *)> &check);

} // namespace testing
