/*
 * Builds a cutscene's objects from saved records, ties them to the director and loads the
 * captions. Awake looks up the director first, since the binding and the caption path both depend
 * on it. With isRunTime set, the binding fills runtimeOjbects by key; reference values and tracks
 * then find their objects there, and OnDestroy destroys what the map still holds. Captions go into
 * cgStringDict, from which GetCGString answers. ObjectFinder stands apart and uses none of this
 * state.
 */
#include "timeline/TimelineStore.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/GameHelper.h"
#include "core/GameMain.h"
#include "core/LuaConst.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/Utf8.h"
#include "resources/PathUtils.h"
#include "resources/ResourceHelper.h"
#include "resources/SceneObjectGatherer.h"

using engine::Debug;
using engine::GameObject;
using engine::Ref;

// --- captions ------------------------------------------------------------------------------

namespace {

// Besides the ASCII blanks this covers wide ones such as the no-break space 0xA0 and the
// ideographic space 0x3000, which would otherwise stay part of a caption key.
bool IsUnicodeSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u32string Trim(std::u32string_view s) {
    // The b < e tests keep the two ends from crossing, so empty or all-blank input ends with b
    // equal to e and gives an empty string.
    std::size_t b = 0, e = s.size();
    while (b < e && IsUnicodeSpace(s[b])) ++b;
    while (e > b && IsUnicodeSpace(s[e - 1])) --e;
    return std::u32string(s.substr(b, e - b));
}

// Keeps empty parts, so there is one part more than there are separators: "a||b" gives "a", "" and
// "b", and empty input gives one empty part. The parts are views, so the text behind s must
// outlive them.
std::vector<std::u32string_view> Split(std::u32string_view s, char32_t at) {
    std::vector<std::u32string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t i = s.find(at, from);
        if (i == std::u32string_view::npos) {
            parts.push_back(s.substr(from));
            return parts;
        }
        parts.push_back(s.substr(from, i - from));
        from = i + 1;
    }
}

} // namespace

// The text is a run of key=value entries separated by '|': "k1=Hello|k2=Bye|" gives two strings,
// and the empty piece after the last '|' is dropped. Problems are collected in the result instead
// of being logged here, which leaves reporting to the caller.
CaptionFile ParseCGString(std::string_view bytes, const std::string& label) {
    CaptionFile out;
    // Left in, the byte order mark would decode to U+FEFF, which Trim does not count as a space,
    // and it would stick to the first key.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    bool invalid = false;
    const std::u32string text = engine::DecodeUtf8(bytes, &invalid);
    if (invalid) out.warnings.push_back("caption file " + label + ": invalid UTF-8 replaced by U+FFFD");
    const std::vector<std::u32string_view> entries = Split(text, U'|');
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::vector<std::u32string_view> kv = Split(entries[i], U'=');
        // Exactly one '=' is accepted: "a=b=c" splits into three parts and is refused, just like
        // an entry without any. The last entry is skipped without a warning, because a file that
        // ends in '|' leaves an empty or blank piece there.
        if (kv.size() != 2) {
            if (i + 1 < entries.size()) out.warnings.push_back("error text:" + engine::EncodeUtf8(entries[i]));
            continue;
        }
        std::string key = engine::EncodeUtf8(Trim(kv[0]));
        // The key was trimmed but the text keeps its spaces and line breaks. emplace does not
        // overwrite, so keys that differ only in surrounding blanks count as duplicates and the
        // earlier text stays.
        if (!out.strings.emplace(key, engine::EncodeUtf8(kv[1])).second)
            out.errors.push_back("caption file " + label + ": key \"" + key + "\" appears twice; the first is kept");
    }
    return out;
}

std::string CaptionBaseName(std::string_view timelineName) {
    std::string s(timelineName);
    // The search starts over after each removal, so a pair formed by joining the remains goes too.
    // "cg_1_p2" becomes "cg_12" here and "cg12" once the remaining underscores are erased.
    for (std::size_t at; (at = s.find("_p")) != std::string::npos;) s.erase(at, 2);
    std::erase(s, '_');
    return s;
}

