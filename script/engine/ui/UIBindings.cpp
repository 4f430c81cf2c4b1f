// The interface classes as scripts see them. Their described members (anchorMin, color,
// fillAmount, text, interactable, ...) are properties already, through the engine objects'
// metatables; this file names the classes, adds what is not a plain property (methods,
// object-valued getters, the click event) and the enumerations those members take.
#include "script/engine/EngineBinders.h"

#include <stdexcept>
#include <string>

#include "engine/core/Callback.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/log/Debug.h"
#include "engine/ui/Button.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Raycasting.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UITypes.h"
#include "script/Binding.h"
#include "script/engine/ui/UIBindingParts.h"

namespace script {
namespace {

using engine::Button;
using engine::Canvas;
using engine::Graphic;
using engine::RectTransform;
using engine::Vector3;

// An interface event as a script holds it: the object that owns the event, by handle, so
// that a kept `button.onClick` whose button has gone is a clear error and never a dangling
// pointer. Listeners stay with the event, not with this handle.
struct UIEventHandle {
    engine::Ref<engine::Object> owner;
    engine::UIEvent* (*event)(engine::Object&) = nullptr;
    const char* ownerClass = "object";

    engine::UIEvent& Get() const {
        engine::Object* o = owner.get();
        if (!o || !event) throw std::runtime_error(std::string("the ") + ownerClass + " has been destroyed");
        return *event(*o);
    }
};

UIEventHandle ClickEvent(Button& b) {
    return UIEventHandle{engine::Ref<engine::Object>(&b),
                         [](engine::Object& o) { return &static_cast<Button&>(o).onClick(); }, "Button"};
}

// An event with a value (an input field's text, a scroll view's position), held like
// UIEventHandle: by the owning component's handle.
template <class Owner, class Arg>
struct UIValueEventHandle {
    engine::Ref<Owner> owner;
    engine::Callback<Arg>& (Owner::*event)() = nullptr;

