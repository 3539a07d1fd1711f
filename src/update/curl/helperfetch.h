#pragma once

#include "update/curl/curlfetch.h"

#include <QString>

namespace update::curl {

// Fetches pages in a helper process instead of this one. libcurl and the thirty libraries behind it are
// never mapped into the program, so loading them does not hold back the window at start-up, and a crash or a
// hang in the network code cannot take the open transcript with it.
//
// The helper is waited for at most the request bound and a second more, then killed; the result is what it
// wrote until then, never more than the body cap.
QByteArray fetchPageInHelper(const QString &helperPath, const QByteArray &address, const FetchLimits &limits = {});

// The helper next to the program (a build tree), or in its libexec folder (installed); empty when neither
// exists.
QString fetchHelperPath(const QString &programDir);

// The helper program's name.
inline constexpr char FetchHelperName[] = "vornel-transcriber-fetch";

} // namespace update::curl
