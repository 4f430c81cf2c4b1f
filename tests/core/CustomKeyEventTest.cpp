// The keyboard relay stays quiet while the interface's selected text field has the focus.
#include "CoreTestSupport.h"

#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UITypes.h"

#include <string>

using coretest::CoreTest;

namespace {

class CustomKeyEventTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::RegisterUITypes();
        game.Write("Lua/Main.lua", "calls = {} function Main() end "
                                   "CustomKeyEvent.OnCustomKeyDown = function(key) calls[#calls + 1] = key end");
        holder = engine::GameObject::Create("Host");
        holder->AddComponent<LuaClient>();
        ASSERT_NE(LuaClient::GetMainState(), nullptr);
        field = engine::GameObject::Create("Name")->AddComponent<engine::InputField>();
    }
    // Runs one frame in which `key` goes down, then the relay; gives the keys heard so far.
    std::string Press(engine::KeyCode key) {
        input->PressKey(engine::Input::frameCount() + 1, key);
        engine::FrameDriver::RunFrame();
        CustomKeyEvent::GetInstance()->OnUpdate();
        return coretest::ScriptCalls();
    }
    engine::Ref<engine::GameObject> holder;
    engine::InputField* field = nullptr;
};

} // namespace

TEST_F(CustomKeyEventTest, AFocusedSelectedFieldSilencesTheKeysUntilItsEditEnds) {
    auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    ASSERT_EQ(engine::EventSystem::current(), events);
    field->ActivateInputField();
    ASSERT_EQ(events->currentSelectedGameObject(), field->gameObject());
    EXPECT_EQ(Press(engine::KeyCode::Q), "");
    EXPECT_EQ(field->text(), "q");  // the key went to the field instead
    field->DeactivateInputField();
    EXPECT_EQ(Press(engine::KeyCode::Q), "Q");
    // Selecting through the event system focuses again; selecting nothing ends the edit.
    events->SetSelectedGameObject(nullptr);
    events->SetSelectedGameObject(field->gameObject());
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(Press(engine::KeyCode::F3), "Q");
    events->SetSelectedGameObject(nullptr);
    EXPECT_EQ(Press(engine::KeyCode::F3), "Q F3");
}

TEST_F(CustomKeyEventTest, OnlyTheSelectedObjectsFieldCounts) {
    // Without an event system a focused field is selected nowhere: the keys still reach scripts.
    field->ActivateInputField();
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(Press(engine::KeyCode::A), "A");

    // Selected but not focused (not interactable): the keys reach scripts.
    auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    field->DeactivateInputField();
    field->SetInteractable(false);
    events->SetSelectedGameObject(field->gameObject());
    ASSERT_FALSE(field->isFocused());
    EXPECT_EQ(Press(engine::KeyCode::B), "A B");

    // The focused field destroyed with its object: nothing is selected any more.
    field->SetInteractable(true);
    field->ActivateInputField();
    EXPECT_EQ(Press(engine::KeyCode::C), "A B");
    engine::Object::DestroyImmediate(field->gameObject());
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(Press(engine::KeyCode::D), "A B D");
}
