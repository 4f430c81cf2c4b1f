/*
 * Converts between JSON text and object trees in both directions. Reading goes through a Reader in
 * two passes: BuildNode creates the objects, components and plain values, and ResolveReferences
 * then fills in members that point at other objects of the same file, since those may appear later
 * in the text. A problem is thrown as LoadError and caught in the public functions, which for
 * scenes and templates destroy what was built so far. Writing walks a finished tree with WriteNode
 * and ToJson, using the layout that the Reader takes.
 */
#include "engine/core/SceneObjectFile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneData.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/log/OneLine.h"

namespace engine {

using nlohmann::json;

namespace {

// A reference to an object of the same file, resolved once the whole file is built.
struct PendingRef {
    // Held as a Ref because the target can be gone before the second pass; ResolveReferences then
    // skips the entry.
    Ref<Object> target;
    const MemberInfo* member;
    json value;  // string path, or array of them
    std::string where;
};

// Not derived from std::exception, so the public functions catch it separately from errors thrown
// by the JSON library and other code.
struct LoadError {
    std::string text;
};

// One Reader serves one file: paths_, pending_ and built_ gather state across BuildNode calls, so
// several roots of a scene can refer to each other. ResolveReferences does not clear pending_, so
// it is called once, after the last BuildNode.
class Reader {
public:
    // The root is at depth 0, so an object at depth 200 still loads and its child at 201 fails the
    // file.
    static constexpr int kMaxDepth = 200;

    explicit Reader(std::string label) : label_(std::move(label)) {}

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        // Names quoted from the file may hold line breaks: the error stays one line.
        throw LoadError{OneLine("Failed to load \"" + label_ + "\": " + (where.empty() ? "" : where + ": ") + what)};
    }

