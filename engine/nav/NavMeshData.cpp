/*
 * Writes baked nav-mesh data to a checksummed binary file and reads it back. The layout is the
 * magic, a version, a length-prefixed JSON header, the layers, each with four 32-bit numbers
 * before its bytes, and a 16-byte MD5 of everything before it. Serialize and Check are two halves
 * of that one format, so a change to either needs the matching change in the other and a new
 * kVersion. Parse wraps Check for loading and logs the reason for a refusal.
 */
#include "engine/nav/NavMeshData.h"

#include <DetourTileCacheBuilder.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/platform/Hash.h"

namespace engine {

namespace {
// The position is the area number and the text is what goes into files, so reordering changes the
// meaning of stored areas and renaming makes Check refuse costs written earlier.
constexpr const char* kAreaNames[kNavMeshAreaCount] = {"Walkable", "NotWalkable", "Jump", "Wall"};

// Lowest byte first whatever the host: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
bool GetU32(std::string_view in, std::size_t& at, std::uint32_t& v) {
    // at moves only on success. Testing size against at first keeps the subtraction from wrapping.
    if (in.size() < at || in.size() - at < 4) return false;
    v = 0;
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended into the
    // higher bits.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 4;
    return true;
}
// Turns each pair of hex digits into one byte, so the 32 digits of an MD5 become the 16 bytes that
// Check cuts off the end.
std::string RawMd5(std::string_view bytes) {
    std::string hex = Md5Hex(bytes), raw;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) raw.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return raw;
}
bool Positive(const nlohmann::json& j, const char* key, float& out) {
    if (!j.contains(key) || !j[key].is_number()) return false;
    out = j[key].get<float>();
    // The test follows the conversion because a JSON number such as 1e300 does not fit a float.
    return std::isfinite(out) && out > 0;
}
}  // namespace

int NavMeshAreaFromName(std::string_view name) {
    for (int i = 0; i < kNavMeshAreaCount; ++i)
        if (name == kAreaNames[i]) return i;
    return -1;
}
const char* NavMeshAreaName(int area) { return area >= 0 && area < kNavMeshAreaCount ? kAreaNames[area] : "?"; }

const TypeInfo& NavMeshData::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<NavMeshData, Object>("NavMeshData");
    return type;
}

std::string NavMeshData::Serialize() const {
    nlohmann::ordered_json h;
    h["settings"] = {{"agentRadius", settings.agentRadius}, {"agentHeight", settings.agentHeight},
                     {"maxClimb", settings.maxClimb},       {"maxSlope", settings.maxSlope},
                     {"cellSize", settings.cellSize},       {"cellHeight", settings.cellHeight},
                     {"tileSize", settings.tileSize}};
    h["bounds"] = {{"min", {boundsMin.x, boundsMin.y, boundsMin.z}}, {"max", {boundsMax.x, boundsMax.y, boundsMax.z}}};
    h["tiles"] = {{"x", tilesX}, {"y", tilesY}, {"layers", layers.size()}};
    nlohmann::ordered_json costs_ = nlohmann::ordered_json::object();
    for (int i = 0; i < kNavMeshAreaCount; ++i) costs_[kAreaNames[i]] = costs[i];
    h["costs"] = costs_;
    std::string header = h.dump();
    std::string out = "PNAV";
    PutU32(out, kVersion);
    PutU32(out, static_cast<std::uint32_t>(header.size()));
    out += header;
    for (const NavMeshLayer& l : layers) {
        PutU32(out, l.x);
        PutU32(out, l.y);
        PutU32(out, l.index);
        PutU32(out, static_cast<std::uint32_t>(l.bytes.size()));
        out += l.bytes;
    }
    // The digest is taken before the append, so it covers the whole file up to itself.
    out += RawMd5(out);
    return out;
}

