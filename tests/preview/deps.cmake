# The save tests read the saved files back with the formats' own libraries.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MM_TEST_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg libtiff-4)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::MM_TEST_LIBS)
