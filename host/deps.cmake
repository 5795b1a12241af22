# The live view of the desktop draws through SDL2 when it is there; without it the host runs headless only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTREL_SDL2 IMPORTED_TARGET sdl2)
if(KESTREL_SDL2_FOUND)
  target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::KESTREL_SDL2)
  target_compile_definitions(${KESTREL_TARGET} PRIVATE KESTREL_HAVE_SDL2=1)
endif()
# The MUI demo's widget page makes the module's widget classes in a private opening of the
# module core (host/widgetpage.h).
target_link_libraries(${KESTREL_TARGET} PRIVATE kestrelcore)
