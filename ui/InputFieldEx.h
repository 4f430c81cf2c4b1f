#pragma once
// The game's input fields. InputFieldEx tells scripts when it is selected and deselected.
// SuperInputField sits in a scroll view: a press focuses it only 0.1 s later and only if no drag
// began meanwhile, drags go to the scroll view, and a Done from the on-screen keyboard while
// focused raises onTabDone. InputFieldEmojiRemover keeps characters beyond U+FFFF out of the
// field on its object. The last two are set up by authored screens.
#include "engine/core/Callback.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/InputField.h"

namespace engine {
class ScrollRect;
}

class InputFieldEx : public engine::InputField {
    ENGINE_OBJECT(InputFieldEx, engine::InputField)

public:
    engine::Callback<> activateInputField;
    engine::Callback<> InvalidInputField;

    void SetActivateInputFieldCallBack(engine::Callback<> callback) { activateInputField = std::move(callback); }
    void SetInvalidInputFieldCallBack(engine::Callback<> callback) { InvalidInputField = std::move(callback); }
    void OnSelect() override;
    void OnDeselect() override;
    void OnDestroy() override;
};

// (Selectable already hears the press.)
class SuperInputField : public engine::InputField,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
    ENGINE_OBJECT(SuperInputField, engine::InputField)

public:
    engine::Callback<> m_TabDone;    // onTabDone
    engine::Callback<> m_FocusDone;  // onFocusDone
    engine::Ref<engine::ScrollRect> scrollRect;
    bool isOnDrag = false;

    void Awake() override;
    void Update() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnSelect() override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;
    void OnDestroy() override;

private:
    engine::Tween pendingFocus_;
    bool focusing_ = false;  // the delayed press is taking the focus
    int doneFrame_ = -1;
};

class InputFieldEmojiRemover : public engine::Behaviour {
    ENGINE_OBJECT(InputFieldEmojiRemover, engine::Behaviour)

public:
    void Start() override;
    // 0 (rejected) for a character past U+FFFF, the character otherwise.
    static char32_t Validate(const std::string& text, int charIndex, char32_t addedChar);
};
