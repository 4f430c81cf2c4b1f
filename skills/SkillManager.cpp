/*
 * Runs two lists from the main loop's fixed step, bullets first and then skills. A step may add
 * entries or clear the skills, so the loops go by index up to a count taken at the start, hold a
 * shared pointer to the entry being stepped, and drop finished entries only afterwards. Clear
 * raises epoch_ to end a skill loop in progress. Separately, elements played and hits are tallied
 * by number, and turned into names when a report asks.
 */
#include "skills/SkillManager.h"

#include <algorithm>

#include "core/GameManager.h"
#include "engine/core/World.h"
#include "engine/time/FrameSchedule.h"
#include "skills/SEBullet.h"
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

// No duplicate check here, unlike AddSkill: a bullet listed twice would be stepped twice in each
// fixed step.
void SkillManager::AddBullet(const std::shared_ptr<SEBase>& bullet) {
    if (bullet) bulletList.push_back(bullet);
}

void SkillManager::Clear() {
    // Tells a FixedStep that is in the middle of its skill loop to stop; its index would otherwise
    // run on into the fresh list.
    ++epoch_;
    // Taken out first, so skills a stop callback plays again join the fresh list.
    std::vector<std::shared_ptr<Skill>> stopping = std::move(skillList);
    // A moved-from vector is only promised to be valid, not empty.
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

// Packs type and shape into one number. Shapes are stored plus one, so that 0 means no shape: type
// 2 with shape 3 gives 2 * 1024 + 4 = 2052. A shape value must stay below 1023, or it would spill
// into the next type.
int SkillManager::TallySlot(const EBaseDefine& define) {
    const int shape = define.eType == SkillElemType::Collide
                          ? 1 + static_cast<int>(static_cast<const ColliderDefine&>(define).colliderShape)
                          : 0;
    return static_cast<int>(define.eType) * 1024 + shape;
}

std::string SkillManager::TallyKey(const EBaseDefine& define) {
    std::string key(engine::EnumName(define.eType, "Unknown"));
    if (define.eType == SkillElemType::Collide)
        key += "/" + std::string(engine::EnumName(static_cast<const ColliderDefine&>(define).colliderShape, "Unknown"));
    return key;
}

namespace {

// The count under a name, for the slots counted so far (each slot named as TallyKey names it).
int CountNamed(const std::map<int, int>& counts, const std::string& key) {
    // Unpacks each slot into a sample definition and lets TallyKey name it: 2052 gives type 2052 /
    // 1024 = 2 and shape 2052 % 1024 - 1 = 3. Counts are summed because several slots can share a
    // name, such as "Unknown".
    int n = 0;
    for (const auto& [slot, count] : counts) {
        auto define = EBaseDefine::Make(static_cast<SkillElemType>(slot / 1024));
        if (!define) continue;
        if (auto* c = dynamic_cast<ColliderDefine*>(define.get()); c && slot % 1024 > 0)
            c->colliderShape = static_cast<CollideShape>(slot % 1024 - 1);
        if (SkillManager::TallyKey(*define) == key) n += count;
    }
    return n;
}

}  // namespace

int SkillManager::PlayedCount(const std::string& key) const { return CountNamed(played_, key); }
int SkillManager::HitCount(const std::string& key) const { return CountNamed(hits_, key); }

void SkillManager::FixedStep() {
    // Bullets fired during this step take their first step in the next one.
    {
        // With three bullets listed, one fired during the loop lands at index 3 and is not
        // reached.
        const std::size_t n = bulletList.size();
        bool anyFinished = false;
        for (std::size_t i = 0; i < n && i < bulletList.size(); ++i) {
            // A copy, not a reference: a step that adds a bullet may reallocate the list.
            const std::shared_ptr<SEBase> b = bulletList[i];
            if (b->finish) anyFinished = true;
            else b->FixedStep();
            if (b->finish) anyFinished = true;
        }
        if (anyFinished) {
            // Taken out first: letting go of a bullet's skill may end the skill.
            std::vector<std::shared_ptr<SEBase>> over;
            for (const auto& b : bulletList)
                if (b->finish) over.push_back(b);
            bulletList.erase(std::remove_if(bulletList.begin(), bulletList.end(),
                                            [](const std::shared_ptr<SEBase>& b) { return b->finish; }),
                             bulletList.end());
            // Only an SEBullet has an owner to release; other elements are simply dropped.
            for (const auto& b : over)
                if (auto* bullet = dynamic_cast<SEBullet*>(b.get())) bullet->ReleaseOwner();
        }
    }
    // If a skill's step calls Clear, epoch_ no longer matches and the loop ends before it touches
    // skills that joined since.
    const unsigned epoch = epoch_;
    const std::size_t n = skillList.size();
    bool anyDead = false;
    for (std::size_t i = 0; i < n && epoch == epoch_ && i < skillList.size(); ++i) {
        const std::shared_ptr<Skill> s = skillList[i];
        // Each skill runs on its own clock: a fixed step of 0.02 at speed 2 advances it by 0.04.
        if (!s->dead) s->UpdateWithTime(engine::Time::fixedDeltaTime() * s->speed);
        // A skill killed by a later one, after its own turn, may stay listed until the next step
        // finds it dead.
        if (s->dead) anyDead = true;
    }
    if (anyDead)
        skillList.erase(std::remove_if(skillList.begin(), skillList.end(), [](const std::shared_ptr<Skill>& s) { return s->dead; }),
                        skillList.end());
}
