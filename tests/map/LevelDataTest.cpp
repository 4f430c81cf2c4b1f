// Level data: tags, lookups, links, the authoring checks with their texts and order, and the
// level file (round trip, refusals, counter and link repairs with their warnings).
#include <gtest/gtest.h>

#include "engine/log/Debug.h"
#include "map/LevelData.h"

namespace {

// Builds a behaviour with just a box name, which CheckError puts in front of its message, and a
// type. The tag keeps its default, so tests that look records up by tag set it themselves.
BehaviorData Behavior(const char* box, LevelBehaviorType type) {
    BehaviorData b;
    b.m_editorBoxData.m_name = box;
    b.m_editorBoxData.m_type = EditorBoxType::Behavior;
    b.m_type = type;
    return b;
}

// Unlike Behavior, this leaves the box type at its default; the event checks below vary the event
// type and the fields that go with it.
EventData Event(const char* box, LevelEventType type) {
    EventData e;
    e.m_editorBoxData.m_name = box;
    e.m_type = type;
    return e;
}

TEST(LevelDataRecords, Defaults) {
    const EventData e;
    EXPECT_TRUE(e.m_isNecessary);
    EXPECT_FALSE(e.m_isInGroup);
    EXPECT_EQ(e.m_triggerType, AreaType::Circle);
    EXPECT_TRUE(e.m_linkBehaviorTags.empty());
    const EventGroupData g;
    EXPECT_TRUE(g.m_isNecessary);
    const LevelData l;
    EXPECT_EQ(l.behaviorIDCount, 0);
    EXPECT_EQ(l.eventIDCount, 0);
    EXPECT_EQ(l.eventGroupIDCount, 0);
    // Level files store these enums as numbers, so renumbering them would change the meaning of
    // saved levels. The last enumerators are pinned because an insertion anywhere before them
    // would shift their values.
    EXPECT_EQ(static_cast<int>(LevelBehaviorType::SendCmdToClient), 12);
    EXPECT_EQ(static_cast<int>(LevelEventType::PlayerEnterScene), 9);
    EXPECT_EQ(static_cast<int>(EditorBoxType::EventGroup), 3);
}

// A counter holds the next free tag: the call returns the current value and then advances it, so
// two behaviour tags 0 and 1 leave the counter at 2.
TEST(LevelDataTags, EachCounterCountsOnItsOwn) {
    LevelData l;
    EXPECT_EQ(l.GetNewBehaviorTag(), 0);
    EXPECT_EQ(l.GetNewBehaviorTag(), 1);
    EXPECT_EQ(l.GetNewEventTag(), 0);
    EXPECT_EQ(l.GetNewEventGroupTag(), 0);
    EXPECT_EQ(l.GetNewEventGroupTag(), 1);
    EXPECT_EQ(l.behaviorIDCount, 2);
    EXPECT_EQ(l.eventIDCount, 1);
    // At the largest int the counter can't advance without signed overflow, so the call returns
    // that value and leaves the counter where it is.
    l.eventIDCount = std::numeric_limits<int>::max();
    EXPECT_EQ(l.GetNewEventTag(), std::numeric_limits<int>::max());
    EXPECT_EQ(l.eventIDCount, std::numeric_limits<int>::max());
}

TEST(LevelDataLookups, FirstByTagInListOrder) {
    LevelData l;
    BehaviorData a = Behavior("A", LevelBehaviorType::PlayCG), b = Behavior("B", LevelBehaviorType::PlayCG);
    a.m_behaviorTag = 4;
    b.m_behaviorTag = 4;
    // Both records carry tag 4, so the lookup has to settle on the earlier one, A.
    l.m_behaviors = {a, b};
    ASSERT_TRUE(l.GetBehaviorData(4));
    EXPECT_EQ(l.GetBehaviorData(4)->m_editorBoxData.m_name, "A");
    EXPECT_FALSE(l.GetBehaviorData(5));
    // More groups than events: every group is still found by its tag.
    l.m_events = {Event("E", LevelEventType::SceneInit)};
    for (int i = 0; i < 5; ++i) {
        EventGroupData g;
        g.m_eventGroupTag = 10 + i;
        l.m_eventGroups.push_back(g);
    }
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(l.GetEventGroupData(10 + i));
        EXPECT_EQ(l.GetEventGroupData(10 + i)->m_eventGroupTag, 10 + i);
    }
    // Event sets no tag, so this record is found under the default tag 0.
    EXPECT_TRUE(l.GetEventData(0));
    EXPECT_FALSE(l.GetEventData(1));
}

