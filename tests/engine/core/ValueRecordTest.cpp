// Value records: described structs held by value in components, through files, copies and
// error messages.
#include <string>
#include <vector>

#include "TestComponents.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneObjectFile.h"
#include "engine/log/Debug.h"

namespace enginetest {

namespace {

// It mixes a string, a float and an object reference, plus one member that is left undescribed on
// purpose, so the tests can tell a described copy from a plain struct copy.
struct Cue {
    std::string label;
    float at = 1.0f;
    Ref<GameObject> target;
    int scratch = 0;  // not described: neither files nor copies carry it
    // The function-local static runs Build once and each call returns the same object. The tests
    // rely on that when they compare recordType() with &Cue::StaticRecord() by address.
    static const RecordInfo& StaticRecord() {
        static const RecordInfo& r = RecordInfo::Build<Cue>("Cue")
                                         .Field("label", &Cue::label)
                                         .Field("at", &Cue::at)
                                         .Field("target", &Cue::target);
        return r;
    }
};

// Covers the shapes a record field can take here: a plain value, a nested record, a list of
// records and a list of plain values. Sheet has no Ref of its own; it reaches one only through
// Cue.
struct Sheet {
    std::string title = "untitled";
    Cue lead;
    std::vector<Cue> cues;
    std::vector<int> weights;
    static const RecordInfo& StaticRecord() {
        // The order of the Field calls is the order of Default().fields, and the first test reads
        // them by index: 0 is title, 1 is lead. A new field in front of these shifts those
        // indices.
        static const RecordInfo& r = RecordInfo::Build<Sheet>("Sheet")
                                         .Field("title", &Sheet::title)
                                         .Field("lead", &Sheet::lead)
                                         .Field("cues", &Sheet::cues)
                                         .Field("weights", &Sheet::weights);
        return r;
    }
};

// Plain values only: read at once, no reference pass.
struct Range {
    int low = 0;
    int high = 10;
    static const RecordInfo& StaticRecord() {
        static const RecordInfo& r =
            RecordInfo::Build<Range>("Range").Field("low", &Range::low).Field("high", &Range::high);
        return r;
    }
};

// Holds records in three ways: one with nested references, a list directly on the component, and
// one without references.
class CueSheet : public Behaviour {
    ENGINE_OBJECT(CueSheet, Behaviour)
    Sheet sheet;
    std::vector<Cue> extra;
    Range range;
};

}  // namespace

const TypeInfo& CueSheet::StaticType() {
    // ScriptView() marks the field named just before it, so here it applies to "sheet" and not to
    // "extra". Moving it in the chain changes which field is marked.
    static const TypeInfo& t = TypeInfo::Build<CueSheet, Behaviour>("CueSheet")
                                   .Field("sheet", &CueSheet::sheet)
                                   .ScriptView()
                                   .Field("extra", &CueSheet::extra)
                                   .Field("range", &CueSheet::range);
    return t;
}

class ValueRecords : public Frame {
protected:
    // The base set-up runs first. StaticType() is then called so that the description is built
    // before a test parses a file that names "CueSheet".
    void SetUp() override {
        Frame::SetUp();
        CueSheet::StaticType();
    }
};

// Object paths start at the root's own name, so "Stage" is the root and "Stage/Actor" its child.
// The gaps are deliberate: lead has no "at", the second cue has only a label and range has no
// "low", and the tests check what those members hold afterwards.
constexpr const char* kSheetFile = R"({
  "name": "Stage",
  "components": [{"type": "CueSheet",
    "sheet": {"title": "Intro", "lead": {"label": "lead", "target": "Stage/Actor"},
              "cues": [{"label": "a", "at": 0.5, "target": "Stage"}, {"label": "b"}],
              "weights": [3, 4]},
    "extra": [{"label": "x", "target": "Stage/Actor"}],
    "range": {"high": 7}}],
  "children": [{"name": "Actor"}]
})";

