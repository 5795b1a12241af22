# pixman (libpixman-1-dev, a peer in deps/bench/peers.txt) does the same composition and scaling
# side by side; without it only the canvas's own figures are taken.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTREL_BENCH_PIXMAN QUIET IMPORTED_TARGET pixman-1)
if(KESTREL_BENCH_PIXMAN_FOUND)
  target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::KESTREL_BENCH_PIXMAN)
  target_compile_definitions(${KESTREL_TARGET} PRIVATE KESTREL_HAVE_PIXMAN=1)
endif()
