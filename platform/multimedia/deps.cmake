# Image encoders: libpng/libdeflate, libjpeg-turbo, libtiff; ILBM, DEEP, SunRaster and raw are ours.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MM_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg libtiff-4 libdeflate zlib)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::MM_LIBS)
