/*
 * Converts skill records to and from JSON and caches loaded skills by name. In the stored form
 * nested definitions are not nested objects: each is a JSON text inside a converter's string, and
 * that text may hold converters again. Loading therefore fills a record's plain fields first and
 * then expands its converter strings into child records, while saving rebuilds the strings from
 * the children before writing the fields. Per-type field lists drive one generic reader and one
 * generic writer. A second, readable form with truly nested objects can be parsed too. Failures
 * come back as false or null with a path in the error text.
 */
#include "skills/SkillData.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>

#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "resources/PathUtils.h"
#include "skills/SkillFields.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Definitions nest this deep at most; deeper files are refused rather than recursed into.
constexpr int kMaxDefineDepth = 32;

// Accepts integers as well as fractions. The value stays a double but must fit a float: 1e39 is a
// finite double, yet it exceeds the float maximum of about 3.4e38 and is refused. On failure out
// keeps its old value.
bool ReadFloat(const json& j, double& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = v;
    return true;
}

// Accepts whole numbers in either spelling, so 3 and 3.0 both give 3, while 3.5 and "3" are
// refused. On failure out keeps its old value.
bool ReadInt(const json& j, int& out) {
    if (j.is_number_integer()) {
        // Unsigned values are compared as unsigned. Read as int64, 18446744073709551615 would
        // become -1 and pass the range test below.
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
            out = static_cast<int>(u);
            return true;
        }
        // Negative numbers arrive here; -2147483649 is one below the int minimum and is refused.
        const auto s = j.get<std::int64_t>();
        if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(s);
        return true;
    }
    if (j.is_number_float()) {
        // A value equal to its floor has no fraction: 2.5 has floor 2 and fails. The range test
        // must come before the cast, since converting an out-of-range double to int is undefined.
        // Integer literals too long for 64 bits are parsed as floating point and are stopped here
        // as well.
        const double d = j.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

// Vector members: an object of numbers; missing members keep their value.
template <std::size_t N>
bool ReadVector(const json& j, float* (&parts)[N], const char* const (&names)[N], std::string& why) {
    // Members before a bad one have already been stored when this fails, so the target may be half
    // updated; loaders in this file drop the whole record on an error.
    if (!j.is_object()) {
        why = "expected an object";
        return false;
    }
    // Walks the expected names, not the object's keys, so extra keys are ignored and null counts
    // as missing. Reading {"y": 2} into (1, 1, 1) gives (1, 2, 1).
    for (std::size_t i = 0; i < N; ++i) {
        const auto it = j.find(names[i]);
        if (it == j.end() || it->is_null()) continue;
        double v = 0;
        // Goes through a double so that ReadFloat can check the range first; the narrowing that
        // follows then stays finite.
        if (!ReadFloat(*it, v)) {
            why = std::string(names[i]) + ": expected a finite float";
            return false;
        }
        *parts[i] = static_cast<float>(v);
    }
    return true;
}

template <class Converter, class Type>
bool ReadConverters(const json& j, std::vector<Converter>& out, const std::string& at, std::string& error) {
    // Reads a list of type and JsonObj pairs and keeps each JsonObj as unparsed text. The
    // enumeration is a separate template argument because definition and component converters use
    // different ones; it cannot be deduced, so callers spell out both.
    if (!j.is_array()) {
        error = at + ": expected an array";
        return false;
    }
    out.clear();
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        auto here = [&] { return at + "[" + std::to_string(i) + "]"; };  // for errors only
        const json& e = j[i];
        if (!e.is_object()) {
            error = here() + ": expected an object";
            return false;
        }
        // A missing or null member leaves the converter's default in place, so an empty object is
        // a valid entry at this stage.
        Converter c;
        if (const auto t = e.find("type"); t != e.end() && !t->is_null()) {
            int v = 0;
            if (!ReadInt(*t, v)) {
                error = here() + ".type: expected an int";
                return false;
            }
            // The number is not checked against the known kinds. An unknown one is kept here and
            // passed over later, when the converters are expanded.
            c.type = static_cast<Type>(v);
        }
        if (const auto s = e.find("JsonObj"); s != e.end() && !s->is_null()) {
            if (!s->is_string()) {
                error = here() + ".JsonObj: expected a string";
                return false;
            }
            c.JsonObj = s->get<std::string>();
        }
        out.push_back(std::move(c));
    }
    return true;
}

// Writes the pairs that ReadConverters reads. JsonObj goes out as a string, so its quotes are
// escaped again at every level of nesting: a quote in the first nested text has 1 backslash before
// it in the file, in the second 3, in the third 7.
template <class Converter>
ordered_json WriteConverters(const std::vector<Converter>& list) {
    ordered_json a = ordered_json::array();
    for (const Converter& c : list) {
        ordered_json o;
        o["type"] = static_cast<int>(c.type);
        o["JsonObj"] = c.JsonObj;
        a.push_back(std::move(o));
    }
    return a;
}

