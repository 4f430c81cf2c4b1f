#include "map/MapModule.h"

FrameworkModule MapModule() {
    FrameworkModule m;
    m.name = "map";
    return m;
}
