/*
 * Bundles the network manager's start and quit calls with the script binder.
 */
#include "network/NetworkModule.h"

#include "network/NetworkBindings.h"
#include "network/NetworkManager.h"

FrameworkModule NetworkModule() {
    FrameworkModule m;
    m.name = "network";
    // The lambda defers GetInstance until the step runs, so building the module touches no
    // manager.
    m.startSteps = {{GameManager::StartStep::Network, [] { NetworkManager::GetInstance()->Init(); }}};
    m.quitSteps = {{GameManager::QuitStep::NetworkDestroy, [] { NetworkManager::GetInstance()->OnDestory(); }}};
    m.binders = {{"network", &BindNetwork}};
    return m;
}
