#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace transport {

// Whole seconds as m:ss: minutes unpadded and without an hour part, seconds always two digits.
QString formatTimeText(int seconds);
// The text of a millisecond position; the milliseconds are dropped, never rounded. Unknown (negative) shows 0:00.
QString positionText(int positionMs);
// The position a time text stands for, in milliseconds: m:ss with any number of minutes (62:05), or h:mm:ss
// (1:02:05); minutes after an hour and seconds are always two digits below 60. Anything else, blanks
// included, is not a time: nullopt, as for a time too long for an int of milliseconds.
std::optional<int> parseTimeText(QStringView text);
// A time the typist typed: as parseTimeText, but spaces around it are ignored and the colon may be the
// full-width one a Chinese input method types.
std::optional<int> parseTypedTime(QStringView text);

// A time written into the text as 【m:ss】 or 【h:mm:ss】: where it is (the brackets included) and what it says.
struct TimeMark
{
    qsizetype start = 0;
    qsizetype length = 0;
    int positionMs = 0;

    qsizetype end() const { return start + length; }
};

// Every well-formed time mark in the text, in order; brackets around anything else are plain text.
QList<TimeMark> findTimeMarks(QStringView text);
// The mark holding the character at index, if any.
std::optional<TimeMark> timeMarkAt(QStringView text, qsizetype index);
// The last mark that starts at or before the caret position: the one the caret is in or just after.
std::optional<TimeMark> timeMarkAtOrBefore(QStringView text, qsizetype caret);

} // namespace transport