// Adding returns false when the tag is already linked and removing returns false when it is not,
// so the result tells a caller whether the list changed. A repeated add leaves a single entry,
// which is why one removal is enough to clear the link.
TEST(LevelDataLinks, AddRemoveContain) {
    EventData e;
    EXPECT_TRUE(e.AddLinkBehavior(3));
    EXPECT_FALSE(e.AddLinkBehavior(3));
    EXPECT_EQ(e.m_linkBehaviorTags, std::vector<int>{3});
    EXPECT_TRUE(e.ContainLinkBehavior(3));
    EXPECT_TRUE(e.RemoveLinkBehavior(3));
    EXPECT_FALSE(e.RemoveLinkBehavior(3));
    EXPECT_FALSE(e.ContainLinkBehavior(3));
    EventGroupData g;
    EXPECT_TRUE(g.AddLinkEvent(1));
    EXPECT_FALSE(g.AddLinkEvent(1));
    EXPECT_TRUE(g.AddLinkBehavior(1));  // the two lists are separate
    EXPECT_TRUE(g.ContainLinkEvent(1) && g.ContainLinkBehavior(1));
    EXPECT_TRUE(g.RemoveLinkEvent(1));
    EXPECT_FALSE(g.ContainLinkEvent(1));
    EXPECT_TRUE(g.ContainLinkBehavior(1));
    EXPECT_FALSE(g.RemoveLinkEvent(1));
}

TEST(LevelDataChecks, BehaviorTextsAndOrder) {
    // An empty expected text means the behaviour is valid; otherwise it is the box name, a colon
    // and the first problem found. The alias column fills m_tagName.
    struct Case {
        LevelBehaviorType type;
        int monsterId;
        const char* alias;
        bool hasPath;
        const char* cg;
        const char* expected;
    };
    using T = LevelBehaviorType;
    const Case cases[] = {
        {T::CreateMonster, 0, "", false, "", "B1:单位资源ID错误"},
        {T::CreateMonster, 5, "", false, "", ""},  // the alias rule covers types 3 to 8 only
        {T::RemoveMonster, 0, "x", false, "", "B1:单位资源ID错误"},
        {T::CreateAirDoor, 0, "", false, "", "B1:别名未填写"},
        {T::CreateAirDoor, 0, "door", false, "", ""},
        {T::RemoveNPC, 0, "", false, "", "B1:别名未填写"},
        {T::UnitWalkOnPath, 0, "", false, "", "B1:别名未填写"},  // alias before path
        {T::UnitWalkOnPath, 0, "walker", false, "", "B1:没有任何路径节点"},
        {T::UnitWalkOnPath, 0, "walker", true, "", ""},
        {T::PlayCG, 0, "", false, "", "B1:CG名没有填写"},
        {T::PlayCG, 0, "", false, "intro", ""},
        {T::None, 0, "", false, "", ""},
        {T::SendCmdToClient, 0, "", false, "", ""},
    };
    for (const Case& c : cases) {
        // Several rows expect the same text or none at all, so the trace adds the type number that
        // tells them apart in a failure.
        SCOPED_TRACE(static_cast<int>(c.type));
        BehaviorData b = Behavior("B1", c.type);
        b.m_monsterTemplateID = c.monsterId;
        b.m_tagName = c.alias;
        // A single point is enough to satisfy the path check.
        if (c.hasPath) b.m_pathPoints = {{1, 0, 1}};
        b.m_cgName = c.cg;
        EXPECT_EQ(b.CheckError(), c.expected);
    }
}

TEST(LevelDataChecks, EventTexts) {
    // The two monster events need a non-zero template ID and PlayCGOver needs a CG name.
    // UnitEnterTrigger passes with neither, which shows that the fields are checked by type.
    struct Case {
        LevelEventType type;
        int monsterId;
        const char* cg;
        const char* expected;
    };
    using T = LevelEventType;
    const Case cases[] = {
        {T::MonsterDie, 0, "", "E2:怪物资源ID不可用"},
        {T::MonsterHPLower, 0, "", "E2:怪物资源ID不可用"},
        {T::MonsterDie, 3, "", ""},
        {T::PlayCGOver, 0, "", "E2:CG名没有填写"},
        {T::PlayCGOver, 0, "end", ""},
        {T::UnitEnterTrigger, 0, "", ""},
    };
    for (const Case& c : cases) {
        EventData e = Event("E2", c.type);
        e.m_monsterTemplateID = c.monsterId;
        e.m_cgName = c.cg;
        EXPECT_EQ(e.CheckError(), c.expected) << static_cast<int>(c.type);
    }
}

