#pragma once
// The progress view of the first-run unpacking (built-in resource "Update/DecompressedUI"),
// mirrored as a progress line on the console so headless runs show it too.
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class GameObject;
class Component;
}

class DecompressedUI {
public:
    static DecompressedUI* GetInstance();

    // Instantiates the view under the scene object "Canvas". False (logged) when either the
    // canvas or the resource is missing; progress then goes to the console only.
    bool Open();
    // Fill amount = progress; text = floor(progress * 100) followed by "%".
    void UpdateProgress(float progress);
    void Close();

    // "45%" for 0.4567.
    static std::string ProgressText(float progress);

    engine::Ref<engine::GameObject> _go;
    engine::Ref<engine::GameObject> barPanel;
    engine::Ref<engine::Component> bar;
    engine::Ref<engine::Component> barProgressText;
    bool isOpen = false;

private:
    int consolePercent_ = -1;
};
