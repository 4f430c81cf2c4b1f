// Value records as scripts see them: tables both ways, or a read-only view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "script/RecordValues.h"
#include "tests/script/ScriptTest.h"

using engine::GameObject;
using engine::Ref;
using engine::RecordInfo;
using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

// Doubles as the record type for C++ to Lua conversion by itself: the last test pushes and reads a
// Stat with no object or component around it.
struct Stat {
    std::string name;
    // The default shows through to scripts: a table without value, such as {name = 'mp'}, yields a
    // record whose value is 1.0.
    double value = 1.0;
    Ref<GameObject> source;
    // The function-local static builds the description on the first call, and later calls return
    // the same reference. The names given to Field are the keys the Lua snippets use, so a rename
    // here has to be made there too.
    static const RecordInfo& StaticRecord() {
        static const RecordInfo& r = RecordInfo::Build<Stat>("Stat")
                                         .Field("name", &Stat::name)
                                         .Field("value", &Stat::value)
                                         .Field("source", &Stat::source);
        return r;
    }
};

struct Card {
    std::string title;
    std::vector<Stat> stats;
    static const RecordInfo& StaticRecord() {
        static const RecordInfo& r =
            RecordInfo::Build<Card>("Card").Field("title", &Card::title).Field("stats", &Card::stats);
        return r;
    }
};

// Holds a single record, a list of records and a record that itself contains a list. Scripts get
// main and list as copied tables, but card as a view onto this component's own data.
class StatBlock : public engine::Behaviour {
    ENGINE_OBJECT(StatBlock, engine::Behaviour)
    Stat main;
    std::vector<Stat> list;
    Card card;
};

}  // namespace

// ScriptView() follows the card field, and card is the field the tests find to be userdata; main
// and list, registered before it, cross as tables.
const engine::TypeInfo& StatBlock::StaticType() {
    static const engine::TypeInfo& t = engine::TypeInfo::Build<StatBlock, engine::Behaviour>("StatBlock")
                                           .Field("main", &StatBlock::main)
                                           .Field("list", &StatBlock::list)
                                           .Field("card", &StatBlock::card)
                                           .ScriptView();
    return t;
}

namespace {

class ScriptRecords : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        EngineScriptTest::SetUp();
        // Forces the static type description to be built before the component is added and scripts
        // look up its fields.
        StatBlock::StaticType();
        go = GameObject::Create("Block");
        block = go->AddComponent<StatBlock>();
        SetGlobal("go", go.get());
        SetGlobal("b", block);
    }
    Ref<GameObject> go;
    // The fixture holds a Ref to the object but a plain pointer to the component, so block must
    // not be used once go is destroyed.
    StatBlock* block = nullptr;
};

TEST_F(ScriptRecords, RecordsReadAsFreshTablesAndWriteBackFromTables) {
    block->main = {"hp", 30, go};
    EXPECT_EQ(Eval<std::string>(lua, "b.main.name"), "hp");
    EXPECT_EQ(Eval<double>(lua, "b.main.value"), 30.0);
    EXPECT_TRUE(Eval<bool>(lua, "b.main.source == go"));
    // rawequal bypasses any __eq metamethod, so it tells two equal tables from one shared table.
    EXPECT_FALSE(Eval<bool>(lua, "rawequal(b.main, b.main)")) << "a table is a copy";
    // Changing the copy changes nothing until it is assigned back.
    lua.DoString("local m = b.main; m.value = 5", "=t");
    EXPECT_EQ(block->main.value, 30.0);
    lua.DoString("b.main = {name = 'mp'}", "=t");
    EXPECT_EQ(block->main.name, "mp");
    // Assignment replaces the whole record and does not merge: value was 30 before, the table
    // names no value, and the result is 1.0, not 30.
    EXPECT_EQ(block->main.value, 1.0) << "missing fields take the record's defaults";
    EXPECT_FALSE(block->main.source);
    lua.DoString("b.list = {{name = 'a', value = 2}, {name = 'b', source = go}}", "=t");
    ASSERT_EQ(block->list.size(), 2u);
    EXPECT_EQ(block->list[0].value, 2.0);
    EXPECT_EQ(block->list[1].source.get(), go.get());
    EXPECT_EQ(Eval<int>(lua, "#b.list"), 2);
    // Lua lists count from 1, so b.list[2] is list[1] in C++.
    EXPECT_EQ(Eval<std::string>(lua, "b.list[2].name"), "b");
}

