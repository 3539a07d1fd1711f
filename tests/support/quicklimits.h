#pragma once

#include "update/curl/curlfetch.h"

namespace testing {

// Short bounds, so that a test of a silent server ends in seconds.
inline update::curl::FetchLimits quickLimits()
{
    update::curl::FetchLimits limits;
    limits.connectTimeoutMs = 1000;
    limits.totalTimeoutMs = 1500;
    return limits;
}

} // namespace testing
