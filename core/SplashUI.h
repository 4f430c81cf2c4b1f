#pragma once
// The splash view shown on a device while the subsystems start and the packaged content is
// checked. It is a built-in resource ("Update/SplashUI"), so it shows before any bundle is
// readable.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class SplashUI {
public:
    static SplashUI* GetInstance();

    // Puts the view under the "Canvas" object; false (with an error) when there is no canvas
    // or no resource.
    bool Open();
    // Removes the view if it still exists; logs "SplashUI:Close" in every case.
    void Close();

    // The shown view, or null.
    engine::GameObject* view() const { return instance_.get(); }

private:
    engine::Ref<engine::GameObject> instance_;
};
