#include "network/Asio.h" // first: see there
#include "network/SocketIoPool.h"

#include <asio/executor_work_guard.hpp>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "engine/jobs/Jobs.h"
#include "engine/log/Debug.h"

namespace {

struct Pool {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    std::mutex mutex;
    std::vector<engine::Jobs::Thread> threads;  // dedicated threads of the jobs service

    // Starts the threads unless they run (they start again after a jobs shutdown).
    void EnsureThreads() {
        std::lock_guard lock(mutex);
        bool running = threads.size() == static_cast<std::size_t>(SocketIoPool::kThreads);
        for (const auto& t : threads) running = running && t.running();
        if (running) return;
        threads.clear();  // joins what is left
        if (context.stopped()) context.restart();
        for (int i = 0; i < SocketIoPool::kThreads; ++i) {
            threads.push_back(engine::Jobs::StartThread("socket-io-" + std::to_string(i), [this](std::stop_token stop) {
                std::stop_callback wake(stop, [this] { context.stop(); });
                // A handler that throws must not take the process down with it.
                while (!stop.stop_requested()) {
                    try {
                        context.run();
                        return;
                    } catch (const std::exception& e) {
                        engine::Debug::LogException(e);
                    }
                }
            }));
        }
    }
    ~Pool() {
        work.reset();
        context.stop();
        std::lock_guard lock(mutex);
        threads.clear();
    }
};

} // namespace

asio::io_context& SocketIoPool::Context() {
    static Pool pool;
    pool.EnsureThreads();
    return pool.context;
}