// CheckError reports one problem at a time, so the test repairs the level step by step and expects
// the next problem to surface after each repair.
TEST(LevelDataChecks, LevelOrder) {
    LevelData l;
    EXPECT_EQ(l.CheckError(), "无法保存空的配置");
    EventGroupData g;  // groups are not examined, nor do they make a level non-empty
    l.m_eventGroups = {g};
    EXPECT_EQ(l.CheckError(), "无法保存空的配置");
    // E1 needs nothing, so the scan passes over it and stops at E2.
    l.m_events = {Event("E1", LevelEventType::SceneInit), Event("E2", LevelEventType::MonsterDie)};
    EXPECT_EQ(l.CheckError(), "E2:怪物资源ID不可用");
    // Behaviours come first, in list order.
    l.m_behaviors = {Behavior("B0", LevelBehaviorType::None), Behavior("B1", LevelBehaviorType::CreateMonster),
                     Behavior("B2", LevelBehaviorType::PlayCG)};
    // B0 is valid, and B1 is reported although B2 and E2 are also incomplete at this point.
    EXPECT_EQ(l.CheckError(), "B1:单位资源ID错误");
    l.m_behaviors[1].m_monsterTemplateID = 100;
    EXPECT_EQ(l.CheckError(), "B2:CG名没有填写");
    l.m_behaviors[2].m_cgName = "cg";
    l.m_events[1].m_monsterTemplateID = 1;
    EXPECT_EQ(l.CheckError(), "");
}

// Builds a level with one linked record of each kind for the round trip. Many fields differ from
// their defaults, so a value lost in saving would show as a difference. The fractions 90.5 and
// 0.25 are exact in binary, which keeps rounding out of the comparison.
LevelData FullLevel() {
    LevelData l;
    l.m_sceneID = 3;
    BehaviorData b = Behavior("Spawn", LevelBehaviorType::UnitWalkOnPath);
    // Tags come from the level's own counters so that each counter ends above its tags, here tag 0
    // and counter 1. With a counter left at 0, loading would raise it to 1 with a warning, and the
    // loaded level would no longer equal this one.
    b.m_behaviorTag = l.GetNewBehaviorTag();
    b.m_point = {1, 2, 3};
    b.m_yAngle = 90.5f;
    b.m_boxSize = {2, 4};
    b.m_tagName = "walker";
    b.m_command = "go";
    b.m_pathPoints = {{0, 0, 0}, {5, 0, 0.25f}};
    b.m_editorBoxData.m_boxPoint = {100, -20};
    // The list takes a copy, so the record must be complete by now; b itself is read again below
    // for its tag.
    l.m_behaviors = {b};
    EventData e = Event("Gate", LevelEventType::UnitEnterTrigger);
    e.m_eventTag = l.GetNewEventTag();
    e.m_triggerType = AreaType::Rect;
    e.m_length = 4;
    e.m_width = 2;
    // Set against the default of true, so a reader that skipped the key would be caught.
    e.m_isNecessary = false;
    e.AddLinkBehavior(b.m_behaviorTag);
    l.m_events = {e};
    EventGroupData g;
    g.m_eventGroupTag = l.GetNewEventGroupTag();
    g.AddLinkEvent(e.m_eventTag);
    // The literal 0 is the tag that b received as the first from a fresh counter.
    g.AddLinkBehavior(0);
    l.m_eventGroups = {g};
    return l;
}

TEST(LevelDataFile, SaveThenLoadGivesEqualRecords) {
    const LevelData l = FullLevel();
    // The capture has to exist before Load runs, since the test also proves that a consistent
    // level loads without warnings.
    engine::ScopedLogCapture log;
    auto back = LevelData::Load(l.Save(), "level.json");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, l);
    EXPECT_EQ(back->Save(), l.Save());
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(back->CheckError(), "");
    // One changed nested field must break equality; otherwise the comparison above would prove
    // little.
    back->m_events[0].m_width = 3;
    EXPECT_FALSE(*back == l);
}

