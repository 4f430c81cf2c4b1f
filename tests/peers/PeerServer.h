/*
 * Spawns a Python HTTP server as a child process and learns its port from the first line the child
 * writes to a pipe. Tests check ok(), build addresses with Url(), and compare bodies with
 * Pattern(). The destructor stops and reaps the child.
 */
#pragma once
// Starts tests/peers/http_peer.py on a free loopback port for the life of the object.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace peers {

// Byte i of every "/size/<n>" body.
inline std::string Pattern(std::size_t n, std::size_t offset = 0) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(((i + offset) * 31 + 7) % 251);
    return s;
}

class HttpPeer {
public:
    explicit HttpPeer(const std::string& root = ".") {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string script = std::string(PENNACREST_SOURCE_DIR) + "/tests/peers/http_peer.py";
        std::vector<std::string> args = {"python3", script, "--root", root};
        std::vector<char*> argv;
        // argv only borrows pointers into args, so args must stay unchanged until the spawn
        // returns.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's write end closed, a child that dies early gives fgets end of file
        // instead of a hang, and port_ stays 0.
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[64] = {};
        if (out && std::fgets(line, sizeof line, out)) std::sscanf(line, "PORT %d", &port_);
        if (out) std::fclose(out);
    }
    ~HttpPeer() {
        // The guard matters: kill(-1) would signal every process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    HttpPeer(const HttpPeer&) = delete;
    HttpPeer& operator=(const HttpPeer&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// One peer serving the working folder, started on first use and kept for the test process.
inline HttpPeer& SharedHttpPeer() {
    // Destroyed at normal process exit, which stops the child.
    static HttpPeer peer;
    return peer;
}

} // namespace peers
