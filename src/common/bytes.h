#pragma once

#include <QByteArrayView>

namespace common {

// Text handed over as bytes ends at its first zero byte, as a C string would; all of it without one.
inline QByteArrayView upToFirstZero(QByteArrayView bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.first(zero);
}

} // namespace common
