# Every system library the project links; scripts/setup.sh installs the packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PNG REQUIRED)
find_package(Iconv REQUIRED)
find_package(nlohmann_json 3 REQUIRED CONFIG)
find_package(nanoflann CONFIG REQUIRED)
find_package(fmt REQUIRED CONFIG)
find_package(spdlog REQUIRED CONFIG)
find_package(CLI11 REQUIRED CONFIG)
find_package(OpenAL REQUIRED)

if(NOT TARGET asio::asio)
  add_library(asio_standalone INTERFACE)
  target_compile_definitions(asio_standalone INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
  target_link_libraries(asio_standalone INTERFACE Threads::Threads)
  add_library(asio::asio ALIAS asio_standalone)
endif()

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache DebugUtils)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  add_library(recast::${lib} UNKNOWN IMPORTED)
  set_target_properties(recast::${lib} PROPERTIES
    IMPORTED_LOCATION ${RECAST_${lib}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
endforeach()

find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb)

if(PENNACREST_TESTS OR PENNACREST_BENCH)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
endif()
