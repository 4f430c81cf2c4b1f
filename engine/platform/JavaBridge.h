#pragma once
// Stand-in for the Android Java bridge. There is no Java virtual machine here: classes, their
// static fields and methods, and objects with instance methods are registered by whoever plays
// the Java side (the host program, tests). A call that finds nothing registered fails the way
// a Java call does: it throws JavaException to the caller.
//
// Main thread, like the real bridge. The class registry is still locked so a stray worker
// cannot corrupt it; handlers run outside the lock and may register more.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

class JavaObject;

// The engine's Java player class; its static field "currentActivity" holds the activity.
inline constexpr const char* kJavaPlayerClass = "org.pennacrest.engine.PennacrestPlayer";

// What crosses the channel: Java null (monostate), a primitive, a string or an object.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                               std::shared_ptr<JavaObject>>;

// A Java error (missing class, method or field; wrong signature; an exception thrown by the
// Java side). The text reads like the Java exception's own ("java.lang.NoSuchMethodError: ...").
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using JavaMethod = std::function<JavaValue(const std::vector<JavaValue>& args)>;

// The name of a value's Java type, for error texts ("null", "boolean", "int", "String", ...).
std::string JavaTypeName(const JavaValue& value);

[[noreturn]] void ThrowJavaResultMismatch(const JavaValue& value, const char* expected);

// Converts a call's result to T the way a typed Java call does: Java null gives T's default
// (std::nullopt for strings, a null object); any other mismatch throws JavaException.
// T: void, bool, int32_t, int64_t, float, double, std::optional<std::string>, std::string,
// std::shared_ptr<JavaObject>. Integers widen to int64_t and to double; float widens to double.
template <class T>
T JavaResultAs(const JavaValue& value) {
    if constexpr (std::is_void_v<T>) {
        return;
    } else {
        if (std::holds_alternative<std::monostate>(value)) return T{};
        if constexpr (std::is_same_v<T, std::optional<std::string>> || std::is_same_v<T, std::string>) {
            if (auto* s = std::get_if<std::string>(&value)) return *s;
            ThrowJavaResultMismatch(value, "String");
        } else if constexpr (std::is_same_v<T, bool>) {
            if (auto* b = std::get_if<bool>(&value)) return *b;
            ThrowJavaResultMismatch(value, "boolean");
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
            ThrowJavaResultMismatch(value, "int");
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
            if (auto* l = std::get_if<std::int64_t>(&value)) return *l;
            ThrowJavaResultMismatch(value, "long");
        } else if constexpr (std::is_same_v<T, float>) {
            if (auto* f = std::get_if<float>(&value)) return *f;
            ThrowJavaResultMismatch(value, "float");
        } else if constexpr (std::is_same_v<T, double>) {
            if (auto* d = std::get_if<double>(&value)) return *d;
            if (auto* f = std::get_if<float>(&value)) return *f;
            if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
            if (auto* l = std::get_if<std::int64_t>(&value)) return static_cast<double>(*l);
            ThrowJavaResultMismatch(value, "double");
        } else if constexpr (std::is_same_v<T, std::shared_ptr<JavaObject>>) {
            if (auto* o = std::get_if<std::shared_ptr<JavaObject>>(&value)) return *o;
            ThrowJavaResultMismatch(value, "Object");
        } else {
            static_assert(sizeof(T) == 0, "no Java type for this result");
        }
    }
}

// An object of the Java side (an activity, say) with instance methods by name.
class JavaObject {
public:
    explicit JavaObject(std::string className) : className_(std::move(className)) {}

    const std::string& ClassName() const { return className_; }
    void SetMethod(const std::string& name, JavaMethod method);
    bool HasMethod(const std::string& name) const;

    // Throws JavaException when the object has no such method or the method throws.
    JavaValue Call(const std::string& name, const std::vector<JavaValue>& args = {});
    template <class T>
    T Call(const std::string& name, const std::vector<JavaValue>& args = {}) {
        return JavaResultAs<T>(Call(name, args));
    }

private:
    std::string className_;
    std::map<std::string, JavaMethod> methods_;
};

class JavaBridge {
public:
    // Declares a class, with no members yet. Declaring it again keeps what it has.
    static void DefineClass(const std::string& className);
    static bool HasClass(const std::string& className);
    // Declares the class if needed and adds (or replaces) a static method or field.
    static void RegisterStaticMethod(const std::string& className, const std::string& method, JavaMethod fn);
    static void RegisterStaticField(const std::string& className, const std::string& field, JavaValue value = {});

    // Static members. Throw JavaException: ClassNotFoundException, NoSuchFieldError,
    // NoSuchMethodError, or whatever the method itself throws.
    static JavaValue GetStatic(const std::string& className, const std::string& field);
    static void SetStatic(const std::string& className, const std::string& field, JavaValue value);
    static JavaValue CallStatic(const std::string& className, const std::string& method,
                                const std::vector<JavaValue>& args = {});
    template <class T>
    static T GetStatic(const std::string& className, const std::string& field) {
        return JavaResultAs<T>(GetStatic(className, field));
    }
    template <class T>
    static T CallStatic(const std::string& className, const std::string& method,
                        const std::vector<JavaValue>& args = {}) {
        return JavaResultAs<T>(CallStatic(className, method, args));
    }

    // The Java side's message to the scene object `objectName`: any thread. Messages wait under
    // a lock and the frame driver hands them, in send order, to the components of that object
    // at the start of the next frame (never inside the Java call that sent them).
    static void SendMessage(std::string objectName, std::string method, std::string text);
    struct Message {
        std::string objectName;
        std::string method;
        std::string text;
    };
    // Everything sent so far, oldest first; the queue is empty afterwards.
    static std::vector<Message> TakeMessages();
    // The same into `batch`, whose old storage (emptied) the queue keeps: a caller that takes
    // every frame with one vector makes the queue allocate nothing once warm.
    static void TakeMessages(std::vector<Message>& batch);
    static std::size_t PendingMessageCount();

    // Forgets every class and every waiting message: the state of a process with no Java side.
    static void Clear();
};

} // namespace engine
