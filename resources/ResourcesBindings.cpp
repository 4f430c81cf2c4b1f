/*
 * Gives Lua scripts the storage roots and the scene-object pools. BindPathsAndPools registers the
 * classes one after another on the given state, binding data members by member pointer and
 * functions either directly or through small lambdas. The ScriptValue converter ahead of it lets a
 * pooled wrapper's userData cross between Lua and C++ by reference, so a table stored there comes
 * back as the same table. The binder is handed to the framework by ResourcesModule.
 */
#include "resources/ResourcesBindings.h"

#include "resources/PathUtils.h"
#include "resources/SceneObjectPool.h"
#include "script/Binding.h"

#include <string>

// A PoolSceneObject's userData is any script value, kept by a registry reference.
namespace script {
template <>
struct Stack<ScriptValue> {
    // Leaves one value on the stack in either branch: an empty ScriptValue, or one whose reference
    // no longer reports a state, reads as nil.
    static void Push(lua_State* L, const ScriptValue& v) {
        if (v.ref && v.ref->L())
            v.ref->Push(L);
        else
            lua_pushnil(L);
    }
    static ScriptValue Get(lua_State* L, int idx) {
        // Nil and a missing argument become the empty ScriptValue without taking a registry
        // reference; a state with no link is treated the same way.
        if (lua_isnoneornil(L, idx) || !detail::GetStateLink(L)) return {};
        // FromTop works on the top of the stack, so the value is copied there first and idx may
        // name any position.
        lua_pushvalue(L, idx);
        return ScriptValue{detail::RegistryRef::FromTop(L)};
    }
    static ScriptValue Check(lua_State* L, int idx) { return Get(L, idx); }
    // Accepts any argument, nil included, because userData has no fixed type.
    static bool Is(lua_State*, int) { return true; }
};
} // namespace script

namespace {

// Root is a template argument, not a function parameter, so both lambdas capture nothing. The
// getter's deduced return type is a plain std::string, hence a copy; the setter assigns through
// the reference and does not go through PathUtils::SetVersoinRoot.
template <std::string& (*Root)()>
void BindRoot(script::Class<PathUtils>& c, const char* name) {
    c.StaticProperty(
        name, [] { return Root(); }, [](const std::string& value) { Root() = value; });
}

} // namespace

void BindPathsAndPools(lua_State* L) {
    using Str = const std::string&;
    script::Class<PathUtils> paths(L, "PathUtils");
    BindRoot<&PathUtils::versoinRoot>(paths, "versoinRoot");
    BindRoot<&PathUtils::assetBundleRoot>(paths, "assetBundleRoot");
    BindRoot<&PathUtils::saveDataPath>(paths, "saveDataPath");
    BindRoot<&PathUtils::obbName>(paths, "obbName");
    paths.StaticMethod("Init", &PathUtils::Init)
        .StaticMethod("SetVersoinRoot", &PathUtils::SetVersoinRoot)
        .StaticMethod("GetVersionPath", &PathUtils::GetVersionPath)
        .StaticMethod("GetAssetBundlePath", &PathUtils::GetAssetBundlePath)
        .StaticMethod("GetPersistentPath", &PathUtils::GetPersistentPath)
        .StaticMethod("SteamingAssetsPath", &PathUtils::SteamingAssetsPath)
        .StaticMethod("GetSkillDataPath", &PathUtils::GetSkillDataPath)
        .StaticMethod("ConvertToStreamingURL", &PathUtils::ConvertToStreamingURL);

    script::Class<PoolSceneObject>(L, "PoolSceneObject")
        .Constructor<>()
        .Field("_go", &PoolSceneObject::_go)
        .Field("userData", &PoolSceneObject::userData);

    using Pool = SceneObjectPool;
    // NextAvailableObject has two C++ overloads, so its bare address would be ambiguous; the
    // lambdas choose one each and register both under one script name.
    script::Class<SceneObjectPool>(L, "SceneObjectPool")
        .Field("poolSize", &Pool::poolSize)
        .Field("poolRoot", &Pool::poolRoot)
        .Field("poolObjectTemplate", &Pool::poolObjectTemplate)
        .Field("onCreateCall", &Pool::onCreateCall)
        .Field("onDestroyCall", &Pool::onDestroyCall)
        .Field("autoSetParent", &Pool::autoSetParent)
        // A copy for reading (bottom first): the stack itself changes only through the pool.
        .Property("availableObjStack", [](const Pool& p) { return p.availableObjStack; })
        .Method("SetCapacity", &Pool::SetCapacity)
        .Method("AddObjectToPool", &Pool::AddObjectToPool)
        .Method("NewObjectInstance", &Pool::NewObjectInstance)
        .Method("NextAvailableObject", [](Pool& p) { return p.NextAvailableObject(); })
        .Method("NextAvailableObject", [](Pool& p, const engine::Vector3& position) {
            return p.NextAvailableObject(position);
        })
        .Method("Destroy", &Pool::Destroy)
        .Method("SetPoolRoot", &Pool::SetPoolRoot);

    using M = ObjectPoolManager;
    script::Class<ObjectPoolManager>(L, "ObjectPoolManager")
        .StaticMethod("GetInstance", &M::GetInstance)
        .Method("CreatePool", &M::CreatePool)
        .Method("DestroyPool", &M::DestroyPool)
        .Method("GetPool", &M::GetPool)
        .Method("Get", [](M& m, Str poolName) { return m.Get(poolName); })
        .Method("Release", &M::Release);
}
