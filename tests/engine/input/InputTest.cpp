/*
 * Tests for key names and for input state that advances frame by frame. The fixture installs a
 * ScriptedInput as the source; tests queue events on it by frame number, call Input::BeginFrame to
 * deliver those that are due, and then query Input. Down, up and scroll answers belong to the
 * frame just begun, while held keys and the pointer position carry over. The last tests fill the
 * same script from command-line text. Input is static, so the fixture resets it around each test.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include "engine/input/ScriptedInput.h"
#include "engine/log/Debug.h"

using namespace engine;

namespace {

// The test and Input share the script, so events can still be queued after the source is set and
// even between frames.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes before SetSource, so the new script starts on cleared state, whatever ran
        // before.
        Input::Reset();
        script = std::make_shared<ScriptedInput>();
        Input::SetSource(script);
    }
    void TearDown() override { Input::Reset(); }
    std::shared_ptr<ScriptedInput> script;
};

}  // namespace

TEST(KeyCode, NamesRoundTrip) {
    struct Case { const char* name; KeyCode key; };
    const Case cases[] = {{"A", KeyCode::A}, {"Z", KeyCode::Z}, {"F1", KeyCode::F1}, {"F15", KeyCode::F15},
                          {"Escape", KeyCode::Escape}, {"Home", KeyCode::Home}, {"Space", KeyCode::Space},
                          {"Return", KeyCode::Return}, {"Alpha0", KeyCode::Alpha0}, {"Alpha9", KeyCode::Alpha9},
                          {"UpArrow", KeyCode::UpArrow}, {"LeftShift", KeyCode::LeftShift},
                          {"Mouse0", KeyCode::Mouse0}, {"Mouse2", KeyCode::Mouse2}, {"Backspace", KeyCode::Backspace},
                          {"Tab", KeyCode::Tab}, {"Keypad5", KeyCode::Keypad5}};
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodeName(c.key), c.name);
        EXPECT_EQ(ParseKeyCode(c.name), c.key) << c.name;
    }
    // The numbers are pinned as well as the names, so inserting or reordering enumerators shows up
    // here even when the names still round-trip.
    EXPECT_EQ(static_cast<int>(KeyCode::A), 97);
    EXPECT_EQ(static_cast<int>(KeyCode::F1), 282);
    EXPECT_EQ(static_cast<int>(KeyCode::Mouse0), 323);
    EXPECT_EQ(static_cast<int>(KeyCode::Escape), 27);
}

// Lookup accepts lower case, bare digits, spaced names and a bracketed keypad digit besides the
// canonical names.
TEST(KeyCode, AliasesAndRejects) {
    EXPECT_EQ(ParseKeyCode("escape"), KeyCode::Escape);
    EXPECT_EQ(ParseKeyCode("a"), KeyCode::A);
    EXPECT_EQ(ParseKeyCode("1"), KeyCode::Alpha1);
    EXPECT_EQ(ParseKeyCode("up"), KeyCode::UpArrow);
    EXPECT_EQ(ParseKeyCode("left shift"), KeyCode::LeftShift);
    EXPECT_EQ(ParseKeyCode("mouse 1"), KeyCode::Mouse1);
    EXPECT_EQ(ParseKeyCode("[3]"), KeyCode::Keypad3);
    // Mostly near misses: F0 and F16 lie just outside F1 to F15, F01 has a leading zero and
    // Alpha10 has one digit too many. "None" is refused too, although KeyCodeName returns it.
    for (const char* bad : {"", "F0", "F16", "F01", "Alpha10", "Nope", "None", "AA"})
        EXPECT_FALSE(ParseKeyCode(bad).has_value()) << bad;
    // A value without a name gives "None". Parsing rejects that word, so this fallback does not
    // round-trip.
    EXPECT_EQ(KeyCodeName(static_cast<KeyCode>(5000)), "None");
}

TEST_F(InputTest, KeyDownOnlyInItsOwnFrameHeldThenUp) {
    // Without a hold count a key is held for one frame: down in 3, up in 4.
    script->PressKey(3, KeyCode::Escape);
    // A hold of 3 covers frames 5, 6 and 7, and the release comes in 5 + 3 = 8.
    script->PressKey(5, KeyCode::Space, 3);
    struct Expect { bool escDown, escHeld, escUp, spaceDown, spaceHeld, spaceUp; };
    const Expect expected[] = {
        /*1*/ {false, false, false, false, false, false},
        /*2*/ {false, false, false, false, false, false},
        /*3*/ {true, true, false, false, false, false},
        /*4*/ {false, false, true, false, false, false},
        /*5*/ {false, false, false, true, true, false},
        /*6*/ {false, false, false, false, true, false},
        /*7*/ {false, false, false, false, true, false},
        /*8*/ {false, false, false, false, false, true},
        /*9*/ {false, false, false, false, false, false},
    };
    for (int frame = 1; frame <= 9; ++frame) {
        Input::BeginFrame(frame);
        // Frames count from 1 and the table from 0.
        const Expect& e = expected[frame - 1];
        SCOPED_TRACE(frame);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Escape), e.escDown);
        EXPECT_EQ(Input::GetKey(KeyCode::Escape), e.escHeld);
        EXPECT_EQ(Input::GetKeyUp(KeyCode::Escape), e.escUp);
        // "space" and "Space" name the same key, so the string lookup is also checked for case.
        EXPECT_EQ(Input::GetKeyDown("space"), e.spaceDown);
        EXPECT_EQ(Input::GetKey("Space"), e.spaceHeld);
        EXPECT_EQ(Input::GetKeyUp("Space"), e.spaceUp);
        EXPECT_EQ(Input::anyKeyDown(), e.escDown || e.spaceDown);
        EXPECT_EQ(Input::anyKey(), e.escHeld || e.spaceHeld);
    }
    // The last queued event is the release in frame 8, so by frame 9 the script has nothing left
    // to deliver.
    EXPECT_TRUE(script->Finished());
}

