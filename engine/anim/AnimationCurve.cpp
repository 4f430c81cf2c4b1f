/*
 * Holds curve keys in time order and moves them between memory, script values and JSON. Each way
 * of filling keys_ ends in a stable sort or a sorted insert, because Evaluate in the header
 * searches the keys by time and does not check their order. Both readers, ValueTraits::From and
 * FromJson, fill a separate curve or list first and hand it over only when all of it has passed,
 * so a refused input leaves the caller's curve as it was. ToJson writes the form that FromJson
 * reads.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

const RecordInfo& Keyframe::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<Keyframe>("Keyframe")
                                     .Field("time", &Keyframe::time)
                                     .Field("value", &Keyframe::value)
                                     .Field("inTangent", &Keyframe::inTangent)
                                     .Field("outTangent", &Keyframe::outTangent)
                                     .Field("inWeight", &Keyframe::inWeight)
                                     .Field("outWeight", &Keyframe::outWeight);
    return r;
}

const RecordInfo& AnimationCurve::StaticRecord() {
    static const RecordInfo& r =
        RecordInfo::Build<AnimationCurve>("AnimationCurve").Field("keys", &AnimationCurve::keys_).NullIsDefault();
    return r;
}

namespace {

// A key from the file as a JSON string: control characters escaped, so a refusal stays one line.
std::string QuotedKey(const std::string& key) {
    // The replace handler turns invalid UTF-8 into U+FFFD. The library's default handler would
    // throw here, while the error message is being built.
    return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
// Stable, so two keys at one time keep their order and can form a jump: between outer keys, (1, 0)
// followed by (1, 5) evaluates to 5 at time 1, since the search settles on the later key. A NaN
// time would break the ordering the sort depends on, which is why both readers refuse it before
// they get here.
void SortKeys(std::vector<Keyframe>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}
} // namespace

bool ValueTraits<AnimationCurve>::From(const Value& v, AnimationCurve& out) {
    if (v.kind() == ValueKind::Nil) {
        out.keys_.clear();
        return true;
    }
    // Filled apart from `out`, so that a failure below does not leave the caller with half a
    // curve.
    AnimationCurve c;
    if (!AnimationCurve::StaticRecord().FromValue(v, &c)) return false;
    // Tangents are not tested, because an infinite one is legal and marks a step.
    for (const Keyframe& k : c.keys_)
        if (!std::isfinite(k.time) || !std::isfinite(k.value)) return false;
    SortKeys(c.keys_);
    out = std::move(c);
    return true;
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    SortKeys(keys);
    keys_ = std::move(keys);
}

// lower_bound finds the first key that is not earlier, so a duplicate time can only be at that
// spot. With times 0, 1, 3, adding 2 returns index 2 and moves the key at 3 to index 3; adding 1
// returns -1.
int AnimationCurve::AddKey(const Keyframe& key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time) return -1;
    // Inserting may reallocate and invalidate `at`, so the index is taken from the returned
    // iterator.
    const auto inserted = keys_.insert(at, key);
    return static_cast<int>(inserted - keys_.begin());
}

// An index outside the keys is ignored. Erasing keeps the rest in order, so no new sort is needed.
void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
}

// First and last are the earliest and latest only because the keys are sorted.
float AnimationCurve::duration() const { return keys_.size() < 2 ? 0.0f : keys_.back().time - keys_.front().time; }

// Compares floats exactly, weights included although they do not affect the shape. Infinite
// tangents of the same sign are equal; a NaN in a field makes the curves unequal.
bool AnimationCurve::operator==(const AnimationCurve& other) const {
    if (keys_.size() != other.keys_.size()) return false;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const Keyframe& a = keys_[i];
        const Keyframe& b = other.keys_[i];
        if (a.time != b.time || a.value != b.value || a.inTangent != b.inTangent || a.outTangent != b.outTangent ||
            a.inWeight != b.inWeight || a.outWeight != b.outWeight)
            return false;
    }
    return true;
}

bool AnimationCurve::FromJson(const nlohmann::json& j, const std::string& label, const std::string& where,
                              AnimationCurve& out, std::string& error) {
    // Sets `error` and returns false in one step. With `where` as "curve", a bad time in the third
    // key is reported at curve.keys[2].time.
    auto fail = [&](const std::string& at, const std::string& what) {
        error = "Failed to load \"" + label + "\": " + at + ": " + what;
        return false;
    };
    if (j.is_null()) {
        out = AnimationCurve();
        return true;
    }
    if (!j.is_object()) return fail(where, "a curve must be a JSON object {\"keys\": [...]} or null");
    std::vector<Keyframe> keys;
    // An object without members skips this loop and gives a curve without keys, the same as null.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "keys") return fail(where, "unknown key " + QuotedKey(it.key()) + " of a curve");
        if (!it->is_array()) return fail(where + ".keys", "expected an array of keys");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& k = (*it)[i];
            const std::string at = where + ".keys[" + std::to_string(i) + "]";
            if (!k.is_object()) return fail(at, "a key must be a JSON object");
            Keyframe key;
            struct Slot {
                const char* name;
                float* field;
                bool required;
                bool finite;
            };
            // The pointers aim into this iteration's `key`, so the table is rebuilt for each one.
            // Only the tangents may be infinite, and only time and value are required.
            const Slot slots[] = {{"time", &key.time, true, true},          {"value", &key.value, true, true},
                                  {"inTangent", &key.inTangent, false, false}, {"outTangent", &key.outTangent, false, false},
                                  {"inWeight", &key.inWeight, false, true},    {"outWeight", &key.outWeight, false, true}};
            // Walks the fields the file has, not the table, so a misspelled name is refused
            // instead of silently leaving a default.
            for (auto f = k.begin(); f != k.end(); ++f) {
                const Slot* slot = nullptr;
                for (const Slot& s : slots)
                    if (f.key() == s.name) slot = &s;
                if (!slot) return fail(at, "unknown field " + QuotedKey(f.key()) + " of a key");
                double d = 0.0;
                if (f->is_number()) {
                    d = f->get<double>();
                } else if (f->is_string() && (*f == "Infinity" || *f == "-Infinity")) {
                    // JSON has no infinity: stepped tangents are written as these strings.
                    d = *f == "Infinity" ? HUGE_VAL : -HUGE_VAL;
                } else {
                    return fail(at + "." + f.key(), slot->finite ? "expected a number"
                                                                 : "expected a number, \"Infinity\" or \"-Infinity\"");
                }
                if (std::isnan(d) || (slot->finite && !std::isfinite(d)))
                    return fail(at + "." + f.key(), "must be a finite number");
                *slot->field = static_cast<float>(d);
                // Tested again after narrowing: 1e39 is finite as a double but beyond the largest
                // float, about 3.4e38.
                if (slot->finite && !std::isfinite(*slot->field))
                    return fail(at + "." + f.key(), "out of range for a float");
            }
            // Optional fields that are absent keep the Keyframe defaults: tangents 0, weights one
            // third.
            for (const Slot& s : slots)
                if (s.required && !k.contains(s.name)) return fail(at, std::string("missing \"") + s.name + "\"");
            keys.push_back(key);
        }
    }
    // SetKeys sorts, so the file may list its keys in any order.
    out.SetKeys(std::move(keys));
    return true;
}

// Uses ordered_json so the fields appear in the order given here, not alphabetically.
nlohmann::ordered_json AnimationCurve::ToJson() const {
    if (keys_.empty()) return nullptr;
    auto num = [](float f) -> nlohmann::ordered_json {
        if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
        if (std::isnan(f)) return static_cast<double>(f);
        // The float's shortest digits read as a double, so the file shows 0.1 rather than
        // 0.10000000149011612.
        char buf[32];
        // The shortest form of a float takes about 15 characters at most, so the buffer cannot run
        // out.
        const auto r = std::to_chars(buf, buf + sizeof buf, f);
        double d = 0.0;
        std::from_chars(buf, r.ptr, d);
        return d;
    };
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    for (const Keyframe& k : keys_)
        keys.push_back(nlohmann::ordered_json{{"time", num(k.time)},         {"value", num(k.value)},
                                              {"inTangent", num(k.inTangent)}, {"outTangent", num(k.outTangent)},
                                              {"inWeight", num(k.inWeight)},   {"outWeight", num(k.outWeight)}});
    return nlohmann::ordered_json{{"keys", std::move(keys)}};
}

} // namespace engine
