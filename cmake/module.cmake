# The module: every subsystem folder builds into one static core (linked by the tests)
# and the loadable Kestrel.sbar (loaded by the host through the platform loader).
set(KESTREL_MODULE_DIRS frame imaging widgets screenbar grab editor/canvas editor/shell)
set(_dirs)
foreach(d IN LISTS KESTREL_MODULE_DIRS)
  list(APPEND _dirs ${PROJECT_SOURCE_DIR}/${d})
endforeach()
kestrel_glob_sources(KESTREL_MODULE_SOURCES ${_dirs})
list(FILTER KESTREL_MODULE_SOURCES EXCLUDE REGEX "/frame/resident\\.cpp$")

if(KESTREL_MODULE_SOURCES)
  add_library(kestrelcore STATIC ${KESTREL_MODULE_SOURCES})
else()
  add_library(kestrelcore STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
endif()
target_link_libraries(kestrelcore PUBLIC kestrelplatform)
set_target_properties(kestrelcore PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
kestrel_include_deps(kestrelcore ${_dirs})

# The loadable module exists once the frame provides its resident tag.
if(EXISTS ${PROJECT_SOURCE_DIR}/frame/resident.cpp)
  add_library(kestrelmodule MODULE ${PROJECT_SOURCE_DIR}/frame/resident.cpp)
  target_link_libraries(kestrelmodule PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,kestrelcore>" kestrelplatform)
  set_target_properties(kestrelmodule PROPERTIES PREFIX "" OUTPUT_NAME "Kestrel" SUFFIX ".sbar"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/libs)
  target_link_options(kestrelmodule PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/frame/module.map -Wl,--no-undefined)
endif()
