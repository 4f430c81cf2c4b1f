#pragma once
// The framework's delegate chain. Adding appends, removing takes out the most recently
// added equal entry, invoking runs a snapshot so that changes made while the chain runs
// take effect on the next invocation.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/jobs/MainThread.h"

namespace engine {

// Identity of one entry. Entries made from the same Lua function share an identity (the
// script layer chooses it); C++ entries carry the identity their owner chose, or a fresh one.
struct CallbackKey {
    const void* owner = nullptr;
    std::uintptr_t tag = 0;

    static CallbackKey Unique() {
        static std::atomic<std::uintptr_t> next{1};
        return CallbackKey{&next, next.fetch_add(1, std::memory_order_relaxed)};
    }
    friend bool operator==(const CallbackKey&, const CallbackKey&) = default;
};

template <class... Args>
class Callback {
public:
    using Function = std::function<void(Args...)>;
    struct Entry {
        Function function;
        CallbackKey key;
    };

    Callback() = default;
    // A chain of one entry. A function without an explicit key gets a unique identity.
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                                !std::is_same_v<std::decay_t<F>, Callback>>>
    Callback(F&& f) : Callback(Function(std::forward<F>(f)), CallbackKey::Unique()) {}
    Callback(Function f, CallbackKey key) {
        if (f) entries_ = std::make_shared<const std::vector<Entry>>(std::vector<Entry>{{std::move(f), key}});
    }

    // Appends every entry of `other` (a chain combined with a chain, as delegates do).
    void Add(const Callback& other) {
        ENGINE_ASSERT_MAIN_THREAD();
        if (other.empty()) return;
        auto next = Copy();
        next.insert(next.end(), other.entries_->begin(), other.entries_->end());
        entries_ = std::make_shared<const std::vector<Entry>>(std::move(next));
    }
    void Add(Function f, CallbackKey key) { Add(Callback(std::move(f), key)); }

    // Removes the most recently added entry equal to each entry of `other`.
    // Removing what is not there does nothing.
    void Remove(const Callback& other) {
        if (other.empty() || empty()) return;
        for (const Entry& e : *other.entries_) Remove(e.key);
    }
    bool Remove(const CallbackKey& key) {
        ENGINE_ASSERT_MAIN_THREAD();
        if (empty()) return false;
        const auto& cur = *entries_;
        for (std::size_t i = cur.size(); i-- > 0;) {
            if (cur[i].key == key) {
                auto next = Copy();
                next.erase(next.begin() + static_cast<std::ptrdiff_t>(i));
                if (next.empty())
                    entries_.reset();
                else
                    entries_ = std::make_shared<const std::vector<Entry>>(std::move(next));
                return true;
            }
        }
        return false;
    }

    void Clear() { entries_.reset(); }
    bool empty() const { return !entries_ || entries_->empty(); }
    explicit operator bool() const { return !empty(); }
    std::size_t size() const { return entries_ ? entries_->size() : 0; }

    // Runs the entries in order over a snapshot of the chain. The arguments are taken by
    // reference: each entry gets them as its function takes them, without an extra copy here.
    void Invoke(const Args&... args) const {
        ENGINE_ASSERT_MAIN_THREAD();
        auto snapshot = entries_;
        if (!snapshot) return;
        for (const Entry& e : *snapshot) e.function(args...);
    }
    void operator()(const Args&... args) const { Invoke(args...); }

    const std::vector<Entry>* Entries() const { return entries_.get(); }

private:
    std::vector<Entry> Copy() const { return entries_ ? *entries_ : std::vector<Entry>{}; }
    std::shared_ptr<const std::vector<Entry>> entries_;
};

} // namespace engine
