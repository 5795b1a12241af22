# Picture decoders: the libraries each format's field trusts (ILBM, DEEP and BMP are ours).
find_package(PkgConfig REQUIRED)
pkg_check_modules(DT_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg libgif libtiff-4 libwebp zlib)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::DT_LIBS)
