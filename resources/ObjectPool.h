#pragma once
// Reuse of plain objects without allocation in steady state: a stack of idle elements,
// the most recently released handed out first, with optional hooks on get and release.
//
// Elements move in and out by value. A moved container keeps its buffer, so pooling lists,
// strings or records that own storage reuses that storage; to share identity, pool handles.
#include <functional>
#include <utility>
#include <vector>

template <class T>
class ObjectPool {
public:
    using Action = std::function<void(T&)>;

    ObjectPool() = default;
    ObjectPool(Action actionOnGet, Action actionOnRelease)
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    T Get() {
        T element{};
        if (!m_Stack.empty()) {
            element = std::move(m_Stack.back());
            m_Stack.pop_back();
        } else {
            ++m_CountAll;
        }
        if (m_ActionOnGet) m_ActionOnGet(element);
        return element;
    }

    // Releasing the same element twice puts it on the stack twice: release each once.
    void Release(T element) {
        if (m_ActionOnRelease) m_ActionOnRelease(element);
        m_Stack.push_back(std::move(element));
    }

    // Elements ever created by this pool.
    int countAll() const { return m_CountAll; }
    int countActive() const { return m_CountAll - countInactive(); }
    int countInactive() const { return static_cast<int>(m_Stack.size()); }

private:
    int m_CountAll = 0;
    std::vector<T> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
};