std::string ParseError(const json::exception& e) {
    // nlohmann's text after its "[json.exception.parse_error.101] " prefix.
    std::string what = e.what();
    if (const auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    return what;
}

// Turns nlohmann's exceptions into a false result with a message. The text must be one complete
// JSON value; anything but whitespace after it is a syntax error. An empty at stands for the whole
// file.
bool ParseObject(std::string_view text, json& out, const std::string& at, std::string& error) {
    try {
        out = json::parse(text);
    } catch (const json::exception& e) {
        // Syntax errors, and numbers too large for any type (out_of_range).
        error = (at.empty() ? "" : at + ": ") + ParseError(e);
        return false;
    }
    // Texts such as [1] or 5 are valid JSON and parse without an exception, but the field reader
    // looks members up by key, so they are refused here.
    if (!out.is_object()) {
        error = (at.empty() ? std::string("top level") : at) + ": expected a JSON object";
        return false;
    }
    return true;
}

// Declared ahead because LoadDefine and LoadDefinesAt call each other, one level deeper each
// round.
bool LoadDefinesAt(std::vector<std::shared_ptr<EBaseDefine>>& defines, const std::vector<EffectBaseConverter>& converters,
                   const std::string& where, int depth, std::string& error);

// Fills one record in a fixed order: its fields, then its components, then its children. The later
// steps expand scConverters and converters, and both are filled by the field read, so they cannot
// move ahead of it.
bool LoadDefine(EBaseDefine& define, const json& j, const std::string& at, int depth, std::string& error) {
    if (!ReadSkillFields(j, define.fields(), define, at, error)) return false;
    // The cast below is unchecked, so IsElement may be true only for records that derive from
    // ElementDefine.
    if (define.IsElement()) {
        std::string componentError;
        if (!static_cast<ElementDefine&>(define).OnAfterDeserialize(componentError)) {
            // The component error starts with its own relative path, so joining them gives for
            // example converters[0].JsonObj.scConverters[1].JsonObj and then the reason.
            error = at + "." + componentError;
            return false;
        }
    }
    // The trailing dot makes the child's path continue the parent's. The converters text is left
    // in the record after expansion, whereas scConverters is emptied.
    return LoadDefinesAt(define.subDefine, define.converters, at + ".", depth + 1, error);
}

// Expands converter texts into records. A skipped kind leaves no gap: with kinds Bind, Audio and
// Move, defines gets two entries and converters[2] becomes defines[1], so the two lists must not
// be matched by index. A later save rebuilds the converters from the records, and the skipped
// entry is then gone.
bool LoadDefinesAt(std::vector<std::shared_ptr<EBaseDefine>>& defines, const std::vector<EffectBaseConverter>& converters,
                   const std::string& where, int depth, std::string& error) {
    defines.clear();
    for (std::size_t i = 0; i < converters.size(); ++i) {
        std::shared_ptr<EBaseDefine> define = EBaseDefine::Make(converters[i].type);
        if (!define) continue;  // no record type: skipped with its subtree, its text never parsed
        const std::string at = where + "converters[" + std::to_string(i) + "].JsonObj";
        // The top level has depth 0, so depths 0 to 31 load and a definition at depth 32 is
        // refused. Kinds without a record were skipped above and do not trip the limit.
        if (depth >= kMaxDefineDepth) {
            error = at + ": definitions nest deeper than " + std::to_string(kMaxDefineDepth);
            return false;
        }
        json j;
        if (!ParseObject(converters[i].JsonObj, j, at, error)) return false;
        if (!LoadDefine(*define, j, at, depth, error)) return false;
        // The converter's kind chose the record; a different "eType" in the text must not
        // make the runtime treat the record as another kind.
        define->eType = converters[i].type;
        defines.push_back(std::move(define));
    }
    return true;
}

// Takes a non-const record because an element's scConverters are rebuilt from its components
// first. The record's own converters are written as they stand, so the caller must have refreshed
// them already, as SaveSubDefine does.
ordered_json DefineToJson(EBaseDefine& define) {
    if (define.IsElement()) static_cast<ElementDefine&>(define).OnBeforeSerialize();
    ordered_json o = ordered_json::object();
    WriteSkillFields(define, define.fields(), o);
    return o;
}

}  // namespace

// Passes the float through its shortest decimal text so the JSON shows the short number. Widened
// directly, 0.1f would be written as 0.10000000149011612; through the text "0.1" it becomes the
// double 0.1. Reading that back and narrowing gives the same float.
double SkillFloatForJson(float f) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

