#include "script/Bindings.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/Debug.h"

namespace script {
namespace {

struct Entry {
    std::string name;
    Bindings::Binder bind;
};

std::vector<Entry>& Registry() {
    static std::vector<Entry> entries;
    return entries;
}

// Runs one binder in protected mode so that a failing binder cannot abort the process.
struct Job {
    Bindings::Binder bind;
};
int RunBinder(lua_State* L) {
    auto* job = static_cast<Job*>(lua_touserdata(L, 1));
    lua_pop(L, 1);
    try {
        job->bind(L);
        return 0;
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    }
    return lua_error(L);
}

void Apply(lua_State* L, const std::string& name, Bindings::Binder bind) {
    Job job{bind};
    const int top = lua_gettop(L);
    if (lua_cpcall(L, &RunBinder, &job) != 0) {
        const char* s = lua_tostring(L, -1);
        engine::Debug::LogError("[Lua] binder " + name + " failed: " + (s ? s : "unknown error"));
    }
    lua_settop(L, top);
}

}  // namespace

void Bindings::Register(const char* name, Binder bind) {
    for (Entry& e : Registry()) {
        if (e.name == name) {
            e.bind = bind;
            return;
        }
    }
    Registry().push_back({name, bind});
}

void Bindings::ApplyAll(lua_State* L) {
    Apply(L, "engine", &BindEngine);
    // A copy, so that a binder may register others without invalidating the loop.
    const std::vector<Entry> entries = Registry();
    for (const Entry& e : entries) Apply(L, e.name, e.bind);
}

std::size_t Bindings::Count() { return Registry().size(); }
void Bindings::Clear() { Registry().clear(); }

}  // namespace script
