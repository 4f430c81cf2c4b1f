#pragma once
// The framework's delegate family, in the global namespace as scripts name it.
#include "engine/core/Callback.h"

template <class... Args>
using Callback = engine::Callback<Args...>;
using CallbackKey = engine::CallbackKey;
// Declared beside the family and never invoked.
using Bool_Callback = engine::Callback<>;
