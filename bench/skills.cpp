// Skills: reading skill files and stepping playing skills, each against a baseline in the
// same run.
//   SkillLoad/Baseline        nlohmann parse of the largest demo skill file's text
//   SkillLoad/Data            the full load of that text (nested texts, records, components)
//   SkillLoad200/Baseline     nlohmann parse of a generated 200-definition file
//   SkillLoad200/Data         its full load
//   SkillStep/Baseline        200 skills with only pending delays, one manager step
//   SkillStep/Live            200 skills, each with a bound effect of two particle systems,
//                             delayed calls and a running look-at tween; counter allocs/step
//                             (operator new calls per step in steady state; 0 expected)
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "skills/Skill.h"
#include "skills/SkillManager.h"

// The replaced operator new and delete below pair malloc with free; GCC cannot see that
// through inlined library code and warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> g_news{0};
}  // namespace

void* operator new(std::size_t n) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using nlohmann::json;

namespace {

std::string DemoFile() {
    std::ifstream in(PENNACREST_SOURCE_DIR "/examples/arena/Content/Data/SkillData/Hero/slash.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// 200 definitions: 50 bound effects with two components and an event child each, 150 others.
std::string Generated() {
    SkillData d;
    d.name = "bench/200";
    for (int i = 0; i < 200; ++i) {
        if (i % 4 == 0) {
            auto b = std::make_shared<EffectDefine>();
            b->sourceBoneName = "Point_Head";
            b->delay = 0.01 * i;
            auto fx = std::make_shared<SCDataEffect>();
            fx->assetPath = "Assets/Effects/HitSpark.prefab";
            fx->maxLifeTime = 0.5;
            b->compontentDatas = {fx, std::make_shared<SCDataAudio>()};
            b->subDefine.push_back(std::make_shared<EventDefine>());
            d.defines.push_back(b);
        } else if (i % 4 == 1) {
            d.defines.push_back(std::make_shared<BulletDefine>());
        } else if (i % 4 == 2) {
            d.defines.push_back(std::make_shared<ColliderDefine>());
        } else {
            d.defines.push_back(std::make_shared<MiscDefine>());
        }
    }
    return d.ToText();
}

void Baseline(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
void Data(benchmark::State& state, const std::string& text) {
    std::string error;
    for (auto _ : state) {
        auto d = SkillData::Parse(text, error);
        if (!d) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}

void SkillLoad_Baseline(benchmark::State& s) { Baseline(s, DemoFile()); }
void SkillLoad_Data(benchmark::State& s) { Data(s, DemoFile()); }
void SkillLoad200_Baseline(benchmark::State& s) { Baseline(s, Generated()); }
void SkillLoad200_Data(benchmark::State& s) { Data(s, Generated()); }
BENCHMARK(SkillLoad_Baseline)->Name("SkillLoad/Baseline");
BENCHMARK(SkillLoad_Data)->Name("SkillLoad/Data");
BENCHMARK(SkillLoad200_Baseline)->Name("SkillLoad200/Baseline");
BENCHMARK(SkillLoad200_Data)->Name("SkillLoad200/Data");

constexpr int kSkills = 200;

void SkillStep_Baseline(benchmark::State& state) {
    engine::ScopedWorld world;
    engine::Time::SetFixedDeltaTime(0.02f);
    auto data = std::make_shared<SkillData>();
    auto misc = std::make_shared<MiscDefine>();
    misc->delay = 1e9;
    data->defines = {misc};
    std::vector<std::shared_ptr<Skill>> skills;
    for (int i = 0; i < kSkills; ++i) {
        skills.push_back(Skill::LoadFromData(data));
        skills.back()->Play();
    }
    SkillManager* m = SkillManager::GetInstance();
    for (auto _ : state) m->FixedStep();
    state.SetItemsProcessed(state.iterations() * kSkills);
    m->Clear();
}
BENCHMARK(SkillStep_Baseline)->Name("SkillStep/Baseline");

// An effect component over an object made here (no bundle load in the loop): the element,
// its placement and its step are the real ones.
class BenchEffect : public SkillComponentEffect {
public:
    BenchEffect(SEBase* e, std::shared_ptr<const SCDataEffect> d, engine::GameObject* go) : SkillComponentEffect(e, std::move(d)) {
        root = go;
        _transform = go->transform();
        for (engine::ParticleSystem* ps : go->GetComponentsInChildren<engine::ParticleSystem>(true)) _particles.emplace_back(ps);
    }
    void Play() override {}
};

void SkillStep_Live(benchmark::State& state) {
    engine::ScopedWorld world;
    engine::RegisterParticleTypes();
    engine::Time::SetFixedDeltaTime(0.02f);
    engine::TweenManager::Get().Clear();
    auto bind = std::make_shared<EffectDefine>();
    auto look = std::make_shared<EventDefine>();
    look->eventType = SkillEventType::LookAtTarget;
    look->time = 1e6;
    auto data = std::make_shared<SkillData>();
    data->defines = {bind, look};
    auto fxData = std::make_shared<SCDataEffect>();
    fxData->maxLifeTime = 1e6;
    std::vector<std::shared_ptr<Skill>> skills;
    std::vector<engine::Ref<engine::GameObject>> objects;
    for (int i = 0; i < kSkills; ++i) {
        auto actor = engine::GameObject::Create("Actor");
        auto target = engine::GameObject::Create("Target");
        target->transform()->SetPosition(engine::Vector3{5, 0, static_cast<float>(i)});
        auto s = Skill::LoadFromData(data);
        s->SetSource(actor->transform());
        s->SetTarget(target->transform());
        s->Play();
        auto& element = s->_elementList.at(0);
        for (int k = 0; k < 2; ++k) {
            auto fx = engine::GameObject::Create("Fx");
            for (int p = 0; p < 2; ++p) {
                auto child = engine::GameObject::Create("Ps", fx->transform());
                child->AddComponent<engine::ParticleSystem>()->main.loop = true;
            }
            element->components.push_back(std::make_unique<BenchEffect>(element.get(), fxData, fx.get()));
            objects.push_back(fx);
        }
        s->AddDelayCall(1e6, [] {});
        s->AddDelayCall(2e6, [] {});
        objects.push_back(actor);
        objects.push_back(target);
        skills.push_back(s);
    }
    SkillManager* m = SkillManager::GetInstance();
    for (int i = 0; i < 10; ++i) m->FixedStep();  // steady state
    long long news = 0, steps = 0;
    for (auto _ : state) {
        const long long before = g_news.load(std::memory_order_relaxed);
        m->FixedStep();
        news += g_news.load(std::memory_order_relaxed) - before;
        ++steps;
    }
    state.SetItemsProcessed(state.iterations() * kSkills);
    state.counters["allocs/step"] = steps ? static_cast<double>(news) / static_cast<double>(steps) : 0;
    m->Clear();
    engine::TweenManager::Get().Clear();
    for (auto& o : objects) engine::Object::DestroyImmediate(o.get());
}
BENCHMARK(SkillStep_Live)->Name("SkillStep/Live");

}  // namespace

BENCHMARK_MAIN();
