/*
 * Looks up, validates, loads and saves a level's behaviors, events and event groups, which refer
 * to each other by integer tags. Loading parses the text into a scratch level, lifts each tag
 * counter above the tags in use, drops repeated links and only then hands the level over, with a
 * warning for each repair. Validation stands apart: neither Save nor Parse calls CheckError, so a
 * caller that wants it must ask first. Links are not checked against the records they name.
 */
#include "map/LevelData.h"

#include <algorithm>
#include <limits>

#include "engine/log/Debug.h"
#include "map/MapJson.h"

// Keeps the list free of repeats and in order of insertion; false means the tag was already there
// and nothing changed.
bool AddTag(std::vector<int>& tags, int tag) {
    if (ContainsTag(tags, tag)) return false;
    tags.push_back(tag);
    return true;
}

// Erases the first match only, which is enough as long as the list has no repeats, as AddTag and
// DropRepeats ensure. The remaining tags keep their order.
bool RemoveTag(std::vector<int>& tags, int tag) {
    auto it = std::find(tags.begin(), tags.end(), tag);
    if (it == tags.end()) return false;
    tags.erase(it);
    return true;
}

bool ContainsTag(const std::vector<int>& tags, int tag) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

namespace {

std::string BoxError(const EditorBoxData& box, const char* reason) { return box.m_name + ":" + reason; }

// The first record with the tag wins, and null means none has it. The pointer leads into the list
// itself, so adding or removing records can invalidate it.
template <class List, class TagOf>
auto* FindByTag(List& list, int id, TagOf tagOf) {
    for (auto& r : list)
        if (tagOf(r) == id) return &r;
    // The cast gives both returns the same pointer type; a bare nullptr would not let auto* be
    // deduced.
    return static_cast<typename List::value_type*>(nullptr);
}

} // namespace

// Returns the counter's present value and then advances it: 5 yields tag 5 and leaves 6. At the
// int maximum the counter stays put, because another increment would overflow.
int LevelData::NextTag(int& counter) {
    const int tag = counter;
    if (counter < std::numeric_limits<int>::max()) ++counter;
    return tag;
}

// Returns the first problem found, or an empty string if there is none.
std::string BehaviorData::CheckError() const {
    const int t = static_cast<int>(m_type);
    // This is a range test on enum values, so it depends on their declared order: a type inserted
    // between these two would need a tag name as well.
    if (t >= static_cast<int>(LevelBehaviorType::CreateAirDoor) && t <= static_cast<int>(LevelBehaviorType::UnitWalkOnPath) &&
        m_tagName.empty())
        return BoxError(m_editorBoxData, "别名未填写");
    // Both monster types return here either way; the checks below concern other types.
    if (m_type == LevelBehaviorType::CreateMonster || m_type == LevelBehaviorType::RemoveMonster)
        return m_monsterTemplateID == 0 ? BoxError(m_editorBoxData, "单位资源ID错误") : std::string();
    if (m_type == LevelBehaviorType::UnitWalkOnPath && m_pathPoints.empty())
        return BoxError(m_editorBoxData, "没有任何路径节点");
    if (m_type == LevelBehaviorType::PlayCG && m_cgName.empty()) return BoxError(m_editorBoxData, "CG名没有填写");
    return {};
}

// An empty string means no problem. Types not named here have nothing to fill in and pass.
std::string EventData::CheckError() const {
    if (m_type == LevelEventType::MonsterDie || m_type == LevelEventType::MonsterHPLower)
        return m_monsterTemplateID == 0 ? BoxError(m_editorBoxData, "怪物资源ID不可用") : std::string();
    if (m_type == LevelEventType::PlayCGOver && m_cgName.empty()) return BoxError(m_editorBoxData, "CG名没有填写");
    return {};
}

BehaviorData* LevelData::GetBehaviorData(int id) {
    return FindByTag(m_behaviors, id, [](const BehaviorData& b) { return b.m_behaviorTag; });
}
EventData* LevelData::GetEventData(int id) {
    return FindByTag(m_events, id, [](const EventData& e) { return e.m_eventTag; });
}
EventGroupData* LevelData::GetEventGroupData(int id) {
    return FindByTag(m_eventGroups, id, [](const EventGroupData& g) { return g.m_eventGroupTag; });
}

