#include "engine/jobs/Jobs.h"

#include "engine/jobs/BackgroundWork.h"
#include "engine/time/FrameDriver.h"
#include "tests/update/UpdateTestUtil.h"
#include "update/Zip.h"

#include <gtest/gtest.h>

using namespace updatetest;

TEST(SimulatedTimeWait, FramesGiveRealTimeWhileWorkIsInFlight) {
    peers::HttpPeer& peer = Peer();
    ASSERT_TRUE(peer.ok());
    engine::FrameDriver::Reset();
    MainThreadActionQueue::Clear();
    engine::FrameDriver::SetTimeMode(engine::TimeMode::Simulated);
    bool listed = false;
    // A list that takes 300 ms of real time to arrive.
    Zip::GetZipFileInfo(peer.Url("/sleep/300"), Callback<Zip::ZipFileListPtr>([&](Zip::ZipFileListPtr) { listed = true; }));
    EXPECT_EQ(Zip::WorkInFlight(), 1u);
    auto start = std::chrono::steady_clock::now();
    int frames = 0;
    while (!listed && frames < 5000) {
        engine::FrameDriver::RunFrame();
        if (frames == 0) {
            EXPECT_EQ(engine::BackgroundWork::lastWait().probe, "Zip") << "the list read held the frame";
        }
        MainThreadActionQueue::Process();
        ++frames;
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(Zip::WorkInFlight(), 0u);
    // Each waiting frame let at least a millisecond pass, so 300 ms took at most ~300 frames.
    EXPECT_LE(frames, 320);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

    engine::FrameDriver::Reset();
}
