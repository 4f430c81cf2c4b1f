#include "network/Asio.h" // first: see there
#include "network/SocketIoPool.h"

#include <asio/executor_work_guard.hpp>
#include <exception>
#include <thread>
#include <vector>

#include "engine/log/Debug.h"

namespace {

struct Pool {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    std::vector<std::thread> threads;

    Pool() {
        for (int i = 0; i < SocketIoPool::kThreads; ++i) {
            threads.emplace_back([this] {
                // A handler that throws must not take the process down with it.
                for (;;) {
                    try {
                        context.run();
                        return;
                    } catch (const std::exception& e) {
                        engine::Debug::LogException(e);
                    }
                }
            });
        }
    }
    ~Pool() {
        work.reset();
        context.stop();
        for (auto& t : threads) t.join();
    }
};

} // namespace

asio::io_context& SocketIoPool::Context() {
    static Pool pool;
    return pool.context;
}