    engine::Callback<Arg>& Get() const {
        Owner* f = owner.get();
        if (!f || !event) throw std::runtime_error(std::string("the ") + Owner::StaticType().name() + " has been destroyed");
        return (f->*event)();
    }
};
using UIStringEventHandle = UIValueEventHandle<engine::InputField, std::string>;
using UIVector2EventHandle = UIValueEventHandle<engine::ScrollRect, engine::Vector2>;
using UIBoolEventHandle = UIValueEventHandle<engine::Toggle, bool>;

UIBoolEventHandle ToggleChangedEvent(engine::Toggle& t) {
    return {engine::Ref<engine::Toggle>(&t), &engine::Toggle::onValueChanged};
}

UIVector2EventHandle ScrollChangedEvent(engine::ScrollRect& s) {
    return {engine::Ref<engine::ScrollRect>(&s), &engine::ScrollRect::onValueChanged};
}

UIStringEventHandle ValueChangedEvent(engine::InputField& f) {
    return {engine::Ref<engine::InputField>(&f), &engine::InputField::onValueChanged};
}
UIStringEventHandle EndEditEvent(engine::InputField& f) {
    return {engine::Ref<engine::InputField>(&f), &engine::InputField::onEndEdit};
}

// Event handles are values made on each read: two handles of one event of one object compare equal.
template <class Handle>
void SetHandleEquality(lua_State* L) {
    Stack<Handle>::Push(L, Handle{});
    if (lua_getmetatable(L, -1)) {
        lua_pushcfunction(L, [](lua_State* S) -> int {
            const Handle* a = Stack<Handle*>::Get(S, 1);
            const Handle* b = Stack<Handle*>::Get(S, 2);
            lua_pushboolean(S, a && b && a->event == b->event && a->owner && a->owner == b->owner);
            return 1;
        });
        lua_setfield(L, -2, "__eq");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// A mesh as a canvas graphic shows it: a missing colour list is white, missing uvs zero.
engine::UIMesh CanvasMeshOf(const engine::Mesh& mesh) {
    engine::UIMesh out;
    const auto& pos = mesh.vertices();
    const auto& colors = mesh.colors();
    const auto& uv = mesh.uv();
    out.vertices.resize(pos.size());
    for (std::size_t i = 0; i < pos.size(); ++i) {
        engine::UIVertex& v = out.vertices[i];
        v.position = pos[i];
        if (i < colors.size()) v.color = colors[i];
        if (i < uv.size()) v.uv0 = uv[i];
    }
    out.indices = mesh.triangles();
    return out;
}

// rt:GetWorldCorners() gives a new array of four Vector3 (bottom-left, top-left, top-right,
// bottom-right); rt:GetWorldCorners(t) fills t[1..4] and gives t back, for a script that
// reuses one table.
template <bool World>
int Corners(lua_State* L) {
    RectTransform* rt = detail::Self<RectTransform>(L);
    Vector3 corners[4];
    if constexpr (World)
        rt->GetWorldCorners(corners);
    else
        rt->GetLocalCorners(corners);
    if (lua_istable(L, 2))
        lua_pushvalue(L, 2);
    else if (lua_isnoneornil(L, 2))
        lua_createtable(L, 4, 0);
    else
        detail::ArgTypeError(L, 2, "table");
    for (int i = 0; i < 4; ++i) {
        Stack<Vector3>::Push(L, corners[i]);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

void BindEvent(lua_State* L) {
    Class<UIEventHandle>(L, "UIEvent")
        .Method("AddListener",
                [](UIEventHandle& h, engine::Callback<> listener) {
                    engine::UIEvent& e = h.Get();
                    // A misspelt function name arrives as nil: say so rather than add nothing.
                    if (listener.empty()) {
                        engine::Debug::LogWarning("UIEvent.AddListener: no function given (nil)");
                        return;
                    }
                    e.AddListener(listener);
                })
        .Method("RemoveListener", [](UIEventHandle& h, engine::Callback<> listener) { h.Get().RemoveListener(listener); })
        .Method("RemoveAllListeners", [](UIEventHandle& h) { h.Get().RemoveAllListeners(); })
        // A failing listener is logged and the others still run, as on a click.
        .Method("Invoke", [](UIEventHandle& h) { h.Get().Invoke(); })
        .Method("GetListenerCount", [](UIEventHandle& h) { return static_cast<int>(h.Get().GetListenerCount()); });

    // Each read of button.onClick is a new handle; handles of one event compare equal.
    SetHandleEquality<UIEventHandle>(L);
}

template <class Handle, class Arg>
void BindValueEvent(lua_State* L, const char* name) {
    // One per handle type, so the listener lambdas stay captureless.
    static std::string nilWarning;
    nilWarning = std::string(name) + ".AddListener: no function given (nil)";
    Class<Handle>(L, name)
        .Method("AddListener",
                [](Handle& h, engine::Callback<Arg> listener) {
                    engine::Callback<Arg>& e = h.Get();
                    if (listener.empty()) {
                        engine::Debug::LogWarning(nilWarning);
                        return;
                    }
                    e.Add(listener);
                })
        .Method("RemoveListener", [](Handle& h, engine::Callback<Arg> listener) { h.Get().Remove(listener); })
        .Method("RemoveAllListeners", [](Handle& h) { h.Get().Clear(); })
        .Method("Invoke", [](Handle& h, Arg value) { engine::InvokeEach(h.Get(), value); })
        .Method("GetListenerCount", [](Handle& h) { return static_cast<int>(h.Get().size()); });

    SetHandleEquality<Handle>(L);
}

void BindClasses(lua_State* L) {
    // Bases before the classes that derive from them, so each class chains to its base's
    // named class (Image answers Graphic's members, RectTransform answers Transform's).
    Class<RectTransform>(L, "RectTransform")
        .Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors)
        .Method("SetInsetAndSizeFromParentEdge", &RectTransform::SetInsetAndSizeFromParentEdge)
        .RawMethod("GetWorldCorners", &Corners<true>)
        .RawMethod("GetLocalCorners", &Corners<false>);

    Class<Canvas>(L, "Canvas")
        .Property("rootCanvas", &Canvas::rootCanvas)
        .StaticMethod("ForceUpdateCanvases", [] { Canvas::ForceUpdateCanvases(); });

    Class<Graphic>(L, "Graphic")
        .Property("rectTransform", &Graphic::rectTransform)
        .Property("canvas", &Graphic::canvas)
        .Property("canvasRenderer", [](const Graphic& g) { return engine::CanvasRenderer::Of(g); })
        .Method("SetAllDirty", &Graphic::SetAllDirty)
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .Method("SetMaterialDirty", &Graphic::SetMaterialDirty);
    // maskable is described.
    Class<engine::MaskableGraphic>(L, "MaskableGraphic")
        .Method("RecalculateClipping", &engine::MaskableGraphic::RecalculateClipping)
        .Method("RecalculateMasking", &engine::MaskableGraphic::RecalculateMasking);
    // cull is described.
    Class<engine::CanvasRenderer>(L, "CanvasRenderer")
        .Method("SetMesh",
                [](engine::CanvasRenderer& r, const engine::Mesh* mesh) {
                    if (mesh)
                        r.SetMesh(CanvasMeshOf(*mesh));
                    else
                        r.Clear();
                })
        .Method("Clear", &engine::CanvasRenderer::Clear)
        .Method("GetColor", &engine::CanvasRenderer::GetColor)
        .Method("SetColor", &engine::CanvasRenderer::SetColor)
        .Method("GetAlpha", &engine::CanvasRenderer::GetAlpha)
        .Method("SetAlpha", &engine::CanvasRenderer::SetAlpha);
    Class<engine::Image>(L, "Image")
        .Property("pixelsPerUnit", &engine::Image::pixelsPerUnit)
        .Method("SetNativeSize", &engine::Image::SetNativeSize);
    Class<engine::Text>(L, "Text");

    Class<engine::Selectable>(L, "Selectable")
        .Method("IsInteractable", &engine::Selectable::IsInteractable)
        .Property("currentSelectionState", &engine::Selectable::currentSelectionState);
    Class<engine::GraphicRaycaster>(L, "GraphicRaycaster");
    Class<engine::RectMask2D>(L, "RectMask2D");
    Class<engine::Mask>(L, "Mask").Method("MaskEnabled", &engine::Mask::MaskEnabled);
    // content, viewport, movementType, velocity, the normalized positions ... are described.
    Class<engine::ScrollRect>(L, "ScrollRect")
        .Property("onValueChanged", &ScrollChangedEvent)
        .Method("StopMovement", &engine::ScrollRect::StopMovement)
        .Property("isDragging", &engine::ScrollRect::isDragging);
    // isOn, group and graphic are described.
    Class<engine::Toggle>(L, "Toggle")
        .Property("onValueChanged", &ToggleChangedEvent)
        .Method("SetIsOnWithoutNotify", &engine::Toggle::SetIsOnWithoutNotify);
    Class<engine::ToggleGroup>(L, "ToggleGroup")
        .Method("SetAllTogglesOff", [](engine::ToggleGroup& g) { g.SetAllTogglesOff(); })
        .Method("NotifyToggleOn", [](engine::ToggleGroup& g, engine::Toggle* t) { g.NotifyToggleOn(t); })
        .Method("AnyTogglesOn", &engine::ToggleGroup::AnyTogglesOn)
        .Method("ActiveToggles", &engine::ToggleGroup::ActiveToggles);
    Class<Button>(L, "Button")
        .Property("onClick", &ClickEvent)
        // What a click does: runs onClick when interactable, active and enabled.
        .Method("Press", &Button::Press);
    // text, characterLimit, textComponent and isFocused come from the description.
    Class<engine::InputField>(L, "InputField")
        .Property("onValueChanged", &ValueChangedEvent)
        .Property("onEndEdit", &EndEditEvent)
        .Method("ActivateInputField", &engine::InputField::ActivateInputField)
        .Method("DeactivateInputField", &engine::InputField::DeactivateInputField);

    // What a paste inserts, and the on-screen keyboard stand-in's status.
    Class<engine::Clipboard>(L, "Clipboard")
        .StaticProperty("text", [] { return engine::Clipboard::text(); },
                        [](const std::string& text) { engine::Clipboard::SetText(text); });
    Class<engine::ScreenKeyboard>(L, "ScreenKeyboard").StaticProperty("status", [] { return engine::ScreenKeyboard::status(); });

    Class<engine::EventSystem>(L, "EventSystem")
        .StaticProperty("current", [] { return engine::EventSystem::current(); },
                        [](engine::EventSystem* system) { engine::EventSystem::SetCurrent(system); })
        .Method("SetSelectedGameObject", &engine::EventSystem::SetSelectedGameObject)
        // The objects whose graphics are under a screen point, topmost first.
        .Method("RaycastAll",
                [](engine::EventSystem& es, engine::Vector2 screenPosition) {
                    std::vector<engine::GameObject*> out;
                    for (const engine::RaycastResult& hit : es.RaycastAll(screenPosition))
                        if (hit.gameObject) out.push_back(hit.gameObject.get());
                    return out;
                })
        .Method("IsPointerOverGameObject", &engine::EventSystem::IsPointerOverGameObject);
}

void BindEnums(lua_State* L) {
    Enum<engine::RenderMode>(L, "RenderMode");
    Enum<engine::EventTriggerType>(L, "EventTriggerType");
    Enum<engine::ScrollRect::MovementType>(L, "ScrollRect.MovementType");
    Enum<engine::SelectionState>(L, "Selectable.SelectionState");
    Enum<engine::KeyboardStatus>(L, "ScreenKeyboard.Status");
    Enum<engine::PointerInputButton>(L, "PointerEventData.InputButton");
    Enum<engine::RectTransform::Axis>(L, "RectTransform.Axis");
    Enum<engine::RectTransform::Edge>(L, "RectTransform.Edge");
    Enum<engine::Image::Type>(L, "Image.Type");
    Enum<engine::Image::FillMethod>(L, "Image.FillMethod");
    // The values fillOrigin takes, by fill method (an integer in the engine: described here only).
    Enum(L, "Image.OriginHorizontal", {{"Left", 0}, {"Right", 1}});
    Enum(L, "Image.OriginVertical", {{"Bottom", 0}, {"Top", 1}});
    Enum(L, "Image.Origin90", {{"BottomLeft", 0}, {"TopLeft", 1}, {"TopRight", 2}, {"BottomRight", 3}});
    Enum(L, "Image.Origin180", {{"Bottom", 0}, {"Left", 1}, {"Top", 2}, {"Right", 3}});
    Enum(L, "Image.Origin360", {{"Bottom", 0}, {"Right", 1}, {"Top", 2}, {"Left", 3}});
    Enum<engine::TextAnchor>(L, "TextAnchor");
    Enum<engine::FontStyle>(L, "FontStyle");
    Enum<engine::HorizontalWrapMode>(L, "HorizontalWrapMode");
    Enum<engine::VerticalWrapMode>(L, "VerticalWrapMode");
}

}  // namespace

void BindUI(lua_State* L) {
    engine::RegisterUITypes();
    BindEvent(L);
    BindValueEvent<UIStringEventHandle, std::string>(L, "UIStringEvent");
    BindValueEvent<UIVector2EventHandle, engine::Vector2>(L, "UIVector2Event");
    BindValueEvent<UIBoolEventHandle, bool>(L, "UIBoolEvent");
    BindClasses(L);
    BindEnums(L);  // after the classes: Image.Type lives in the Image class table
    BindUILayout(L);
    BindUIText(L);
}

}  // namespace script
