#include "update/SimulatedTimeWait.h"

#include "engine/time/FrameDriver.h"
#include "update/UpdateManager.h"
#include "update/Zip.h"

#include <chrono>
#include <thread>

void InstallSimulatedTimeWait() {
    static int key = 0;
    engine::FrameDriver::beforeFrame.Add(
        [] {
            if (engine::FrameDriver::timeMode() != engine::TimeMode::Simulated) return;
            if (Zip::WorkInFlight() == 0 && UpdateManager::GetInstance()->WorkPending() == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        engine::CallbackKey{&key, 1});
}
