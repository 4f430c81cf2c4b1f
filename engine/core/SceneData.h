#pragma once
// Engine-side record of one scene (Scene is the value handle scripts and code hold).
#include <string>
#include <vector>

namespace engine {

class GameObject;

class SceneData {
public:
    enum class Kind { Normal, DontDestroyOnLoad, Templates };

    int handle = 0;
    Kind kind = Kind::Normal;
    std::string name;
    std::string path;
    int buildIndex = -1;
    bool isLoaded = false;
    std::vector<GameObject*> roots;

    // Objects of a loaded normal scene or the DontDestroyOnLoad scene get lifecycle calls.
    bool live() const { return kind != Kind::Templates && isLoaded; }
    void AddRoot(GameObject* go) { roots.push_back(go); }
    void RemoveRoot(GameObject* go);
};

} // namespace engine
