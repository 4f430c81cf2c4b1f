/*
 * Makes the link label, its click event, the sprite graphic and three text helpers callable from
 * Lua. Many entries bind a C++ function directly; lambdas stand in where a handle must be resolved
 * or an argument passed on in another form. The click event is exposed through HrefClickHandle,
 * which looks its label up again on each call.
 */
#include "ui/RichTextBindings.h"

#include <stdexcept>
#include <string>

#include "core/GameHelper.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "script/Binding.h"
#include "ui/GameHelperText.h"
#include "ui/MixText.h"

using UIExpand::MixText;
using UIExpand::SpriteGraphic;

namespace {

// label.onHrefClick as a script holds it: the label by handle, so a kept event of a destroyed
// label is a clear error, never a dangling pointer.
struct HrefClickHandle {
    engine::Ref<MixText> owner;
    // The reference is used within one call and not kept, since only owner can tell whether the
    // label still exists.
    MixText::HrefClickEvent& Get() const {
        MixText* m = owner.get();
        if (!m) throw std::runtime_error("the UIExpand.MixText has been destroyed");
        return m->onHrefClick();
    }
};

}  // namespace

void BindRichText(lua_State* L) {
    script::Class<HrefClickHandle>(L, "UIExpand.MixText.HrefClickEvent")
        .Method("AddListener", [](HrefClickHandle& h, engine::Callback<std::string> f) { h.Get().Add(f); })
        .Method("RemoveListener", [](HrefClickHandle& h, engine::Callback<std::string> f) { h.Get().Remove(f); })
        .Method("RemoveAllListeners", [](HrefClickHandle& h) { h.Get().Clear(); })
        .Method("Invoke", [](HrefClickHandle& h, std::string target) { h.Get().Invoke(target); });
    // Each read of onHrefClick makes a new handle on the same label's event, so a script may add a
    // listener through one handle and remove it through another.
    script::Class<MixText>(L, "UIExpand.MixText")
        .Property("onHrefClick", [](MixText& m) { return HrefClickHandle{engine::Ref<MixText>(&m)}; })
        .Method("SetVerticesDirtyMy", &MixText::SetVerticesDirtyMy)
        .Method("ForceUpdate", &MixText::ForceUpdate)
        .Method("OnPointerClick", [](MixText& m, engine::PointerEventData e) { m.OnPointerClick(e); });
    // tex, spSize and aniLenght are described.
    script::Class<SpriteGraphic>(L, "UIExpand.SpriteGraphic").Method("UpdateG", &SpriteGraphic::UpdateG);
    script::Class<GameHelper>(L, "GameHelper")
        .StaticMethod("SetTextAnchor", &GameHelperText::SetTextAnchor)
        .StaticMethod("UIMatchWidth", &GameHelperText::UIMatchWidth)
        .StaticMethod("SetTextWithEllipsis", &GameHelperText::SetTextWithEllipsis);
}