// Reports one problem at a time, behaviors before events. Event groups are not examined, and a
// level holding nothing but groups still counts as empty.
std::string LevelData::CheckError() const {
    if (m_behaviors.empty() && m_events.empty()) return "无法保存空的配置";
    for (const BehaviorData& b : m_behaviors)
        if (std::string e = b.CheckError(); !e.empty()) return e;
    for (const EventData& e : m_events)
        if (std::string m = e.CheckError(); !m.empty()) return m;
    return {};
}

bool LevelData::operator==(const LevelData& o) const { return mapjson::SameRecord(*this, o); }

std::string LevelData::Save() const { return mapjson::Dump(mapjson::ToJson(*this)); }

namespace {

// A counter must stay above every tag handed out, or the next new tag repeats one.
template <class List, class TagOf>
void RaiseCounter(const List& list, TagOf tagOf, int& counter, const char* counterName, const char* listName,
                  std::vector<std::string>& warnings) {
    if (list.empty()) return;
    int highest = std::numeric_limits<int>::min();
    for (const auto& r : list) highest = std::max(highest, tagOf(r));
    // Equality is not enough, because NextTag hands out the counter's own value: with counter 7
    // and highest tag 7 the next record would repeat 7, so the counter becomes 8.
    if (counter > highest) return;
    // At the int maximum there is no higher value, and adding one would overflow.
    const int raised = highest < std::numeric_limits<int>::max() ? highest + 1 : highest;
    warnings.push_back(std::string(counterName) + " " + std::to_string(counter) + " is not above the highest tag " +
                       std::to_string(highest) + " in " + listName + ": raised to " + std::to_string(raised));
    counter = raised;
}

// Keeps the first occurrence of each tag and the order of the rest: 3, 5, 3 becomes 3, 5 with one
// warning. Each further repeat adds its own warning.
void DropRepeats(std::vector<int>& tags, const std::string& path, std::vector<std::string>& warnings) {
    std::vector<int> kept;
    kept.reserve(tags.size());
    for (int t : tags) {
        if (ContainsTag(kept, t))
            warnings.push_back(path + ": tag " + std::to_string(t) + " repeated, kept once");
        else
            kept.push_back(t);
    }
    tags = std::move(kept);
}

} // namespace

// Works on a local level, so out and warnings stay untouched when the text is refused. On success
// warnings are appended to whatever the caller's list already holds.
bool LevelData::Parse(const std::string& text, LevelData& out, std::string& error, std::vector<std::string>& warnings) {
    LevelData level;
    if (!mapjson::ParseRecord(text, level, error)) return false;
    RaiseCounter(level.m_behaviors, [](const BehaviorData& b) { return b.m_behaviorTag; }, level.behaviorIDCount,
                 "behaviorIDCount", "m_behaviors", warnings);
    RaiseCounter(level.m_events, [](const EventData& e) { return e.m_eventTag; }, level.eventIDCount, "eventIDCount",
                 "m_events", warnings);
    RaiseCounter(level.m_eventGroups, [](const EventGroupData& g) { return g.m_eventGroupTag; },
                 level.eventGroupIDCount, "eventGroupIDCount", "m_eventGroups", warnings);
    // The index in each warning is the record's position in its list, not its tag, so the entry
    // can be found in the file.
    for (std::size_t i = 0; i < level.m_events.size(); ++i)
        DropRepeats(level.m_events[i].m_linkBehaviorTags, "m_events[" + std::to_string(i) + "].m_linkBehaviorTags",
                    warnings);
    for (std::size_t i = 0; i < level.m_eventGroups.size(); ++i) {
        const std::string at = "m_eventGroups[" + std::to_string(i) + "].";
        DropRepeats(level.m_eventGroups[i].m_linkEventTags, at + "m_linkEventTags", warnings);
        DropRepeats(level.m_eventGroups[i].m_linkBehaviorTags, at + "m_linkBehaviorTags", warnings);
    }
    out = std::move(level);
    return true;
}

// Returns null after logging the reason if the text doesn't parse. Repairs don't count as failure:
// they are logged under the file name, and they exist only in memory until the level is saved.
std::shared_ptr<LevelData> LevelData::Load(const std::string& text, const std::string& fileName) {
    auto level = std::make_shared<LevelData>();
    std::string error;
    std::vector<std::string> warnings;
    if (!Parse(text, *level, error, warnings)) {
        mapjson::LogLoadError(fileName, error);
        return nullptr;
    }
    for (const std::string& w : warnings) engine::Debug::LogWarning("\"" + fileName + "\": " + w);
    return level;
}
