#include "update/curl/curlapi.h"

#include "common/runtimelibrary.h"

#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCurl, "vt.curl", QtCriticalMsg)

namespace update::curl {

namespace {

CurlApi *loadOnce()
{
    // Never unloaded: its resolver threads and TLS state live as long as the process.
    static QLibrary library;
    // The OpenSSL build first, then the GnuTLS one; both have the same interface.
    bool loaded = false;
    for (const char *name : {"curl", "curl-gnutls"}) {
        library.setFileNameAndVersion(QString::fromLatin1(name), 4);
        if ((loaded = library.load()))
            break;
        qCDebug(lcCurl) << library.errorString();
    }
    if (!loaded)
        return nullptr;
    static CurlApi api;
    const auto resolve = [](QLibrary &library, const char *name, auto &function) {
        return common::resolveFunction(library, name, function, lcCurl);
    };
    const bool complete = resolve(library, "curl_global_init", api.global_init)
        && resolve(library, "curl_global_cleanup", api.global_cleanup)
        && resolve(library, "curl_easy_init", api.easy_init) && resolve(library, "curl_easy_setopt", api.easy_setopt)
        && resolve(library, "curl_easy_perform", api.easy_perform)
        && resolve(library, "curl_easy_cleanup", api.easy_cleanup)
        && resolve(library, "curl_slist_append", api.slist_append)
        && resolve(library, "curl_slist_free_all", api.slist_free_all);
    return complete ? &api : nullptr;
}

} // namespace

const CurlApi *loadCurlApi()
{
    static const CurlApi *api = loadOnce();
    return api;
}

} // namespace update::curl