template <class Root>
bool ReadSkillFields(const json& j, const SkillFieldList<Root>& list, Root& record, const std::string& where,
                     std::string& error) {
    // Fills a record from whatever keys the object has: fields without a key keep their current
    // value. An error stops the read midway, so a record must not be used after a false result.
    if (!j.is_object()) {
        error = (where.empty() ? std::string("top level") : where) + ": expected a JSON object";
        return false;
    }
    // nlohmann::json keeps its keys sorted, so with several bad members the first in alphabetical
    // order is reported, not the first in the file.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const SkillField<Root>* f = list.Find(it.key());
        // Unknown keys are passed over in silence. The readable form relies on this: its
        // "components" and "children" keys go through here and are read separately afterwards.
        if (!f || it->is_null()) continue;
        const json& v = *it;
        // The key path is only spelt out for an error: most loads never need it.
        auto path = [&] { return where.empty() ? it.key() : where + "." + it.key(); };
        auto fail = [&](const std::string& why) {
            error = path() + ": " + why;
            return false;
        };
        // The kind selects the C++ type handed to Get, so every case must name the type its kind
        // stands for.
        switch (f->kind) {
        case SkillFieldKind::Bool:
            if (!v.is_boolean()) return fail("expected true or false");
            f->template Get<bool>(record) = v.get<bool>();
            break;
        case SkillFieldKind::Int:
        case SkillFieldKind::Enum:
            // Enumerations are reached as plain ints, and a number without a matching enumerator
            // is stored as it is.
            if (!ReadInt(v, f->template Get<int>(record))) return fail("expected an int");
            break;
        case SkillFieldKind::Double:
            // The member is a double, but ReadFloat still holds it to the float range.
            if (!ReadFloat(v, f->template Get<double>(record))) return fail("expected a finite float");
            break;
        case SkillFieldKind::String:
            if (!v.is_string()) return fail("expected a string");
            f->template Get<std::string>(record) = v.get<std::string>();
            break;
        case SkillFieldKind::Vector2: {
            auto& p = f->template Get<engine::Vector2>(record);
            // parts and names are paired by index, so the two arrays must keep the same order.
            float* parts[] = {&p.x, &p.y};
            static const char* const names[] = {"x", "y"};
            std::string why;
            if (!ReadVector(v, parts, names, why)) return fail(why);
            break;
        }
        case SkillFieldKind::Vector3: {
            auto& p = f->template Get<engine::Vector3>(record);
            float* parts[] = {&p.x, &p.y, &p.z};
            static const char* const names[] = {"x", "y", "z"};
            std::string why;
            if (!ReadVector(v, parts, names, why)) return fail(why);
            break;
        }
        case SkillFieldKind::Quaternion: {
            auto& p = f->template Get<engine::Quaternion>(record);
            // The four numbers are stored as given, without normalising. A missing member keeps
            // the record's own value and not zero.
            float* parts[] = {&p.x, &p.y, &p.z, &p.w};
            static const char* const names[] = {"x", "y", "z", "w"};
            std::string why;
            if (!ReadVector(v, parts, names, why)) return fail(why);
            break;
        }
        case SkillFieldKind::Curve: {
            std::string why;
            // On a failure p + 3 steps over the quote, colon and space that end the label. If that
            // mark is absent, the message is kept whole and the path is put in front.
            if (!engine::AnimationCurve::FromJson(v, "curve", path(), f->template Get<engine::AnimationCurve>(record), why)) {
                // The curve reader's message names a label of its own; keep its reason only.
                const auto p = why.find("\": ");
                error = p == std::string::npos ? path() + ": " + why : why.substr(p + 3);
                return false;
            }
            break;
        }
        case SkillFieldKind::DefineConverters:
            // ReadConverters writes the complete error itself, starting from the path passed in,
            // so this returns directly; fail would add the path a second time.
            if (!ReadConverters<EffectBaseConverter, SkillElemType>(v, f->template Get<std::vector<EffectBaseConverter>>(record), path(), error))
                return false;
            break;
        case SkillFieldKind::ComponentConverters:
            if (!ReadConverters<SCDataConverter, SCType>(v, f->template Get<std::vector<SCDataConverter>>(record), path(), error))
                return false;
            break;
        // These keys are accepted but have no effect. That covers the base-only component list the
        // writer emits, and the readable form's "defines", which ParseReadable reads itself.
        case SkillFieldKind::ComponentDatas:  // rebuilt from scConverters
        case SkillFieldKind::Defines:         // rebuilt from converters
            break;
        }
    }
    return true;
}

template <class Root>
void WriteSkillFields(const Root& record, const SkillFieldList<Root>& list, ordered_json& out) {
    // Follows the field list, and ordered_json keeps insertion order, so the keys appear in the
    // order the list gives them. Fields are written even when they hold their defaults.
    for (const SkillField<Root>& f : list.fields) {
        switch (f.kind) {
        case SkillFieldKind::Bool: out[f.name] = f.template Get<bool>(record); break;
        case SkillFieldKind::Int:
        case SkillFieldKind::Enum: out[f.name] = f.template Get<int>(record); break;
        // Doubles are written unchanged; SkillFloatForJson is for the float members of vectors and
        // quaternions.
        case SkillFieldKind::Double: out[f.name] = f.template Get<double>(record); break;
        case SkillFieldKind::String: out[f.name] = f.template Get<std::string>(record); break;
        case SkillFieldKind::Vector2: {
            const auto& p = f.template Get<engine::Vector2>(record);
            // nlohmann turns a braced list of pairs that each begin with a string into an object,
            // so this gives {"x": .., "y": ..} and not an array.
            out[f.name] = {{"x", SkillFloatForJson(p.x)}, {"y", SkillFloatForJson(p.y)}};
            break;
        }
        case SkillFieldKind::Vector3: {
            const auto& p = f.template Get<engine::Vector3>(record);
            out[f.name] = {{"x", SkillFloatForJson(p.x)}, {"y", SkillFloatForJson(p.y)}, {"z", SkillFloatForJson(p.z)}};
            break;
        }
        case SkillFieldKind::Quaternion: {
            const auto& p = f.template Get<engine::Quaternion>(record);
            out[f.name] = {{"x", SkillFloatForJson(p.x)}, {"y", SkillFloatForJson(p.y)},
                           {"z", SkillFloatForJson(p.z)}, {"w", SkillFloatForJson(p.w)}};
            break;
        }
        case SkillFieldKind::Curve: out[f.name] = f.template Get<engine::AnimationCurve>(record).ToJson(); break;
        case SkillFieldKind::DefineConverters:
            out[f.name] = WriteConverters(f.template Get<std::vector<EffectBaseConverter>>(record));
            break;
        case SkillFieldKind::ComponentConverters:
            out[f.name] = WriteConverters(f.template Get<std::vector<SCDataConverter>>(record));
            break;
        case SkillFieldKind::ComponentDatas: {
            // Only the base fields: the components' own fields live in scConverters.
            ordered_json a = ordered_json::array();
            // Each pointer is dereferenced without a test, so the component list must not hold
            // null entries.
            for (const auto& c : f.template Get<std::vector<std::shared_ptr<SCDataBase>>>(record)) {
                ordered_json o = ordered_json::object();
                // Uses the base class list on purpose instead of c->fields(); OnBeforeSerialize is
                // the place where a component's full list is written.
                WriteSkillFields<SCDataBase>(*c, SCDataBase::Fields(), o);
                a.push_back(std::move(o));
            }
            out[f.name] = std::move(a);
            break;
        }
        // Child records are not written under their own key, since they already travel as text in
        // the converters field beside them.
        case SkillFieldKind::Defines: break;
        }
    }
}

