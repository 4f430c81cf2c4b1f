#pragma once
// Handles to engine objects. A Ref is a slot index plus a generation in one object table:
// when the object is deleted its slot's generation moves on, so every Ref to it resolves to
// null in O(1) and never dangles. Refs are what code keeps across frames; raw pointers are
// only for immediate use.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

struct ObjectHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
    friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

// The table behind every Ref. Main thread only, like the objects themselves.
class ObjectRegistry {
public:
    static Object* Resolve(ObjectHandle h) noexcept {
        if (h.index >= slots_->size()) return nullptr;
        const Slot& s = (*slots_)[h.index];
        return s.generation == h.generation ? s.object : nullptr;
    }
    // Number of objects alive right now.
    static std::size_t LiveCount() noexcept { return live_; }

private:
    friend class Object;
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t nextFree = 0;
    };
    static ObjectHandle Acquire(Object* object);
    static void Release(ObjectHandle h) noexcept;

    // Never destroyed: objects owned by other static objects may be deleted during exit.
    template <class T>
    struct Immortal {
        union {
            T value;
        };
        constexpr Immortal() : value() {}
        ~Immortal() {}
        T* operator->() noexcept { return &value; }
        T& operator*() noexcept { return value; }
    };
    static inline Immortal<std::vector<Slot>> slots_;
    static inline std::uint32_t freeHead_ = UINT32_MAX;
    static inline std::size_t live_ = 0;
};

template <class T>
class Ref {
public:
    using element_type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}
    // From a live object; a null pointer makes an empty Ref.
    Ref(T* object) {
        if (object) handle_ = object->handle();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
    Ref(const Ref<U>& other) : handle_(other.handle()) {}

    // The object, or nullptr once it has been destroyed.
    T* get() const noexcept { return static_cast<T*>(ObjectRegistry::Resolve(handle_)); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    bool alive() const noexcept { return get() != nullptr; }
    void reset() noexcept { handle_ = {}; }

    ObjectHandle handle() const noexcept { return handle_; }
    // Builds a Ref from a raw handle without checking the type: for code that stores handles.
    static Ref FromHandle(ObjectHandle h) {
        Ref r;
        r.handle_ = h;
        return r;
    }

    // "Is it null": true for an empty Ref and for one whose object is gone.
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return !a; }

    // Identity (slot and generation), whether the object lives or not: equality stays
    // transitive and agrees with the hash, so refs can key sets and maps after their objects
    // die. Ask "is it null" with `== nullptr` or the bool conversion.
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) noexcept {
        return a.handle_ == b.handle();
    }

private:
    ObjectHandle handle_{};
};

// Checked downcast: empty when the object is gone or is not a T.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.get()));
}

} // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    std::size_t operator()(const engine::Ref<T>& r) const noexcept {
        auto h = r.handle();
        return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(h.generation) << 32) | h.index);
    }
};
