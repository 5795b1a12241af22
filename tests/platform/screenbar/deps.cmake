# The host test loads the module file from the build's libs folder.
if(TARGET kestrelmodule)
  add_dependencies(${KESTREL_TARGET} kestrelmodule)
endif()
