// Typed and pasted text through onValidateInput, the clipboard and Ctrl+V, the on-screen keyboard
// stand-in, and the game's fields: InputFieldEx's callbacks, SuperInputField's delayed focus and
// drag hand-over, the emoji remover.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/InputFieldEx.h"
#include "ui/UIModule.h"

namespace {

using engine::GameObject;
using engine::KeyCode;
using engine::Ref;
using engine::RectTransform;

// Input is scripted by frame number: a test schedules events for coming frames, then runs enough
// frames to play them. The source is shared with the engine, and TearDown takes it out of the
// global slot.
class InputFieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUIExpandTypes();
        engine::Screen::SetResolution(800, 600, false);
        input = std::make_shared<engine::ScriptedInput>();
        engine::Input::SetSource(input);
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = GameObject::Create("Canvas", nullptr, &RectTransform::StaticType());
        canvas->AddComponent<engine::Canvas>();
        // The clipboard is global, so text copied by an earlier test must not be left to paste.
        engine::Clipboard::SetText("");
    }
    void TearDown() override { engine::Input::SetSource(nullptr); }
    template <class F>
    F* Field(const std::string& name, engine::Transform* parent = nullptr) {
        Ref<GameObject> go = GameObject::Create(name, parent ? parent : canvas->transform(), &RectTransform::StaticType());
        dynamic_cast<RectTransform*>(go->transform())->SetSizeDelta({200, 40});
        go->AddComponent<engine::Image>();
        return go->AddComponent<F>();
    }
    // The number of the frame that runs next. Two calls with no frame run between them give the
    // same number, so their events fall in one frame.
    static int Next() { return engine::Time::frameCount() + 1; }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::FrameDriver::RunFrame();
    }
    std::shared_ptr<engine::ScriptedInput> input;
    Ref<GameObject> canvas;
    engine::ScopedEngine engine_;
};

TEST_F(InputFieldsTest, TypedAndPastedTextPassTheValidator) {
    auto* field = Field<engine::InputField>("Name");
    std::vector<int> places;
    // Returning 0 drops the character. The recorded position is where the character would be
    // inserted, so a dropped one leaves the next at the same place: in the paste, x is asked at 1,
    // 9 at 2 and y at 2 again.
    field->onValidateInput = [&](const std::string&, int at, char32_t c) -> char32_t {
        places.push_back(at);
        return c >= '0' && c <= '9' ? 0 : c;  // no digits
    };
    field->ActivateInputField();
    input->PressKey(Next(), KeyCode::A);
    input->PressKey(Next(), KeyCode::Alpha1);
    Frames(2);
    EXPECT_EQ(field->text(), "a");
    engine::Clipboard::SetText("x9y");
    // The frame number is kept so that Control and V go down together and Control is let go one
    // frame later.
    const int f = Next();
    input->KeyDown(f, KeyCode::LeftControl);
    input->PressKey(f, KeyCode::V);
    input->KeyUp(f + 1, KeyCode::LeftControl);
    Frames(3);
    EXPECT_EQ(field->text(), "axy");
    // Keys of one frame go in key-code order: "1" (dropped) then "a", both asked at 0.
    EXPECT_EQ(places, (std::vector<int>{0, 0, 1, 2, 2}));
    // The field already holds three characters, so a limit of 4 leaves room only for the p.
    field->SetCharacterLimit(4);
    field->Append("pqr");
    EXPECT_EQ(field->text(), "axyp") << "the limit holds for pasted text";
}

TEST_F(InputFieldsTest, TheEmojiRemoverKeepsOutWhatNeedsASurrogatePair) {
    auto* field = Field<engine::InputField>("Chat");
    field->gameObject()->AddComponent<InputFieldEmojiRemover>();
    Frames(1);  // Start installs the validator
    // An emoji (U+1F600), an invalid byte, a character of the Basic Multilingual Plane (U+00E9).
    field->Append("a\xF0\x9F\x98\x80" "b\xFF" "c\xC3\xA9");
    // The emoji and the invalid byte are both dropped, while the accented letter stays, since it
    // fits in one UTF-16 unit.
    EXPECT_EQ(field->text(), "abc\xC3\xA9");
}

