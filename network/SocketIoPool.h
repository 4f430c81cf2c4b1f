#pragma once
// The completion threads of every server connection: one io_context run by a small pool.
#include <asio/io_context.hpp>

class SocketIoPool {
public:
    static constexpr int kThreads = 2;
    // Started on first use; stopped and joined at process exit.
    static asio::io_context& Context();
};
