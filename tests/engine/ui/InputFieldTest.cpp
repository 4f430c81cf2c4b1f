// Selection through the event system, the text field's focus, its text and typing.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Selects `target` again from inside its own selection notice.
class Reselector : public Behaviour, public ISelectHandler {
    ENGINE_OBJECT(Reselector, Behaviour)
    GameObject* target = nullptr;
    int selects = 0;
    void OnSelect() override {
        ++selects;
        // This runs while the event system is still inside SetSelectedGameObject for this object,
        // which makes it a nested call.
        EventSystem::current()->SetSelectedGameObject(target);
    }
    void OnDeselect() override {}
};

const TypeInfo& Reselector::StaticType() {
    // Built once, on the first call, and shared by all later ones.
    static const TypeInfo& type = TypeInfo::Build<Reselector, Behaviour>("InputFieldTestReselector");
    return type;
}

class InputFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUITypes();
        input = std::make_shared<ScriptedInput>();
        // The engine member is constructed before SetUp runs, so the scripted source goes into an
        // engine that has already started.
        Input::SetSource(input);
        // Made before the fields, because focusing a field also moves the selection of the current
        // event system.
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        field = MakeField("Name");
        // Only this field is recorded. Fields that a test adds with MakeField leave `changes` and
        // `ends` untouched.
        field->onValueChanged().Add([this](std::string s) { changes.push_back(s); });
        field->onEndEdit().Add([this](std::string s) { ends.push_back(s); });
    }
    static InputField* MakeField(const std::string& name) {
        return GameObject::Create(name)->AddComponent<InputField>();
    }
    // Runs one frame in which `keys` go down (and come up the frame after).
    void Frame(std::initializer_list<KeyCode> keys) {
        // RunFrame moves on to the next frame, so the keys have to be scheduled for frameCount() +
        // 1 before it is called.
        for (KeyCode k : keys) input->PressKey(Input::frameCount() + 1, k);
        FrameDriver::RunFrame();
    }

    std::shared_ptr<ScriptedInput> input;
    EventSystem* events = nullptr;
    InputField* field = nullptr;
    std::vector<std::string> changes, ends;
    // The engine at its start, in a fresh world, for each test; declared last, so it ends
    // first, while the members its objects may still call back into are there.
    ScopedEngine engine_;
};

}  // namespace

TEST_F(InputFieldTest, CurrentIsTheFirstEnabledEventSystem) {
    EXPECT_EQ(EventSystem::current(), events);
    auto* second = GameObject::Create("Second")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current(), events);
    EventSystem::SetCurrent(second);
    EXPECT_EQ(EventSystem::current(), second);
    // Disabling the current event system hands the role back to the first one still enabled.
    second->SetEnabled(false);
    EXPECT_EQ(EventSystem::current(), events);
    {
        ScopedLogCapture log;
        EventSystem::SetCurrent(second);  // disabled: refused
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "EventSystem.current: only an enabled EventSystem can be made current"));
    }
    EXPECT_EQ(EventSystem::current(), events);
    Object::DestroyImmediate(events->gameObject());
    // The second event system still exists but is disabled, so nothing is left to be current.
    EXPECT_EQ(EventSystem::current(), nullptr);
}

TEST_F(InputFieldTest, SelectingFocusesAndMovingTheSelectionEndsTheEdit) {
    InputField* other = MakeField("Other");
    Ref<GameObject> plain = GameObject::Create("Plain");
    field->SetText("ann");
    // SetText has just reported "ann". Clearing it lets the last check show that moving the focus
    // reports no change of text.
    changes.clear();

    events->SetSelectedGameObject(field->gameObject());
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(events->currentSelectedGameObject(), field->gameObject());

    // Focusing another field selects it, which ends this field's edit.
    other->ActivateInputField();
    EXPECT_EQ(events->currentSelectedGameObject(), other->gameObject());
    EXPECT_TRUE(other->isFocused());
    EXPECT_FALSE(field->isFocused());
    // Only `field` is listened to, so the single entry is its edit ending with the text it had.
    EXPECT_EQ(ends, (std::vector<std::string>{"ann"}));

    // This object has no InputField; losing the selection is enough to end the other field's edit.
    events->SetSelectedGameObject(plain.get());
    EXPECT_FALSE(other->isFocused());
    EXPECT_EQ(events->currentSelectedGameObject(), plain.get());
    Object::DestroyImmediate(plain.get());
    // Destroying the selected object must leave null here and not a pointer to it.
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
    EXPECT_TRUE(changes.empty());
}

