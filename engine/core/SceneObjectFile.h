#pragma once
// Reader and writer of scene-object files: JSON object trees (see docs/formats.md).
//   {"name": "Root", "active": true, "layer": 0, "tag": "Untagged",
//    "transform": {"position": [0,0,0], "rotation": [0,0,0,1], "scale": [1,1,1]},
//    "rect": {...RectTransform members...},
//    "components": [{"type": "Image", "fillAmount": 1.0}], "children": [ ... ]}
// Every key is optional. Object references are paths inside the same file; value records are
// JSON objects of their fields (missing fields keep their defaults). Unknown keys, component
// types, members and record fields, values of the wrong kind and malformed JSON fail the
// whole load with an error naming the file, the member and the field.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Object;
class SceneData;

class SceneObjectFile {
public:
    // Reads a template (an object tree held outside any scene). Logs the error and returns
    // null on failure; `error` receives the same text when given.
    static Ref<GameObject> LoadTemplate(const std::string& filePath, std::string* error = nullptr);
    // The same from text; `label` names the source in messages.
    static Ref<GameObject> ParseTemplate(std::string_view text, const std::string& label,
                                         std::string* error = nullptr);

    // A scene file's name and its root trees, built outside any scene (the caller places
    // them). Nothing is left behind on failure.
    struct SceneContent {
        std::string name;
        std::vector<GameObject*> roots;
    };
    static bool ParseScene(std::string_view text, const std::string& label, SceneContent& out, std::string& error);

    // The tree as JSON text in the same format: every serialized member of every component
    // (references outside the tree are written as null).
    static std::string Write(const GameObject& root, int indent = 2);

    // Sets a described object's members from the keys of a JSON object, with the same values
    // and messages as scene-object files ("type" and `skipKeys` are left to the caller; object
    // paths have nothing to point at). Other formats made of described objects use it.
    static bool ReadMembers(const nlohmann::json& object, Object& target, const std::vector<std::string>& skipKeys,
                            const std::string& label, const std::string& where, std::string& error);

    // Reads a whole file into `text`; false when it cannot be read.
    static bool ReadFile(const std::string& path, std::string& text);
};

} // namespace engine