    GameObject* BuildNode(const json& node, const std::string& parentPath, Transform* parent, int depth = 0) {
        // Files come from outside (bundles, downloads); a bounded depth keeps the stack safe.
        if (depth > kMaxDepth) Fail("object \"" + parentPath + "\"", "objects are nested deeper than " + std::to_string(kMaxDepth) + " levels");
        if (!node.is_object()) Fail(parentPath.empty() ? "" : "children of object \"" + parentPath + "\"", "an object must be a JSON object");
        std::string name = "GameObject";
        if (auto it = node.find("name"); it != node.end()) {
            if (!it->is_string()) Fail(Where(parentPath, "?"), "\"name\" must be a string");
            name = it->get<std::string>();
        }
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        std::string where = "object \"" + path + "\"";
        for (auto it = node.begin(); it != node.end(); ++it) {
            static const char* known[] = {"name", "active", "layer", "tag", "transform", "rect", "components", "children"};
            bool ok = false;
            for (const char* k : known) ok = ok || it.key() == k;
            // Misspelled keys stop the load here, before the object is created, instead of being
            // ignored without notice.
            if (!ok) Fail(where, "unknown key \"" + it.key() + "\"");
        }

        const TypeInfo* transformType = nullptr;
        if (node.contains("rect")) {
            // The transform type has to be known now because NewObject takes it; it is not swapped
            // later.
            transformType = TypeRegistry::Find("RectTransform");
            if (!transformType) Fail(where, "\"rect\" needs the RectTransform type, which is not registered");
        }
        GameObject* go = Lifecycle::NewObject(name, transformType);
        // Recorded right after creation, so a failure in a later step still lets DestroyBuilt find
        // the object.
        built_.push_back(Ref<GameObject>(go));
        if (parent) go->transform()->SetParent(parent, false);
        // Siblings may share a name, so one path can hold several objects; ResolvePath takes the
        // first in file order. A child "Play" under root "Menu" is stored as "Menu/Play".
        paths_[path].push_back(Ref<GameObject>(go));

        if (auto it = node.find("active"); it != node.end()) {
            if (!it->is_boolean()) Fail(where, "\"active\" must be true or false");
            if (!it->get<bool>()) go->SetActive(false);
        }
        if (auto it = node.find("layer"); it != node.end()) {
            // Compared as long long before narrowing to int: 4294967296 is refused here, where a
            // plain int read would wrap it to 0.
            if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 31)
                Fail(where, "\"layer\" must be an integer from 0 to 31");
            go->SetLayer(it->get<int>());
        }
        if (auto it = node.find("tag"); it != node.end()) {
            if (!it->is_string()) Fail(where, "\"tag\" must be a string");
            go->SetTag(it->get<std::string>());
        }
        // The common transform values are applied first and the members under "rect" after them,
        // whatever order the file lists them in.
        if (auto it = node.find("transform"); it != node.end()) ReadTransform(*it, go->transform(), where);
        if (auto it = node.find("rect"); it != node.end())
            ReadMembers(*it, go->transform(), where + ", \"rect\"", /*typeKey=*/false);
        // An object's components are complete, apart from deferred references, before its first
        // child is built.
        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array()) Fail(where, "\"components\" must be an array");
            for (const json& c : *it) ReadComponent(c, go, where);
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) Fail(where, "\"children\" must be an array");
            for (const json& child : *it) BuildNode(child, path, go->transform(), depth + 1);
        }
        return go;
    }

    // Resolves the same-file references; call after every tree of the file is built.
    void ResolveReferences() {
        for (PendingRef& p : pending_) {
            Object* target = p.target.get();
            if (!target) continue;
            Value v;
            // Records are converted whole, with the references nested in their fields resolved on
            // the way; a plain reference or a list of them goes straight to ResolvePath.
            if (HoldsRecords(*p.member)) {
                v = ToValue(p.value, *p.member, p.where, /*resolveObjects=*/true);
            } else if (p.value.is_array()) {
                Value::List list;
                for (const json& e : p.value) list.push_back(ResolvePath(e, *p.member, p.where));
                v = Value(std::move(list));
            } else {
                v = ResolvePath(p.value, *p.member, p.where);
            }
            if (!p.member->set(*target, v)) Fail(p.where, "member \"" + p.member->name + "\" does not take that object");
        }
    }

    void DestroyBuilt() {
        // Destroying a parentless object may take its subtree along, so both loops test the Ref
        // first. The second loop picks up whatever the first left alive.
        for (auto it = built_.rbegin(); it != built_.rend(); ++it)
            if (*it && !(*it)->transform()->parent()) Lifecycle::DestroyImmediate(it->get());
        for (auto& r : built_)
            if (r) Lifecycle::DestroyImmediate(r.get());
    }

    const std::string& label() const { return label_; }