TEST_F(ValueRecords, DescriptionsListFieldsWithTheirShapes) {
    const MemberInfo* sheet = CueSheet::StaticType().FindMember("sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind, ValueKind::Record);
    EXPECT_EQ(sheet->recordType(), &Sheet::StaticRecord());
    EXPECT_TRUE(sheet->scriptView);
    // The reference sits two levels down, in sheet.lead.target and sheet.cues[n].target, so the
    // answer has to come from looking through the nested descriptions.
    EXPECT_TRUE(sheet->HoldsObjects()) << "a nested record holds a reference";
    const MemberInfo* extra = CueSheet::StaticType().FindMember("extra");
    EXPECT_EQ(extra->kind, ValueKind::List);
    EXPECT_EQ(extra->elementKind, ValueKind::Record);
    EXPECT_EQ(extra->recordType(), &Cue::StaticRecord());
    EXPECT_FALSE(extra->scriptView);
    EXPECT_FALSE(CueSheet::StaticType().FindMember("range")->HoldsObjects());
    // Defaults come from a default-constructed struct.
    const Value::Record& d = Sheet::StaticRecord().Default();
    // Stops the test before the indexed reads below if a field is missing.
    ASSERT_EQ(d.fields.size(), 4u);
    EXPECT_EQ(d.fields[0], Value("untitled"));
    // Index 1 of Sheet is lead and index 1 of Cue is at, so this reads lead.at, whose initializer
    // is 1.0f.
    EXPECT_EQ(d.fields[1].AsRecord().fields[1], Value(1.0));
}

TEST_F(ValueRecords, FileReadsRecordsWithReferencesAndDefaultsAndWritesThemBack) {
    std::string error;
    Ref<GameObject> t = SceneObjectFile::ParseTemplate(kSheetFile, "Stage.json", &error);
    ASSERT_TRUE(t) << error;
    // The component refers to "Stage/Actor" before the text lists any children, so resolving a
    // path must not depend on the order in which the file is written.
    GameObject* actor = t->transform()->Find("Actor")->gameObject();
    const CueSheet* c = t->GetComponent<CueSheet>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->sheet.title, "Intro");
    EXPECT_EQ(c->sheet.lead.label, "lead");
    EXPECT_FLOAT_EQ(c->sheet.lead.at, 1.0f) << "a field the file leaves out keeps its default";
    EXPECT_EQ(c->sheet.lead.target.get(), actor);
    ASSERT_EQ(c->sheet.cues.size(), 2u);
    EXPECT_FLOAT_EQ(c->sheet.cues[0].at, 0.5f);
    EXPECT_EQ(c->sheet.cues[0].target.get(), t.get());
    // No "target" in the file leaves the reference empty, and that is not an error.
    EXPECT_FALSE(c->sheet.cues[1].target);
    EXPECT_EQ(c->sheet.weights, (std::vector<int>{3, 4}));
    ASSERT_EQ(c->extra.size(), 1u);
    EXPECT_EQ(c->extra[0].target.get(), actor);
    EXPECT_EQ(c->range.low, 0);
    EXPECT_EQ(c->range.high, 7);

    // Written and read again, the records are the same values (references as paths).
    std::string text = SceneObjectFile::Write(*t);
    Ref<GameObject> again = SceneObjectFile::ParseTemplate(text, "Stage-again.json", &error);
    ASSERT_TRUE(again) << error << "\n" << text;
    const CueSheet* c2 = again->GetComponent<CueSheet>();
    EXPECT_EQ(c2->sheet.cues[1].label, "b");
    // The path must resolve inside the newly read tree. A pointer to the first tree's Actor would
    // have the same name but fail this comparison.
    EXPECT_EQ(c2->sheet.lead.target.get(), again->transform()->Find("Actor")->gameObject());
    EXPECT_EQ(c2->extra[0].target.get(), again->transform()->Find("Actor")->gameObject());
    EXPECT_EQ(c2->range.high, 7);
    // Writing the reread tree gives the identical text, so a save and load cycle neither adds nor
    // drops anything that the writer shows.
    EXPECT_EQ(SceneObjectFile::Write(*again), text);
}

