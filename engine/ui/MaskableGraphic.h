#pragma once
// A graphic that the masks above it clip (RectMask2D, Mask). `maskable` off lets it paint over
// its masks' edges, as a tooltip or a drag ghost under a scroll view needs. Pointer hits still
// pass every raycast filter above it either way.
#include "engine/ui/Graphic.h"

namespace engine {

class MaskableGraphic : public Graphic {
    ENGINE_OBJECT(MaskableGraphic, Graphic)

    bool maskable() const noexcept { return maskable_; }
    void SetMaskable(bool v);
    // The masks above changed (a mask added, removed or toggled): paint again.
    void RecalculateClipping() { SetMaterialDirty(); }
    void RecalculateMasking() { SetMaterialDirty(); }

private:
    bool maskable_ = true;
};

// Whether the masks above `graphic` clip it: false only for a maskable graphic set not to be.
bool ClippedByMasks(const Graphic& graphic);

}  // namespace engine