// The template bodies live in this file, so other files can link only against the roots
// instantiated here. A new root type needs its own pair of lines. Derived records need none: they
// are passed as their root type together with their own field list.
template bool ReadSkillFields(const json&, const SkillFieldList<SkillData>&, SkillData&, const std::string&, std::string&);
template bool ReadSkillFields(const json&, const SkillFieldList<EBaseDefine>&, EBaseDefine&, const std::string&, std::string&);
template bool ReadSkillFields(const json&, const SkillFieldList<SCDataBase>&, SCDataBase&, const std::string&, std::string&);
template bool ReadSkillFields(const json&, const SkillFieldList<EffectData>&, EffectData&, const std::string&, std::string&);
template void WriteSkillFields(const SkillData&, const SkillFieldList<SkillData>&, ordered_json&);
template void WriteSkillFields(const EBaseDefine&, const SkillFieldList<EBaseDefine>&, ordered_json&);
template void WriteSkillFields(const SCDataBase&, const SkillFieldList<SCDataBase>&, ordered_json&);
template void WriteSkillFields(const EffectData&, const SkillFieldList<EffectData>&, ordered_json&);

// ---- field lists ------------------------------------------------------------------------

const SkillFieldList<SCDataBase>& SCDataBase::Fields() {
    // Built on the first call and shared afterwards. Each string is the JSON key, so changing one
    // makes existing files lose that value without an error, because the reader skips unknown
    // keys.
    static const auto list = SkillFieldsBuilder<SCDataBase>()
                                 .F("deleteWhenBreak", &SCDataBase::deleteWhenBreak)
                                 .F("eoType", &SCDataBase::eoType)
                                 .Done();
    return list;
}
const SkillFieldList<SCDataBase>& SCDataAudio::Fields() {
    // Starts from the base list, so an audio component's text also carries the two base fields.
    static const auto list = SkillFieldsBuilder<SCDataBase>(&SCDataBase::Fields()).F("audioName", &SCDataAudio::audioName).Done();
    return list;
}
const SkillFieldList<SCDataBase>& SCDataEffect::Fields() {
    // Extends the base list in the same way. OnBeforeSerialize writes this full list into
    // scConverters, and the base-only copy in compontentDatas leaves these four keys out.
    static const auto list = SkillFieldsBuilder<SCDataBase>(&SCDataBase::Fields())
                                 .F("assetPath", &SCDataEffect::assetPath)
                                 .F("maxLifeTime", &SCDataEffect::maxLifeTime)
                                 .F("fadeOut", &SCDataEffect::fadeOut)
                                 .F("modifyRendereTag", &SCDataEffect::modifyRendereTag)
                                 .Done();
    return list;
}
const SkillFieldList<SCDataBase>& SCDataLineRender::Fields() {
    static const auto list =
        SkillFieldsBuilder<SCDataBase>(&SCDataBase::Fields()).F("assetPath", &SCDataLineRender::assetPath).Done();
    return list;
}