private:
    static std::string Where(const std::string& parentPath, const std::string& name) {
        return "object \"" + (parentPath.empty() ? name : parentPath + "/" + name) + "\"";
    }

    // Keys that are left out keep the values of the newly made transform. The values go through
    // ToValue, so the array and the {"x": ...} form both work.
    void ReadTransform(const json& t, Transform* transform, const std::string& where) {
        std::string w = where + ", \"transform\"";
        if (!t.is_object()) Fail(w, "must be a JSON object");
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string& k = it.key();
            if (k == "position") {
                transform->SetLocalPosition(ToValue(*it, ShapeOf(ValueKind::Vector3), w + ", \"position\"").As<Vector3>());
            } else if (k == "rotation") {
                transform->SetLocalRotation(ToValue(*it, ShapeOf(ValueKind::Quaternion), w + ", \"rotation\"").As<Quaternion>());
            } else if (k == "scale") {
                transform->SetLocalScale(ToValue(*it, ShapeOf(ValueKind::Vector3), w + ", \"scale\"").As<Vector3>());
            } else {
                Fail(w, "unknown key \"" + k + "\" (expected position, rotation, scale)");
            }
        }
    }

    void ReadComponent(const json& c, GameObject* go, const std::string& where) {
        if (!c.is_object()) Fail(where, "a component must be a JSON object");
        auto typeIt = c.find("type");
        if (typeIt == c.end() || !typeIt->is_string()) Fail(where, "a component needs a \"type\" string");
        std::string typeName = typeIt->get<std::string>();
        std::string w = where + ", component \"" + typeName + "\"";
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) Fail(w, "unknown component type \"" + typeName + "\"");
        // Transforms are refused because the object already got its own in BuildNode; types
        // without a factory cannot be created from a name.
        if (!type->IsComponent() || !type->factory() || type->IsTransform())
            Fail(w, "\"" + typeName + "\" is not a component type that can be added");
        Component* comp = go->AddComponent(*type);
        if (!comp) Fail(w, "the component could not be added");
        ReadMembers(c, comp, w, /*typeKey=*/true);
    }

  public:
    // Sorts the members of one JSON object into those set now and those kept for
    // ResolveReferences. `typeKey` lets the "type" entry of a component pass, and `skipKeys` names
    // entries to leave untouched. Members set before a failure stay set, so a caller that keeps
    // the target after an error may find it partly filled.
    void ReadMembers(const json& obj, Object* target, const std::string& where, bool typeKey,
                     const std::vector<std::string>* skipKeys = nullptr) {
        if (!obj.is_object()) Fail(where, "must be a JSON object");
        const TypeInfo& type = target->GetTypeInfo();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string& key = it.key();
            if (typeKey && key == "type") continue;
            if (skipKeys && std::find(skipKeys->begin(), skipKeys->end(), key) != skipKeys->end()) continue;
            const MemberInfo* m = type.FindMember(key);
            if (!m) Fail(where, "unknown member \"" + key + "\" of type \"" + type.name() + "\"");
            // A known member that cannot be written is an error like an unknown one, rather than a
            // value dropped in silence.
            if (!m->serialized || m->readOnly || !m->set)
                Fail(where, "member \"" + key + "\" of type \"" + type.name() + "\" cannot be set from a file");
            std::string mw = where + ", member \"" + key + "\"";
            if (HoldsRecords(*m) && m->HoldsObjects()) {
                // Records with references are read once every object of the file exists.
                pending_.push_back(PendingRef{Ref<Object>(target), m, *it, mw});
                continue;
            }
            if (IsObjectMember(*m)) {
                if (!it->is_null() && !it->is_string() && !(m->kind == ValueKind::List && it->is_array()))
                    Fail(mw, "an object reference must be a path string or null");
                pending_.push_back(PendingRef{Ref<Object>(target), m, *it, mw});
                continue;
            }
            // Reached only by members that are set in this pass: deferred references and records
            // with references fail strictly even when marked lenient.
            if (m->lenient) {
                ReadLenient(*it, *m, *target, mw);
                continue;
            }
            Value v = ToValue(*it, *m, mw);
            if (!m->set(*target, v)) Fail(mw, "the value " + v.ToString() + " is not accepted");
        }
    }

  private:
    // Turns a bad value into a warning, so that one member does not stop the file from loading.
    // `accepts`, when present, is asked before `set`, and both must agree. Exceptions other than
    // LoadError still pass through and end the load.
    void ReadLenient(const json& j, const MemberInfo& m, Object& target, const std::string& where) {
        std::string problem;
        try {
            Value v = ToValue(j, m, where);
            if ((m.accepts && !m.accepts(v)) || !m.set(target, v)) problem = "the value " + v.ToString() + " is not accepted";
        } catch (const LoadError& e) {
            const std::string& text = e.text;
            const std::size_t at = text.find(where);
            problem = at == std::string::npos ? text : text.substr(at + where.size() + 2);
        }
        if (!problem.empty())
            Debug::LogWarning("\"" + label_ + "\": " + where + ": " + problem + "; the member keeps its value");
    }

    static bool IsObjectMember(const MemberShape& m) {
        return m.kind == ValueKind::Object || (m.kind == ValueKind::List && m.elementKind == ValueKind::Object);
    }
    static bool HoldsRecords(const MemberShape& m) {
        return m.kind == ValueKind::Record || (m.kind == ValueKind::List && m.elementKind == ValueKind::Record);
    }
    // Lets the transform fields, which are read without a MemberInfo, use the same conversion as
    // members.
    static MemberShape ShapeOf(ValueKind kind) {
        MemberShape s;
        s.kind = kind;
        return s;
    }

    // Maps a path to what the member wants: a member typed as GameObject or Object, or with no
    // type, gets the object itself, and one typed as a component gets that component of it. With
    // "Menu/Play" and a component type, the object Play is looked up in paths_ and GetComponent
    // picks from it. Null gives an empty Ref, while an unknown path is an error.
    Value ResolvePath(const json& value, const MemberShape& m, const std::string& where) {
        if (value.is_null()) return Value(Ref<Object>());
        if (!value.is_string()) Fail(where, "an object reference must be a path string or null");
        std::string path = value.get<std::string>();
        auto it = paths_.find(path);
        if (it == paths_.end() || it->second.empty() || !it->second.front())
            Fail(where, "no object at path \"" + path + "\" in this file");
        GameObject* go = it->second.front().get();
        const TypeInfo* want = m.objectType();
        if (!want || want == &GameObject::StaticType() || want == &Object::StaticType()) return Value(Ref<Object>(go));
        if (want->IsComponent()) {
            Component* c = go->GetComponent(*want);
            if (!c) Fail(where, "object \"" + path + "\" has no component \"" + want->name() + "\"");
            return Value(Ref<Object>(c));
        }
        Fail(where, "member \"" + m.name + "\" does not refer to scene objects");
    }

    // Object references are read only with `resolveObjects` (once the file's objects exist).
    Value ToValue(const json& j, const MemberShape& m, const std::string& where, bool resolveObjects = false) {
        const ValueKind kind = m.kind;
        // Members read as numbers are floats (vectors always, numbers nearly always): a number
        // beyond a float's range would turn into an infinity that no file can hold, so the
        // written copy would no longer load.
        auto inRange = [&](const json& e) -> double {
            const double d = e.get<double>();
            // Written as a negated <= so that a NaN fails too. 1e39 fits a double but is above
            // FLT_MAX, about 3.4e38, and is refused.
            if (!(std::fabs(d) <= static_cast<double>(FLT_MAX))) Fail(where, "number out of range (beyond 3.4e38)");
            return d;
        };
        auto num = [&](const json& e) -> float {
            if (!e.is_number()) Fail(where, "expected numbers");
            return static_cast<float>(inRange(e));
        };
        // Reads a fixed group of floats from an array or from an object with the fields in `keys`.
        // Array length is checked against minN and maxN; the object form yields one value per key
        // whatever it leaves out, so {"y": 2} with "x,y" gives {0, 2}.
        auto vec = [&](std::size_t minN, std::size_t maxN, const char* keys) -> std::vector<float> {
            std::vector<float> out;
            if (j.is_array()) {
                if (j.size() < minN || j.size() > maxN)
                    Fail(where, "expected " + std::string(ValueKindName(kind)) + " as an array of " +
                                    (minN == maxN ? std::to_string(minN) : std::to_string(minN) + " or " + std::to_string(maxN)) +
                                    " numbers");
                for (const json& e : j) out.push_back(num(e));
                return out;
            }
            if (j.is_object()) {
                // {"x": 1, "y": 2} style; missing fields stay 0 (alpha 1).
                std::vector<std::string> names;
                std::string k(keys);
                std::size_t pos = 0;
                // Splits `keys` at the commas: for "x,y" the first pass takes "x" and moves pos to
                // 2, the second finds no comma, takes "y" and sets pos to 3, which ends the loop.
                while (pos < k.size()) {
                    std::size_t comma = k.find(',', pos);
                    names.push_back(k.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
                    pos = comma == std::string::npos ? k.size() : comma + 1;
                }
                for (auto it = j.begin(); it != j.end(); ++it)
                    if (std::find(names.begin(), names.end(), it.key()) == names.end())
                        Fail(where, "unknown field \"" + it.key() + "\"");
                // A missing "a" or "w" reads as 1, the other fields as 0: {"r": 1} becomes (1, 0,
                // 0, 1), and a Vector4 without "w" gets 1 there too.
                for (const std::string& n : names) out.push_back(j.contains(n) ? num(j[n]) : (n == "a" || n == "w" ? 1.0f : 0.0f));
                if (kind == ValueKind::Quaternion && !j.contains("w")) out[3] = 1.0f;
                return out;
            }
            Fail(where, "expected " + std::string(ValueKindName(kind)));
        };
        switch (kind) {
            case ValueKind::Nil: return Value();
            case ValueKind::Bool:
                if (!j.is_boolean()) Fail(where, "expected true or false");
                return Value(j.get<bool>());
            case ValueKind::Int:
                // Large literals are stored unsigned, and reading 9223372036854775808 as int64
                // would turn it negative.
                if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
                    Fail(where, "integer out of range");
                if (j.is_number_integer()) return Value(j.get<std::int64_t>());
                // A literal such as 3.0 is stored as a float; it passes only when Value can hand
                // it back as an integer.
                if (std::int64_t i = 0; j.is_number_float() && Value(j.get<double>()).Get(i)) return Value(i);
                Fail(where, "expected an integer");
            case ValueKind::Double:
                if (!j.is_number()) Fail(where, "expected a number");
                // Returned at full double precision, yet held to the range of a float.
                return Value(inRange(j));
            case ValueKind::String:
                if (!j.is_string()) Fail(where, "expected a string");
                return Value(j.get<std::string>());
            case ValueKind::Vector2: {
                auto v = vec(2, 2, "x,y");
                return Value(Vector2{v[0], v[1]});
            }
            case ValueKind::Vector3: {
                auto v = vec(3, 3, "x,y,z");
                return Value(Vector3{v[0], v[1], v[2]});
            }
            case ValueKind::Vector4: {
                auto v = vec(4, 4, "x,y,z,w");
                return Value(Vector4{v[0], v[1], v[2], v[3]});
            }
            case ValueKind::Quaternion: {
                auto v = vec(4, 4, "x,y,z,w");
                return Value(Quaternion{v[0], v[1], v[2], v[3]});
            }
            case ValueKind::Color: {
                auto v = vec(3, 4, "r,g,b,a");
                return Value(Color{v[0], v[1], v[2], v.size() > 3 ? v[3] : 1.0f});
            }
            case ValueKind::Rect: {
                auto v = vec(4, 4, "x,y,width,height");
                return Value(Rect{v[0], v[1], v[2], v[3]});
            }
            case ValueKind::Object:
                // Stops a reference from being looked up in the first pass, when its object may
                // not be built yet.
                if (!resolveObjects) Fail(where, "object references are resolved separately");
                return ResolvePath(j, m, where);
            case ValueKind::Asset: {
                if (j.is_null()) return Value(AssetRef{});
                if (!j.is_string()) Fail(where, "an asset reference must be a resource path string or null");
                AssetRef a{j.get<std::string>(), nullptr};
                // The path is kept even when nothing resolves it, so writing the object back does
                // not lose it.
                a.object = Resources::ResolveAsset(a.path, m.assetType);
                return Value(std::move(a));
            }
            case ValueKind::List: {
                if (!j.is_array()) Fail(where, "expected an array");
                Value::List list;
                const MemberShape element = m.Element();
                for (std::size_t i = 0; i < j.size(); ++i) {
                    const json& e = j[i];
                    std::string ew = where + "[" + std::to_string(i) + "]";
                    if (element.kind == ValueKind::Nil) list.push_back(Infer(e, ew));
                    else list.push_back(ToValue(e, element, ew, resolveObjects));
                }
                return Value(std::move(list));
            }
            case ValueKind::Record: {
                const RecordInfo* r = m.recordType();
                if (!r) Fail(where, "the record has no description");
                if (j.is_null() && r->nullIsDefault()) return Value(r->Default());
                if (!j.is_object()) Fail(where, "expected a JSON object (record \"" + r->name() + "\")");
                // Fields the file leaves out keep their defaults.
                Value::Record record = r->Default();
                for (auto it = j.begin(); it != j.end(); ++it) {
                    int i = r->IndexOf(it.key());
                    if (i < 0) Fail(where, "unknown field \"" + it.key() + "\" of record \"" + r->name() + "\"");
                    // `resolveObjects` is passed down so that references in nested records and
                    // lists resolve in the same pass.
                    record.fields[i] = ToValue(*it, r->fields()[i], where + ", field \"" + it.key() + "\"", resolveObjects);
                }
                return Value(std::move(record));
            }
        }
        Fail(where, "unsupported value");
    }

    Value Infer(const json& e, const std::string& where) {
        if (e.is_null()) return Value();
        if (e.is_boolean()) return Value(e.get<bool>());
        // Tested before is_number, which is true for integers as well and would turn 3 into 3.0.
        if (e.is_number_integer()) return Value(e.get<std::int64_t>());
        if (e.is_number()) {
            // A literal too large for a double is a damaged file, not an infinity.
            if (!std::isfinite(e.get<double>())) Fail(where, "number out of range");
            return Value(e.get<double>());
        }
        if (e.is_string()) return Value(e.get<std::string>());
        if (e.is_array()) {
            Value::List list;
            for (std::size_t i = 0; i < e.size(); ++i) list.push_back(Infer(e[i], where + "[" + std::to_string(i) + "]"));
            return Value(std::move(list));
        }
        Fail(where, "objects are not allowed in lists");
    }

    std::string label_;
    std::vector<Ref<GameObject>> built_;
    std::vector<PendingRef> pending_;
    std::map<std::string, std::vector<Ref<GameObject>>> paths_;
};

