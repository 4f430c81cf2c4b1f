/*
 * Exposes the letter converter and the particle emitter to Lua. Most entries are thin lambdas that
 * adapt a C++ signature to the arguments a script passes, and the emitter's callbacks and material
 * appear as properties.
 */
#include "ui/UIWidgetBindings.h"

#include <string>

#include "engine/assets/Material.h"
#include "script/Binding.h"
#include "script/LuaRef.h"
#include "ui/ChineseConvertLetter.h"
#include "ui/UIParticleEmitter.h"

using engine::Callback;
using engine::Vector3;

void BindUIWidgets(lua_State* L) {
    script::Class<ChineseConvertLetter>(L, "ChineseConvertLetter")
        .StaticMethod("GetInstance", &ChineseConvertLetter::GetInstance)
        .Method("GetSpellCode", [](ChineseConvertLetter& c, std::string s) { return c.GetSpellCode(s); });

    // The particle fields are described; the burst's own start and end stay inside.
    using E = UIParticleEmitter;
    // Emitter is registered once per argument count, because the default callbacks of the C++
    // method do not carry over to a lambda; leaving one out passes an empty callback, which clears
    // the emitter's earlier one. Reading the material property can create the material, since its
    // getter goes through particleMaterial.
    script::Class<E>(L, "UIParticleEmitter")
        .Method("Emitter", [](E& e, Vector3 s, Vector3 t, int n) { e.Emitter(s, t, n); })
        .Method("Emitter", [](E& e, Vector3 s, Vector3 t, int n, Callback<> done) { e.Emitter(s, t, n, done); })
        .Method("Emitter", [](E& e, Vector3 s, Vector3 t, int n, Callback<> done,
                              Callback<> one) { e.Emitter(s, t, n, done, one); })
        .Method("ReEmitter", &E::ReEmitter)
        .Method("SetPropList", [](E& e, script::LuaRef list, bool withAnimation) {
            (void)list;
            // The list is accepted for the script's sake and dropped; only the flag goes on.
            e.SetPropList(withAnimation);
        })
        .Property("onCompleteCallBack", [](const E& e) { return e.onCompleteCallBack; },
                  [](E& e, Callback<> f) { e.onCompleteCallBack = f; })
        .Property("onOneArriveCallBack", [](const E& e) { return e.onOneArriveCallBack; },
                  [](E& e, Callback<> f) { e.onOneArriveCallBack = f; })
        .Property("material", [](E& e) { return e.particleMaterial(); },
                  [](E& e, engine::Material* m) { e.SetMaterial(engine::AssetRef{"", engine::Ref<engine::Object>(m)}); });
}