TEST_F(InputTest, SkippedFramesLoseNoEvents) {
    // Down in frame 2 and up in frame 3, both inside the gap that the jump from 1 to 4 leaves.
    script->PressKey(2, KeyCode::Home);
    Input::BeginFrame(1);
    Input::BeginFrame(4);  // the driver jumped past frames 2 and 3
    // Both events arrive together in frame 4. Down and up are each reported, but the key ends
    // released, so held is false. Code that looks only at GetKey would miss this press.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Home));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Home));
    EXPECT_FALSE(Input::GetKey(KeyCode::Home));
}

TEST_F(InputTest, MouseButtonsPointerAndScroll) {
    script->SetPointer(1, {100, 200});
    // Button 0 goes down in frame 2 and is held for two frames, so it is still held in 3 and
    // released in 4.
    script->ClickMouse(2, 0, 2);
    script->Scroll(2, 0.5f);
    // Scroll amounts queued for the same frame add up: 0.5 + 0.25 = 0.75.
    script->Scroll(2, 0.25f);
    script->SetPointer(3, {110, 190});
    Input::BeginFrame(1);
    EXPECT_EQ(Input::mousePosition().x, 100.0f);
    EXPECT_EQ(Input::mousePosition().y, 200.0f);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    Input::BeginFrame(2);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // Mouse buttons can also be read as key codes, and both views must agree.
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.75f);
    Input::BeginFrame(3);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);  // only in its own frame
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // The mouse axes give the pointer's movement since the previous frame: 110 - 100 = 10 and 190
    // - 200 = -10.
    EXPECT_EQ(Input::GetAxis("Mouse X"), 10.0f);
    EXPECT_EQ(Input::GetAxis("Mouse Y"), -10.0f);
    Input::BeginFrame(4);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // A button index that does not exist reads as not pressed.
    EXPECT_FALSE(Input::GetMouseButton(99));
}

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    // The arguments are frame, finger id and position. GetTouch takes an index into the current
    // touches instead, so finger 7 is read as touch 0 and finger 8 as touch 1.
    script->TouchBegin(1, 7, {10, 10});
    script->TouchBegin(2, 8, {50, 50});
    script->TouchMove(2, 7, {15, 12});
    script->TouchEnd(4, 7, {20, 12});
    script->TouchCancel(4, 8);
    Input::BeginFrame(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    Input::BeginFrame(2);
    ASSERT_EQ(Input::touchCount(), 2);
    Touch first = Input::GetTouch(0);
    EXPECT_EQ(first.phase, TouchPhase::Moved);
    // The delta is the movement since the last frame: (15 - 10, 12 - 10) = (5, 2).
    EXPECT_EQ(first.deltaPosition, (Vector2{5, 2}));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    Input::BeginFrame(3);
    // No event for a finger in this frame turns its phase to Stationary and its delta to zero. The
    // touch itself stays in the list.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2::zero());
    Input::BeginFrame(4);
    // Touches that end or are cancelled are still listed in that frame, so callers can see the
    // final phase. They are gone in the next one.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{20, 12}));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    Input::BeginFrame(5);
    EXPECT_EQ(Input::touchCount(), 0);
    ScopedLogCapture log;
    // A bad index logs an error and returns a Touch with finger id 0, so the capture has to be in
    // place before the call.
    Touch none = Input::GetTouch(0);
    EXPECT_EQ(none.fingerId, 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Input.GetTouch: index 0 out of bounds (touchCount 0)"));
}

TEST_F(InputTest, UnknownNamesLogOnceAndReadFalse) {
    ScopedLogCapture log;
    EXPECT_FALSE(Input::GetKey("Bogus"));
    EXPECT_FALSE(Input::GetKeyDown("Bogus"));
    EXPECT_EQ(Input::GetAxis("Jump Axis"), 0.0f);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Input Key named: Bogus is unknown"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Input Axis Jump Axis is not setup."));
    // Three calls but two records: the second "Bogus" lookup stays silent even though it goes
    // through a different method.
    EXPECT_EQ(log->Records().size(), 2u);
}