// --- descriptions --------------------------------------------------------------------------

const engine::RecordInfo& TimelineStore::TimelineObject::StaticRecord() {
    // The quoted names are separate from the members, so renaming a member in C++ does not change
    // the name it is listed under.
    static const engine::RecordInfo& r = engine::RecordInfo::Build<TimelineObject>("TimelineStore.TimelineObject")
                                             .Field("hashKey", &TimelineObject::hashKey)
                                             .Field("assetsPath", &TimelineObject::assetsPath)
                                             .Field("parentHash", &TimelineObject::parentHash)
                                             .Field("parentPath", &TimelineObject::parentPath)
                                             .Field("position", &TimelineObject::position)
                                             .Field("rotation", &TimelineObject::rotation)
                                             .Field("scale", &TimelineObject::scale)
                                             .Field("obj", &TimelineObject::obj)
                                             .Field("replaceType", &TimelineObject::replaceType);
    return r;
}

const engine::RecordInfo& TimelineStore::TimelineBinding::StaticRecord() {
    static const engine::RecordInfo& r = engine::RecordInfo::Build<TimelineBinding>("TimelineStore.TimelineBinding")
                                             .Field("bindingName", &TimelineBinding::bindingName)
                                             .Field("assetsHash", &TimelineBinding::assetsHash);
    return r;
}

const engine::RecordInfo& TimelineStore::RefereceValue::StaticRecord() {
    static const engine::RecordInfo& r = engine::RecordInfo::Build<RefereceValue>("TimelineStore.RefereceValue")
                                             .Field("proID", &RefereceValue::proID)
                                             .Field("assetsHash", &RefereceValue::assetsHash)
                                             .Field("vType", &RefereceValue::vType);
    return r;
}

const engine::RecordInfo& TimelineStore::ObjectReplacer::StaticRecord() {
    static const engine::RecordInfo& r = engine::RecordInfo::Build<ObjectReplacer>("TimelineStore.ObjectReplacer")
                                             .Field("sourceObject", &ObjectReplacer::sourceObject)
                                             .Field("replaceTo", &ObjectReplacer::replaceTo);
    return r;
}

const engine::RecordInfo& ObjectFinder::StaticRecord() {
    static const engine::RecordInfo& r = engine::RecordInfo::Build<ObjectFinder>("ObjectFinder")
                                             .Field("finderType", &ObjectFinder::finderType)
                                             .Field("targetName", &ObjectFinder::targetName);
    return r;
}

const engine::TypeInfo& TimelineStore::StaticType() {
    // runtimeOjbects and cgStringDict are not listed, as they are filled while the cutscene lives;
    // _director is marked as not saved because Awake looks it up again.
    static const engine::TypeInfo& t = engine::TypeInfo::Build<TimelineStore, engine::Behaviour>("TimelineStore")
                                           .Field("textAssetPath", &TimelineStore::textAssetPath)
                                           .Field("_director", &TimelineStore::_director)
                                           .NotSerialized()
                                           .Field("isRunTime", &TimelineStore::isRunTime)
                                           .Field("orientName", &TimelineStore::orientName)
                                           .Field("timelineObjects", &TimelineStore::timelineObjects)
                                           .Field("trackBindings", &TimelineStore::trackBindings)
                                           .Field("assetBindings", &TimelineStore::assetBindings)
                                           .Field("replacerList", &TimelineStore::replacerList);
    return t;
}

const engine::TypeInfo& TimelineCamera::StaticType() {
    static const engine::TypeInfo& t = engine::TypeInfo::Build<TimelineCamera, engine::Behaviour>("TimelineCamera");
    return t;
}

// --- the store -----------------------------------------------------------------------------

std::string& TimelineStore::runTimeSavePath() {
    static std::string path = "Assets/Art/Timeline/_Runtime/";
    return path;
}

std::string TimelineStore::GetCGString(const std::string& key) const {
    // An unknown key gives an empty string, which a caller cannot tell from a caption whose text
    // is empty.
    auto it = cgStringDict.find(key);
    return it == cgStringDict.end() ? std::string() : it->second;
}

