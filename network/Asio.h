#pragma once
// The asio headers for everything that uses them. Include this first in a source file: GCC
// cannot instrument asio's atomic fences under ThreadSanitizer and warns at every handler (the
// fences come with locks it does see), and the warning is silenced by position in the file.
#if defined(__SANITIZE_THREAD__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include <asio.hpp>
