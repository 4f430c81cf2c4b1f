#include "engine/time/FrameSchedule.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

#include "engine/core/World.h"
#include "engine/log/Debug.h"

namespace engine {

// The engine's own stages (FrameDriver.cpp), put into every new schedule.
void InstallEngineStages();

namespace {

struct Entry {
    std::string name;
    int order = 0;
    bool fixed = false;
    FrameSchedule::Run run;
    long long runs = 0;
    double totalSeconds = 0.0;
    bool removed = false;
};
using EntryPtr = std::shared_ptr<Entry>;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

struct FrameSchedule::State {
    // Each list sorted by order; a stage added to a tie goes after the ones already there.
    std::vector<EntryPtr> frame;
    std::vector<EntryPtr> fixed;
    Clock clock;
};

namespace {

FrameSchedule::State& S() {
    World& world = World::Current();
    if (FrameSchedule::State* s = world.Find<FrameSchedule::State>()) return *s;
    FrameSchedule::State& s = world.Get<FrameSchedule::State>();
    // Every schedule starts with the engine's own stages (they find it through the world).
    InstallEngineStages();
    return s;
}

void Insert(std::vector<EntryPtr>& list, EntryPtr entry) {
    auto at = std::upper_bound(list.begin(), list.end(), entry->order,
                               [](int order, const EntryPtr& e) { return order < e->order; });
    list.insert(at, std::move(entry));
}

bool Erase(std::vector<EntryPtr>& list, const std::string& name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const EntryPtr& e) { return e->name == name; });
    if (it == list.end()) return false;
    (*it)->removed = true;  // a run already under way skips it
    list.erase(it);
    return true;
}

void AddTo(bool fixed, std::string name, int order, FrameSchedule::Run run) {
    FrameSchedule::State& s = S();
    Erase(s.frame, name);
    Erase(s.fixed, name);
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->order = order;
    entry->fixed = fixed;
    entry->run = std::move(run);
    Insert(fixed ? s.fixed : s.frame, std::move(entry));
}

void RunList(const std::vector<EntryPtr>& list, const FrameSchedule::Clock& clock) {
    // A copy: a stage may add or remove stages; removed ones are skipped, added ones wait.
    const std::vector<EntryPtr> stages = list;
    // One reading per stage: a stage's end is the next one's start (the clock costs about as
    // much as an empty stage).
    double start = clock ? clock() : SteadySeconds();
    for (const EntryPtr& e : stages) {
        if (e->removed || !e->run) continue;
        try {
            e->run();
        } catch (const std::exception& ex) {
            Debug::LogException(ex);
        } catch (...) {
            Debug::LogException("Unknown exception in the frame stage " + e->name);
        }
        const double end = clock ? clock() : SteadySeconds();
        e->totalSeconds += std::max(0.0, end - start);
        ++e->runs;
        start = end;
    }
}

} // namespace

void FrameSchedule::Add(std::string name, int order, Run run) { AddTo(false, std::move(name), order, std::move(run)); }

void FrameSchedule::AddFixed(std::string name, int order, Run run) {
    AddTo(true, std::move(name), order, std::move(run));
}

bool FrameSchedule::Remove(const std::string& name) {
    State& s = S();
    const bool frame = Erase(s.frame, name);
    const bool fixed = Erase(s.fixed, name);
    return frame || fixed;
}

bool FrameSchedule::Has(const std::string& name) {
    const State& s = S();
    auto named = [&](const EntryPtr& e) { return e->name == name; };
    return std::any_of(s.frame.begin(), s.frame.end(), named) || std::any_of(s.fixed.begin(), s.fixed.end(), named);
}

void FrameSchedule::RunFrameStages() {
    State& s = S();
    RunList(s.frame, s.clock);
}

void FrameSchedule::RunFixedStages() {
    State& s = S();
    RunList(s.fixed, s.clock);
}

std::vector<StageInfo> FrameSchedule::Stages() {
    const State& s = S();
    std::vector<StageInfo> out;
    for (const auto* list : {&s.fixed, &s.frame})
        for (const EntryPtr& e : *list) out.push_back(StageInfo{e->name, e->order, e->fixed, e->runs, e->totalSeconds});
    return out;
}

std::string FrameSchedule::Describe() {
    const State& s = S();
    auto names = [](const std::vector<EntryPtr>& list) {
        std::string text;
        for (const EntryPtr& e : list) text += (text.empty() ? "" : ", ") + e->name;
        return text;
    };
    return "fixed step: " + names(s.fixed) + "; frame: " + names(s.frame);
}

void FrameSchedule::ResetTimes() {
    State& s = S();
    for (const auto* list : {&s.fixed, &s.frame})
        for (const EntryPtr& e : *list) {
            e->runs = 0;
            e->totalSeconds = 0.0;
        }
}

void FrameSchedule::SetClock(Clock clock) { S().clock = std::move(clock); }

} // namespace engine
