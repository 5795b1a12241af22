# Peers of the resampler benchmark: stb_image_resize (header, libstb-dev), libvips
# (libvips-dev) and Pillow through /usr/bin/python3 (python3-pil). A missing peer is left out.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTREL_BENCH_VIPS QUIET IMPORTED_TARGET vips)
if(KESTREL_BENCH_VIPS_FOUND)
  target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::KESTREL_BENCH_VIPS)
  target_compile_definitions(${KESTREL_TARGET} PRIVATE KESTREL_HAVE_VIPS=1)
endif()
if(EXISTS /usr/include/stb/stb_image_resize.h)
  target_include_directories(${KESTREL_TARGET} SYSTEM PRIVATE /usr/include/stb)
  target_compile_definitions(${KESTREL_TARGET} PRIVATE KESTREL_HAVE_STB=1)
endif()
target_compile_definitions(${KESTREL_TARGET} PRIVATE KESTREL_BENCH_DIR="${CMAKE_CURRENT_LIST_DIR}")