TEST_F(InputFieldTest, FocusNeedsAnInteractableActiveEnabledField) {
    field->SetInteractable(false);
    field->ActivateInputField();
    // Selection and focus are separate: the event system accepts the object, but the field refuses
    // to start an edit.
    events->SetSelectedGameObject(field->gameObject());
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(events->currentSelectedGameObject(), field->gameObject());  // selected, not focused

    field->SetInteractable(true);
    // The object is still selected from above, so focusing must also work when the selection does
    // not change.
    field->ActivateInputField();
    ASSERT_TRUE(field->isFocused());
    field->ActivateInputField();  // already focused: nothing more
    field->DeactivateInputField();
    field->DeactivateInputField();  // not focused: no second onEndEdit
    EXPECT_EQ(ends.size(), 1u);

    // Disabling or deactivating a focused field ends its edit.
    field->ActivateInputField();
    field->SetEnabled(false);
    EXPECT_FALSE(field->isFocused());
    field->SetEnabled(true);
    field->ActivateInputField();
    field->gameObject()->SetActive(false);
    EXPECT_FALSE(field->isFocused());
    // One edit ended by DeactivateInputField, one by disabling the component and one by
    // deactivating its object.
    EXPECT_EQ(ends.size(), 3u);
    field->ActivateInputField();  // inactive: refused
    EXPECT_FALSE(field->isFocused());
}

TEST_F(InputFieldTest, TextIsCutToTheCharacterLimitAndShownByItsLabel) {
    Text* label = GameObject::Create("Label")->AddComponent<Text>();
    field->SetTextComponent(label);
    struct Case { int limit; std::string text, expected; };
    const Case cases[] = {
        {0, "hello world", "hello world"},
        {5, "hello world", "hello"},
        {3, "h\xC3\xA9llo", "h\xC3\xA9l"},  // characters, not bytes
        {2, "\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x90\x97", "\xE4\xBD\xA0\xE5\xA5\xBD"},
        {-4, "no limit", "no limit"},
    };
    for (const Case& c : cases) {
        // The limit goes in first, so the SetText that follows is what gets cut. In the third case
        // 3 characters keep 4 bytes, since the accented letter takes two in UTF-8.
        field->SetCharacterLimit(c.limit);
        field->SetText(c.text);
        EXPECT_EQ(field->text(), c.expected) << c.limit;
        EXPECT_EQ(label->text(), c.expected);
    }
    // The last case set -4, and a negative limit is stored as 0, which means no limit.
    EXPECT_EQ(field->characterLimit(), 0);
    // A lower limit cuts the text at once; setting the same text again changes nothing.
    changes.clear();
    field->SetCharacterLimit(2);
    field->SetText("no");
    // Lowering the limit cuts "no limit" to "no" and reports it. The SetText after it finds the
    // same text and stays silent, so there is one entry and not two.
    EXPECT_EQ(changes, (std::vector<std::string>{"no"}));
}

TEST_F(InputFieldTest, AFocusedFieldTakesTypedKeys) {
    Frame({KeyCode::H});  // not focused: ignored
    field->ActivateInputField();
    Frame({KeyCode::H});
    Frame({KeyCode::I});
    // KeyDown without a KeyUp keeps shift held into the next frame, so that frame's A is typed as
    // a capital.
    input->KeyDown(Input::frameCount() + 1, KeyCode::LeftShift);
    Frame({KeyCode::A});
    // Takes effect in the same frame as the keys below, so the 4 is typed as a digit.
    input->KeyUp(Input::frameCount() + 1, KeyCode::LeftShift);
    // Three characters arrive in one frame but are reported as a single change, from "hiA" to "hiA
    // 42".
    Frame({KeyCode::Space, KeyCode::Alpha4, KeyCode::Keypad2});  // one frame: key-code order
    Frame({KeyCode::F1});  // types nothing
    Frame({KeyCode::Backspace});
    EXPECT_EQ(field->text(), "hiA 4");
    EXPECT_EQ(changes, (std::vector<std::string>{"h", "hi", "hiA", "hiA 42", "hiA 4"}));
    // Return ends the edit and adds nothing to the text, so the X that follows meets an unfocused
    // field.
    Frame({KeyCode::Return});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"hiA 4"}));
    Frame({KeyCode::X});
    EXPECT_EQ(field->text(), "hiA 4");

    // Backspace takes a whole character; the limit stops typing.
    field->SetText("\xC3\xA9");
    // The text is one character in two bytes, so this limit does not cut it.
    field->SetCharacterLimit(2);
    field->ActivateInputField();
    Frame({KeyCode::Backspace});
    EXPECT_EQ(field->text(), "");
    // All three keys fall in one frame; the limit is checked for each character, so a and b fit
    // and c is dropped.
    Frame({KeyCode::A, KeyCode::B, KeyCode::C});
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(InputFieldTest, FailingListenersAreLoggedAndTheOthersRun) {
    // A field of its own, so the throwing listener is the first in its list and the counting one
    // comes after it.
    InputField* f = MakeField("Strict");
    int later = 0;
    f->onValueChanged().Add([](std::string) { throw std::runtime_error("listener broke"); });
    f->onValueChanged().Add([&](std::string) { ++later; });
    // Capturing starts before SetText, because the exception is logged during that call and does
    // not reach the test.
    ScopedLogCapture log;
    f->SetText("x");
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(log->Contains(LogLevel::Exception, "listener broke"));
}

