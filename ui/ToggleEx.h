#pragma once
// The game's tab controls. ToggleEx sits next to a Toggle: on every change it swaps its
// children's sprites and objects and reports the tab's index (its object's name as a number)
// to callBack (on) or disAbleCallBack (off); a click plays clickSound. ToggleGroupEx gathers
// the ToggleEx children of a group and routes their reports to two handlers. ToggleTextEx
// recolours its labels and reports the index when on; it is set up by authored screens.
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/math/Color.h"
#include "engine/ui/Toggle.h"

namespace engine {
class Image;
class Text;
class RecordInfo;
}  // namespace engine

class ToggleEx : public engine::Behaviour, public engine::IPointerClickHandler {
    ENGINE_OBJECT(ToggleEx, engine::Behaviour)

public:
    struct ToggleChild {
        engine::Ref<engine::Image> image;
        engine::AssetRef highlightedSprite;
        engine::AssetRef disabledSprite;
        static const engine::RecordInfo& StaticRecord();
    };
    struct ToggleObjActive {
        engine::Ref<engine::GameObject> highlightedGo;
        engine::Ref<engine::GameObject> disabledGo;
        static const engine::RecordInfo& StaticRecord();
    };

    engine::Callback<int> callBack;
    engine::Callback<int> disAbleCallBack;
    std::string clickSound;
    std::vector<ToggleChild> children;
    std::vector<ToggleObjActive> childrenObj;

    // The toggle on this object, looked up on first use (scripts read it as _Toggle).
    engine::Toggle* toggle();
    void Init(engine::Callback<int> handler, engine::Callback<int> disableHandler);
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void Awake() override;
    void OnDestroy() override;
    // What a change to `on` does (also run once when the component is created).
    void OnValueChanged(bool on);
    // The object's name as a number, 0 when it is none.
    int Index() const;

private:
    engine::Ref<engine::Toggle> toggle_;
    bool subscribed_ = false;
};

class ToggleGroupEx : public engine::ToggleGroup {
    ENGINE_OBJECT(ToggleGroupEx, engine::ToggleGroup)

public:
    engine::Callback<int> callBack;
    engine::Callback<int> disAbleCallBack;
    std::vector<engine::Ref<ToggleEx>> ListItem;
    std::string clickSound;

    void Init(engine::Callback<int> handler, engine::Callback<int> disableHandler);
    void AddItem(engine::GameObject* go);
    void OnSelecteChanged(int index);
    void OnUnSelecteChanged(int index);
    // Outside 0 .. count - 1 every toggle goes off.
    void TurnOnToggle(int index);
    void OnDestroy() override;

private:
    void Adopt(ToggleEx* item);
};

class ToggleTextEx : public engine::Behaviour {
    ENGINE_OBJECT(ToggleTextEx, engine::Behaviour)

public:
    struct ToggleTextChild {
        engine::Ref<engine::Text> text;
        engine::Color highlightedColor = engine::Color::white();
        engine::Color disabledColor = engine::Color::white();
        static const engine::RecordInfo& StaticRecord();
    };
    engine::Callback<int> callBack;
    engine::Ref<engine::Toggle> toggle;
    std::vector<ToggleTextChild> children;

    void Init(engine::Callback<int> handler);
    void Awake() override;
    void OnDestroy() override;
    void OnValueChanged(bool on);

private:
    bool subscribed_ = false;
};
