# Peers of the drawing benchmark: cairo (libcairo2-dev) strokes the same path; Pillow through
# /usr/bin/python3 (python3-pil) flood-fills the same picture. A missing peer is left out.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTREL_BENCH_CAIRO QUIET IMPORTED_TARGET cairo)
if(KESTREL_BENCH_CAIRO_FOUND)
  target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::KESTREL_BENCH_CAIRO)
  target_compile_definitions(${KESTREL_TARGET} PRIVATE KESTREL_HAVE_CAIRO=1)
endif()
target_compile_definitions(${KESTREL_TARGET} PRIVATE KESTREL_BENCH_DIR="${CMAKE_CURRENT_LIST_DIR}")