TEST_F(InputFieldTest, SelectingFromInsideASelectionNoticeIsRefused) {
    auto* r = GameObject::Create("Sneaky")->AddComponent<Reselector>();
    r->target = field->gameObject();
    ScopedLogCapture log;
    events->SetSelectedGameObject(r->gameObject());
    // The outer selection sends the one notice. The nested call is refused before it can change
    // the selection or focus the field, so the outer one stands.
    EXPECT_EQ(r->selects, 1);
    EXPECT_EQ(events->currentSelectedGameObject(), r->gameObject());
    EXPECT_FALSE(field->isFocused());
    EXPECT_TRUE(log->Contains(LogLevel::Warning,
                              "EventSystem.SetSelectedGameObject: already selecting an object; the call is ignored"));
    // The guard must be lifted when the outer call returns, or each later selection would be
    // refused too.
    EXPECT_FALSE(events->alreadySelecting());
}

TEST_F(InputFieldTest, SceneFilesNameBothComponents) {
    testsupport::TempDir dir;
    // The "type" strings have to match the names under which the components are registered, and
    // the other keys set their properties.
    dir.Write("Form.scene", R"({"name": "Form", "roots": [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Name", "components": [{"type": "InputField", "text": "guest", "characterLimit": 8}]}]})");
    SceneManager::RegisterScene("Form", (dir.path() / "Form.scene").string());
    ASSERT_TRUE(SceneManager::LoadScene("Form").IsValid());
    EventSystem* loaded = EventSystem::current();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->gameObject()->name(), "EventSystem");
    GameObject* name = GameObject::Find("Name");
    ASSERT_NE(name, nullptr);
    auto* f = name->GetComponent<InputField>();
    ASSERT_NE(f, nullptr);
    // The fixture's own field also sits on an object called "Name". Its text and limit were never
    // set to these values, so they show that the loaded one was found.
    EXPECT_EQ(f->text(), "guest");
    EXPECT_EQ(f->characterLimit(), 8);
    // Loading text into a field must not start an edit.
    EXPECT_FALSE(f->isFocused());
}

TEST_F(InputFieldTest, ACopyKeepsTextAndItsOwnLabelButNotFocusOrListeners) {
    // Made a child of the field's object, so copying that object copies the label along with it.
    Text* label = GameObject::Create("Label", field->transform())->AddComponent<Text>();
    field->SetTextComponent(label);
    field->SetCharacterLimit(6);
    field->SetText("player");
    // Focused on purpose, so that the copy is taken in the middle of an edit.
    field->ActivateInputField();
    Ref<GameObject> copy = Object::Instantiate(Ref<GameObject>(field->gameObject()));
    ASSERT_TRUE(copy);
    auto* twin = copy->GetComponent<InputField>();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->text(), "player");
    EXPECT_EQ(twin->characterLimit(), 6);
    EXPECT_FALSE(twin->isFocused());
    ASSERT_NE(twin->textComponent().get(), nullptr);
    // The reference inside the copied tree must lead to the copied label; otherwise typing in the
    // twin would change the original's label.
    EXPECT_NE(twin->textComponent().get(), label);
    EXPECT_EQ(twin->textComponent()->gameObject()->transform()->parent(), copy->transform());
    // The original has the listener added in SetUp, so an empty list here shows that listeners are
    // not carried over.
    EXPECT_TRUE(twin->onValueChanged().empty());
}
