# The PNG writer against libpng at the same zlib level; the desktop shot comes from the host.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTREL_BENCH_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::KESTREL_BENCH_PNG)
target_compile_definitions(${KESTREL_TARGET} PRIVATE KESTREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
if(TARGET kestrel-host)
  add_dependencies(${KESTREL_TARGET} kestrel-host)
endif()
