#include "skills/SkillManager.h"

#include <algorithm>

#include "core/GameManager.h"
#include "engine/core/World.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"

namespace {
struct SkillManagerService {
    SkillManager manager;
};
}  // namespace

SkillManager* SkillManager::GetInstance() { return &engine::World::Current().Get<SkillManagerService>().manager; }

void SkillManager::Init() {
    // Taken out first, so a second call (or one after the game manager was made again) leaves
    // exactly one subscription.
    const Callback<> step([this] { FixedStep(); }, CallbackKey{this, 1});
    GameManager* gm = GameManager::GetInstance();
    gm->RemoveFixedStepDelegate(step);
    gm->AddFixedStepDelegate(step);
}

void SkillManager::AddSkill(const std::shared_ptr<Skill>& instance) {
    if (!instance) return;
    if (std::find(skillList.begin(), skillList.end(), instance) != skillList.end()) return;
    skillList.push_back(instance);
}

void SkillManager::AddBullet(const std::shared_ptr<SEBase>& bullet) {
    if (bullet) bulletList.push_back(bullet);
}

void SkillManager::Clear() {
    ++epoch_;
    // Taken out first, so skills a stop callback plays again join the fresh list.
    std::vector<std::shared_ptr<Skill>> stopping = std::move(skillList);
    skillList.clear();
    for (const auto& s : stopping) s->Stop(true);
}

void SkillManager::DrawSkillGizmos() {
    for (std::size_t i = 0; i < skillList.size(); ++i) skillList[i]->OnDrawGizmos();
    for (std::size_t i = 0; i < bulletList.size(); ++i)
        if (!bulletList[i]->finish) bulletList[i]->DrawGizmos();
}

void SkillManager::AddGizmoStage() {
    engine::FrameSchedule::Add("SkillGizmos", engine::stage::SkillGizmos, [] { GetInstance()->DrawSkillGizmos(); });
}

std::string SkillManager::TallyKey(const EBaseDefine& define) {
    std::string key(engine::EnumName(define.eType, "Unknown"));
    if (define.eType == SkillElemType::Collide)
        key += "/" + std::string(engine::EnumName(static_cast<const ColliderDefine&>(define).colliderShape, "Unknown"));
    return key;
}

int SkillManager::PlayedCount(const std::string& key) const {
    const auto it = played_.find(key);
    return it == played_.end() ? 0 : it->second;
}

int SkillManager::HitCount(const std::string& key) const {
    const auto it = hits_.find(key);
    return it == hits_.end() ? 0 : it->second;
}

void SkillManager::FixedStep() {
    // Bullets fired during this step take their first step in the next one.
    {
        const std::size_t n = bulletList.size();
        bool anyFinished = false;
        for (std::size_t i = 0; i < n && i < bulletList.size(); ++i) {
            const std::shared_ptr<SEBase> b = bulletList[i];
            if (b->finish) anyFinished = true;
            else b->FixedStep();
            if (b->finish) anyFinished = true;
        }
        if (anyFinished)
            bulletList.erase(std::remove_if(bulletList.begin(), bulletList.end(),
                                            [](const std::shared_ptr<SEBase>& b) { return b->finish; }),
                             bulletList.end());
    }
    const unsigned epoch = epoch_;
    const std::size_t n = skillList.size();
    bool anyDead = false;
    for (std::size_t i = 0; i < n && epoch == epoch_ && i < skillList.size(); ++i) {
        const std::shared_ptr<Skill> s = skillList[i];
        if (!s->dead) s->UpdateWithTime(engine::Time::fixedDeltaTime() * s->speed);
        if (s->dead) anyDead = true;
    }
    if (anyDead)
        skillList.erase(std::remove_if(skillList.begin(), skillList.end(), [](const std::shared_ptr<Skill>& s) { return s->dead; }),
                        skillList.end());
}
