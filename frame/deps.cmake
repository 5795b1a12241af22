# The frame links nothing beyond the platform. Its one addition is for the loadable module, which
# exists only once this whole directory has been read: started as a program, Kestrel.sbar enters
# at kestrelrunasprogram (frame/resident.cpp), which ends with -1.
if(NOT KESTREL_FRAME_ENTRY_DEFERRED)
  set(KESTREL_FRAME_ENTRY_DEFERRED ON)
  function(kestrel_frame_module_entry)
    if(TARGET kestrelmodule AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|aarch64|arm64")
      target_link_options(kestrelmodule PRIVATE -Wl,-e,kestrelrunasprogram)
    endif()
  endfunction()
  cmake_language(DEFER CALL kestrel_frame_module_entry)
endif()
