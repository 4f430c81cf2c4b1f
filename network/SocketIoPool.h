#pragma once
// The completion threads of every server connection: one io_context run by a small pool.
#include <asio/io_context.hpp>

class SocketIoPool {
public:
    static constexpr int kThreads = 2;
    // Run by kThreads dedicated threads of the jobs service, started on first use and joined at
    // process exit (or by a jobs shutdown, after which the next use starts them again).
    static asio::io_context& Context();
};