const SkillFieldList<EBaseDefine>& EBaseDefine::Fields() {
    // The root list that all definition kinds build on. subDefine and converters describe the same
    // children: the first as records, which the generic reader and writer pass over, the second as
    // the text that is really stored.
    static const auto list = SkillFieldsBuilder<EBaseDefine>()
                                 .F("bornType", &EBaseDefine::bornType)
                                 .F("eType", &EBaseDefine::eType)
                                 .F("useParentLife", &EBaseDefine::useParentLife)
                                 .F("delay", &EBaseDefine::delay)
                                 .F("subDefine", &EBaseDefine::subDefine)
                                 .F("converters", &EBaseDefine::converters)
                                 .F("editorPos", &EBaseDefine::editorPos)
                                 .Done();
    return list;
}
const SkillFieldList<EBaseDefine>& ElementDefine::Fields() {
    // Adds the component pair: compontentDatas is written for show with base fields only and
    // ignored on reading, while scConverters carries the full data. Kinds built on this list need
    // the element steps in LoadDefine and DefineToJson.
    static const auto list = SkillFieldsBuilder<EBaseDefine>(&EBaseDefine::Fields())
                                 .F("sourceType", &ElementDefine::sourceType)
                                 .F("attach", &ElementDefine::attach)
                                 .F("componentFlags", &ElementDefine::componentFlags)
                                 .F("hitEffect", &ElementDefine::hitEffect)
                                 .F("effectTarget", &ElementDefine::effectTarget)
                                 .F("compontentDatas", &ElementDefine::compontentDatas)
                                 .F("scConverters", &ElementDefine::scConverters)
                                 .Done();
    return list;
}
const SkillFieldList<EBaseDefine>& EffectDefine::Fields() {
    // Builds on the element list, which itself builds on the definition list, so a stored effect
    // has 7 + 7 + 7 = 21 listed fields.
    static const auto list = SkillFieldsBuilder<EBaseDefine>(&ElementDefine::Fields())
                                 .F("assetPath", &EffectDefine::assetPath)
                                 .F("sourceBoneName", &EffectDefine::sourceBoneName)
                                 .F("doTransform", &EffectDefine::doTransform)
                                 .F("offset", &EffectDefine::offset)
                                 .F("rotation", &EffectDefine::rotation)
                                 .F("callHitCallback", &EffectDefine::callHitCallback)
                                 .F("scale", &EffectDefine::scale)
                                 .Done();
    return list;
}
const SkillFieldList<EBaseDefine>& ColliderDefine::Fields() {
    // Keys such as time, radiu and offset also occur in other kinds. They do not clash, because a
    // record is read with the list of its own kind.
    static const auto list = SkillFieldsBuilder<EBaseDefine>(&ElementDefine::Fields())
                                 .F("colliderShape", &ColliderDefine::colliderShape)
                                 .F("targetSelectoin", &ColliderDefine::targetSelectoin)
                                 .F("maxCount", &ColliderDefine::maxCount)
                                 .F("time", &ColliderDefine::time)
                                 .F("radiu", &ColliderDefine::radiu)
                                 .F("radiu2", &ColliderDefine::radiu2)
                                 .F("angle", &ColliderDefine::angle)
                                 .F("pauseAnimationTime", &ColliderDefine::pauseAnimationTime)
                                 .F("collideImme", &ColliderDefine::collideImme)
                                 .F("offset", &ColliderDefine::offset)
                                 .F("maxHitCount", &ColliderDefine::maxHitCount)
                                 .F("genAreaDrawer", &ColliderDefine::genAreaDrawer)
                                 .F("drawerTimeOffset", &ColliderDefine::drawerTimeOffset)
                                 .Done();
    return list;
}
const SkillFieldList<EBaseDefine>& BulletDefine::Fields() {
    // The keys are matched letter for letter, so useYCurve and yCuver both have to stay as spelt
    // here for existing files to load.
    static const auto list = SkillFieldsBuilder<EBaseDefine>(&ElementDefine::Fields())
                                 .F("timeMode", &BulletDefine::timeMode)
                                 .F("igroneSceneCollider", &BulletDefine::igroneSceneCollider)
                                 .F("time", &BulletDefine::time)
                                 .F("speedStart", &BulletDefine::speedStart)
                                 .F("speedAdd", &BulletDefine::speedAdd)
                                 .F("range", &BulletDefine::range)
                                 .F("maxDegreesDelta", &BulletDefine::maxDegreesDelta)
                                 .F("runningDelay", &BulletDefine::runningDelay)
                                 .F("sourceBone", &BulletDefine::sourceBone)
                                 .F("useYCurve", &BulletDefine::useYCurve)
                                 .F("yCuver", &BulletDefine::yCuver)
                                 .F("yCuverHeight", &BulletDefine::yCuverHeight)
                                 .F("targetOffset", &BulletDefine::targetOffset)
                                 .F("colliderSize", &BulletDefine::colliderSize)
                                 .F("track", &BulletDefine::track)
                                 .F("lookAtTarget", &BulletDefine::lookAtTarget)
                                 .F("targetBone", &BulletDefine::targetBone)
                                 .F("targetSelectoin", &BulletDefine::targetSelectoin)
                                 .F("offset", &BulletDefine::offset)
                                 .Done();
    return list;
}
const SkillFieldList<EBaseDefine>& LineCasterDefine::Fields() {
    // Has a source and a target offset under separate keys, where most sibling lists have a single
    // offset.
    static const auto list = SkillFieldsBuilder<EBaseDefine>(&ElementDefine::Fields())
                                 .F("sourceBone", &LineCasterDefine::sourceBone)
                                 .F("sourceOffset", &LineCasterDefine::sourceOffset)
                                 .F("targetBone", &LineCasterDefine::targetBone)
                                 .F("targetOffset", &LineCasterDefine::targetOffset)
                                 .F("linkImme", &LineCasterDefine::linkImme)
                                 .F("speedStart", &LineCasterDefine::speedStart)
                                 .F("useRollCurve", &LineCasterDefine::useRollCurve)
                                 .F("rollCurve", &LineCasterDefine::rollCurve)
                                 .F("rollLimit", &LineCasterDefine::rollLimit)
                                 .F("rollSpeed", &LineCasterDefine::rollSpeed)
                                 .F("perPointLength", &LineCasterDefine::perPointLength)
                                 .F("perUVLength", &LineCasterDefine::perUVLength)
                                 .F("uvSpeed", &LineCasterDefine::uvSpeed)
                                 .F("rollType", &LineCasterDefine::rollType)
                                 .Done();
    return list;
}
const SkillFieldList<EBaseDefine>& ElementEmitterDefine::Fields() {
    // What is emitted is not among these fields; child definitions, if there are any, come through
    // the inherited converters.
    static const auto list = SkillFieldsBuilder<EBaseDefine>(&ElementDefine::Fields())
                                 .F("emitterTimes", &ElementEmitterDefine::emitterTimes)
                                 .F("emitterCount", &ElementEmitterDefine::emitterCount)
                                 .F("emitterInterval", &ElementEmitterDefine::emitterInterval)
                                 .F("randomDeg", &ElementEmitterDefine::randomDeg)
                                 .F("minDeg", &ElementEmitterDefine::minDeg)
                                 .F("maxDeg", &ElementEmitterDefine::maxDeg)
                                 .F("randomDist", &ElementEmitterDefine::randomDist)
                                 .F("minRadiu", &ElementEmitterDefine::minRadiu)
                                 .F("maxRadiu", &ElementEmitterDefine::maxRadiu)
                                 .F("resetDegPerEmitter", &ElementEmitterDefine::resetDegPerEmitter)
                                 .F("isLoop", &ElementEmitterDefine::isLoop)
                                 .F("offset", &ElementEmitterDefine::offset)
                                 .Done();
    return list;
}
const SkillFieldList<EBaseDefine>& AreaDrawerDefine::Fields() {
    // Repeats radiu, radiu2, angle and offset from the collider list as fields of its own. The two
    // kinds share no list below ElementDefine, so a change to one does not reach the other.
    static const auto list = SkillFieldsBuilder<EBaseDefine>(&ElementDefine::Fields())
                                 .F("warnningShape", &AreaDrawerDefine::warnningShape)
                                 .F("life", &AreaDrawerDefine::life)
                                 .F("radiu", &AreaDrawerDefine::radiu)
                                 .F("radiu2", &AreaDrawerDefine::radiu2)
                                 .F("angle", &AreaDrawerDefine::angle)
                                 .F("offset", &AreaDrawerDefine::offset)
                                 .Done();
    return list;
}
const SkillFieldList<EBaseDefine>& AnimationDefine::Fields() {
    // Also an element kind, so an animation definition can carry components.
    static const auto list = SkillFieldsBuilder<EBaseDefine>(&ElementDefine::Fields())
                                 .F("animationTriggerName", &AnimationDefine::animationTriggerName)
                                 .F("animationName", &AnimationDefine::animationName)
                                 .F("fadeTime", &AnimationDefine::fadeTime)
                                 .F("normalizeTime", &AnimationDefine::normalizeTime)
                                 .F("layer", &AnimationDefine::layer)
                                 .Done();
    return list;
}
const SkillFieldList<EBaseDefine>& MoveDefine::Fields() {
    // The key animtionName differs from the animationName of the animation list; each is matched
    // exactly as written.
    static const auto list = SkillFieldsBuilder<EBaseDefine>(&ElementDefine::Fields())
                                 .F("animtionName", &MoveDefine::animtionName)
                                 .F("moveType", &MoveDefine::moveType)
                                 .F("offset", &MoveDefine::offset)
                                 .F("moveSpeed", &MoveDefine::moveSpeed)
                                 .F("lookAtTarget", &MoveDefine::lookAtTarget)
                                 .F("moveDelay", &MoveDefine::moveDelay)
                                 .Done();
    return list;
}
const SkillFieldList<EBaseDefine>& MiscDefine::Fields() {
    // Builds directly on the definition list and skips the element list, so this kind stores no
    // sourceType, attach or components.
    static const auto list = SkillFieldsBuilder<EBaseDefine>(&EBaseDefine::Fields())
                                 .F("miscType", &MiscDefine::miscType)
                                 .F("miscVector", &MiscDefine::miscVector)
                                 .F("miscBool", &MiscDefine::miscBool)
                                 .F("miscFloat", &MiscDefine::miscFloat)
                                 .F("miscFloat2", &MiscDefine::miscFloat2)
                                 .F("miscFloat3", &MiscDefine::miscFloat3)
                                 .F("easy", &MiscDefine::easy)
                                 .Done();
    return list;
}
const SkillFieldList<EBaseDefine>& EventDefine::Fields() {
    // Like the misc list, this one has no element fields, so a "sourceType" key in an event's text
    // is ignored as unknown.
    static const auto list = SkillFieldsBuilder<EBaseDefine>(&EBaseDefine::Fields())
                                 .F("eventType", &EventDefine::eventType)
                                 .F("targetType", &EventDefine::targetType)
                                 .F("boneParm", &EventDefine::boneParm)
                                 .F("positionParm", &EventDefine::positionParm)
                                 .F("stringValue", &EventDefine::stringValue)
                                 .F("time", &EventDefine::time)
                                 .F("boolValue", &EventDefine::boolValue)
                                 .F("floatValue", &EventDefine::floatValue)
                                 .F("floatValue2", &EventDefine::floatValue2)
                                 .Done();
    return list;
}
const SkillFieldList<SkillData>& SkillData::Fields() {
    // A root of its own, without a base list. defines and converters pair up like subDefine and
    // converters in a definition: the records are the working form, the text is the stored one.
    static const auto list = SkillFieldsBuilder<SkillData>()
                                 .F("name", &SkillData::name)
                                 .F("defines", &SkillData::defines)
                                 .F("freezeTimeMin", &SkillData::freezeTimeMin)
                                 .F("freezeTimeMax", &SkillData::freezeTimeMax)
                                 .F("canMove", &SkillData::canMove)
                                 .F("lookAtTarget", &SkillData::lookAtTarget)
                                 .F("breakWhenLostTarget", &SkillData::breakWhenLostTarget)
                                 .F("maxLifeTime", &SkillData::maxLifeTime)
                                 .F("autoHitAudio", &SkillData::autoHitAudio)
                                 .F("pauseMatchTime", &SkillData::pauseMatchTime)
                                 .F("guideTimeMin", &SkillData::guideTimeMin)
                                 .F("guideTimeMax", &SkillData::guideTimeMax)
                                 .F("converters", &SkillData::converters)
                                 .Done();
    return list;
}
const SkillFieldList<EffectData>& EffectData::Fields() {
    // The fourth root type. It has neither child definitions nor converters, so reading its fields
    // is the whole load, with no expanding step afterwards.
    static const auto list = SkillFieldsBuilder<EffectData>()
                                 .F("attach", &EffectData::attach)
                                 .F("maxLife", &EffectData::maxLife)
                                 .F("assetPath", &EffectData::assetPath)
                                 .F("audioName", &EffectData::audioName)
                                 .F("sourceLocaltion", &EffectData::sourceLocaltion)
                                 .F("offset", &EffectData::offset)
                                 .F("rotation", &EffectData::rotation)
                                 .F("scale", &EffectData::scale)
                                 .F("isDecal", &EffectData::isDecal)
                                 .Done();
    return list;
}