// A refused load returns nothing and logs one error that gives the path to the offending value,
// with list positions counted from 0: in [1, "2"] the string is element [1]. The enum rows use the
// first number past the valid range, such as 13 where 12 is the highest. Keys are case-sensitive,
// so m_sceneId is refused as unknown rather than taken for m_sceneID.
TEST(LevelDataFile, Refusals) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "(document): malformed JSON at byte 1"},
        {R"({"m_behaviors": [{"m_type": 13}]})",
         "m_behaviors[0].m_type: 13 is not one of 0 (None) 1 (CreateMonster) 2 (RemoveMonster) 3 (CreateAirDoor) "
         "4 (OpenAirDoor) 5 (CloseAirDoor) 6 (CreateNPC) 7 (RemoveNPC) 8 (UnitWalkOnPath) 9 (PlayCG) "
         "10 (CreateCollection) 11 (TalkSomething) 12 (SendCmdToClient)"},
        {R"({"m_events": [{"m_editorBoxData": {"m_type": 4}}]})",
         "m_events[0].m_editorBoxData.m_type: 4 is not one of 0 (None) 1 (Behavior) 2 (Event) 3 (EventGroup)"},
        {R"({"m_events": [{"m_triggerType": 2}]})", "m_events[0].m_triggerType: 2 is not one of 0 (Circle) 1 (Rect)"},
        {R"({"m_events": [{"m_linkBehaviorTags": [1, "2"]}]})",
         "m_events[0].m_linkBehaviorTags[1]: expected an integer, got a string"},
        {R"({"m_eventGroups": [{"m_editorBoxData": {"m_boxPoint": [1, 2, 3]}}]})",
         "m_eventGroups[0].m_editorBoxData.m_boxPoint: expected an array of 2 numbers, got an array of 3"},
        {R"({"m_behaviors": [{"m_pathPoints": [[1, 2, 3], 4]}]})",
         "m_behaviors[0].m_pathPoints[1]: expected an array of 3 numbers, got an integer"},
        {R"({"m_sceneId": 1})", "m_sceneId: unknown key"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row keeps errors of earlier rows out of the count.
        engine::ScopedLogCapture log;
        EXPECT_FALSE(LevelData::Load(c.text, "broken.level.json")) << c.text;
        const auto errors = log->Texts(engine::LogLevel::Error);
        // This must be an assertion that stops the test, because the next line indexes the first
        // error.
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0], std::string("Failed to load \"broken.level.json\": ") + c.error);
    }
}

TEST(LevelDataFile, CountersAndRepeatedLinksAreRepaired) {
    engine::ScopedLogCapture log;
    // The highest behaviour tag is 4 and the counter is also 4, so it rises to 5. The event
    // counter 1 is already above tag 0. The group gives neither tag nor counter, so both default
    // to 0 and the counter rises to 1.
    auto l = LevelData::Load(R"({"m_behaviors": [{"m_behaviorTag": 4}, {"m_behaviorTag": 2}],
                                  "m_events": [{"m_eventTag": 0, "m_linkBehaviorTags": [4, 2, 4, 4]}],
                                  "m_eventGroups": [{"m_linkEventTags": [0, 0], "m_linkBehaviorTags": [1]}],
                                  "behaviorIDCount": 4, "eventIDCount": 1})",
                             "lvl");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->behaviorIDCount, 5);
    EXPECT_EQ(l->GetNewBehaviorTag(), 5);  // never a tag already in use
    EXPECT_EQ(l->eventIDCount, 1);          // already above: left alone
    EXPECT_EQ(l->eventGroupIDCount, 1);
    // The first occurrence of a tag keeps its place, so 4, 2, 4, 4 becomes 4, 2.
    EXPECT_EQ(l->m_events[0].m_linkBehaviorTags, (std::vector<int>{4, 2}));
    EXPECT_EQ(l->m_eventGroups[0].m_linkEventTags, std::vector<int>{0});
    // The whole list is compared, so order matters: counter repairs come before link repairs, and
    // each extra copy of a tag gets its own warning. The group's link to behaviour 1, which no
    // record carries, draws none.
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning),
              (std::vector<std::string>{
                  "\"lvl\": behaviorIDCount 4 is not above the highest tag 4 in m_behaviors: raised to 5",
                  "\"lvl\": eventGroupIDCount 0 is not above the highest tag 0 in m_eventGroups: raised to 1",
                  "\"lvl\": m_events[0].m_linkBehaviorTags: tag 4 repeated, kept once",
                  "\"lvl\": m_events[0].m_linkBehaviorTags: tag 4 repeated, kept once",
                  "\"lvl\": m_eventGroups[0].m_linkEventTags: tag 0 repeated, kept once",
              }));
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);
}

TEST(LevelDataFile, MissingKeysTakeDefaults) {
    auto l = LevelData::Load(R"({"m_events": [{"m_type": 6}]})", "lvl");
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->m_events[0].m_isNecessary);
    EXPECT_EQ(l->m_events[0].m_type, LevelEventType::PlayCGOver);
    // Load does not run the authoring checks: this level loads although its event lacks a CG name.
    // The box name is missing too, so the text starts with the colon.
    EXPECT_EQ(l->CheckError(), ":CG名没有填写");
}

} // namespace
