# Peers of the resampler benchmark: stb_image_resize (header), libvips, and Pillow through
# /usr/bin/python3 (python3-pil).
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTREL_BENCH_VIPS REQUIRED IMPORTED_TARGET vips)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::KESTREL_BENCH_VIPS)
target_include_directories(${KESTREL_TARGET} SYSTEM PRIVATE /usr/include/stb)
target_compile_definitions(${KESTREL_TARGET} PRIVATE KESTREL_BENCH_DIR="${CMAKE_CURRENT_LIST_DIR}")