// ---- hooks ------------------------------------------------------------------------------

std::shared_ptr<EBaseDefine> EBaseDefine::Make(SkillElemType type) {
    // Returns a default record of the matching class, or null for a kind without one. Callers set
    // eType from the requested kind afterwards. Numbers outside the enumeration fall past the
    // switch to the same null. Leaving out a default label lets compilers warn when a new
    // enumerator is not handled.
    switch (type) {
    case SkillElemType::Bind: return std::make_shared<EffectDefine>();
    case SkillElemType::Collide: return std::make_shared<ColliderDefine>();
    case SkillElemType::Bullet: return std::make_shared<BulletDefine>();
    case SkillElemType::Move: return std::make_shared<MoveDefine>();
    case SkillElemType::Animation: return std::make_shared<AnimationDefine>();
    case SkillElemType::Misc: return std::make_shared<MiscDefine>();
    case SkillElemType::LineRenderer: return std::make_shared<LineCasterDefine>();
    case SkillElemType::Event: return std::make_shared<EventDefine>();
    case SkillElemType::AreaDrawer: return std::make_shared<AreaDrawerDefine>();
    case SkillElemType::ElementEmitter: return std::make_shared<ElementEmitterDefine>();
    // Audio has no definition record; sound is attached to an element as an SCDataAudio component
    // instead.
    case SkillElemType::Audio: break;
    }
    return nullptr;
}

