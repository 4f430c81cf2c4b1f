#pragma once
// Subcommands of pennacrest-pack. Each adds itself to the command line and runs when chosen.
#include <CLI/CLI.hpp>

#include <functional>

// `zip SRC_DIR OUT_DIR NAME`: the packaged archives and their "zip.json".
std::function<int()> AddZipCommand(CLI::App& app);

// `navmesh LEVEL.obj OUT.navmesh [--areas AREAS.json]`: baked navigation data.
std::function<int()> AddNavMeshCommand(CLI::App& app);

// `skills SRC_DIR OUT_DIR`: readable skill sources to the stored skill data files.
std::function<int()> AddSkillsCommand(CLI::App& app);

// `animmap TEMPLATE OUT_DIR`: a unit's legacy clips baked into "{name}_animMap.rawtex" and its
// animDataList ("{name}_animData.json").
std::function<int()> AddAnimMapCommand(CLI::App& app);
