/*
 * Exposes the interface classes to Lua and turns script functions into the C++ callbacks those
 * classes hold. BindUIExpand is the way in: it registers the types, then runs one binder per group
 * of classes on the same Lua state. A function assigned to a table view property is wrapped in a
 * lambda that calls it, and is kept beside that lambda as origin so the script can read it back.
 * Event listeners carry a key made from the function instead, which is how a later removal finds
 * them. Pointer events cross between C++ and Lua by value.
 */
#include "ui/UIBindings.h"

#include <string>

#include "core/GameHelper.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "script/Binding.h"
#include "script/LuaFunction.h"
#include "ui/ButtonEx.h"
#include "ui/EventTriggerListener.h"
#include "ui/GameHelperUI.h"
#include "ui/InputFieldEx.h"
#include "ui/PassUIEvent.h"
#include "ui/RichTextBindings.h"
#include "ui/TableView.h"
#include "ui/ToggleEx.h"
#include "ui/UIModule.h"
#include "ui/SmallComponentBindings.h"
#include "ui/UIWidgetBindings.h"
#include "ui/UnfixedTableView.h"

using UIExpand::TableView;
using UIExpand::TableViewCell;
using engine::Vector2;

namespace {

// The identity a Lua function's delegate entries share, so that removing f takes out what f added.
engine::CallbackKey KeyOf(const script::LuaFunction& f) {
    // Both halves matter: the function's pointer tells functions of one Lua state apart, and the
    // state's link keeps equal pointers from two states from matching. A function without a state
    // gets null for the first half.
    return engine::CallbackKey{f.L() ? static_cast<const void*>(script::detail::GetStateLink(f.L()).get()) : nullptr,
                               reinterpret_cast<std::uintptr_t>(f.Pointer())};
}

// A listener of an event trigger as a script gives it: the function receives a copy of the
// pointer event data (nil for the other event kinds), never a pointer into the event system.
EventTriggerListener::Action ActionOf(const script::LuaFunction& f) {
    // A nil function becomes an empty Action without a key, not a listener that would call
    // nothing.
    if (!f) return {};
    // The lambda holds its own copy of f, because the event can fire long after the script call
    // that registered it has returned. Two Actions made from one function hold different lambdas,
    // so the key is what makes them equal.
    return EventTriggerListener::Action(
        [f](engine::BaseEventData* data) {
            // One Action type serves pointer and other events, so the kind is found at run time.
            // Null data fails the cast too and ends in the call without arguments.
            if (auto* p = dynamic_cast<engine::PointerEventData*>(data))
                f.Call(*p);
            else
                f.Call();
        },
        KeyOf(f));
}

// Shared by the setters of the table view callbacks. Call is a struct with the members fn, which
// C++ invokes, and origin, which the property getter returns; make builds the lambda for fn, so
// each setter supplies just the argument list of its callback.
template <class Call, class Make>
void Assign(Call& call, const script::LuaFunction& f, Make make) {
    // Clearing comes before the nil test, so assigning nil from a script removes the old callback:
    // fn and origin both go back to their defaults. Testing first would leave the old function in
    // place.
    call = {};
    if (!f) return;
    call.fn = make(f);
    // Stored together with fn so that the two can't disagree; a script that reads the property
    // gets back the function it assigned, not a wrapper around it.
    call.origin = f;
}

// Builds a complete CellCall by value, which the setter then copies over the old one. A nil
// function gives an empty CellCall, and that is how a script unsets such a property.
TableView::CellCall CellCallOf(const script::LuaFunction& f) {
    TableView::CellCall c;
    Assign(c, f, [](script::LuaFunction fn) {
        return [fn](TableView* v, TableViewCell* cell) { fn.Call(v, cell); };
    });
    return c;
}

// The callback types scripts build from functions: UIExpand.TableView.CellCall(f) is f, checked.
int CheckedFunction(lua_State* L) {
    // C functions pass this test as well as Lua ones. Anything else, nil included, raises an
    // argument error in the script at the point where the callback is built, not later when it
    // would first be called.
    if (!lua_isfunction(L, 1)) script::detail::ArgTypeError(L, 1, "function");
    // Argument 1 is copied to the top of the stack because Lua takes results from there; with
    // extra arguments the top would otherwise be the last of them.
    lua_pushvalue(L, 1);
    return 1;
}


// Binds one CellCall member under its own C++ name, so renaming the member renames the property
// scripts use. It begins with Property and no dot, which lets it be chained as
// .CELL_CALL_PROPERTY(name). It fits members of type CellCall; callbacks with other arguments are
// bound by hand through Assign.
#define CELL_CALL_PROPERTY(name)                                                              \
    Property(                                                                                 \
        #name, [](const TableView& v) { return v.name.origin; },                              \
        [](TableView& v, script::LuaFunction f) { v.name = CellCallOf(f); })

void BindTableView(lua_State* L) {
    // UserData holds a LuaRef, so a script can hang a Lua value on a cell and get it back from the
    // same cell later; the C++ code here just passes it along.
    script::Class<TableViewCell>(L, "UIExpand.TableViewCell")
        .Method("InitRect", &TableViewCell::InitRect)
        .Method("GetIndex", &TableViewCell::GetIndex)
        .Method("SetIndex", &TableViewCell::SetIndex)
        .Method("SetHeight", &TableViewCell::SetHeight)
        .Method("GetHeight", &TableViewCell::GetHeight)
        .Method("SetOffsetY", &TableViewCell::SetOffsetY)
        .Method("GetCellSize", &TableViewCell::GetCellSize)
        .Property(
            "UserData", [](const TableViewCell& c) { return c.UserData; },
            [](TableViewCell& c, script::LuaRef v) { c.UserData = v; });

    // ReloadData is registered twice to give scripts both forms, with and without resetPos. The
    // drag handlers take the event by value and hand the view a reference to that copy, so
    // whatever a handler writes into the event doesn't reach the script's own object. liveCells
    // adds the cells in use to the freed ones: 8 used and 3 freed read as 11.
    script::Class<TableView>(L, "UIExpand.TableView")
        .Method("ReloadData", [](TableView& v) { v.ReloadData(); })
        .Method("ReloadData", [](TableView& v, bool resetPos) { v.ReloadData(resetPos); })
        .Method("ReloadCell", &TableView::ReloadCell)
        .Method("ReloadAllCell", &TableView::ReloadAllCell)
        .Method("RefreshAllUsedCell", &TableView::RefreshAllUsedCell)
        .Method("RemoveCell", &TableView::RemoveCell)
        .Method("SetPositionByIndex", &TableView::SetPositionByIndex)
        .Method("SetOffsetPercent", &TableView::SetOffsetPercent)
        .Method("CellSize", &TableView::CellSize)
        .Method("GetViewSize", &TableView::GetViewSize)
        .Method("IndexFromOffset", [](const TableView& v, float offset) { return v.IndexFromOffset(offset); })
        .Method("OffsetFromIndex", &TableView::OffsetFromIndex)
        .Method("CellAtIndex", &TableView::CellAtIndex)
        .Method("GetAllUsedCells", &TableView::GetAllUsedCells)
        .Method("OnBeginDrag", [](TableView& v, engine::PointerEventData e) { v.OnBeginDrag(e); })
        .Method("OnDrag", [](TableView& v, engine::PointerEventData e) { v.OnDrag(e); })
        .Method("OnEndDrag", [](TableView& v, engine::PointerEventData e) { v.OnEndDrag(e); })
        // What the view has made so far, for screens that show it.
        .Property("cellsCreated", &TableView::cellsCreated)
        .Property("liveCells", [](const TableView& v) { return static_cast<int>(v.mCellsUsed.size() + v.mCellsFreed.size()); })
        .CELL_CALL_PROPERTY(cellCreateCall)
        .CELL_CALL_PROPERTY(cellUpdateCall)
        .CELL_CALL_PROPERTY(refreshCall)
        .CELL_CALL_PROPERTY(moveCall)
        .CELL_CALL_PROPERTY(moveCellCall)
        .Property(
            "getCellSizeCall", [](const TableView& v) { return v.getCellSizeCall.origin; },
            [](TableView& v, script::LuaFunction f) {
                // This callback has to answer, so it uses Invoke with a result type where the
                // others use Call: the script's return value is converted to a Vector2 and becomes
                // the size of cell i.
                Assign(v.getCellSizeCall, f, [](script::LuaFunction fn) {
                    return [fn](int i, TableViewCell* cell) { return fn.Invoke<Vector2>(i, cell); };
                });
            })
        .Property(
            "rollCellsCall", [](const TableView& v) { return v.rollCellsCall.origin; },
            [](TableView& v, script::LuaFunction f) {
                Assign(v.rollCellsCall, f, [](script::LuaFunction fn) { return [fn](int i) { fn.Call(i); }; });
            })
        .Property(
            "headerRefreshing", [](const TableView& v) { return v.headerRefreshing.origin; },
            [](TableView& v, script::LuaFunction f) {
                // The script receives two arguments, the float y and the flag refresh, in that
                // order. The footer callback below has the same shape, so one Lua function can
                // serve both.
                Assign(v.headerRefreshing, f,
                       [](script::LuaFunction fn) { return [fn](float y, bool refresh) { fn.Call(y, refresh); }; });
            })
        .Property(
            "footerRefreshing", [](const TableView& v) { return v.footerRefreshing.origin; },
            [](TableView& v, script::LuaFunction f) {
                Assign(v.footerRefreshing, f,
                       [](script::LuaFunction fn) { return [fn](float y, bool refresh) { fn.Call(y, refresh); }; });
            });
    // Run after the class is bound, with the same owner name, so these names sit in the table
    // scripts already use for the class. The four differ in name alone: each is the same
    // CheckedFunction and none checks the arguments a callback will get.
    AddCallbackTypes(L, "UIExpand.TableView", {"CellCall", "SizeCall", "MoveCellCall", "OffsetCall"});
}

// The counterpart of CellCallOf for the other view type. The first argument is an UnfixedTableView
// here, so the struct and the lambda differ even though the Lua side looks alike; it writes into
// the given call in place instead of returning a new one.
void UnfixedCellCall(UIExpand::UnfixedTableView::CellCall& call, const script::LuaFunction& f) {
    Assign(call, f, [](script::LuaFunction fn) {
        return [fn](UIExpand::UnfixedTableView* v, TableViewCell* cell) { fn.Call(v, cell); };
    });
}

void BindUnfixed(lua_State* L) {
    using UIExpand::NestedTableView;
    using UIExpand::UnfixedTableView;
    script::Class<UnfixedTableView>(L, "UIExpand.UnfixedTableView")
        .Method("ReloadData", &UnfixedTableView::ReloadData)
        .Method("ReloadCell", &UnfixedTableView::ReloadCell)
        .Method("RefreshCell", &UnfixedTableView::RefreshCell)
        .Method("RefreshAllCell", &UnfixedTableView::RefreshAllCell)
        .Method("GetViewSize", &UnfixedTableView::GetViewSize)
        .Method("GetBottomCell", &UnfixedTableView::GetBottomCell)
        .Method("AddCellToEnd", &UnfixedTableView::AddCellToEnd)
        .Method("RemoveCell", &UnfixedTableView::RemoveCell)
        .Method("CellAtIndex", &UnfixedTableView::CellAtIndex)
        .Property(
            "cellCreateCall", [](const UnfixedTableView& v) { return v.cellCreateCall.origin; },
            [](UnfixedTableView& v, script::LuaFunction f) { UnfixedCellCall(v.cellCreateCall, f); })
        .Property(
            "cellRefreshCall", [](const UnfixedTableView& v) { return v.cellRefreshCall.origin; },
            [](UnfixedTableView& v, script::LuaFunction f) { UnfixedCellCall(v.cellRefreshCall, f); });
    script::Enum<UnfixedTableView::CreateSequence>(L, "UIExpand.UnfixedTableView.CreateSequence");
    AddCallbackTypes(L, "UIExpand.UnfixedTableView", {"CellCall"});

    // The two references are set differently. tableViewRoot goes through SetTableViewRoot, so
    // assigning the property does the same as calling the method, while thisScrollRect is stored
    // directly. Both getters unwrap the Ref and return the plain object pointer.
    script::Class<NestedTableView>(L, "UIExpand.NestedTableView")
        .Method("SetTableViewRoot", &NestedTableView::SetTableViewRoot)
        .Property(
            "tableViewRoot", [](const NestedTableView& n) { return n.tableViewRoot.get(); },
            [](NestedTableView& n, TableView* t) { n.SetTableViewRoot(t); })
        .Field("thisIsUpAndDown", &NestedTableView::thisIsUpAndDown)
        .Property(
            "thisScrollRect", [](const NestedTableView& n) { return n.thisScrollRect.get(); },
            [](NestedTableView& n, engine::ScrollRect* s) { n.thisScrollRect = engine::Ref<engine::ScrollRect>(s); });
}

void BindButtons(lua_State* L) {
    script::Class<ButtonEx>(L, "ButtonEx")
        .Method("SetScale", &ButtonEx::SetScale)
        .Method("AddClickEvent", &ButtonEx::AddClickEvent)
        .Method("AddPointerDownUpEvent", &ButtonEx::AddPointerDownUpEvent)
        .Method("AddPointerClickEvent", &ButtonEx::AddPointerClickEvent)
        .Method("OnPointerClick", [](ButtonEx& b, engine::PointerEventData e) { b.OnPointerClick(e); })
        .Method("OnPointerDown", [](ButtonEx& b, engine::PointerEventData e) { b.OnPointerDown(e); })
        .Method("OnPointerUp", [](ButtonEx& b, engine::PointerEventData e) { b.OnPointerUp(e); });

    // Unlike the listeners below, the three drag functions are passed without a key or an origin,
    // so a script can't read them back through this binding.
    script::Class<DragButtonEx>(L, "DragButtonEx")
        .Method("AddDragEvent",
                [](DragButtonEx& b, script::LuaFunction begin, script::LuaFunction drag, script::LuaFunction end) {
                    // Turns one script function into a dragEvent. The function gets a copy of the
                    // pointer event and its result is read as a bool, which is handed back to the
                    // button as the callback's answer.
                    auto wrap = [](script::LuaFunction fn) -> DragButtonEx::dragEvent {
                        // A script may pass nil for a stage it doesn't care about; that stage
                        // becomes an empty dragEvent, which the button can tell from a real one.
                        if (!fn) return {};
                        return [fn](engine::PointerEventData* e) { return fn.Invoke<bool>(*e); };
                    };
                    b.AddDragEvent(wrap(begin), wrap(drag), wrap(end));
                })
        .Method("OnPointerClick", [](DragButtonEx& b, engine::PointerEventData e) { b.OnPointerClick(e); })
        .Method("OnBeginDrag", [](DragButtonEx& b, engine::PointerEventData e) { b.OnBeginDrag(e); })
        .Method("OnDrag", [](DragButtonEx& b, engine::PointerEventData e) { b.OnDrag(e); })
        .Method("OnEndDrag", [](DragButtonEx& b, engine::PointerEventData e) { b.OnEndDrag(e); });
    AddCallbackTypes(L, "DragButtonEx", {"dragEvent"});
}

void BindToggles(lua_State* L) {
    // clickSound, children and childrenObj are described.
    script::Class<ToggleEx>(L, "ToggleEx")
        .Method("Init", &ToggleEx::Init)
        .Method("OnPointerClick", [](ToggleEx& t, engine::PointerEventData e) { t.OnPointerClick(e); })
        .Property("_Toggle", [](ToggleEx& t) { return t.toggle(); });
    // OnSelecteChanged and OnUnSelecteChanged are the group's own report handlers, exposed so that
    // a script can send a report itself. The spelling is part of the script interface: correcting
    // it here would break scripts that call these names.
    script::Class<ToggleGroupEx>(L, "ToggleGroupEx")
        .Method("Init", &ToggleGroupEx::Init)
        .Method("AddItem", &ToggleGroupEx::AddItem)
        .Method("OnSelecteChanged", &ToggleGroupEx::OnSelecteChanged)
        .Method("OnUnSelecteChanged", &ToggleGroupEx::OnUnSelecteChanged)
        .Method("TurnOnToggle", &ToggleGroupEx::TurnOnToggle);
}

void BindInputFields(lua_State* L) {
    script::Class<InputFieldEx>(L, "InputFieldEx")
        .Method("SetActivateInputFieldCallBack", &InputFieldEx::SetActivateInputFieldCallBack)
        .Method("SetInvalidInputFieldCallBack", &InputFieldEx::SetInvalidInputFieldCallBack)
        .Method("OnSelect", &InputFieldEx::OnSelect)
        .Method("OnDeselect", &InputFieldEx::OnDeselect);
}

void BindListeners(lua_State* L) {
    using E = EventTriggerListener;
    using F = const script::LuaFunction&;
    // Plain values are bound as fields, while the three object references are properties with a
    // getter and no setter. A listener works on its own copy, so assigning a field there doesn't
    // alter the event the event system is handling.
    script::Class<engine::PointerEventData>(L, "PointerEventData")
        .Field("pointerId", &engine::PointerEventData::pointerId)
        .Field("position", &engine::PointerEventData::position)
        .Field("delta", &engine::PointerEventData::delta)
        .Field("pressPosition", &engine::PointerEventData::pressPosition)
        .Field("scrollDelta", &engine::PointerEventData::scrollDelta)
        .Field("button", &engine::PointerEventData::button)
        .Field("clickCount", &engine::PointerEventData::clickCount)
        .Field("clickTime", &engine::PointerEventData::clickTime)
        .Field("eligibleForClick", &engine::PointerEventData::eligibleForClick)
        .Field("dragging", &engine::PointerEventData::dragging)
        .Property("pointerEnter", [](const engine::PointerEventData& e) { return e.pointerEnter.get(); })
        .Property("pointerPress", [](const engine::PointerEventData& e) { return e.pointerPress.get(); })
        .Property("pointerDrag", [](const engine::PointerEventData& e) { return e.pointerDrag.get(); });
    script::Class<engine::EventTrigger>(L, "EventTrigger");
    // AddEvent and RemoveEvent each wrap the function in a new Action, and the two match through
    // the key from KeyOf. A script must therefore pass the same function value to both: a second
    // closure created from the same source text is another function and removes nothing.
    script::Class<E>(L, "EventTriggerListener")
        .StaticMethod("Get", &E::Get)
        .StaticMethod("Del", &E::Del)
        .StaticMethod("AddEvent", [](engine::GameObject* go, engine::EventTriggerType t, F f) { E::AddEvent(go, t, ActionOf(f)); })
        .StaticMethod("RemoveEvent",
                      [](engine::GameObject* go, engine::EventTriggerType t, F f) { E::RemoveEvent(go, t, ActionOf(f)); })
        .StaticMethod("RemoveAllEvent", &E::RemoveAllEvent)
        .StaticMethod("AddClickEvent", [](engine::GameObject* go, F f) { E::AddClickEvent(go, ActionOf(f)); })
        .StaticMethod("AddDoubleClickEvent", [](engine::GameObject* go, F f) { E::AddDoubleClickEvent(go, ActionOf(f)); })
        .StaticField("lastTime", &E::lastTime)
        .StaticField("lastPos", &E::lastPos);

    using P = PassUIEvent;
    using D = engine::PointerEventData;
    // Each Pass method takes the event by value and gives C++ the address of that copy, which
    // lives until the call returns. OnFirstExecute is declared as a Callback<int>, so the
    // conversion from a Lua function happens in the binding layer and not through ActionOf.
    script::Class<P>(L, "PassUIEvent")
        .StaticProperty("Instance", [] { return P::Instance(); })
        .Property("OnFirstExecute", [](const P& p) { return p.onFirstExecute; },
                  [](P& p, engine::Callback<int> f) { p.onFirstExecute = f; })
        .Method("PassClickEvent", [](P& p, D d) { return p.PassClickEvent(&d); })
        .Method("PassPointerDownEvent", [](P& p, D d) { return p.PassPointerDownEvent(&d); })
        .Method("PassPointerUpEvent", [](P& p, D d) { return p.PassPointerUpEvent(&d); })
        .Method("PassBeginDragEvent", [](P& p, D d) { return p.PassBeginDragEvent(&d); })
        .Method("PassDragEvent", [](P& p, D d) { return p.PassDragEvent(&d); })
        .Method("PassEndDragEvent", [](P& p, D d) { return p.PassEndDragEvent(&d); });

    // The two forms of IsPointerOverUIObject are told apart by their arguments: none, or a canvas
    // and a point. Lambdas are used for them because the address of an overloaded function would
    // be ambiguous.
    script::Class<GameHelper>(L, "GameHelper")
        .StaticMethod("IsPointerOverUIObject", [] { return GameHelperUI::IsPointerOverUIObject(); })
        .StaticMethod("IsPointerOverUIObject",
                      [](engine::Canvas* canvas, Vector2 p) { return GameHelperUI::IsPointerOverUIObject(canvas, p); })
        .StaticMethod("SetRaycastTarget", &GameHelperUI::SetRaycastTarget)
        .StaticMethod("ForceRebuildLayoutImmediate", &GameHelperUI::ForceRebuildLayoutImmediate)
        // Both give the function back, so a script can keep it for RemoveEvent.
        .StaticMethod("RegCall",
                      [](engine::GameObject* go, script::LuaFunction f) {
                          // The listener is registered under the key of f, so the function
                          // returned on the next line is the one RemoveEvent needs. This helps
                          // most with a function written inline in the call, which the script has
                          // no other handle on.
                          GameHelperUI::RegCall(go, ActionOf(f));
                          return f;
                      })
        .StaticMethod("RegTriggerTypeCall", [](engine::GameObject* go, engine::EventTriggerType t, script::LuaFunction f) {
            GameHelperUI::RegTriggerTypeCall(go, t, ActionOf(f));
            return f;
        });
}

}  // namespace

void AddCallbackTypes(lua_State* L, const char* owner, std::initializer_list<const char*> names) {
    // Leaves the class table on top of the stack, where the loop expects it and the final pop
    // takes it off, so the caller's stack height is unchanged.
    script::PushNamespace(L, owner);
    for (const char* name : names) {
        lua_pushstring(L, name);
        lua_pushcfunction(L, &CheckedFunction);
        // With the name and the function pushed, the table is third from the top, hence -3. The
        // raw set removes those two and bypasses any __newindex on the table, so each round starts
        // with the table on top again.
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void BindUIExpand(lua_State* L) {
    // Comes first so that the component types are registered before the binders that refer to them
    // run.
    RegisterUIExpandTypes();
    BindTableView(L);
    BindUnfixed(L);
    BindButtons(L);
    BindToggles(L);
    BindInputFields(L);
    BindListeners(L);
    BindRichText(L);
    BindUIWidgets(L);
    BindSmallComponents(L);
}
