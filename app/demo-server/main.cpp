// pennacrest-demo-server: the demo game server on loopback (ops in DemoServer.h).
#include "network/Asio.h" // first: see there
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <memory>

#include "app/demo-server/DemoServer.h"
#include "engine/log/Debug.h"

int main(int argc, char** argv) {
    CLI::App app{"pennacrest-demo-server: a small game server speaking the game's frames"};
    std::string host = "127.0.0.1";
    int port = 0;
    std::string portFile;
    double seconds = 0;
    app.add_option("--host", host, "address to listen on")->capture_default_str();
    app.add_option("--port", port, "port to listen on (0 picks a free one)")->check(CLI::Range(0, 65535))->capture_default_str();
    app.add_option("--port-file", portFile, "write the port to this file once listening");
    app.add_option("--seconds", seconds, "stop after this long (0 runs until a signal)")->check(CLI::NonNegativeNumber);
    CLI11_PARSE(app, argc, argv);

    engine::Debug::AddSink(std::make_shared<engine::ConsoleSink>(false));
    std::unique_ptr<demoserver::DemoServer> server;
    try {
        // The cast loses nothing, since the option check has already limited the port to 0 through
        // 65535. A constructor that throws ends the program with code 1 before any port file
        // exists.
        server = std::make_unique<demoserver::DemoServer>(host, static_cast<std::uint16_t>(port));
    } catch (const std::exception& e) {
        engine::Debug::LogError("pennacrest-demo-server: cannot listen on " + host + ":" + std::to_string(port) +
                                ": " + e.what());
        return 1;
    }
    if (!portFile.empty()) {
        // Written under a temporary name and renamed, so a reader never sees half a number.
        std::string tmp = portFile + ".tmp";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the rename below. It takes the port from the server, because with --port 0 the
        // option still holds 0.
        std::ofstream(tmp) << server->port() << "\n";
        std::rename(tmp.c_str(), portFile.c_str());
    }
    engine::Debug::Log("pennacrest-demo-server listening on " + host + ":" + std::to_string(server->port()));

    // Declared after the server, as is the timer: both use its context and so must be destroyed
    // before it.
    asio::signal_set signals(server->context(), SIGINT, SIGTERM);
    signals.async_wait([&](std::error_code, int) { server->context().stop(); });
    asio::steady_timer timer(server->context());
    if (seconds > 0) {
        // Fractions of a millisecond are cut off: 1.5 gives 1500 ms, 0.0004 gives 0 and expires at
        // once.
        timer.expires_after(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
        timer.async_wait([&](std::error_code ec) {
            // A cancelled wait also calls the handler, with an error set, and must not count as
            // time run out.
            if (!ec) server->context().stop();
        });
    }
    server->Run();
    engine::Debug::Log("pennacrest-demo-server stopped");
    return 0;
}
