#pragma once

#include <QtGlobal>

class QTextDocument;

namespace bench {

// A transcript as typists write them: time marks, speakers, Chinese sentences with a few coloured, underlined
// and Latin stretches; about targetRtfBytes once written as RTF. The same text for the same size every run.
QTextDocument *makeTranscript(qsizetype targetRtfBytes);

} // namespace bench
