#include "look.h"

#include "common/images.h"

#include <QStringList>

namespace common {

QIcon programIcon()
{
    QStringList paths;
    for (int size : {16, 24, 32, 48, 64, 72, 96, 128})
        paths.append(QStringLiteral(":/icons/app-%1.png").arg(size));
    return pngIcon(paths);
}

QFont songti9()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    return font;
}

} // namespace common
