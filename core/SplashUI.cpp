/*
 * Creates the splash view under the scene's canvas and holds a reference to it until Close
 * destroys it. Open looks for the canvas first, so nothing is loaded when there is no place to put
 * the view.
 */
#include "core/SplashUI.h"

#include "core/Singleton.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"

SplashUI* SplashUI::GetInstance() { return Singleton<SplashUI>::GetInstance(); }

bool SplashUI::Open() {
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    if (!canvas) {
        engine::Debug::LogError("Can not find Canvas Object");
        return false;
    }
    engine::Ref<engine::GameObject> resource = engine::Resources::Load("Update/SplashUI");
    if (!resource) {
        engine::Debug::LogError("Can not find SplashUI Resource");
        return false;
    }
    // Under the canvas with the view's own local layout.
    instance_ = engine::Object::Instantiate(resource, canvas->transform(), false);
    return static_cast<bool>(instance_);
}

void SplashUI::Close() {
    // The reference is tested first and reset below, so Close without Open, or a second Close,
    // destroys nothing.
    if (instance_) engine::Object::Destroy(instance_.get());
    instance_.reset();
    engine::Debug::Log("SplashUI:Close");
}
