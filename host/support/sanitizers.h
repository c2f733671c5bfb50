// Whether this file is compiled under a sanitizer that takes the process's
// faults and signals for its own reports: AddressSanitizer or
// ThreadSanitizer, as GCC says it (__SANITIZE_*__) and as clang does
// (__has_feature). Each is 1 or 0, for #if.
#ifndef ORVANE_HOST_SUPPORT_SANITIZERS_H
#define ORVANE_HOST_SUPPORT_SANITIZERS_H

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_CLANG_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define ORVANE_CLANG_THREAD_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__) || defined(ORVANE_CLANG_THREAD_SANITIZER)
#define ORVANE_UNDER_THREAD_SANITIZER 1
#else
#define ORVANE_UNDER_THREAD_SANITIZER 0
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(ORVANE_CLANG_ADDRESS_SANITIZER) || ORVANE_UNDER_THREAD_SANITIZER
#define ORVANE_UNDER_SANITIZERS 1
#else
#define ORVANE_UNDER_SANITIZERS 0
#endif

#endif
