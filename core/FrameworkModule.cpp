/*
 * Carries the modules' descriptors over into the static tables of GameManager and
 * script::Bindings. Slot owners are tracked only within one install call, and a clash throws
 * before the second function is set. What was installed up to then stays in place.
 */
#include "core/FrameworkModule.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

template <class Step, std::size_t N>
void Claim(std::array<const char*, N>& owners, Step step, const char* module, const char* slotName) {
    // A step outside the array, Count included, makes at() throw std::out_of_range. The same
    // module claiming a slot twice also counts as a clash.
    const char*& owner = owners.at(static_cast<std::size_t>(step));
    if (owner)
        throw std::logic_error(std::string("framework modules: ") + slotName + " is filled by both '" + owner +
                               "' and '" + module + "'");
    owner = module;
}

const char* QuitStepName(GameManager::QuitStep step) {
    switch (step) {
    case GameManager::QuitStep::UpdateFinish: return "the quit step UpdateFinish";
    case GameManager::QuitStep::NetworkDestroy: return "the quit step NetworkDestroy";
    case GameManager::QuitStep::Count: break;
    }
    return "a quit step";
}

} // namespace

void InstallFrameworkModules(const std::vector<FrameworkModule>& modules) {
    for (const FrameworkModule& m : modules)
        if (m.registerTypes) m.registerTypes();

    // The empty braces set every owner to null, which Claim reads as free.
    std::array<const char*, static_cast<std::size_t>(GameManager::StartStep::Count)> startOwners{};
    std::array<const char*, static_cast<std::size_t>(GameManager::QuitStep::Count)> quitOwners{};
    for (const FrameworkModule& m : modules) {
        for (const auto& slot : m.startSteps) {
            Claim(startOwners, slot.step, m.name, GameManager::StartStepName(slot.step));
            GameManager::SetStartStep(slot.step, slot.run);
        }
        for (const auto& slot : m.quitSteps) {
            Claim(quitOwners, slot.step, m.name, QuitStepName(slot.step));
            GameManager::SetQuitStep(slot.step, slot.run);
        }
        // At this point the slots of this module and of those listed before it are set, but not
        // those of later ones.
        if (m.install) m.install();
    }

    for (const FrameworkModule& m : modules)
        for (const auto& b : m.binders) script::Bindings::Register(b.name, b.bind);
}