TEST_F(InputTest, HorizontalAndVerticalAxes) {
    // Held in frames 1 and 2, while W below is held in frame 1 only.
    script->PressKey(1, KeyCode::RightArrow, 2);
    script->PressKey(1, KeyCode::W);
    Input::BeginFrame(1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    // Queued after frame 1 has begun and still delivered, because its frame has not been reached.
    script->PressKey(2, KeyCode::A);
    Input::BeginFrame(2);
    // The right arrow gives +1 and A gives -1. The vertical axis is 0 for another reason: W was
    // released in this frame.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);  // both directions cancel
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, KeysFromCommandLineText) {
    std::string error;
    // Entries are FRAME:KEY with an optional hold count. "3:F1:2" holds F1 in frames 3 and 4 and
    // releases it in 5; "3:space" uses the one-frame hold and is released in 4.
    ASSERT_TRUE(script->AddKeys("2:Escape,3:F1:2,3:space", error)) << error;
    Input::BeginFrame(2);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Input::BeginFrame(3);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F1));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    Input::BeginFrame(4);
    EXPECT_TRUE(Input::GetKey(KeyCode::F1));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    Input::BeginFrame(5);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::F1));

    struct Bad { const char* keys; const char* error; };
    // The hold count must be at least 1 and may not be left blank after its colon. A trailing
    // comma starts another entry, which is empty and therefore an error.
    const Bad bad[] = {{"5", "bad key entry \"5\" (expected FRAME:KEY)"},
                       {"x:A", "bad frame in key entry \"x:A\""},
                       {"-1:A", "bad frame in key entry \"-1:A\""},
                       {"4:Nope", "unknown key \"Nope\" in key entry \"4:Nope\""},
                       {"4:A:0", "bad hold frames in key entry \"4:A:0\""},
                       {"4:A:", "bad hold frames in key entry \"4:A:\""},
                       {"4:A,", "bad key entry \"\" (expected FRAME:KEY)"}};
    for (const Bad& b : bad) {
        ScriptedInput fresh;
        std::string err;
        EXPECT_FALSE(fresh.AddKeys(b.keys, err)) << b.keys;
        EXPECT_EQ(err, b.error);
        // The text is accepted whole or not at all: in "4:A," the first entry is good, yet the
        // script stays empty.
        EXPECT_TRUE(fresh.Finished());  // nothing added
    }
    ScriptedInput empty;
    // Wholly empty text means no keys and succeeds, unlike an empty entry after a comma.
    EXPECT_TRUE(empty.AddKeys("", error));
}

