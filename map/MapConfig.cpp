/*
 * Implements the map records' comparison, saving and loading by handing each record to the shared
 * mapjson helpers, so no field is named here except in Clear.
 */
#include "map/MapConfig.h"

#include "map/MapJson.h"

// Each operator passes its own type on, so a spawn point is compared as a spawn point and not just
// by its base part.
bool Map_BasePoint::operator==(const Map_BasePoint& o) const { return mapjson::SameRecord(*this, o); }
bool Map_SpawnPoint::operator==(const Map_SpawnPoint& o) const { return mapjson::SameRecord(*this, o); }
bool Map_TransmitPoint::operator==(const Map_TransmitPoint& o) const { return mapjson::SameRecord(*this, o); }
bool Map_BirthPoint::operator==(const Map_BirthPoint& o) const { return mapjson::SameRecord(*this, o); }
bool Map_TriggerRegion::operator==(const Map_TriggerRegion& o) const { return mapjson::SameRecord(*this, o); }
bool Map_NPCPoint::operator==(const Map_NPCPoint& o) const { return mapjson::SameRecord(*this, o); }
bool MapConfig::operator==(const MapConfig& o) const { return mapjson::SameRecord(*this, o); }

// Brings every member back to its declared default. A member added to MapConfig needs a line here
// too, or its old value survives.
void MapConfig::Clear() {
    id = 0;
    des.clear();
    mSpawnPoint_List.clear();
    mTransmitPoint_List.clear();
    mBirthPoint_List.clear();
    mTriggerRegion_List.clear();
    mNPCPoint_List.clear();
    isUseAssist = false;
    curPage = 0;
}

std::string MapConfig::Save() const { return mapjson::Dump(mapjson::ToJson(*this)); }

bool MapConfig::Parse(const std::string& text, MapConfig& out, std::string& error) {
    return mapjson::ParseRecord(text, out, error);
}

std::shared_ptr<MapConfig> MapConfig::Load(const std::string& text, const std::string& fileName) {
    auto config = std::make_shared<MapConfig>();
    std::string error;
    // On failure the half-filled config is dropped with its pointer, so callers don't see partial
    // data.
    if (!Parse(text, *config, error)) {
        mapjson::LogLoadError(fileName, error);
        return nullptr;
    }
    return config;
}
