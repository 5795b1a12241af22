# libpng decodes the encoder's files as an independent reader; zlib inflates raw IDAT data.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTREL_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
find_package(ZLIB REQUIRED)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::KESTREL_TEST_PNG ZLIB::ZLIB)