TEST_F(ValueRecords, InstantiateCopiesRecordsAndRetargetsTheirReferences) {
    Ref<GameObject> t = SceneObjectFile::ParseTemplate(kSheetFile, "Stage.json");
    ASSERT_TRUE(t);
    Ref<GameObject> outside = GameObject::Create("Outside");
    // The file gives this cue no target, so it is free to point at an object that is not under t.
    t->GetComponent<CueSheet>()->sheet.cues[1].target = outside;
    Ref<GameObject> copy = Object::Instantiate(t);
    ASSERT_TRUE(copy);
    CueSheet* c = copy->GetComponent<CueSheet>();
    // Looked up under the copy, so the checks below fail if a reference still points at the
    // original's Actor.
    GameObject* copiedActor = copy->transform()->Find("Actor")->gameObject();
    EXPECT_EQ(c->sheet.lead.target.get(), copiedActor) << "inside a nested record";
    EXPECT_EQ(c->sheet.cues[0].target.get(), copy.get()) << "inside a list of records";
    EXPECT_EQ(c->sheet.cues[1].target.get(), outside.get()) << "references out of the tree stay";
    EXPECT_EQ(c->extra[0].target.get(), copiedActor);
    EXPECT_EQ(c->sheet.weights, (std::vector<int>{3, 4}));
    // A deep copy: changing the copy leaves the original alone.
    c->sheet.cues[0].label = "changed";
    EXPECT_EQ(t->GetComponent<CueSheet>()->sheet.cues[0].label, "a");
}

TEST_F(ValueRecords, InstantiateCopiesEveryDescribedValueAndNothingElse) {
    std::string error;
    Ref<GameObject> t = SceneObjectFile::ParseTemplate(kSheetFile, "Stage.json", &error);
    ASSERT_TRUE(t) << error;
    CueSheet* original = t->GetComponent<CueSheet>();
    // Nonzero marks on the original: a member-by-member C++ copy of the struct would carry the 9
    // across, while a copy made from the description leaves 0.
    original->sheet.cues[0].scratch = 9;
    original->extra[0].scratch = 9;
    // Both numbers differ from the file (0 and 7) and from the defaults (0 and 10), so the copy
    // can only match by taking the current values.
    original->range = {-3, 12};
    Ref<GameObject> copy = Object::Instantiate(t);
    ASSERT_TRUE(copy);
    const CueSheet* c = copy->GetComponent<CueSheet>();
    EXPECT_EQ(c->sheet.cues[0].scratch, 0) << "inside a list of records: left at its default";
    EXPECT_EQ(c->extra[0].scratch, 0);
    // Written out under the original's name, the copy is the original, field for field (its
    // references as paths inside its own tree).
    copy->SetName(t->name());
    // The scratch members differ at this point, 9 against 0, but the texts still agree because
    // undescribed members are not written.
    EXPECT_EQ(SceneObjectFile::Write(*copy), SceneObjectFile::Write(*t));
}

TEST_F(ValueRecords, BadRecordsNameTheFileMemberAndField) {
    struct Case {
        const char* members;
        const char* expected;
    };
    // Each row breaks one thing at a different depth. The expected text walks from the member down
    // to the field, with a zero-based index after a list: "cues"[1] is the second cue.
    const Case cases[] = {
        {R"("range": {"high": 7, "hihg": 1})",
         R"(component "CueSheet", member "range": unknown field "hihg" of record "Range")"},
        {R"("range": {"low": "one"})", R"(member "range", field "low": expected an integer)"},
        {R"("range": [1, 2])", R"(member "range": expected a JSON object (record "Range"))"},
        {R"("sheet": {"cues": [{"label": "a"}, {"at": "soon"}]})",
         R"(member "sheet", field "cues"[1], field "at": expected a number)"},
        {R"("sheet": {"lead": {"target": "Stage/Nobody"}})",
         R"(member "sheet", field "lead", field "target": no object at path "Stage/Nobody" in this file)"},
        {R"("extra": [{"target": 5}])", R"(member "extra"[0], field "target": an object reference must be a path string or null)"},
        {R"("extra": {"label": "x"})", R"(member "extra": expected an array)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        // Splices the row's members in after the type. The tail "}]}" closes the component, the
        // component array and the root object, so each row is valid JSON and fails only for its
        // content.
        std::string text = std::string(R"({"name": "Stage", "components": [{"type": "CueSheet", )") + c.members + "}]}";
        ScopedLogCapture log;
        // Counted anew for each row, just before the parse, so objects made before the error was
        // found must be gone again by the last check.
        std::size_t before = Lifecycle::ObjectCount();
        std::string error;
        EXPECT_FALSE(SceneObjectFile::ParseTemplate(text, "Assets/Bad.json", &error));
        // rfind with position 0 can only match at the start, so this is a "starts with" test.
        EXPECT_EQ(error.rfind("Failed to load \"Assets/Bad.json\": object \"Stage\"", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(Lifecycle::ObjectCount(), before) << "nothing is left behind";
    }
}

} // namespace enginetest
