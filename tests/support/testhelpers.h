#pragma once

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

// Selects [from, to) in an editor, the anchor at from.
void select(QTextEdit *edit, int from, int to);

// Runs check on the modal window that the next command opens, then closes it if check left it open. The watch
// ends with the returned timer, so a window that never opens leaves nothing behind for the next test.
std::unique_ptr<QTimer> whenModalOpens(const std::function<void(QWidget *)> &check);

} // namespace testing
