# The desktop tests decode the host's PNG pictures with libpng.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HOSTTEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::HOSTTEST_PNG)
