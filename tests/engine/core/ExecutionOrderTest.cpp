#include <string>
#include <vector>

#include "TestComponents.h"

namespace enginetest {

using Strings = std::vector<std::string>;

// Notes "<object>" for each phase callback, by phase.
class OrderProbe : public Behaviour {
    ENGINE_OBJECT(OrderProbe, Behaviour)
    void FixedUpdate() override { Seen()[0].push_back(name()); }
    void Update() override { Seen()[1].push_back(name()); }
    void LateUpdate() override { Seen()[2].push_back(name()); }
    static std::vector<Strings>& Seen() {
        static std::vector<Strings> seen(3);
        return seen;
    }
};
class EarlyProbe : public OrderProbe {
    ENGINE_OBJECT(EarlyProbe, OrderProbe)
};
class LateProbe : public OrderProbe {
    ENGINE_OBJECT(LateProbe, OrderProbe)
};
// Derived from an early class without an order of its own: the default.
class AfterEarlyProbe : public EarlyProbe {
    ENGINE_OBJECT(AfterEarlyProbe, EarlyProbe)
};

const TypeInfo& OrderProbe::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<OrderProbe, Behaviour>("OrderProbe");
    return t;
}
const TypeInfo& EarlyProbe::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<EarlyProbe, OrderProbe>("EarlyProbe").ExecutionOrder(-100);
    return t;
}
const TypeInfo& LateProbe::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<LateProbe, OrderProbe>("LateProbe").ExecutionOrder(10);
    return t;
}
const TypeInfo& AfterEarlyProbe::StaticType() {
    static const TypeInfo& t = TypeInfo::Build<AfterEarlyProbe, EarlyProbe>("AfterEarlyProbe");
    return t;
}

using ExecutionOrder = Frame;

Component* AddProbe(char kind, const std::string& name) {
    Ref<GameObject> go = GameObject::Create(name);
    switch (kind) {
        case 'e': return go->AddComponent<EarlyProbe>();
        case 'l': return go->AddComponent<LateProbe>();
        case 'a': return go->AddComponent<AfterEarlyProbe>();
        default: return go->AddComponent<OrderProbe>();
    }
}

TEST_F(ExecutionOrder, PhasesRunLowerOrdersFirstAndTiesInTheOrderTheyStarted) {
    EXPECT_EQ(EarlyProbe::StaticType().executionOrder(), -100);
    EXPECT_EQ(OrderProbe::StaticType().executionOrder(), 0);
    EXPECT_EQ(AfterEarlyProbe::StaticType().executionOrder(), 0) << "not inherited";
    struct Case {
        const char* made;  // kind per object, in creation order: e -100, d 0, a 0 (derived from e), l 10
        Strings order;
    };
    const Case cases[] = {
        {"ddd", {"d0", "d1", "d2"}},
        {"led", {"e1", "d2", "l0"}},
        {"dldeae", {"e3", "e5", "d0", "d2", "a4", "l1"}},
        {"llee", {"e2", "e3", "l0", "l1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        FrameDriver::Reset();
        Time::SetFixedDeltaTime(1.0f / 60.0f);  // one fixed step per frame at 60 fps
        const std::string made = c.made;
        for (std::size_t i = 0; i < made.size(); ++i) AddProbe(made[i], std::string(1, made[i]) + std::to_string(i));
        FrameDriver::RunFrame();
        OrderProbe::Seen().assign(3, {});
        FrameDriver::RunFrame();
        for (const Strings& phase : OrderProbe::Seen()) EXPECT_EQ(phase, c.order);
    }
}

TEST_F(ExecutionOrder, AComponentThatRestartsGoesToTheEndOfItsOrder) {
    Time::SetFixedDeltaTime(10.0f);  // no fixed steps
    auto* d0 = static_cast<Behaviour*>(AddProbe('d', "d0"));
    AddProbe('d', "d1");
    AddProbe('e', "e2");
    FrameDriver::RunFrame();
    d0->SetEnabled(false);
    d0->SetEnabled(true);
    OrderProbe::Seen().assign(3, {});
    FrameDriver::RunFrame();
    EXPECT_EQ(OrderProbe::Seen()[1], (Strings{"e2", "d1", "d0"}));
}

TEST_F(ExecutionOrder, ComponentsStartedDuringAPhaseWaitForTheNextFrameWhateverTheirOrder) {
    Time::SetFixedDeltaTime(10.0f);  // no fixed steps
    AddProbe('l', "l0");
    FrameDriver::RunFrame();
    // A component of order 0 makes an early and a late one during its Update: the early list
    // did not exist when the phase began and the late one had its length taken then.
    auto* spawner = GameObject::Create("spawner")->AddComponent<Recorder>();
    bool spawned = false;
    spawner->onUpdate = [&](Recorder&) {
        if (spawned) return;
        spawned = true;
        AddProbe('e', "e1");
        AddProbe('l', "l2");
    };
    OrderProbe::Seen().assign(3, {});
    FrameDriver::RunFrame();  // the spawner starts and spawns
    ASSERT_TRUE(spawned);
    EXPECT_EQ(OrderProbe::Seen()[1], (Strings{"l0"}));
    EXPECT_EQ(OrderProbe::Seen()[2], (Strings{"l0"})) << "LateUpdate of this frame still waits for their Start";
    OrderProbe::Seen().assign(3, {});
    FrameDriver::RunFrame();
    EXPECT_EQ(OrderProbe::Seen()[1], (Strings{"e1", "l0", "l2"}));
}

} // namespace enginetest
