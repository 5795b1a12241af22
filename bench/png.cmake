# The PNG encoder against libpng at the same zlib level.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTREL_BENCH_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::KESTREL_BENCH_PNG)