TEST_F(ScriptRecords, BadTablesAreRefusedAndChangeNothing) {
    block->main = {"hp", 30, {}};
    // In order: an unknown key, a wrong field type, a value that is no table, a numeric key, and a
    // list whose second entry is bad. The last one shows that a list is taken whole or not at all,
    // since the valid entry 'ok' is not kept either.
    const char* cases[] = {
        "b.main = {nmae = 'typo'}",
        "b.main = {value = 'many'}",
        "b.main = 5",
        "b.main = {[1] = 'x'}",
        "b.list = {{name = 'ok'}, {value = {}}}",
    };
    for (const char* code : cases) {
        SCOPED_TRACE(code);
        std::string error = ErrorOf(lua, code);
        EXPECT_NE(error.find("bad value for '"), std::string::npos) << error;
        EXPECT_EQ(block->main.name, "hp");
        EXPECT_TRUE(block->list.empty());
    }
}

TEST_F(ScriptRecords, AViewIsTheSameObjectReadsLiveAndIsReadOnly) {
    block->card.title = "Fireball";
    block->card.stats = {{"damage", 40, {}}};
    EXPECT_TRUE(Eval<bool>(lua, "rawequal(b.card, b.card)"));
    EXPECT_EQ(Eval<std::string>(lua, "type(b.card)"), "userdata");
    // kept is a global because a local would end with this chunk, and later lines need the same
    // view after the title changes and after the object is destroyed.
    lua.DoString("kept = b.card", "=t");
    EXPECT_EQ(Eval<std::string>(lua, "kept.title"), "Fireball");
    block->card.title = "Icebolt";
    EXPECT_EQ(Eval<std::string>(lua, "kept.title"), "Icebolt") << "the view reads the live record";
    EXPECT_EQ(Eval<double>(lua, "kept.stats[1].value"), 40.0);
    // Reading an unknown field gives nil, whereas an unknown key in an assigned table is an error.
    EXPECT_TRUE(Eval<bool>(lua, "kept.nothing == nil"));
    EXPECT_NE(ErrorOf(lua, "kept.title = 'x'").find("read-only view"), std::string::npos);
    EXPECT_NE(ErrorOf(lua, "b.card = {title = 'x'}").find("read-only view"), std::string::npos);
    EXPECT_EQ(block->card.title, "Icebolt");
    // Another object's view is another view.
    Ref<GameObject> other = GameObject::Create("Other");
    SetGlobal("b2", other->AddComponent<StatBlock>());
    EXPECT_FALSE(Eval<bool>(lua, "rawequal(b.card, b2.card)"));
    // The script still holds the view at this point, so the next read has to raise an error
    // instead of returning the last title.
    engine::Object::DestroyImmediate(go.get());
    EXPECT_NE(ErrorOf(lua, "local t = kept.title").find("destroyed"), std::string::npos);
}

TEST_F(ScriptRecords, StackConvertsRecordStructsAsTables) {
    lua_State* L = lua.L();
    script::Stack<Stat>::Push(L, Stat{"speed", 3, go});
    // Push leaves the table on top of the Lua stack; this call pops it and names it.
    lua_setglobal(L, "s");
    EXPECT_EQ(Eval<std::string>(lua, "s.name .. ':' .. s.value"), "speed:3");
    Stat back = Eval<Stat>(lua, "{name = 'armor', value = 9}");
    EXPECT_EQ(back.name, "armor");
    EXPECT_EQ(back.value, 9.0);
}

}  // namespace
