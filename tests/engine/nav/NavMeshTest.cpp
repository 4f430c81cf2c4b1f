// Baking, the nav-mesh file, and the queries, with raw Detour on the same tiles as the oracle.
#include <gtest/gtest.h>

#include <DetourNavMeshQuery.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/platform/Hash.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBake.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavTileCache.h"
#include "engine/time/FrameDriver.h"
#include "tests/engine/nav/NavTestLevel.h"

using namespace engine;

namespace {

// Keeps the text of each log record in order of arrival, so a test can check what was reported and
// how many times.
struct NavLog : LogSink {
    std::vector<std::string> lines;
    void Write(const LogRecord& r) override { lines.push_back(r.text); }
};

// Bakes the test level and makes it the active mesh through a surface component. The level is
// baked again for each test, so changes to the surface or the active mesh stay within one test.
// Unlike a null check alone, the check on errors also stops at a bake that gave data but
// complained.
class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameDriver::Reset();
        RegisterNavTypes();
        std::vector<std::string> errors;
        data = navtest::Bake(errors);
        // The message after << is evaluated only on failure, so front() is not called on an empty
        // list.
        ASSERT_TRUE(errors.empty()) << errors.front();
        ASSERT_TRUE(data);
        Ref<GameObject> go = GameObject::Create("Surface");
        surface = go->AddComponent<NavMeshSurface>();
        surface->SetNavMeshData(AssetRef{"", Ref<Object>(data.get())});
        // The mesh is active as soon as the data is set; no frame has to run first.
        ASSERT_NE(NavWorld::Current().active(), nullptr);
    }
    void TearDown() override { FrameDriver::Reset(); }
    std::shared_ptr<NavMeshData> data;
    NavMeshSurface* surface = nullptr;
};

}  // namespace

TEST_F(NavMeshTest, TheSameLevelBakesToTheSameBytesAndTheFileRoundTrips) {
    std::vector<std::string> errors;
    auto again = navtest::Bake(errors);
    ASSERT_TRUE(again);
    std::string bytes = data->Serialize();
    // Compares whole files byte for byte, so any dependence on memory order or leftover bytes in
    // the bake would show.
    EXPECT_EQ(again->Serialize(), bytes);
    EXPECT_EQ(bytes.substr(0, 4), "PNAV");
    EXPECT_GT(data->tilesX * data->tilesY, 4) << "the test level spans several tiles";
    auto back = NavMeshData::Parse(bytes, "level.navmesh");
    ASSERT_TRUE(back);
    // Writing the parsed data again must give the same bytes, which shows that parsing neither
    // drops nor reorders anything that is written.
    EXPECT_EQ(back->Serialize(), bytes);
    EXPECT_EQ(back->costs[static_cast<int>(NavMeshArea::Jump)], 2.0f);
}

