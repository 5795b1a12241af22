# The live desktop's idle cost: the host program under Xvfb.
target_compile_definitions(${KESTREL_TARGET} PRIVATE KESTREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
if(TARGET kestrel-host)
  add_dependencies(${KESTREL_TARGET} kestrel-host)
endif()
