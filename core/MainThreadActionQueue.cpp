/*
 * Forwards each call to the engine's main-thread mailbox and keeps no queue here, so Count and
 * Clear also cover work posted to that mailbox directly.
 */
#include "core/MainThreadActionQueue.h"

#include "engine/jobs/Jobs.h"
#include "engine/jobs/MainThread.h"

void MainThreadActionQueue::Add(Action action) { engine::Jobs::MainThread().Post(std::move(action)); }

void MainThreadActionQueue::Process() {
    ENGINE_ASSERT_MAIN_THREAD();
    engine::Jobs::MainThread().Process();
}

std::size_t MainThreadActionQueue::Count() { return engine::Jobs::MainThread().Count(); }

void MainThreadActionQueue::Clear() { engine::Jobs::MainThread().Clear(); }
