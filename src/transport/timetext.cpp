/*
 * Formats whole seconds as m:ss, parses m:ss and h:mm:ss into milliseconds, and finds 【…】 marks in
 * a line of text. findTimeMarks scans for opening brackets and hands the short text up to the next
 * closing bracket to parseTimeText. timeMarkAt and timeMarkAtOrBefore rescan the whole text on
 * each call and pick one of the marks by index.
 */
#include "timetext.h"

#include <QList>
#include <QtGlobal>

#include <climits>

namespace transport {

QString formatTimeText(int seconds)
{
    // A negative count shows as 0:00. For example, 125 seconds gives minutes 2 and rest 5, so
    // "2:05".
    seconds = qMax(0, seconds);
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    QString text = QString::number(minutes);
    text += QLatin1Char(':');
    text += QLatin1Char(char('0' + rest / 10));
    text += QLatin1Char(char('0' + rest % 10));
    return text;
}

QString positionText(int positionMs)
{
    // Integer division truncates, so 1999 ms shows as "0:01".
    return formatTimeText(positionMs < 0 ? 0 : positionMs / 1000);
}

namespace {

constexpr char16_t OpenMark = u'【';
constexpr char16_t CloseMark = u'】';
// The longest bracketed text worth parsing; a time of int milliseconds has far fewer characters.
constexpr qsizetype LongestTime = 16;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Exactly two digits below 60.
std::optional<int> sixtieths(QStringView two)
{
    if (two.size() != 2 || !isDigit(two[0]) || !isDigit(two[1]))
        return std::nullopt;
    const int value = (two[0].unicode() - u'0') * 10 + (two[1].unicode() - u'0');
    return value < 60 ? std::optional<int>(value) : std::nullopt;
}

// One or more digits, no sign, kept within int.
std::optional<qint64> wholeNumber(QStringView digits)
{
    // A limit of nine digits keeps 999999999 within range; the total is bounded later.
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<int> parseTimeText(QStringView text)
{
    // The last colon splits off the seconds. For "1:02:05": seconds "05" gives 5, then the head
    // "1:02" gives minutes 2 and hour 1, so 3725 s and 3725000 ms.
    const qsizetype last = text.lastIndexOf(u':');
    if (last < 0)
        return std::nullopt;
    const std::optional<int> seconds = sixtieths(text.mid(last + 1));
    if (!seconds)
        return std::nullopt;
    QStringView head = text.left(last);
    qint64 totalSeconds = *seconds;
    const qsizetype first = head.lastIndexOf(u':');
    if (first >= 0) {
        const std::optional<int> minutes = sixtieths(head.mid(first + 1));
        const std::optional<qint64> hours = wholeNumber(head.left(first));
        if (!minutes || !hours)
            return std::nullopt;
        totalSeconds += *hours * 3600 + *minutes * 60;
    } else {
        const std::optional<qint64> minutes = wholeNumber(head);
        if (!minutes)
            return std::nullopt;
        totalSeconds += *minutes * 60;
    }
    // INT_MAX / 1000 is 2147483 seconds; anything above it would overflow int once multiplied by
    // 1000.
    if (totalSeconds > INT_MAX / 1000)
        return std::nullopt;
    return int(totalSeconds * 1000);
}

std::optional<int> parseTypedTime(QStringView text)
{
    QString typed = text.trimmed().toString();
    // U+FF1A is the full-width colon.
    typed.replace(QChar(0xFF1A), QLatin1Char(':'));
    return parseTimeText(typed);
}

QList<TimeMark> findTimeMarks(QStringView text)
{
    QList<TimeMark> marks;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(OpenMark, from);
        if (open < 0)
            break;
        // The search resumes just past this bracket, so a bracket that opens no mark costs one
        // character.
        from = open + 1;
        // Only a short stretch is searched for the closing bracket, so a long text full of 【 stays linear.
        const QStringView window = text.mid(from, LongestTime + 1);
        const qsizetype inner = window.indexOf(CloseMark);
        if (inner < 0)
            continue;
        const QStringView inside = window.left(inner);
        // 【【1:00】: the inner bracket opens the mark.
        if (inside.contains(OpenMark))
            continue;
        if (const std::optional<int> ms = parseTimeText(inside)) {
            // The length counts both brackets: for "【1:00】" at 0, inner is 4, the length is 6, and
            // the search continues at 6.
            marks.append({open, inner + 2, *ms});
            from = open + inner + 2;
        }
    }
    return marks;
}

std::optional<TimeMark> timeMarkAt(QStringView text, qsizetype index)
{
    for (const TimeMark &mark : findTimeMarks(text)) {
        if (index >= mark.start && index < mark.end())
            return mark;
    }
    return std::nullopt;
}

std::optional<TimeMark> timeMarkAtOrBefore(QStringView text, qsizetype caret)
{
    std::optional<TimeMark> found;
    for (const TimeMark &mark : findTimeMarks(text)) {
        // Marks come in text order, so the first one past the caret ends the search. A mark
        // starting exactly at the caret still counts.
        if (mark.start > caret)
            break;
        found = mark;
    }
    return found;
}

} // namespace transport