// Rebuilds the converter texts from the bottom of the tree upwards. For a Bullet holding a
// Collide, the Collide is first dumped into the Bullet's converters, and then the Bullet, with
// that text inside, into the list passed in.
void EBaseDefine::SaveSubDefine(const std::vector<std::shared_ptr<EBaseDefine>>& defines,
                                std::vector<EffectBaseConverter>& converters) {
    converters.clear();
    for (const auto& d : defines) {
        // Must run before the dump on the next line, because the parent's text includes its
        // converters; the other order would store the children as they were at the previous save.
        SaveSubDefine(d->subDefine, d->converters);
        converters.push_back({d->eType, DefineToJson(*d).dump()});
    }
}

// Starts at depth 0 with an empty prefix, so error paths begin with converters[0].JsonObj.
bool EBaseDefine::LoadDefines(std::vector<std::shared_ptr<EBaseDefine>>& defines,
                              const std::vector<EffectBaseConverter>& converters, std::string& error) {
    return LoadDefinesAt(defines, converters, "", 0, error);
}

// Writes each component with its complete field list. The converter's type is taken from eoType,
// which must match the component's real class, since loading picks the class from that number.
void ElementDefine::OnBeforeSerialize() {
    scConverters.clear();
    for (const auto& c : compontentDatas) {
        ordered_json o = ordered_json::object();
        WriteSkillFields<SCDataBase>(*c, c->fields(), o);
        scConverters.push_back({c->eoType, o.dump()});
    }
}

// Rebuilds the components from the stored texts. Run it once per read: it empties scConverters at
// the end, so a second call would clear the components and find nothing to restore them from.
bool ElementDefine::OnAfterDeserialize(std::string& error) {
    compontentDatas.clear();
    for (std::size_t i = 0; i < scConverters.size(); ++i) {
        std::shared_ptr<SCDataBase> c;
        if (scConverters[i].type == SCType::Audio) c = std::make_shared<SCDataAudio>();
        else if (scConverters[i].type == SCType::Effect) c = std::make_shared<SCDataEffect>();
        else continue;  // other kinds are dropped unread
        // A relative path; LoadDefine puts the definition's own path in front of it.
        const std::string at = "scConverters[" + std::to_string(i) + "].JsonObj";
        json j;
        if (!ParseObject(scConverters[i].JsonObj, j, at, error)) return false;
        if (!ReadSkillFields<SCDataBase>(j, c->fields(), *c, at, error)) return false;
        c->eoType = scConverters[i].type;  // as for definitions: the converter's kind wins
        compontentDatas.push_back(std::move(c));
    }
    // The components hold the data from here on. Writing the record without OnBeforeSerialize
    // would store an empty list. After a failure the texts are left in place.
    scConverters.clear();
    return true;
}

// Refreshes the converters of the whole tree, not just the skill's own list, through the recursion
// in SaveSubDefine.
void SkillData::OnBeforeSerialize() { EBaseDefine::SaveSubDefine(defines, converters); }

// Needs the converters to have been read already; existing definitions are thrown away and rebuilt
// from them.
bool SkillData::OnAfterDeserialize(std::string& error) { return EBaseDefine::LoadDefines(defines, converters, error); }

// Not const, because saving updates the stored texts in the skill and in all its definitions. Edit
// the definitions and not the converters, as the latter are overwritten here.
ordered_json SkillData::ToJson() {
    OnBeforeSerialize();
    ordered_json o = ordered_json::object();
    WriteSkillFields(*this, Fields(), o);
    return o;
}

// Gives compact text on a single line. By default nlohmann's dump throws if a string is not valid
// UTF-8, and nothing here catches that.
std::string SkillData::ToText() { return ToJson().dump(); }

// Loads the stored form. Returns null with error set if any step fails, so a half-filled skill
// does not get out.
std::shared_ptr<SkillData> SkillData::Parse(std::string_view text, std::string& error) {
    // Drops a UTF-8 byte order mark before the blank test, so a file holding nothing but the mark
    // is reported as empty.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Gives blank files a clear message instead of the parser's complaint about an unexpected end.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        error = "empty file";
        return nullptr;
    }
    json j;
    if (!ParseObject(text, j, "", error)) return nullptr;
    auto data = std::make_shared<SkillData>();
    // Has to precede OnAfterDeserialize, which expands the converters that this call fills.
    if (!ReadSkillFields(j, Fields(), *data, "", error)) return nullptr;
    if (!data->OnAfterDeserialize(error)) return nullptr;
    return data;
}

