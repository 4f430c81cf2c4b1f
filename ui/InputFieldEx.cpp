/*
 * Extends the engine's input field with select and deselect callbacks, with focus that can live
 * inside a scrolling list, and with a character filter. In SuperInputField a press only starts a
 * timer; the timer takes the focus unless a drag cancels it first, and drag events are passed to
 * the scroll view. OnSelect, the timer and the drag handlers share isOnDrag, focusing_ and
 * pendingFocus_, so a change to one has to be checked against the others.
 */
#include "ui/InputFieldEx.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"

using engine::Ref;

const engine::TypeInfo& InputFieldEx::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<InputFieldEx, engine::InputField>("InputFieldEx");
    return type;
}

void InputFieldEx::OnSelect() {
    InputField::OnSelect();
    // The base goes first, so listeners run after the field has done its own selection work.
    engine::InvokeEach(activateInputField);
}

void InputFieldEx::OnDeselect() {
    InputField::OnDeselect();
    engine::InvokeEach(InvalidInputField);
}

void InputFieldEx::OnDestroy() {
    activateInputField = {};
    InputField::OnDestroy();
}

const engine::TypeInfo& SuperInputField::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<SuperInputField, engine::InputField>("SuperInputField")
                                              .Field("scrollRect", &SuperInputField::scrollRect);
    return type;
}

void SuperInputField::Awake() {
    InputField::Awake();
    // A reference set beforehand is kept. The search starts at the parent, so a ScrollRect on the
    // field's own object is not considered.
    if (!scrollRect)
        if (engine::Transform* p = transform()->parent()) scrollRect = Ref<engine::ScrollRect>(p->GetComponentInParent<engine::ScrollRect>());
}

void SuperInputField::OnPointerDown(engine::PointerEventData& eventData) {
    InputField::OnPointerDown(eventData);
    isOnDrag = false;
    // A second press within 0.1 s restarts the wait, so at most one delayed focus is pending.
    pendingFocus_.Kill();
    // The callback holds a Ref instead of a bare this and checks it when it fires, in case the
    // field is gone by then.
    Ref<SuperInputField> self(this);
    // The press focuses a moment later, unless it turned into a drag of the list.
    pendingFocus_ = engine::TweenManager::Get().DelayedCall(0.1f, [self] {
        SuperInputField* f = self.get();
        if (!f || f->isOnDrag) return;
        // The finger may still be down when the timer fires. The flag makes OnSelect take the full
        // InputField path for a selection raised inside this call, which it would otherwise treat
        // as a fresh press.
        f->focusing_ = true;
        f->ActivateInputField();
        f->focusing_ = false;
    });
}

void SuperInputField::OnPointerClick(engine::PointerEventData&) {
    // The delayed press takes the focus, not the click.
}

void SuperInputField::OnSelect() {
    engine::InvokeEach(m_FocusDone);
    // Selected by a press (the pointer is down): the focus waits for the delayed press.
    const bool pressed = engine::Input::GetMouseButton(0) || engine::Input::touchCount() > 0;
    if (focusing_ || !pressed)
        InputField::OnSelect();
    else
        Selectable::OnSelect();
}

void SuperInputField::OnBeginDrag(engine::PointerEventData& eventData) {
    isOnDrag = true;
    // Both the waiting focus and one already taken are dropped, so the list scrolls without the
    // field being edited.
    pendingFocus_.Kill();
    if (engine::EventSystem* es = engine::EventSystem::current()) es->SetSelectedGameObject(nullptr);
    DeactivateInputField();
    if (engine::ScrollRect* s = scrollRect.get()) s->OnBeginDrag(eventData);
}

void SuperInputField::OnDrag(engine::PointerEventData& eventData) {
    if (engine::ScrollRect* s = scrollRect.get()) s->OnDrag(eventData);
}

void SuperInputField::OnEndDrag(engine::PointerEventData& eventData) {
    if (engine::ScrollRect* s = scrollRect.get()) s->OnEndDrag(eventData);
    isOnDrag = false;
}

void SuperInputField::Update() {
    // Sampled before the base update, which may itself react to Done and give up the focus.
    const bool wasFocused = isFocused();
    InputField::Update();
    // Once per Done of the keyboard while this field had the focus.
    if (wasFocused && engine::ScreenKeyboard::status() == engine::KeyboardStatus::Done &&
        doneFrame_ != engine::Time::frameCount()) {
        // The frame number stops a second Update in the same frame from reporting the same Done.
        doneFrame_ = engine::Time::frameCount();
        // Done is replaced before the callbacks run, so they see the new status and later frames
        // do not find the old one.
        engine::ScreenKeyboard::SetStatus(isFocused() ? engine::KeyboardStatus::Visible : engine::KeyboardStatus::LostFocus);
        engine::InvokeEach(m_TabDone);
    }
}

void SuperInputField::OnDestroy() {
    pendingFocus_.Kill();
    m_TabDone = {};
    m_FocusDone = {};
    InputField::OnDestroy();
}

const engine::TypeInfo& InputFieldEmojiRemover::StaticType() {
    static const engine::TypeInfo& type =
        engine::TypeInfo::Build<InputFieldEmojiRemover, engine::Behaviour>("InputFieldEmojiRemover");
    return type;
}

// For example, U+1F600 gives 0 while U+2764, a symbol inside the plane, passes unchanged.
char32_t InputFieldEmojiRemover::Validate(const std::string&, int, char32_t addedChar) {
    // What needs a surrogate pair in UTF-16 (emoji beyond the Basic Multilingual Plane).
    return addedChar > 0xFFFF ? 0 : addedChar;
}

void InputFieldEmojiRemover::Start() {
    // Assigns the field's validator, replacing one set earlier; without an InputField on the same
    // object nothing happens.
    if (engine::InputField* field = GetComponent<engine::InputField>()) field->onValidateInput = &Validate;
}
