#pragma once
// The progress view of the first-run unpacking (built-in resource "Update/DecompressedUI"),
// mirrored as a progress line on the console so headless runs show it too.
#include "core/Callback.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class GameObject;
class Image;
class Text;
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
    // Fills the view's dialog "WindowBg" (content and the two button texts) and makes the
    // buttons run `sureCall` and `cancelCall`; nothing when the view has no dialog.
    void ShowWindow(const std::string& sureText, const std::string& cancelText, const std::string& content,
                    Callback<> sureCall, Callback<> cancelCall);

    // "45%" for 0.4567.
    static std::string ProgressText(float progress);

    engine::Ref<engine::GameObject> _go;
    engine::Ref<engine::GameObject> barPanel;
    engine::Ref<engine::Image> bar;
    engine::Ref<engine::Text> barProgressText;
    engine::Ref<engine::GameObject> windowGO;
    bool isOpen = false;

private:
    int consolePercent_ = -1;
};
