#pragma once

#include <curl/curl.h>

namespace update::curl {

// The few libcurl entry points the fetch uses. libcurl is opened at run time on first use: linked, it and its
// two dozen libraries would be mapped before the window could appear.
struct CurlApi
{
    CURLcode (*global_init)(long flags) = nullptr;
    void (*global_cleanup)() = nullptr;
    CURL *(*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL *handle, CURLoption option, ...) = nullptr;
    CURLcode (*easy_perform)(CURL *handle) = nullptr;
    void (*easy_cleanup)(CURL *handle) = nullptr;
    curl_slist *(*slist_append)(curl_slist *list, const char *text) = nullptr;
    void (*slist_free_all)(curl_slist *list) = nullptr;
};

// Null when no usable libcurl is installed; then nothing can be fetched.
const CurlApi *loadCurlApi();

} // namespace update::curl