// Returns an empty string when the file is accepted, else the reason. It fills a local object and
// hands it over only at the end, so a refused file leaves out untouched; a null out just
// validates.
std::string NavMeshData::Check(std::string_view in, NavMeshData* out) {
    if (in.size() < 4 || in.substr(0, 4) != "PNAV") return "not a nav-mesh file (wrong magic)";
    std::size_t at = 4;
    std::uint32_t version = 0, length = 0;
    if (!GetU32(in, at, version)) return "truncated before the version";
    if (version != kVersion) return "unsupported version " + std::to_string(version);
    if (!GetU32(in, at, length)) return "truncated before the header length";
    if (length > in.size() - at) return "the header length runs past the end of the file";
    // Makes sure the header ends before the last 16 bytes, which the checksum test and end below
    // rely on.
    if (in.size() < 16 + at + length) return "truncated: no room for the checksum";
#ifndef PENNACREST_FUZZ_SKIP_MD5
    // With the macro defined a wrong checksum is let through, but the 16 bytes must still be
    // there.
    std::string_view body = in.substr(0, in.size() - 16);
    if (RawMd5(body) != in.substr(in.size() - 16)) return "checksum mismatch";
#endif
    nlohmann::json h = nlohmann::json::parse(in.substr(at, length), nullptr, false);
    at += length;
    if (h.is_discarded() || !h.is_object()) return "malformed header JSON";
    NavMeshData d;
    // A missing section becomes an empty object and fails in the tests that follow. The contains()
    // calls matter because [] on a const JSON object must not be given an absent key.
    const auto& s = h.value("settings", nlohmann::json::object());
    if (!s.is_object() || !Positive(s, "cellSize", d.settings.cellSize)) return "bad header: cellSize must be > 0";
    if (!Positive(s, "cellHeight", d.settings.cellHeight)) return "bad header: cellHeight must be > 0";
    if (!Positive(s, "agentHeight", d.settings.agentHeight)) return "bad header: agentHeight must be > 0";
    if (!s.contains("agentRadius") || !s["agentRadius"].is_number() || !s.contains("maxClimb") ||
        !s["maxClimb"].is_number() || !s.contains("maxSlope") || !s["maxSlope"].is_number())
        return "bad header: settings incomplete";
    d.settings.agentRadius = s["agentRadius"].get<float>();
    d.settings.maxClimb = s["maxClimb"].get<float>();
    d.settings.maxSlope = s["maxSlope"].get<float>();
    if (!s.contains("tileSize") || !s["tileSize"].is_number_integer()) return "bad header: tileSize";
    d.settings.tileSize = s["tileSize"].get<int>();
    if (d.settings.tileSize < 8 || d.settings.tileSize > 255) return "bad header: tileSize out of range";
    const auto& b = h.value("bounds", nlohmann::json::object());
    if (!b.is_object() || !b.contains("min") || !b.contains("max") || !b["min"].is_array() || !b["max"].is_array() ||
        b["min"].size() != 3 || b["max"].size() != 3)
        return "bad header: bounds";
    for (int i = 0; i < 3; ++i) {
        if (!b["min"][i].is_number() || !b["max"][i].is_number()) return "bad header: bounds";
        (&d.boundsMin.x)[i] = b["min"][i].get<float>();
        (&d.boundsMax.x)[i] = b["max"][i].get<float>();
        if (!std::isfinite((&d.boundsMin.x)[i]) || !std::isfinite((&d.boundsMax.x)[i])) return "bad header: bounds";
    }
    const auto& t = h.value("tiles", nlohmann::json::object());
    if (!t.is_object() || !t.contains("x") || !t.contains("y") || !t.contains("layers") ||
        !t["x"].is_number_unsigned() || !t["y"].is_number_unsigned() || !t["layers"].is_number_unsigned())
        return "bad header: tiles";
    std::uint64_t tx = t["x"].get<std::uint64_t>(), ty = t["y"].get<std::uint64_t>(),
                  nl = t["layers"].get<std::uint64_t>();
    if (tx == 0 || ty == 0 || tx * ty > kMaxTiles || nl > kMaxTiles * 4) return "bad header: too many tiles";
    d.tilesX = static_cast<int>(tx);
    d.tilesY = static_cast<int>(ty);
    // Costs are optional: areas not named here keep the default from NavMeshData.
    if (h.contains("costs")) {
        if (!h["costs"].is_object()) return "bad header: costs";
        for (auto& [k, v] : h["costs"].items()) {
            int a = NavMeshAreaFromName(k);
            if (a < 0 || !v.is_number() || !(v.get<float>() >= 1.0f)) return "bad header: cost of " + k;
            d.costs[a] = v.get<float>();
        }
    }
    std::size_t end = in.size() - 16;
    for (std::uint64_t i = 0; i < nl; ++i) {
        NavMeshLayer l;
        std::uint32_t size = 0;
        // GetU32 only guards the end of the input, so at > end also catches a layer header that
        // runs into the checksum; without it end - at would wrap in the size test.
        if (!GetU32(in, at, l.x) || !GetU32(in, at, l.y) || !GetU32(in, at, l.index) || !GetU32(in, at, size) ||
            at > end)
            return "truncated layer header";
        if (size > end - at) return "a layer's size runs past the end of the file";
        if (l.x >= tx || l.y >= ty || l.index > 255) return "a layer lies outside the tile grid";
        l.bytes.assign(in.substr(at, size));
        at += size;
        // The layer's own header must agree with where and how big the file says it is.
        if (size < sizeof(dtTileCacheLayerHeader)) return "a layer is smaller than its header";
        dtTileCacheLayerHeader lh;
        // Copied out rather than cast, since the string's bytes need not be aligned for the
        // struct. The size test above makes the read fit.
        std::memcpy(&lh, l.bytes.data(), sizeof lh);
        if (lh.magic != DT_TILECACHE_MAGIC || lh.version != DT_TILECACHE_VERSION ||
            static_cast<std::uint32_t>(lh.tx) != l.x || static_cast<std::uint32_t>(lh.ty) != l.y ||
            static_cast<std::uint32_t>(lh.tlayer) != l.index)
            return "a layer header disagrees with its place";
        std::size_t cells = static_cast<std::size_t>(lh.width) * lh.height;
        std::size_t headerSize = (sizeof(dtTileCacheLayerHeader) + 3) & ~std::size_t{3};
        // The header is padded to a multiple of 4 and three bytes per cell follow it: a 48 by 48
        // layer has 2304 cells and so 6912 bytes after the header.
        if (headerSize + cells * 3 != size) return "a layer header disagrees with its size";
        d.layers.push_back(std::move(l));
    }
    if (at != end) return "bytes left over after the last layer";
    if (out) {
        out->settings = d.settings;
        out->boundsMin = d.boundsMin;
        out->boundsMax = d.boundsMax;
        out->tilesX = d.tilesX;
        out->tilesY = d.tilesY;
        out->costs = d.costs;
        out->layers = std::move(d.layers);
    }
    return {};
}

// Null, with the reason logged, when Check refuses the bytes; otherwise the caller owns the
// result.
std::unique_ptr<NavMeshData> NavMeshData::Parse(std::string_view bytes, const std::string& name) {
    auto d = std::make_unique<NavMeshData>();
    std::string why = Check(bytes, d.get());
    if (!why.empty()) {
        Debug::LogError("NavMeshData " + name + ": " + why);
        return nullptr;
    }
    d->SetName(name);
    return d;
}

}  // namespace engine