TEST_F(InputTest, EventsAddedOutOfOrderStillArriveInFrameOrder) {
    // Queued first although it is due later, so delivery must follow the frame number and not the
    // order of the calls.
    script->PressKey(5, KeyCode::B);
    script->PressKey(2, KeyCode::C);
    Input::BeginFrame(2);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::C));
    EXPECT_FALSE(Input::GetKey(KeyCode::B));
    Input::BeginFrame(5);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::B));
}

TEST_F(InputTest, ScriptedPointerMovesThenGoesDownAndUp) {
    // Click moves the pointer and presses in the same frame, then releases in the next one: down
    // in 2, up in 3.
    script->Click(2, 10, 20);
    script->PointerDown(4, 30, 40);
    script->PointerMove(5, 35, 45);
    // The release carries a position as well, so in frame 6 the pointer is already at 50,60.
    script->PointerUp(6, 50, 60);
    struct Frame { int frame; float x, y; bool down, held, up; };
    // Frames 3 and 7 have no pointer move of their own and keep the last position.
    const Frame frames[] = {{1, 0, 0, false, false, false},  {2, 10, 20, true, true, false},
                            {3, 10, 20, false, false, true}, {4, 30, 40, true, true, false},
                            {5, 35, 45, false, true, false}, {6, 50, 60, false, false, true},
                            {7, 50, 60, false, false, false}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.frame);
        Input::BeginFrame(f.frame);
        EXPECT_EQ(Input::mousePosition().x, f.x);
        EXPECT_EQ(Input::mousePosition().y, f.y);
        EXPECT_EQ(Input::GetMouseButtonDown(0), f.down);
        EXPECT_EQ(Input::GetMouseButton(0), f.held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), f.up);
    }
}

TEST_F(InputTest, ClicksFromCommandLineText) {
    std::string error;
    // Semicolons separate the entries because the comma already splits X from Y. The entries may
    // be out of frame order, and a coordinate may be negative or fractional.
    ASSERT_TRUE(script->AddClicks("3:540,960;1:12.5,-4", error)) << error;
    Input::BeginFrame(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition().x, 12.5f);
    EXPECT_EQ(Input::mousePosition().y, -4.0f);
    Input::BeginFrame(2);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Input::BeginFrame(3);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition().x, 540.0f);
    EXPECT_EQ(Input::mousePosition().y, 960.0f);

    struct Bad { const char* clicks; const char* error; };
    // Each message quotes only the faulty entry. "inf" is refused although it can be read as a
    // float, and a doubled or trailing semicolon counts as an empty entry.
    const Bad bad[] = {{"5", "bad click entry \"5\" (expected FRAME:X,Y)"},
                       {"5:10", "bad click entry \"5:10\" (expected FRAME:X,Y)"},
                       {"x:1,2", "bad frame in click entry \"x:1,2\""},
                       {"-1:1,2", "bad frame in click entry \"-1:1,2\""},
                       {"1:a,2", "bad position in click entry \"1:a,2\""},
                       {"1:1,", "bad position in click entry \"1:1,\""},
                       {"1:1,2,3", "bad position in click entry \"1:1,2,3\""},
                       {"1:inf,2", "bad position in click entry \"1:inf,2\""},
                       {"1:1,2;", "bad click entry \"\" (expected FRAME:X,Y)"},
                       {"1:1,2;;2:3,4", "bad click entry \"\" (expected FRAME:X,Y)"}};
    for (const Bad& b : bad) {
        ScriptedInput fresh;
        std::string err;
        EXPECT_FALSE(fresh.AddClicks(b.clicks, err)) << b.clicks;
        EXPECT_EQ(err, b.error);
        EXPECT_TRUE(fresh.Finished());  // nothing added
    }
    ScriptedInput empty;
    EXPECT_TRUE(empty.AddClicks("", error));
    EXPECT_TRUE(empty.Finished());
}

