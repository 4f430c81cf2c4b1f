/*
 * Builds the type tables of the test components, each once, on the first call of its StaticType.
 */
#include "TestComponents.h"

namespace enginetest {

const TypeInfo& Recorder::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<Recorder, Behaviour>("Recorder");
    return t;
}

const TypeInfo& Counter::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<Counter, Behaviour>("Counter");
    return t;
}

const TypeInfo& Holder::StaticType() {
    // AssetType and NotSerialized each apply to the entry just before them, so their place in the
    // chain matters. scaled is listed but not serialized, which gives a file that sets it its own
    // error instead of "unknown member". secret is not listed, so only OnClone carries it over.
    static const TypeInfo& t = TypeInfo::Build<Holder, Behaviour>("Holder")
                                   .Field("count", &Holder::count)
                                   .Field("speed", &Holder::speed)
                                   .Field("flag", &Holder::flag)
                                   .Field("label", &Holder::label)
                                   .Field("offset", &Holder::offset)
                                   .Field("tint", &Holder::tint)
                                   .Field("target", &Holder::target)
                                   .Field("anchor", &Holder::anchor)
                                   .Field("group", &Holder::group)
                                   .Field("sprite", &Holder::sprite)
                                   .AssetType("Sprite")
                                   .Property("scaled", &Holder::Scaled, &Holder::SetScaled)
                                   .NotSerialized();
    return t;
}

} // namespace enginetest
