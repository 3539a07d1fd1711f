#include "timetext.h"

#include <QList>
#include <QtGlobal>

#include <climits>
#include <cmath>

namespace transport {

QString formatTimeText(int seconds)
{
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
    return formatTimeText(positionMs < 0 ? 0 : positionMs / 1000);
}

namespace {

// The digits of one part, or -1 when it is empty, holds anything but ASCII digits or passes limit.
qint64 partValue(QStringView part, qint64 limit)
{
    if (part.isEmpty())
        return -1;
    qint64 value = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
        if (value > limit)
            return -1;
    }
    return value;
}

} // namespace

std::optional<int> parseTimeText(QStringView text)
{
    text = text.trimmed();
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == QLatin1Char(':') || text[i] == QChar(0xFF1A)) {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    const auto twoDigits = [](QStringView part) { return part.size() == 2 ? partValue(part, 59) : qint64(-1); };
    const qint64 seconds = twoDigits(parts.constLast());
    const qint64 minutes = parts.size() == 3 ? twoDigits(parts[1]) : partValue(parts[0], INT_MAX);
    const qint64 hours = parts.size() == 3 ? partValue(parts[0], INT_MAX) : 0;
    if (seconds < 0 || minutes < 0 || hours < 0)
        return std::nullopt;
    const qint64 ms = ((hours * 60 + minutes) * 60 + seconds) * 1000;
    if (ms > INT_MAX)
        return std::nullopt;
    return int(ms);
}

int tolerantFloor(double value)
{
    double whole = std::floor(value);
    if (value - whole > 0.999999999999)
        whole += 1.0;
    if (whole >= double(INT_MAX))
        return INT_MAX;
    if (whole <= double(INT_MIN))
        return INT_MIN;
    return int(whole);
}

int knobLeftForPosition(int positionMs, int lengthSeconds)
{
    if (lengthSeconds <= 0 || positionMs <= 0)
        return KnobOrigin;
    return tolerantFloor(double(positionMs) / 1000.0 / double(lengthSeconds) * KnobScaleForPosition) + KnobOrigin;
}

int secondsForKnobLeft(int left, int lengthSeconds)
{
    return tolerantFloor(double(left - KnobOrigin) / KnobScaleForDrag * double(lengthSeconds));
}

} // namespace transport
