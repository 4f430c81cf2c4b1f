/*
 * Describes the map module: its type registration and its one binder.
 */
#include "map/MapModule.h"

#include "map/MapBindings.h"
#include "map/TriggerArea.h"

FrameworkModule MapModule() {
    FrameworkModule m;
    m.name = "map";
    m.registerTypes = &RegisterMapTypes;
    m.binders = {{"map", &BindMap}};
    return m;
}