TEST_F(InputFieldsTest, TabOrReturnInAFocusedFieldIsTheKeyboardsDone) {
    auto* field = Field<SuperInputField>("Search");
    int done = 0;
    field->m_TabDone.Add([&] { ++done; }, engine::CallbackKey::Unique());
    field->ActivateInputField();
    EXPECT_EQ(engine::ScreenKeyboard::status(), engine::KeyboardStatus::Visible);
    input->PressKey(Next(), KeyCode::Tab);
    Frames(2);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(field->isFocused()) << "Tab keeps the focus";
    // Return reports done as Tab does, but also ends the focus. That makes the later Tab a press
    // in an unfocused field, which must not raise the count.
    input->PressKey(Next(), KeyCode::Return);
    Frames(2);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(field->isFocused());
    input->PressKey(Next(), KeyCode::Tab);  // not focused: nothing
    Frames(2);
    EXPECT_EQ(done, 2);
}

TEST_F(InputFieldsTest, SuperInputFieldFocusesLateAndHandsDragsToItsList) {
    Ref<GameObject> view = GameObject::Create("List", canvas->transform(), &RectTransform::StaticType());
    dynamic_cast<RectTransform*>(view->transform())->SetSizeDelta({400, 400});
    view->AddComponent<engine::Image>();
    Ref<GameObject> content = GameObject::Create("Content", view->transform(), &RectTransform::StaticType());
    dynamic_cast<RectTransform*>(content->transform())->SetSizeDelta({400, 1200});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->SetContent(Ref<RectTransform>(dynamic_cast<RectTransform*>(content->transform())));
    scroll->SetHorizontal(false);
    scroll->SetInertia(false);
    auto* field = Field<SuperInputField>("Note", content->transform());
    // The test never assigns the scroll rect; the field finds it among its parents.
    EXPECT_EQ(field->scrollRect.get(), scroll);
    int focusDone = 0;
    field->m_FocusDone.Add([&] { ++focusDone; }, engine::CallbackKey::Unique());
    // A press and release: focused 0.1 s after the press, not at once.
    input->Click(Next(), 400, 300);
    // Two frames are about 0.033 s, short of the delay, yet the callback has already run: it comes
    // before the focus itself. Six more frames bring the total to about 0.133 s.
    Frames(2);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(focusDone, 1);
    Frames(6);
    EXPECT_TRUE(field->isFocused());
    // Focus and selection are both cleared, so that a focused field after the drag could only come
    // from the drag.
    field->DeactivateInputField();
    engine::EventSystem::current()->SetSelectedGameObject(nullptr);
    // A drag that starts on the field scrolls the list and never focuses it.
    const float y = content->transform()->localPosition().y;
    input->Drag(Next(), 400, 300, 400, 360, 3);
    // Fourteen frames are about 0.233 s, longer than the drag and the focus delay, so a late focus
    // would show up here.
    Frames(14);
    EXPECT_FALSE(field->isFocused());
    // The pointer moves up by 60, and the check asks for more than half of that.
    EXPECT_GT(content->transform()->localPosition().y, y + 30);
    EXPECT_FALSE(field->isOnDrag);
}

TEST_F(InputFieldsTest, InputFieldExTellsSelectionAndDeselection) {
    auto* field = Field<InputFieldEx>("Mail");
    int on = 0, off = 0;
    field->SetActivateInputFieldCallBack(engine::Callback<>([&] { ++on; }));
    field->SetInvalidInputFieldCallBack(engine::Callback<>([&] { ++off; }));
    // Selecting through the event system focuses this field at once, with no frame run, and
    // clearing the selection ends the focus the same way. Each callback runs once.
    engine::EventSystem::current()->SetSelectedGameObject(field->gameObject());
    EXPECT_TRUE(field->isFocused());
    engine::EventSystem::current()->SetSelectedGameObject(nullptr);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(off, 1);
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