// Only parse errors are reworded here; other JSON exceptions reach the caller's std::exception
// handler.
json Parse(std::string_view text, const std::string& label) {
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        throw LoadError{"Failed to load \"" + label + "\": malformed JSON (" + e.what() + ")"};
    }
}

} // namespace

// Fills an object that already exists. No tree is built, so paths_ is empty: a null reference can
// be resolved, but a path string fails in ResolveReferences. The target is left alive on failure,
// and the error is returned, not logged.
bool SceneObjectFile::ReadMembers(const nlohmann::json& object, Object& target, const std::vector<std::string>& skipKeys,
                                  const std::string& label, const std::string& where, std::string& error) {
    Reader reader(label);
    try {
        reader.ReadMembers(object, &target, where, /*typeKey=*/true, &skipKeys);
        reader.ResolveReferences();
        return true;
    } catch (const LoadError& e) {
        error = e.text;
    } catch (const std::exception& e) {
        error = "Failed to load \"" + label + "\": " + e.what();
    }
    return false;
}

// `text` changes only on success. An empty file counts as read: inserting nothing sets the fail
// state on `ss`, not on `in`, so the result is an empty string and true.
bool SceneObjectFile::ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    text = ss.str();
    return true;
}

Ref<GameObject> SceneObjectFile::ParseTemplate(std::string_view text, const std::string& label, std::string* error) {
    Reader reader(label);
    try {
        json root = Parse(text, label);
        GameObject* go = reader.BuildNode(root, "", nullptr);
        reader.ResolveReferences();
        // Placed last, so a tree whose members or references fail to load stays out of the
        // template storage.
        Lifecycle::PlaceRoot(go, SceneManager::TemplateStorage());
        return Ref<GameObject>(go);
    } catch (const LoadError& e) {
        // Needed because the half-built objects belong to no scene yet, and the caller gets no
        // pointer to them.
        reader.DestroyBuilt();
        Debug::LogError(e.text);
        if (error) *error = e.text;
    } catch (const std::exception& e) {
        reader.DestroyBuilt();
        std::string text2 = "Failed to load \"" + label + "\": " + e.what();
        Debug::LogError(text2);
        if (error) *error = text2;
    }
    return nullptr;
}

