/*
 * Assembles the resources folder's module record: its type registration, the start step that sets
 * up the paths, the hooks installed into other parts, and the two script binders.
 */
#include "resources/ResourcesModule.h"

#include "core/LuaConst.h"
#include "resources/BundleBindings.h"
#include "resources/PathUtils.h"
#include "resources/ResourcesBindings.h"

FrameworkModule ResourcesModule() {
    FrameworkModule m;
    m.name = "resources";
    m.registerTypes = [] { RegisterBundleTypes(); };
    // The storage roots (Android: the save folder), and the scripts' installed folder under them.
    m.startSteps = {{GameManager::StartStep::Paths, [] { PathUtils::Init(); }}};
    m.install = [] {
        // The root is read when the lambda runs, so a later SetVersoinRoot is seen. It must end in
        // a separator: "/data/" gives "/data/Lua/".
        LuaConst::releaseLuaDir = [] { return PathUtils::versoinRoot() + "Lua/"; };
        GameManager::SetVersionRootFunction([](const std::string& root) { PathUtils::SetVersoinRoot(root); });
    };
    m.binders = {{"paths-pools", &BindPathsAndPools}, {"bundles", &BindBundles}};
    return m;
}
