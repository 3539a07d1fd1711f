#pragma once

#include <QLibrary>
#include <QLoggingCategory>

namespace common {

// One function of a library opened at run time; a missing one is named under the caller's logging category.
template <typename Function>
bool resolveFunction(QLibrary &library, const char *name, Function &function, const QLoggingCategory &(*category)())
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        qCDebug(category) << library.fileName() << "lacks" << name;
    return function != nullptr;
}

} // namespace common