TEST_F(InputTest, DragsFromCommandLineText) {
    std::string error;
    // An entry is FRAME:X,Y>X,Y with an optional number of move frames. The first goes down in 2,
    // moves 300 / 3 = 100 per frame to y 400, 300 and 200, and is released in 6. The second gives
    // no number and takes ten moves: x is 1 in frame 21, 10 in frame 30, and the release follows
    // in 31.
    ASSERT_TRUE(script->AddDrags("2:100,500>100,200:3;20:0,0>10,0", error)) << error;
    struct Frame {
        int frame;
        float x, y;
        bool down, held, up;
    };
    // The jumps from 6 to 20 and from 21 to 30 are deliberate: skipped moves are delivered in
    // order, so the pointer shows the latest one.
    const Frame frames[] = {{1, 0, 0, false, false, false},   {2, 100, 500, true, true, false},
                            {3, 100, 400, false, true, false}, {4, 100, 300, false, true, false},
                            {5, 100, 200, false, true, false}, {6, 100, 200, false, false, true},
                            {20, 0, 0, true, true, false},     {21, 1, 0, false, true, false},
                            {30, 10, 0, false, true, false},   {31, 10, 0, false, false, true}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.frame);
        Input::BeginFrame(f.frame);
        EXPECT_FLOAT_EQ(Input::mousePosition().x, f.x);
        EXPECT_FLOAT_EQ(Input::mousePosition().y, f.y);
        EXPECT_EQ(Input::GetMouseButtonDown(0), f.down);
        EXPECT_EQ(Input::GetMouseButton(0), f.held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), f.up);
    }
    // Besides broken syntax, this covers the number range: 10001 move frames are too many, and
    // 2147483600 + 100 would pass the largest 32-bit int.
    const char* bad[] = {"5",          "5:1,2",         "5:1,2>3",     "x:1,2>3,4",    "-1:1,2>3,4",
                         "5:1,2>3,4:", "5:1,2>3,4:0",   "5:1,2>3,4:x", "5:a,2>3,4",    "5:1,2>3,nan",
                         "5>1,2:3,4",  "5:1,2>3,4;",    "5:1,2>>3,4",  "5:1,2>3,4:2:1",
                         "5:1,2>3,4:10001", "5:1,2>3,4:533333333", "2147483600:1,2>3,4:100"};
    for (const char* b : bad) {
        ScriptedInput fresh;
        std::string err;
        EXPECT_FALSE(fresh.AddDrags(b, err)) << b;
        // Without a semicolon find returns npos and substr keeps the whole string. With a trailing
        // one the faulty entry is the empty text after it, so the message quotes nothing.
        const std::string entry = std::string(b).substr(0, std::string(b).find(';'));
        const std::string shown = std::string(b).back() == ';' ? "" : entry;
        EXPECT_EQ(err, "bad drag entry \"" + shown + "\"") << b;
        EXPECT_TRUE(fresh.Finished());
    }
    ScriptedInput empty;
    EXPECT_TRUE(empty.AddDrags("", error));
    EXPECT_TRUE(empty.Finished());
}