bool TimelineStore::UseReleaseResource() {
    GameMain* main = GameMain::Get();
    // Without a GameMain this is false, so CaptionPath then uses textAssetPath.
    return main && main->useReleaseResource;
}

std::string TimelineStore::Label() const {
    // Used in log messages, so it copes with a missing object, director or timeline: the object's
    // name falls back to "?" and the part in brackets is left out.
    std::string label = "cutscene " + (gameObject() ? gameObject()->name() : std::string("?"));
    if (_director && _director->timeline()) label += " (" + _director->timeline()->name() + ")";
    return label;
}

void TimelineStore::Awake() {
    _director = Ref<engine::PlayableDirector>(GetComponent<engine::PlayableDirector>());
    if (isRunTime) DoRuntimeBinding();
    ReadCGString();
}

void TimelineStore::OnEnable() {
    if (!isRunTime) _director = Ref<engine::PlayableDirector>(GetComponent<engine::PlayableDirector>());
}

void TimelineStore::OnDestroy() {
    // What the binding made goes with the cutscene, the scripts' main character too (the
    // scripts hand over a copy for that reason).
    for (auto& [key, record] : runtimeOjbects)
        if (record.obj) engine::Object::Destroy(record.obj.get());
    runtimeOjbects.clear();
}

Ref<GameObject> TimelineStore::CreateBindingOjbect(const TimelineObject& timelineObject) {
    // Any replaceType other than None asks the script for "MainRole", whichever type it is. With
    // no GameMain the record's own asset is loaded instead. The result can be null, and the caller
    // then skips the record.
    if (timelineObject.replaceType != ReplaceObjectType::None && GameMain::Get())
        return Ref<GameObject>(GameHelper::InvokeLuaFunction<GameObject*>("CreateCGOjbect", std::string("MainRole")));
    return Ref<GameObject>(ResourceHelper::GetInstance()->LoadSceneObject(timelineObject.assetsPath));
}

// Works in three passes: make the objects, fill the director's reference values, bind the tracks.
// The objects come first because the other two passes look them up in runtimeOjbects.
void TimelineStore::DoRuntimeBinding() {
    engine::PlayableDirector* director = _director.get();
    if (!director) return;
    Ref<TimelineStore> self(this);
    for (TimelineObject& record : timelineObjects) {
        Ref<GameObject> made = CreateBindingOjbect(record);
        if (!self) return;  // a script destroyed the cutscene while making its object
        if (!made) continue;
        if (runtimeOjbects.count(record.hashKey)) {
            // A second record of one key would leave its object behind and shadow the first.
            Debug::LogError(Label() + ": object key \"" + record.hashKey + "\" appears twice; the first is kept");
            engine::Object::Destroy(made.get());
            continue;
        }
        record.obj = made;
        // Only records already handled are in the map, so a parent must stand before its children
        // in timelineObjects. If the parent or the path below it is not found, SetParent is not
        // called and the object is still kept.
        if (!record.parentHash.empty()) {
            if (auto parent = runtimeOjbects.find(record.parentHash); parent != runtimeOjbects.end() && parent->second.obj) {
                engine::Transform* at = parent->second.obj->transform();
                if (!record.parentPath.empty()) at = at->Find(record.parentPath);
                if (at) made->transform()->SetParent(at, false);
            }
        }
        engine::Transform* tr = made->transform();
        // Set after the parenting, because these saved values are local and count relative to the
        // final parent.
        tr->SetLocalPosition(record.position);
        tr->SetLocalRotation(record.rotation);
        tr->SetLocalScale(record.scale);
        // The map takes a copy of the record, so this must follow the assignment of obj above;
        // otherwise children, bindings and OnDestroy would find an entry without its object.
        runtimeOjbects.emplace(record.hashKey, record);
    }
    for (const RefereceValue& ref : assetBindings) {
        auto it = runtimeOjbects.find(ref.assetsHash);
        // A reference whose object was not made is passed over, and the director's value for that
        // proID is not touched.
        if (it == runtimeOjbects.end() || !it->second.obj) continue;
        if (ref.vType == RefereceValueType::TTransform)
            director->SetReferenceValue(ref.proID, it->second.obj->transform());
        else if (ref.vType == RefereceValueType::TSceneObject)
            director->SetReferenceValue(ref.proID, it->second.obj.get());
    }
    if (engine::TimelineAsset* asset = director->timeline()) {
        for (const engine::PlayableBinding& out : asset->outputs()) {
            // The first entry with the output's stream name wins. An output without an entry is
            // skipped silently, while an entry whose key leads to no object is logged.
            const TimelineBinding* entry = nullptr;
            for (const TimelineBinding& b : trackBindings)
                if (b.bindingName == out.streamName) {
                    entry = &b;
                    break;
                }
            if (!entry) continue;
            auto it = runtimeOjbects.find(entry->assetsHash);
            if (it != runtimeOjbects.end() && it->second.obj)
                director->SetGenericBinding(out.sourceObject, it->second.obj.get());
            else
                Debug::LogWarning("SetBindings:Invalid track bindingInfo");
        }
    }
    // Left to the end so that the director is enabled with its reference values and tracks already
    // in place.
    director->SetEnabled(true);
}

