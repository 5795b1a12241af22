# Fixtures for the decoder tests are made with the formats' own libraries.
find_package(PkgConfig REQUIRED)
pkg_check_modules(DT_TEST_LIBS REQUIRED IMPORTED_TARGET libgif libwebp libpng libjpeg libtiff-4 zlib)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::DT_TEST_LIBS)
