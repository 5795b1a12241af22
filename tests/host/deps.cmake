# The desktop tests decode the host's PNG pictures with libpng.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HOSTTEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::HOSTTEST_PNG)
# The live desktop's pieces are tested in-process: its sources (not the program's main) and SDL2.
target_sources(${KESTREL_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/host/livedesk.cpp ${PROJECT_SOURCE_DIR}/host/liveview.cpp
                                         ${PROJECT_SOURCE_DIR}/host/desktop.cpp ${PROJECT_SOURCE_DIR}/host/prefs.cpp
                                         ${PROJECT_SOURCE_DIR}/host/datadrawer.cpp
                                         ${PROJECT_SOURCE_DIR}/host/canvasview.cpp ${PROJECT_SOURCE_DIR}/host/muidemo.cpp
                                         ${PROJECT_SOURCE_DIR}/host/widgetpage.cpp)
include(${PROJECT_SOURCE_DIR}/host/deps.cmake)
# The desktop's screenbar start, with the module file from the build's libs folder.
target_sources(${KESTREL_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/host/screenbar.cpp)
if(TARGET kestrelmodule)
  add_dependencies(${KESTREL_TARGET} kestrelmodule)
endif()