std::string TimelineStore::CaptionPath() const {
    const engine::TimelineAsset* asset = _director ? _director->timeline() : nullptr;
    const std::string base = CaptionBaseName(asset ? asset->name() : std::string());
    if (UseReleaseResource()) return PathUtils::GetPersistentPath(LuaConst::osDir + "/Data/CGString/" + base + ".txt");
    // Joined without a separator, so textAssetPath has to end in its own slash.
    std::string path = textAssetPath + base + ".txt";
    // Project-relative ("Assets/...") like every other unpacked resource path.
    if (path.rfind("Assets", 0) == 0) {
        // With a data path of "/game/Assets" and a path of "Assets/CG/cg12.txt", the last "Assets"
        // is found at 6 and replaced by the whole path, giving "/game/Assets/CG/cg12.txt".
        // Searching from the end leaves an earlier folder of the same name alone.
        std::string data = engine::Application::dataPath();
        const auto at = data.rfind("Assets");
        return at == std::string::npos ? data + "/" + path : data.replace(at, 6, path);
    }
    return path;
}

void TimelineStore::ReadCGString() {
    // Cleared before anything can fail, so a repeated call never leaves the captions of an earlier
    // read behind. A missing file just means no captions; one that exists but cannot be read is
    // logged.
    cgStringDict.clear();
    if (!_director) return;
    const std::string path = CaptionPath();
    // With an error code passed in, the filesystem checks report a failure as false instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    // On some platforms a directory opens as a stream without an error, so it is tested for here
    // before reading and again below to reach the warning.
    if (in && !std::filesystem::is_directory(path, ec)) bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (!in || in.bad() || std::filesystem::is_directory(path, ec)) {
        Debug::LogWarning("caption file " + path + " cannot be read; " + Label() + " has no captions");
        return;
    }
    CaptionFile file = ParseCGString(bytes, path);
    for (const std::string& w : file.warnings) Debug::LogWarning(w);
    for (const std::string& e : file.errors) Debug::LogError(e);
    cgStringDict = std::move(file.strings);
}

// --- finding objects -----------------------------------------------------------------------

GameObject* ObjectFinder::Find() const {
    GameObject* named = GameObject::Find(targetName);
    // finderType decides how targetName is used: as a name to look up, as the path given to the
    // loader for Create, or not at all in the MainCamera result, which is null when there is no
    // main camera.
    switch (finderType) {
        case ObjectBindType::MainCamera: {
            engine::Camera* cam = engine::Camera::main();
            return cam ? cam->gameObject() : nullptr;
        }
        case ObjectBindType::SceneObject:
            return SceneObjectGatherer::GetObject(targetName);
        case ObjectBindType::Create:
            // Uses the same loader as the store's records, but the object is not entered in any
            // runtimeOjbects, so no store's OnDestroy will remove it.
            return ResourceHelper::GetInstance()->LoadSceneObject(targetName);
        default:
            return named;
    }
}