namespace {

// Reads definitions written as nested objects, with "components" and "children" arrays in place of
// converter texts. It is stricter than the stored form: a kind without a record is an error, not
// skipped. New records are added to out, which is not cleared first.
bool ReadReadableDefines(const json& list, std::vector<std::shared_ptr<EBaseDefine>>& out, const std::string& at,
                         int depth, std::string& error) {
    if (!list.is_array()) {
        error = at + ": expected an array";
        return false;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string here = at + "[" + std::to_string(i) + "]";
        const json& j = list[i];
        if (!j.is_object()) {
            error = here + ": expected an object";
            return false;
        }
        // The same limit as for the stored form, but tested before the kind is looked at, so any
        // entry at depth 32 fails.
        if (depth >= kMaxDefineDepth) {
            error = here + ": definitions nest deeper than " + std::to_string(kMaxDefineDepth);
            return false;
        }
        int type = 0;
        // A missing eType leaves type at 0, and Make decides whether that is a kind. An explicit
        // null is an error here, unlike null in ordinary fields.
        if (const auto t = j.find("eType"); t != j.end() && !ReadInt(*t, type)) {
            error = here + ".eType: expected an int";
            return false;
        }
        std::shared_ptr<EBaseDefine> define = EBaseDefine::Make(static_cast<SkillElemType>(type));
        if (!define) {
            error = here + ".eType: " + std::to_string(type) + " is no definition kind";
            return false;
        }
        if (!ReadSkillFields(j, define->fields(), *define, here, error)) return false;
        // Covers the missing key as well: the record then gets the 0 that Make was called with.
        define->eType = static_cast<SkillElemType>(type);
        if (const auto c = j.find("components"); c != j.end() && !c->is_null()) {
            // Guards the unchecked cast to ElementDefine below, and reports components that the
            // record has no place for.
            if (!define->IsElement()) {
                error = here + ".components: only element kinds carry components";
                return false;
            }
            if (!c->is_array()) {
                error = here + ".components: expected an array";
                return false;
            }
            auto& element = static_cast<ElementDefine&>(*define);
            for (std::size_t k = 0; k < c->size(); ++k) {
                const std::string ch = here + ".components[" + std::to_string(k) + "]";
                const json& cj = (*c)[k];
                int kind = 0;
                // The order of the tests matters: cj is const, and operator[] on a const object
                // with a missing key is undefined, so contains must come first.
                if (!cj.is_object() || !cj.contains("eoType") || !ReadInt(cj["eoType"], kind)) {
                    error = ch + ": expected an object with an int \"eoType\"";
                    return false;
                }
                std::shared_ptr<SCDataBase> component;
                if (kind == static_cast<int>(SCType::Effect)) component = std::make_shared<SCDataEffect>();
                else if (kind == static_cast<int>(SCType::Audio)) component = std::make_shared<SCDataAudio>();
                else {
                    // The numbers 2 and 16 are fixed text in the message and have to be kept in
                    // step with SCType by hand.
                    error = ch + ".eoType: " + std::to_string(kind) + " is no component kind (2 or 16)";
                    return false;
                }
                // eoType is one of the listed base fields, so this call also stores the kind that
                // was just used to choose the class.
                if (!ReadSkillFields<SCDataBase>(cj, component->fields(), *component, ch, error)) return false;
                element.compontentDatas.push_back(std::move(component));
            }
        }
        // The children go straight into this record's subDefine, with paths such as
        // defines[0].children[2].
        if (const auto ch = j.find("children"); ch != j.end() && !ch->is_null())
            if (!ReadReadableDefines(*ch, define->subDefine, here + ".children", depth + 1, error)) return false;
        // Added after its subtree has loaded, so out never holds a definition whose children are
        // incomplete.
        out.push_back(std::move(define));
    }
    return true;
}

}  // namespace

// Loads the readable form. It must not call OnAfterDeserialize: that would rebuild the definitions
// from the emptied converters and so wipe them. The converters stay empty until ToJson fills them.
std::shared_ptr<SkillData> SkillData::ParseReadable(std::string_view text, std::string& error) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    json j;
    if (!ParseObject(text, j, "", error)) return nullptr;
    auto data = std::make_shared<SkillData>();
    if (!ReadSkillFields(j, Fields(), *data, "", error)) return nullptr;
    data->converters.clear();  // the stored form is made from the definitions
    // The field read above passed over this key, so it is picked up here. Without it, or with
    // null, the skill simply has no definitions.
    if (const auto d = j.find("defines"); d != j.end() && !d->is_null())
        if (!ReadReadableDefines(*d, data->defines, "defines", 0, error)) return nullptr;
    return data;
}

// ---- loading by name --------------------------------------------------------------------

namespace {

// Held by the world, so the cached skills and the counter are separate for each world.
struct SkillDataCache {
    // Keyed by the name as requested, not by the path; two spellings that lead to one file make
    // two entries.
    std::unordered_map<std::string, std::shared_ptr<const SkillData>> byName;
    int fileReads = 0;
};

// Tests the text of the name alone. "boss/slash" passes, while an empty name, a leading slash or
// backslash, and ".." anywhere are refused, which includes a harmless-looking "a..b".
bool NameStaysInFolder(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    return name.find("..") == std::string::npos;
}

}  // namespace

// Returns the cached record, or reads, parses and caches the file. Callers with the same name
// share one object, which is why it is handed out as const. Returns null after logging if the name
// is refused or the load fails.
std::shared_ptr<const SkillData> LoadSkillData(const std::string& skillName) {
    SkillDataCache& cache = engine::World::Current().Get<SkillDataCache>();
    if (const auto it = cache.byName.find(skillName); it != cache.byName.end()) return it->second;
    // Logs the specific reason as an error, then the general warning with the skill name. Nothing
    // is cached on this route, so a later request tries again and logs again.
    auto refuse = [&](const std::string& line) -> std::shared_ptr<const SkillData> {
        engine::Debug::LogError(line);
        engine::Debug::LogWarning("Can not find skill data by name:" + skillName);
        return nullptr;
    };
    // Done before a path is built from the name, so a refused name is neither opened nor counted
    // as a read.
    if (!NameStaysInFolder(skillName))
        return refuse("Skill data name \"" + skillName + "\" refused: it must stay inside Data/SkillData/");
    const std::string path = PathUtils::GetSkillDataPath(skillName);
    // Counted before the file is opened, so failed attempts are included and cache hits are not.
    ++cache.fileReads;
    // Binary mode hands over the bytes unchanged; text mode would translate line ends on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse("Failed to load skill data \"" + path + "\": file not found");
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    std::shared_ptr<SkillData> data = SkillData::Parse(text.str(), error);
    if (!data) return refuse("Failed to load skill data \"" + path + "\": " + error);
    // Reached by complete skills only. The copy of the pointer stored here keeps the record alive
    // after callers let go of theirs.
    cache.byName.emplace(skillName, data);
    return data;
}

int SkillDataFileReads() {
    // Uses Find and tests for null, so asking for the count before the world has a cache gives 0.
    const SkillDataCache* cache = engine::World::Current().Find<SkillDataCache>();
    return cache ? cache->fileReads : 0;
}
