#pragma once
// The binding store on a cutscene's root object. A cutscene saved for run-time binding carries
// no actors: the store creates them from its records (by resource path, or the player's main
// character from the scripts), parents and places them, points the timeline's exposed
// references and tracks at them and only then enables the director. Every cutscene also loads
// its captions from a text file named after its timeline asset.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/EnumTable.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/timeline/PlayableDirector.h"

#define TIMELINE_OBJECT_BIND_TYPE_VALUES(x) \
    x(None, = 0) x(Children, = 1) x(MainRole, = 2) x(MainCamera, = 3) x(Npc, = 4) x(SceneObject, = 5) x(Create, = 6)
ENGINE_ENUM_DECLARE(ObjectBindType, TIMELINE_OBJECT_BIND_TYPE_VALUES);
namespace engine {
ENGINE_ENUM_TABLE(ObjectBindType, TIMELINE_OBJECT_BIND_TYPE_VALUES);
}

// The result of reading one caption file: what it holds and what was wrong with it.
struct CaptionFile {
    std::map<std::string, std::string> strings;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};

// Captions from the bytes of a file: entries split at "|", each "key=value" (key trimmed of
// Unicode white space, value as written). A leading byte-order mark is dropped; broken UTF-8
// becomes U+FFFD with one warning naming `label`; an entry that is not one key and one value
// warns "error text:<entry>" unless it is the last; a key seen before is an error naming
// `label` and the key, and the first value stays.
CaptionFile ParseCGString(std::string_view bytes, const std::string& label);

// "Name_01_p" -> "Name01": every "_p" goes, then every "_", so a variant shares its captions.
std::string CaptionBaseName(std::string_view timelineName);

class TimelineStore : public engine::Behaviour {
    ENGINE_OBJECT(TimelineStore, engine::Behaviour)

#define TIMELINE_REPLACE_OBJECT_TYPE_VALUES(x) x(None, = 0) x(MainRole, = 1)
    ENGINE_ENUM_DECLARE(ReplaceObjectType, TIMELINE_REPLACE_OBJECT_TYPE_VALUES);
#define TIMELINE_REFERECE_VALUE_TYPE_VALUES(x) x(None, = 0) x(TSceneObject, = 1) x(TTransform, = 2)
    ENGINE_ENUM_DECLARE(RefereceValueType, TIMELINE_REFERECE_VALUE_TYPE_VALUES);

    // One object to create, in creation order (parents before children).
    struct TimelineObject {
        std::string hashKey;
        std::string assetsPath;
        std::string parentHash;
        std::string parentPath;
        engine::Vector3 position{0.0f, 0.0f, 0.0f};
        engine::Quaternion rotation = engine::Quaternion::identity();
        engine::Vector3 scale{1.0f, 1.0f, 1.0f};
        engine::Ref<engine::GameObject> obj;
        ReplaceObjectType replaceType = ReplaceObjectType::None;
        static const engine::RecordInfo& StaticRecord();
    };
    struct TimelineBinding {
        std::string bindingName;
        std::string assetsHash;
        static const engine::RecordInfo& StaticRecord();
    };
    struct RefereceValue {
        int proID = 0;
        std::string assetsHash;
        RefereceValueType vType = RefereceValueType::None;
        static const engine::RecordInfo& StaticRecord();
    };
    // Authoring-time substitution; not read at run time.
    struct ObjectReplacer {
        engine::Ref<engine::GameObject> sourceObject;
        ReplaceObjectType replaceTo = ReplaceObjectType::None;
        static const engine::RecordInfo& StaticRecord();
    };

    // Asset folder of cutscenes prepared for run-time binding (authoring tools only).
    static std::string& runTimeSavePath();

    std::string textAssetPath = "Assets/Data/CGString/";
    engine::Ref<engine::PlayableDirector> _director;
    bool isRunTime = false;
    std::string orientName;
    std::vector<TimelineObject> timelineObjects;
    std::vector<TimelineBinding> trackBindings;
    std::vector<RefereceValue> assetBindings;
    std::vector<ObjectReplacer> replacerList;
    std::map<std::string, TimelineObject> runtimeOjbects;
    std::map<std::string, std::string> cgStringDict;

    engine::PlayableDirector* GetDirector() const { return _director.get(); }
    // The caption of `key`; empty when unknown or when no caption file was found.
    std::string GetCGString(const std::string& key) const;
    // The game runs from packaged resources (a live entry component with the flag set).
    static bool UseReleaseResource();
    void DoRuntimeBinding();
    void ReadCGString();
    // The object of one record: the scripts' main character for a replaced record (when the
    // game's entry component lives), else a new instance of its asset; null when neither.
    engine::Ref<engine::GameObject> CreateBindingOjbect(const TimelineObject& timelineObject);
    // Where ReadCGString looks for this cutscene's captions.
    std::string CaptionPath() const;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    std::string Label() const;
};
namespace engine {
ENGINE_ENUM_TABLE(TimelineStore::ReplaceObjectType, TIMELINE_REPLACE_OBJECT_TYPE_VALUES);
ENGINE_ENUM_TABLE(TimelineStore::RefereceValueType, TIMELINE_REFERECE_VALUE_TYPE_VALUES);
}

// Names a scene object by how it is to be found (the object-binder track uses it).
struct ObjectFinder {
    ObjectBindType finderType = ObjectBindType::None;
    std::string targetName;
    // The active object named `targetName` (a path may have "/"), then by type: the main
    // camera's object, the registry's object of that name, a new instance of that resource
    // path; the name lookup for the other types.
    engine::GameObject* Find() const;
    static const engine::RecordInfo& StaticRecord();
};

// Marks the cutscene's camera object.
class TimelineCamera : public engine::Behaviour {
    ENGINE_OBJECT(TimelineCamera, engine::Behaviour)
};
