#include "actors/ActorsModule.h"

#include "actors/ActorsBindings.h"

FrameworkModule ActorsModule() {
    FrameworkModule m;
    m.name = "actors";
    m.binders = {{"rvo", &BindRVOSimulator}};
    return m;
}