TEST_F(NavMeshTest, BadFilesAreRefusedWithTheFileNamedBeforeDetourSeesThem) {
    std::string good = data->Serialize();
    // Overwrites four bytes at the offset with a little-endian number. The string is taken by
    // value, so the good file stays intact for the other cases.
    auto u32at = [](std::string s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    // The header length is at bytes 8 to 11, after the magic and the version. The cast to unsigned
    // char matters where char is signed: a byte such as 0xF0 would otherwise be sign-extended and
    // set all the higher bits.
    std::uint32_t headerLen = 0;
    for (int i = 0; i < 4; ++i) headerLen |= static_cast<std::uint32_t>(static_cast<unsigned char>(good[8 + i])) << (8 * i);
    // The file with its header JSON rewritten (length fixed, re-signed): only the header is wrong.
    auto withHeader = [&](const std::string& from, const std::string& to) {
        std::string json = good.substr(12, headerLen);
        auto at = json.find(from);
        // An ASSERT cannot be used in a lambda that returns a value, so the failure is recorded
        // here and the if keeps replace from running with npos.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) json.replace(at, from.size(), to);
        // Puts the file together again: the first 12 bytes with the new JSON length at offset 8,
        // the new JSON, then the old tile bytes. Those run from 12 + headerLen up to the last 16
        // bytes, which are the old MD5 and are left out.
        std::string body = u32at(good.substr(0, 12), 8, static_cast<std::uint32_t>(json.size())) + json +
                           good.substr(12 + headerLen, good.size() - 16 - 12 - headerLen);
        std::string hex = Md5Hex(body);
        // Turns the 32 hex digits into 16 raw bytes, two digits at a time, so "a3" becomes 163.
        // Without a matching digest the parser would report a checksum mismatch and never get to
        // the header fault under test.
        for (std::size_t i = 0; i < hex.size(); i += 2) body.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return body;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string layerSize = good;
    {
        // The first layer's size field, four bytes after its x, y, index.
        std::uint32_t len = 0;
        for (int i = 0; i < 4; ++i) len |= static_cast<std::uint32_t>(static_cast<unsigned char>(good[8 + i])) << (8 * i);
        // Skips the 12 fixed bytes, the JSON and three 4-byte fields to reach the size, then
        // claims 2^30 bytes. The digest is not renewed, so the case expects the checksum to catch
        // it.
        layerSize = u32at(good, 12 + len + 12, 1u << 30);
    }
    std::string md5 = good;
    // Flipping one bit guarantees a byte that differs from the right one, whatever the digest is.
    md5[md5.size() - 1] = static_cast<char>(md5.back() ^ 1);
    // Each entry breaks one thing and names the words the log must contain. The header edits
    // insert a new value and hand the old one to a key called "was", so "cellSize":X turns into
    // "cellSize":0,"was":X and the JSON remains well formed.
    const Case cases[] = {
        {"magic", "XNAV" + good.substr(4), "wrong magic"},
        {"version", u32at(good, 4, 2), "unsupported version 2"},
        {"header length", u32at(good, 8, 1u << 30), "the header length runs past the end of the file"},
        {"checksum", md5, "checksum mismatch"},
        {"layer size", layerSize, "checksum mismatch"},
        {"malformed header", withHeader("{\"settings\"", "{{\"settings\""), "malformed header JSON"},
        {"cell size 0", withHeader("\"cellSize\":", "\"cellSize\":0,\"was\":"), "cellSize must be > 0"},
        {"too many tiles", withHeader("\"x\":", "\"x\":100000,\"was\":"), "too many tiles"},
        {"layer count", withHeader("\"layers\":", "\"layers\":1,\"was\":"), "bytes left over"},
        {"empty", "", "wrong magic"},
    };
    auto sink = std::make_shared<NavLog>();
    Debug::AddSink(sink);
    for (const Case& c : cases) {
        // Emptied for each case, so the count of one below covers this file alone and shows that
        // parsing stops at its first complaint.
        sink->lines.clear();
        EXPECT_EQ(NavMeshData::Parse(c.bytes, "Arena.navmesh"), nullptr) << c.what;
        ASSERT_EQ(sink->lines.size(), 1u) << c.what;
        EXPECT_NE(sink->lines[0].find("Arena.navmesh"), std::string::npos) << c.what;
        EXPECT_NE(sink->lines[0].find(c.reason), std::string::npos) << c.what << ": " << sink->lines[0];
    }
    Debug::RemoveSink(sink);
}

TEST_F(NavMeshTest, ObjAndAreaErrorsNameTheLineOrThePath) {
    struct Case {
        const char* obj;
        const char* areas;
        const char* error;  // expected first error, empty for none
    };
    const Case cases[] = {
        {"v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n", "{}", ""},
        {"v 0 0 0\nv 1 0 0\nv 0 0 1\nf -3 -2 -1\n", "{}", ""},
        {"v 0 0 0\nv 1 0\n", "{}", "t.obj:2: a vertex needs three numbers"},
        {"v 0 0 0\nf 1 2 3\n", "{}", "t.obj:2: a face refers to a vertex that does not exist"},
        {"vt 0 0\nvn 0 1 0\ns off\nusemtl x\nmtllib y\nbogus 1\n", "{}", "t.obj:6: unknown statement \"bogus\""},
        {"", R"({"groups": {"W*": "Stone"}})", "a.json: groups.W*: unknown area \"Stone\""},
        {"", R"({"costs": {"Jump": 0.5}})", "a.json: costs.Jump: must be a number >= 1"},
        {"", R"({"cellSize": -1})", "a.json: cellSize: must be a positive number"},
        {"", "[1]", "a.json: not a JSON object"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        ObjMesh m = ReadObj(c.obj, "t.obj", errors);
        // Adds to the same list after the OBJ reader, so errors[0] belongs to the OBJ text if that
        // had a fault and to the area rules otherwise.
        ReadAreaRules(c.areas, "a.json", errors);
        if (!*c.error) {
            EXPECT_TRUE(errors.empty()) << c.obj << (errors.empty() ? "" : errors[0]);
            // The list holds vertex indices, three per triangle, so 3 means a single triangle.
            EXPECT_EQ(m.triangles.size(), 3u);
        } else {
            ASSERT_FALSE(errors.empty()) << c.error;
            EXPECT_EQ(errors[0], c.error);
        }
    }
    // A pentagon is fanned into three triangles.
    std::vector<std::string> errors;
    ObjMesh m = ReadObj("v 0 0 0\nv 1 0 0\nv 2 0 1\nv 1 0 2\nv 0 0 2\nf 1 2 3 4 5\n", "p.obj", errors);
    // The fan turns around the first vertex, and the 1-based numbers of the file become 0-based: 1
    // 2 3 4 5 gives (0,1,2), (0,2,3) and (0,3,4).
    EXPECT_EQ(m.triangles, (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    // Nothing walkable.
    NavMeshAreaRules pits = ReadAreaRules(R"({"default": "NotWalkable"})", "a.json", errors);
    // The pentagon itself is fine; the default area rules it out. The bake returns null and adds
    // its message at the end of the list, hence back() below.
    EXPECT_EQ(BakeNavMesh(m, pits, errors), nullptr);
    EXPECT_EQ(errors.back(), "nothing walkable in the level");
}

TEST_F(NavMeshTest, SamplePositionUsesTheStraightLineDistanceAndGivesTheSourceOnFailure) {
    struct Case {
        Vector3 p;
        float maxDistance;
        int mask;
        bool found;
        // A negative value means that the expected distance is not given, and only agreement with
        // the hit position is checked.
        float distance;
    };
    // The first two rows bracket the limit: a point 49 above the floor is found within 50, one at
    // 51 is not. The last row shows that a maximum of 0 finds nothing, even for a point on the
    // floor.
    const Case cases[] = {
        {{5, 49, 7}, 50, 1, true, 49},
        {{5, 51, 7}, 50, 1, false, 0},
        {{10, 0, 7}, 0.5f, 1, false, 0},  // on the wall strip: mask 1 does not see it
        {{10, 0, 7}, 0.5f, 8, true, 0},
        {{100, 0, 100}, 999, NavMesh::AllAreas, true, -1},
        {{5, 0, 7}, 0.0f, 1, false, 0},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        bool got = NavMesh::SamplePosition(c.p, &hit, c.maxDistance, c.mask);
        ASSERT_EQ(got, c.found) << c.p.x << "," << c.p.y;
        EXPECT_EQ(hit.hit, c.found);
        if (!got) {
            // Holds for callers that use the position without looking at the return value: they
            // get their own point back.
            EXPECT_EQ(hit.position, c.p) << "a failed sample gives the source";
            continue;
        }
        if (c.distance >= 0) {
            EXPECT_NEAR(hit.distance, c.distance, 0.3f);
        }
        // Much tighter than the check above, because it compares two parts of the same answer,
        // while the other compares with the ideal floor height that the bake only approximates.
        EXPECT_NEAR(hit.distance, (hit.position - c.p).magnitude(), 1e-3f);
        // The hit may not report an area bit that the query did not ask for.
        EXPECT_EQ(hit.mask & c.mask, hit.mask);
    }
}

TEST_F(NavMeshTest, RaycastEndsAtTheTargetOrStopsAtTheEdgeWithTheRefusedArea) {
    struct Case {
        const char* what;
        Vector3 src, dst;
        int mask;
        bool blocked;
        // The area bit expected in the hit: the refused area when the ray is blocked by one, 0
        // when the mesh simply ends or the start is off it, and the floor's bit when the ray
        // arrives.
        int hitMask;
    };
    const Case cases[] = {
        {"clear", {2, 0, 7}, {7, 0, 9}, 1, false, 1},
        {"into the wall", {5, 0, 7}, {15, 0, 7}, 1, true, 8},
        {"over the wall with all areas", {5, 0, 7}, {15, 0, 7}, NavMesh::AllAreas, false, 1},
        {"out at the border", {5, 0, 7}, {5, 0, -5}, 1, true, 0},
        {"start off the mesh", {5, 0, -5}, {5, 0, 7}, 1, true, 0},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        // True means that something stopped the ray, the reverse of SamplePosition, where true
        // means success.
        bool blocked = NavMesh::Raycast(c.src, c.dst, &hit, c.mask);
        EXPECT_EQ(blocked, c.blocked) << c.what;
        EXPECT_EQ(hit.hit, c.blocked) << c.what;
        EXPECT_EQ(hit.mask, c.hitMask) << c.what;
        if (!c.blocked) {
            EXPECT_NEAR((hit.position - c.dst).magnitude(), 0.0f, 0.2f) << c.what;
        }
    }
    NavMeshHit wall;
    NavMesh::Raycast({5, 0, 7}, {15, 0, 7}, &wall, 1);
    EXPECT_NEAR(wall.position.x, 9.0f, 0.3f);
    // The normal points back towards the side the ray came from, so a ray along +x gets -x.
    EXPECT_NEAR(wall.normal.x, -1.0f, 1e-3f);
    NavMeshHit off;
    NavMesh::Raycast({5, 0, -5}, {5, 0, 7}, &off, 1);
    // With no polygon under the start, the ray cannot begin, and the hit stays at the source.
    EXPECT_EQ(off.position, Vector3(5, 0, -5));
}

TEST_F(NavMeshTest, PathsMatchRawDetourGoAroundWallsAndReportPartialOrInvalid) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({5, 0, 7}, {15, 0, 7}, 1, &path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u) << "around the wall through the gap";
    bool throughGap = false;
    // A corner beyond z = 13.5 shows that the path went by way of the gap and did not cut through
    // the strip.
    for (Vector3 c : path.corners) throughGap |= c.z > 13.5f;
    EXPECT_TRUE(throughGap);

    // The same query straight on Detour.
    NavTileCache* tiles = NavWorld::Current().active();
    dtQueryFilter f;
    // The filter has to match the engine's query, with the same allowed flags and the same cost
    // for each area. A different cost could lead Detour through other polygons and make the
    // comparison meaningless.
    f.setIncludeFlags(1);
    for (int a = 0; a < kNavMeshAreaCount; ++a) f.setAreaCost(a, data->costs[a]);
    // Half sizes of the box in which Detour looks for the nearest polygon: 0.5 to each side and 2
    // up and down.
    const float ext[3] = {0.5f, 2, 0.5f};
    float s[3] = {5, 0, 7}, e[3] = {15, 0, 7}, ns[3], ne[3];
    dtPolyRef sr = 0, er = 0;
    tiles->query()->findNearestPoly(s, ext, &f, &sr, ns);
    tiles->query()->findNearestPoly(e, ext, &f, &er, ne);
    dtPolyRef polys[512];
    int n = 0;
    // Gives only the corridor of polygons from start to end; findStraightPath then pulls it tight
    // into the corner points that are compared. The end points are the snapped ns and ne, since
    // the raw ones need not lie on the mesh.
    tiles->query()->findPath(sr, er, ns, ne, &f, polys, &n, 512);
    float straight[512 * 3];
    int count = 0;
    tiles->query()->findStraightPath(ns, ne, polys, n, straight, nullptr, nullptr, &count, 512);
    ASSERT_EQ(path.corners.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(path.corners[i], Vector3(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]));

    NavMeshPath straightAcross;
    ASSERT_TRUE(NavMesh::CalculatePath({5, 0, 7}, {15, 0, 7}, NavMesh::AllAreas, &straightAcross));
    EXPECT_EQ(straightAcross.corners.size(), 2u);

    NavMeshPath island;
    // A partial path still returns true, so callers must read the status to learn whether the
    // target was reached. The corners then end on the near side, below x = 21, though the target
    // is at x = 32.
    EXPECT_TRUE(NavMesh::CalculatePath({5, 0, 7}, {32, 0, 2}, 1, &island));
    EXPECT_EQ(island.status, NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(island.corners.empty());
    EXPECT_LT(island.corners.back().x, 21.0f);

    NavMeshPath off;
    EXPECT_FALSE(NavMesh::CalculatePath({5, 0, 7}, {5, 0, -10}, 1, &off));
    EXPECT_TRUE(off.corners.empty());
    EXPECT_EQ(off.status, NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(NavMesh::CalculatePath({24, 0, 2}, {5, 0, 7}, 1, &off)) << "the pit bakes nothing";
}

TEST_F(NavMeshTest, OneActiveMeshASecondSurfaceReplacesItWithAWarning) {
    auto sink = std::make_shared<NavLog>();
    Debug::AddSink(sink);
    Ref<GameObject> go = GameObject::Create("Second");
    go->transform()->SetPosition({100, 0, 0});
    go->AddComponent<NavMeshSurface>()->SetNavMeshData(AssetRef{"", Ref<Object>(data.get())});
    // Taken off before the assertions, because a failing ASSERT leaves the test at once and would
    // keep the sink registered.
    Debug::RemoveSink(sink);
    ASSERT_FALSE(sink->lines.empty());
    EXPECT_EQ(sink->lines.back(), "NavMeshSurface Second replaces the active nav mesh of Surface");
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 7}, &hit, 0.5f, 1)) << "the first mesh is gone";
    // The same spot as above moved by the surface's offset: (5,0,7) + (100,0,0).
    EXPECT_TRUE(NavMesh::SamplePosition({105, 0, 7}, &hit, 0.5f, 1)) << "the second sits at its transform";
    // Removing the second surface leaves no active mesh; the first surface still exists but does
    // not take over again.
    Object::DestroyImmediate(go.get());
    EXPECT_EQ(NavWorld::Current().active(), nullptr);
}

TEST_F(NavMeshTest, TheTriangulationCoversThePolygonsOfEachAreaAndNothingElse) {
    const NavMeshTriangulation t = NavMesh::CalculateTriangulation();
    // One area per triangle and three indices per triangle, which the loop below relies on when it
    // reads i * 3 to i * 3 + 2.
    ASSERT_EQ(t.indices.size(), t.areas.size() * 3);
    // Raw Detour: the ground polygons' area (shoelace over x, z) per nav area.
    float polyArea[kNavMeshAreaCount] = {};
    const dtNavMesh* mesh = NavWorld::Current().active()->mesh();
    int polygons = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // getMaxTiles gives the number of slots, not of tiles in use; a free slot has no header to
        // read.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Off-mesh connections are stored as polygons too, but they are links between two
            // points and cover no ground.
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            ++polygons;
            float twice = 0;
            // Walks the edges of the polygon, with the remainder taking the last vertex back to
            // the first. Vertices are stored as x, y, z triples, hence the factor 3 and the use of
            // elements 0 and 2. A 2 by 2 square sums to 8 and so has area 4.
            for (int k = 0; k < poly.vertCount; ++k) {
                const float* a = &tile->verts[poly.verts[k] * 3];
                const float* b = &tile->verts[poly.verts[(k + 1) % poly.vertCount] * 3];
                twice += a[0] * b[2] - b[0] * a[2];
            }
            // The sum is negative for one winding direction, so the absolute value is taken before
            // halving.
            polyArea[poly.getArea()] += std::fabs(twice) * 0.5f;
        }
    }
    ASSERT_GT(polygons, 0);
    float triArea[kNavMeshAreaCount] = {};
    for (std::size_t i = 0; i < t.areas.size(); ++i) {
        const Vector3 a = t.vertices[t.indices[i * 3]], b = t.vertices[t.indices[i * 3 + 1]],
                      c = t.vertices[t.indices[i * 3 + 2]];
        // Half the cross product of two edges in x and z. Height is left out, as in the polygon
        // sum, so both sides measure the same flat footprint.
        triArea[t.areas[i]] += std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) * 0.5f;
        const Vector3 mid = (a + b + c) / 3.0f;
        EXPECT_FALSE(mid.x > 22 && mid.x < 26 && mid.z < 4) << "nothing in the pit";
    }
    // Compared per area, so a triangle tagged with the wrong area fails even if the total is
    // right.
    for (int a = 0; a < kNavMeshAreaCount; ++a) EXPECT_NEAR(triArea[a], polyArea[a], 0.01f) << "area " << a;
    // The floors less the agent's border, and the Wall strip between them.
    EXPECT_GT(triArea[static_cast<int>(NavMeshArea::Walkable)], 300.0f);
    EXPECT_GT(triArea[static_cast<int>(NavMeshArea::Wall)], 15.0f);
    // Switching the object off takes its mesh out of use at once, without a frame being run.
    surface->gameObject()->SetActive(false);
    EXPECT_TRUE(NavMesh::CalculateTriangulation().vertices.empty()) << "no active mesh";
}
