#pragma once
// Small helpers shared by the install and update tests: temp folders, files, a frame pump,
// the loopback HTTP peer, a fresh archive packer.
#include "core/MainThreadActionQueue.h"
#include "engine/log/Debug.h"
#include "tests/peers/PeerServer.h"
#include "tests/support/Files.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "update/Zip.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace updatetest {

namespace fs = std::filesystem;

using testsupport::Quote;
using testsupport::Shell;
using testsupport::TempDir;

// The loopback HTTP peer (tests/peers/http_peer.py).
inline peers::HttpPeer& Peer() { return peers::SharedHttpPeer(); }

// The packer's counters and the unzip state live as long as the process; every test starts
// afresh, with the packer's default block size.
inline void ResetZip() {
    Zip::ResetUnzipState();
    Zip::curZipBlock = 0;
    Zip::needZipBlock = 1;
    Zip::alreadyUseSize = 0;
    Zip::zipList = ZipFileList{};
    Zip::blockCellSize = 31457280;
}

using testsupport::ReadFile;
using testsupport::WriteFile;

// Runs frames (main-thread queue passes) until `done` or the limit; false on time-out.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MainThreadActionQueue::Process();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether a record of `level` starts with `prefix` (texts that end with a variable part).
inline bool LoggedWithPrefix(const engine::CaptureSink& log, engine::LogLevel level, const std::string& prefix) {
    for (const auto& t : log.Texts(level))
        if (t.rfind(prefix, 0) == 0) return true;
    return false;
}

} // namespace updatetest
