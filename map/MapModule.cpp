#include "map/MapModule.h"

#include "map/MapBindings.h"

FrameworkModule MapModule() {
    FrameworkModule m;
    m.name = "map";
    m.binders = {{"map", &BindMap}};
    return m;
}
