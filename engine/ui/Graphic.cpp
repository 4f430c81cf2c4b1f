#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

const TypeInfo& Graphic::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Graphic, Behaviour>("Graphic")
                                      .Abstract()
                                      .Property("color", &Graphic::color, &Graphic::SetColor)
                                      .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget);
    return type;
}

void Graphic::SetColor(Color c) {
    if (c.r == color_.r && c.g == color_.g && c.b == color_.b && c.a == color_.a) return;
    color_ = c;
    SetAllDirty();
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const {
    const GameObject* go = gameObject();
    return go ? go->GetComponentInParent<Canvas>(true) : nullptr;
}

}  // namespace engine
