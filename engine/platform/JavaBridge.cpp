/*
 * Plays the Java side from a process-wide registry of classes and a queue of messages, both behind
 * one mutex. Static calls look their handler up under the lock, copy it and run the copy after
 * unlocking, so that a handler can use the bridge again. Messages pile up until a caller takes the
 * whole batch. JavaObject instances carry their own method tables, which that lock does not cover.
 */
#include "engine/platform/JavaBridge.h"

#include <mutex>

namespace engine {

namespace {

// Methods and fields have separate maps, so one name may be used for both.
struct JavaClassEntry {
    std::map<std::string, JavaMethod> methods;
    std::map<std::string, JavaValue> fields;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, JavaClassEntry> classes;
    std::vector<JavaBridge::Message> messages;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

JavaException ClassNotFound(const std::string& className) {
    return JavaException("java.lang.ClassNotFoundException: " + className);
}

// The static field `field` of `className`, or the exception Java would raise. The caller holds
// the registry lock.
JavaValue& StaticField(Registry& r, const std::string& className, const std::string& field) {
    // Uses find, not operator[], so that a mistyped name raises an error instead of creating a
    // class or field. The returned reference points into the map and must not outlive the caller's
    // lock.
    auto cls = r.classes.find(className);
    if (cls == r.classes.end()) throw ClassNotFound(className);
    auto it = cls->second.fields.find(field);
    if (it == cls->second.fields.end())
        throw JavaException("java.lang.NoSuchFieldError: no static field \"" + field + "\" in class " + className);
    return it->second;
}

} // namespace

// std::visit needs an overload for each alternative of JavaValue, so a type added to the variant
// must be added to Namer too. An empty object pointer is named "null", like monostate.
std::string JavaTypeName(const JavaValue& value) {
    struct Namer {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool) const { return "boolean"; }
        std::string operator()(std::int32_t) const { return "int"; }
        std::string operator()(std::int64_t) const { return "long"; }
        std::string operator()(float) const { return "float"; }
        std::string operator()(double) const { return "double"; }
        std::string operator()(const std::string&) const { return "String"; }
        std::string operator()(const std::shared_ptr<JavaObject>& o) const {
            return o ? o->ClassName() : "null";
        }
    };
    return std::visit(Namer{}, value);
}

// A long asked for as an int reads "java.lang.ClassCastException: long cannot be cast to int".
void ThrowJavaResultMismatch(const JavaValue& value, const char* expected) {
    throw JavaException(std::string("java.lang.ClassCastException: ") + JavaTypeName(value) +
                        " cannot be cast to " + expected);
}

void JavaObject::SetMethod(const std::string& name, JavaMethod method) { methods_[name] = std::move(method); }

bool JavaObject::HasMethod(const std::string& name) const { return methods_.count(name) != 0; }

JavaValue JavaObject::Call(const std::string& name, const std::vector<JavaValue>& args) {
    auto it = methods_.find(name);
    if (it == methods_.end())
        throw JavaException("java.lang.NoSuchMethodError: no method \"" + name + "\" in class " + className_);
    // Assigning to the stored std::function during its own call would destroy the code being run;
    // the copy keeps it alive.
    JavaMethod method = it->second; // the handler may replace itself while it runs
    return method(args);
}

void JavaBridge::DefineClass(const std::string& className) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // operator[] inserts an empty entry only when the name is missing.
    r.classes[className];
}

bool JavaBridge::HasClass(const std::string& className) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.classes.count(className) != 0;
}

void JavaBridge::RegisterStaticMethod(const std::string& className, const std::string& method, JavaMethod fn) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.classes[className].methods[method] = std::move(fn);
}

void JavaBridge::RegisterStaticField(const std::string& className, const std::string& field, JavaValue value) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.classes[className].fields[field] = std::move(value);
}

JavaValue JavaBridge::GetStatic(const std::string& className, const std::string& field) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // The value is copied into the result before the lock guard is destroyed, so the caller never
    // holds a reference into the registry.
    return StaticField(r, className, field);
}

void JavaBridge::SetStatic(const std::string& className, const std::string& field, JavaValue value) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Only a registered field can be set. Its type is not checked against the old value, so an int
    // field may become a String.
    StaticField(r, className, field) = std::move(value);
}

JavaValue JavaBridge::CallStatic(const std::string& className, const std::string& method,
                                 const std::vector<JavaValue>& args) {
    // Declared outside the locked scope so that the copy outlives the lock.
    JavaMethod fn;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        auto cls = r.classes.find(className);
        if (cls == r.classes.end()) throw ClassNotFound(className);
        auto it = cls->second.methods.find(method);
        if (it == cls->second.methods.end())
            throw JavaException("java.lang.NoSuchMethodError: no static method \"" + method + "\" in class " +
                                className);
        fn = it->second;
    }
    // With the mutex still held, a handler that registered a method or sent a message would
    // deadlock here. An exception it throws passes straight to the caller.
    return fn(args);
}

void JavaBridge::SendMessage(std::string objectName, std::string method, std::string text) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.messages.push_back(Message{std::move(objectName), std::move(method), std::move(text)});
}

std::vector<JavaBridge::Message> JavaBridge::TakeMessages() {
    Registry& r = TheRegistry();
    std::vector<Message> taken;
    std::lock_guard lock(r.mutex);
    // Swapping with an empty vector moves the batch out in constant time, but leaves the queue
    // without storage, so it allocates again on the next send.
    taken.swap(r.messages);
    return taken;
}

void JavaBridge::TakeMessages(std::vector<Message>& batch) {
    // Must come before the swap, or the caller's previous messages would go back into the queue.
    // clear() keeps the capacity, which the swap then hands to the queue. Doing it before locking
    // also keeps the destruction of old strings from holding up senders.
    batch.clear();
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    batch.swap(r.messages);
}

std::size_t JavaBridge::PendingMessageCount() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.messages.size();
}

void JavaBridge::Clear() {
    Registry& r = TheRegistry();
    // Declared before the locked scope so that it is destroyed after the lock is released.
    std::map<std::string, JavaClassEntry> dropped;
    {
        std::lock_guard lock(r.mutex);
        dropped.swap(r.classes);
        r.messages.clear();
    }
    // Handlers and objects are destroyed outside the lock: they may hold the bridge themselves.
}

} // namespace engine