Ref<GameObject> SceneObjectFile::LoadTemplate(const std::string& filePath, std::string* error) {
    std::string text;
    if (!ReadFile(filePath, text)) {
        std::string msg = "Failed to load \"" + filePath + "\": the file cannot be read";
        Debug::LogError(msg);
        if (error) *error = msg;
        return nullptr;
    }
    return ParseTemplate(text, filePath, error);
}

// On success the roots are handed over outside any scene, and the caller must place or destroy
// them. On failure `out` is untouched and the error is returned rather than logged. The file's
// "name" is passed on in the content; a file without "roots" gives an empty scene.
bool SceneObjectFile::ParseScene(std::string_view text, const std::string& label, SceneContent& out, std::string& error) {
    Reader reader(label);
    try {
        json root = Parse(text, label);
        if (!root.is_object()) reader.Fail("", "a scene file must be a JSON object");
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "name" && it.key() != "roots") reader.Fail("", "unknown key \"" + it.key() + "\" (expected name, roots)");
        SceneContent content;
        if (auto it = root.find("name"); it != root.end()) {
            if (!it->is_string()) reader.Fail("", "\"name\" must be a string");
            content.name = it->get<std::string>();
        }
        if (auto it = root.find("roots"); it != root.end()) {
            if (!it->is_array()) reader.Fail("", "\"roots\" must be an array");
            for (const json& node : *it) content.roots.push_back(reader.BuildNode(node, "", nullptr));
        }
        reader.ResolveReferences();
        out = std::move(content);
        return true;
    } catch (const LoadError& e) {
        reader.DestroyBuilt();
        error = e.text;
    } catch (const std::exception& e) {
        reader.DestroyBuilt();
        error = "Failed to load \"" + label + "\": " + e.what();
    }
    return false;
}

