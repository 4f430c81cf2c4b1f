#pragma once
// Forward declaration of the conversion point, for headers that Stack.h itself includes.
#include <type_traits>

namespace script {

template <class T, class Enable = void>
struct Stack;

namespace detail {
// Argument types as they are pushed: string literals as const char*, the rest decayed.
template <class A>
using PushType = std::decay_t<A>;
}  // namespace detail

}  // namespace script
