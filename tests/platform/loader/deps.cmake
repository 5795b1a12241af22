# The small library file the loader test opens from a temporary system root.
add_library(testlibrary MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/testlibrary.cpp)
target_link_libraries(testlibrary PRIVATE kestrelplatform)
set_target_properties(testlibrary PROPERTIES PREFIX "" OUTPUT_NAME "test" SUFFIX ".library"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/testlibs)
add_dependencies(${KESTREL_TARGET} testlibrary)
target_compile_definitions(${KESTREL_TARGET} PRIVATE TESTLIBRARY_FILE="$<TARGET_FILE:testlibrary>")