namespace {

std::string PathOf(const GameObject* go, const GameObject* top) {
    std::string path = go->name();
    // `go` must be `top` or lie below it, since the walk stops only at `top`. For Play under top
    // Menu the path grows from "Play" to "Menu/Play", the form paths_ is keyed by.
    for (const GameObject* g = go; g != top;) {
        g = g->transform()->parent()->gameObject();
        path = g->name() + "/" + path;
    }
    return path;
}

// Vectors, colors and rects are written in the array form, with the element order that ToValue
// expects.
json ToJson(const Value& v, const GameObject* top) {
    switch (v.kind()) {
        case ValueKind::Nil: return nullptr;
        case ValueKind::Bool: return v.AsBool();
        case ValueKind::Int: return v.AsInt();
        case ValueKind::Double: return v.AsNumber();
        case ValueKind::String: return v.AsString();
        case ValueKind::Vector2: { auto a = v.As<Vector2>(); return json::array({a.x, a.y}); }
        case ValueKind::Vector3: { auto a = v.As<Vector3>(); return json::array({a.x, a.y, a.z}); }
        case ValueKind::Vector4: { auto a = v.As<Vector4>(); return json::array({a.x, a.y, a.z, a.w}); }
        case ValueKind::Quaternion: { auto a = v.As<Quaternion>(); return json::array({a.x, a.y, a.z, a.w}); }
        case ValueKind::Color: { auto a = v.As<Color>(); return json::array({a.r, a.g, a.b, a.a}); }
        case ValueKind::Rect: { auto a = v.As<Rect>(); return json::array({a.x, a.y, a.width, a.height}); }
        case ValueKind::Object: {
            Object* o = v.AsObject().get();
            const GameObject* go = dynamic_cast<const GameObject*>(o);
            // A component is written as the path of its object; on reading, the member's declared
            // type picks the component again.
            if (!go)
                if (auto* c = dynamic_cast<const Component*>(o)) go = c->gameObject();
            // Only references inside the written tree can be expressed as paths.
            if (!go || !go->transform()->IsChildOf(top->transform())) return nullptr;
            return PathOf(go, top);
        }
        case ValueKind::Asset: return v.AsAsset().path.empty() ? json(nullptr) : json(v.AsAsset().path);
        case ValueKind::List: {
            json a = json::array();
            for (const Value& e : v.AsList()) a.push_back(ToJson(e, top));
            return a;
        }
        case ValueKind::Record: {
            const Value::Record& r = v.AsRecord();
            // The loop is bounded by both lists, and a record without a type is written as an
            // empty object.
            json o = json::object();
            for (std::size_t i = 0; i < r.fields.size() && r.type && i < r.type->fields().size(); ++i)
                o[r.type->fields()[i].name] = ToJson(r.fields[i], top);
            return o;
        }
    }
    return nullptr;
}

void WriteMembers(const Object& o, json& out, const GameObject* top) {
    for (const MemberInfo* m : o.GetTypeInfo().AllMembers()) {
        // Read-only and unserialized members have to stay out, because ReadMembers fails the whole
        // file on a key it cannot set.
        if (!m->serialized || m->readOnly || !m->get) continue;
        out[m->name] = ToJson(m->get(o), top);
    }
}

json WriteNode(const GameObject& go, const GameObject* top) {
    json node = json::object();
    node["name"] = go.name();
    // An active object, layer 0 and the "Untagged" tag are left out; BuildNode then sets nothing
    // for them.
    if (!go.activeSelf()) node["active"] = false;
    if (go.layer() != 0) node["layer"] = go.layer();
    if (go.tag() != "Untagged") node["tag"] = go.tag();
    const Transform* t = go.transform();
    node["transform"] = {{"position", ToJson(Value(t->localPosition()), top)},
                         {"rotation", ToJson(Value(t->localRotation()), top)},
                         {"scale", ToJson(Value(t->localScale()), top)}};
    // Exact type comparison: a plain Transform gets no "rect", and the presence of that key is
    // what makes BuildNode create a RectTransform.
    if (&t->GetTypeInfo() != &Transform::StaticType()) {
        json rect = json::object();
        for (const MemberInfo* m : t->GetTypeInfo().AllMembers()) {
            if (!m->serialized || m->readOnly || !m->get) continue;
            // Only the members the derived type adds go in; the base type's values are covered by
            // "transform" above.
            if (Transform::StaticType().FindMember(m->name)) continue;
            rect[m->name] = ToJson(m->get(*t), top);
        }
        node["rect"] = rect;
    }
    json comps = json::array();
    // Starts at 1: slot 0 is the transform, which is written above and which ReadComponent would
    // refuse.
    for (std::size_t i = 1; i < go.componentCount(); ++i) {
        const Component* c = go.GetComponentAtIndex(i);
        json cj = json::object();
        cj["type"] = c->GetTypeInfo().name();
        WriteMembers(*c, cj, top);
        comps.push_back(cj);
    }
    if (!comps.empty()) node["components"] = comps;
    json children = json::array();
    // `top` stays the same through the recursion, so reference paths start at the written root,
    // not at the current node.
    for (int i = 0; i < t->childCount(); ++i) children.push_back(WriteNode(*t->GetChild(i)->gameObject(), top));
    if (!children.empty()) node["children"] = children;
    return node;
}

} // namespace

std::string SceneObjectFile::Write(const GameObject& root, int indent) {
    // The root is its own `top`, so references leaving this tree come out as null. A negative
    // indent gives one line.
    return WriteNode(root, &root).dump(indent);
}

} // namespace engine
