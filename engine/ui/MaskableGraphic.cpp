/*
 * Registers the maskable property, repaints when it changes, and tells whether masks clip a given
 * graphic.
 */
#include "engine/ui/MaskableGraphic.h"

#include "engine/core/TypeInfo.h"

namespace engine {

const TypeInfo& MaskableGraphic::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<MaskableGraphic, Graphic>("MaskableGraphic")
                                      .Abstract()
                                      .Property("maskable", &MaskableGraphic::maskable, &MaskableGraphic::SetMaskable);
    return type;
}

void MaskableGraphic::SetMaskable(bool v) {
    if (v == maskable_) return;
    maskable_ = v;
    SetMaterialDirty();
}

bool ClippedByMasks(const Graphic& graphic) {
    const auto* m = dynamic_cast<const MaskableGraphic*>(&graphic);
    // A graphic of another type has no flag to turn off, so the failed cast counts as clipped.
    return !m || m->maskable();
}

}  // namespace engine
