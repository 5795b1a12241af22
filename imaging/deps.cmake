# zlib does the PNG encoder's compression and CRCs.
find_package(ZLIB REQUIRED)
target_link_libraries(${KESTREL_TARGET} PRIVATE ZLIB::ZLIB)
# The imaging arithmetic is fixed to the bit (the tests pin exact values): no fused multiply-add contraction anywhere in
# the folder, whatever the compiler or the target would otherwise choose.
file(GLOB_RECURSE _imaging_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
set_source_files_properties(${_imaging_sources} PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
