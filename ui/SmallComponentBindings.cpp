#include "ui/SmallComponentBindings.h"

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "script/Binding.h"
#include "ui/UIBindings.h"
#include "ui/UIMask.h"

using UIExpand::UIMask;

void BindSmallComponents(lua_State* L) {
    // orignCamera, uiCamera and targetRectTransform are described.
    script::Class<UIMask>(L, "UIExpand.UIMask")
        .Method("IsRaycastLocationValid",
                [](UIMask& m, engine::Vector2 sp, engine::Camera* eventCamera) {
                    return m.IsRaycastLocationValid(sp, eventCamera);
                })
        .Property(
            "clickEventFun", [](const UIMask& m) { return m.clickEventFun; },
            [](UIMask& m, UIMask::eventFun f) { m.clickEventFun = f; });
    AddCallbackTypes(L, "UIExpand.UIMask", {"eventFun"});
}
