/*
 * Exercises the bridge through which C++ code calls Java-style classes by name, with handlers and
 * fields registered by the tests in place of a Java side. A call looks up the class, then the
 * member, and hands back a JavaValue that the typed calls convert. Failures at any of these stages
 * arrive as a JavaException whose text starts with the Java error's class name. The registrations
 * are shared by the whole process, so each test starts and ends with Clear.
 */
#include "engine/platform/JavaBridge.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class JavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { JavaBridge::Clear(); }
    void TearDown() override { JavaBridge::Clear(); }
};

// Turns the outcome of a call into text, so one table can hold failures and successes. Only
// JavaException is caught; anything else leaves the function and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const JavaException& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST_F(JavaBridgeTest, MissingMembersFailAsJavaErrors) {
    // The class has to be known for the member rows: without a registration the lookup would
    // already stop at the class and report ClassNotFoundException.
    JavaBridge::RegisterStaticField("a.Tool", "known", 1);
    JavaBridge::RegisterStaticMethod("a.Tool", "Run", [](const std::vector<JavaValue>&) { return JavaValue{}; });
    // This object gets no methods, so calling one names the object's own class in the error.
    auto activity = std::make_shared<JavaObject>("a.Activity");
    struct Case {
        std::function<void()> call;
        std::string error;
    } cases[] = {
        {[] { JavaBridge::CallStatic("a.Missing", "Run"); }, "java.lang.ClassNotFoundException: a.Missing"},
        {[] { JavaBridge::GetStatic("a.Missing", "f"); }, "java.lang.ClassNotFoundException: a.Missing"},
        {[] { JavaBridge::SetStatic("a.Missing", "f", 1); }, "java.lang.ClassNotFoundException: a.Missing"},
        {[] { JavaBridge::CallStatic("a.Tool", "Walk"); },
         "java.lang.NoSuchMethodError: no static method \"Walk\" in class a.Tool"},
        {[] { JavaBridge::GetStatic("a.Tool", "unknown"); },
         "java.lang.NoSuchFieldError: no static field \"unknown\" in class a.Tool"},
        {[] { JavaBridge::SetStatic("a.Tool", "unknown", 2); },
         "java.lang.NoSuchFieldError: no static field \"unknown\" in class a.Tool"},
        {[&] { activity->Call("login", {std::string("{}")}); },
         "java.lang.NoSuchMethodError: no method \"login\" in class a.Activity"},
        {[] { JavaBridge::CallStatic<std::int32_t>("a.Tool", "Run"); }, "(no error)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.error);
}

TEST_F(JavaBridgeTest, StaticFieldsAndMethodsAnswerAsRegistered) {
    // Registered without a value, the field exists but reads as a null object and not as a missing
    // field.
    JavaBridge::RegisterStaticField("a.Tool", "sCurrent");
    EXPECT_EQ(JavaBridge::GetStatic<std::shared_ptr<JavaObject>>("a.Tool", "sCurrent"), nullptr);
    auto obj = std::make_shared<JavaObject>("a.Activity");
    JavaBridge::SetStatic("a.Tool", "sCurrent", obj);
    EXPECT_EQ(JavaBridge::GetStatic<std::shared_ptr<JavaObject>>("a.Tool", "sCurrent"), obj);

    std::vector<JavaValue> seen;
    JavaBridge::RegisterStaticMethod("a.Tool", "Echo", [&](const std::vector<JavaValue>& args) {
        // Captured by reference, so the arguments can be checked after the call. The second call,
        // without arguments, replaces them with an empty list.
        seen = args;
        return args.empty() ? JavaValue{} : args.front();
    });
    EXPECT_EQ(JavaBridge::CallStatic<std::optional<std::string>>("a.Tool", "Echo", {std::string("x"), 200}),
              "x");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(std::get<std::int32_t>(seen[1]), 200);
    // With no arguments the handler returns an empty value, which an optional string receives as
    // nullopt.
    EXPECT_EQ(JavaBridge::CallStatic<std::optional<std::string>>("a.Tool", "Echo"), std::nullopt);
}

TEST_F(JavaBridgeTest, TypedResultsConvertOrFailAsACast) {
    // An empty value becomes the type's default: false, 0 or an empty string. Widening is allowed,
    // int to long and float to double. Narrowing fails by type even where the number would fit, as
    // with the long 7 read as an int.
    struct Case {
        JavaValue value;
        std::function<void(const JavaValue&)> convert;
        std::string error;
    } cases[] = {
        {JavaValue{}, [](const JavaValue& v) { EXPECT_FALSE(JavaResultAs<bool>(v)); }, "(no error)"},
        {JavaValue{}, [](const JavaValue& v) { EXPECT_EQ(JavaResultAs<std::int32_t>(v), 0); }, "(no error)"},
        {JavaValue{}, [](const JavaValue& v) { EXPECT_EQ(JavaResultAs<std::string>(v), ""); }, "(no error)"},
        {true, [](const JavaValue& v) { EXPECT_TRUE(JavaResultAs<bool>(v)); }, "(no error)"},
        {7, [](const JavaValue& v) { EXPECT_EQ(JavaResultAs<std::int64_t>(v), 7); }, "(no error)"},
        {1.5f, [](const JavaValue& v) { EXPECT_EQ(JavaResultAs<double>(v), 1.5); }, "(no error)"},
        {std::string("s"), [](const JavaValue& v) { JavaResultAs<std::int32_t>(v); },
         "java.lang.ClassCastException: String cannot be cast to int"},
        {7, [](const JavaValue& v) { JavaResultAs<std::optional<std::string>>(v); },
         "java.lang.ClassCastException: int cannot be cast to String"},
        {std::int64_t{7}, [](const JavaValue& v) { JavaResultAs<std::int32_t>(v); },
         "java.lang.ClassCastException: long cannot be cast to int"},
        {1.0, [](const JavaValue& v) { JavaResultAs<float>(v); },
         "java.lang.ClassCastException: double cannot be cast to float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ErrorOf([&] { c.convert(c.value); }), c.error);
    }
}

TEST_F(JavaBridgeTest, ErrorsThrownByTheJavaSideReachTheCaller) {
    JavaBridge::RegisterStaticMethod("a.Tool", "Fail", [](const std::vector<JavaValue>&) -> JavaValue {
        throw JavaException("java.lang.IllegalStateException: no storage");
    });
    // The handler's exception must come through with its text unchanged, with nothing wrapped
    // around it.
    EXPECT_EQ(ErrorOf([] { JavaBridge::CallStatic("a.Tool", "Fail"); }),
              "java.lang.IllegalStateException: no storage");
}

TEST_F(JavaBridgeTest, HandlersMayRegisterWhileTheyRunAndClearForgetsAll) {
    // The handler adds to its own class while it is being called, so the bridge must survive its
    // table changing during a call.
    JavaBridge::RegisterStaticMethod("a.Tool", "Grow", [](const std::vector<JavaValue>&) {
        JavaBridge::RegisterStaticMethod("a.Tool", "Grown",
                                         [](const std::vector<JavaValue>&) { return JavaValue{true}; });
        return JavaValue{};
    });
    JavaBridge::CallStatic("a.Tool", "Grow");
    EXPECT_TRUE(JavaBridge::CallStatic<bool>("a.Tool", "Grown"));
    JavaBridge::Clear();
    EXPECT_FALSE(JavaBridge::HasClass("a.Tool"));
    // After Clear the class itself is gone, so the error names the class and not the method.
    EXPECT_EQ(ErrorOf([] { JavaBridge::CallStatic("a.Tool", "Grown"); }),
              "java.lang.ClassNotFoundException: a.Tool");
}
