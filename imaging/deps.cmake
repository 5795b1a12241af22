# zlib does the PNG encoder's compression and CRCs.
find_package(ZLIB REQUIRED)
target_link_libraries(${KESTREL_TARGET} PRIVATE ZLIB::ZLIB)
# The resampler's results are specified to the bit: no fused multiply-add contraction.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/resample.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
