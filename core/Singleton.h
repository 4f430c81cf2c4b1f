#pragma once
// A process-long holder: the instance is made on first use with T's parameterless constructor.
// Main thread only, like the managers that use it.
#include <memory>

template <class T>
class Singleton {
public:
    static T* GetInstance() {
        auto& held = Held();
        if (!held) held = std::make_unique<T>();
        return held.get();
    }
    // Replaces the held instance; null drops it so that the next GetInstance makes a new one.
    static void ResetInstance(std::unique_ptr<T> t) { Held() = std::move(t); }
    static bool HasInstance() { return Held() != nullptr; }

private:
    static std::unique_ptr<T>& Held() {
        static std::unique_ptr<T> held;
        return held;
    }
};
