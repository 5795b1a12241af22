# The side-by-side run times Pillow through Debian's own python3 (python3-pil), which may not be
# the first python3 on PATH.
find_program(KESTREL_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(KESTREL_SYSTEM_PYTHON3)
  target_compile_definitions(${KESTREL_TARGET} PRIVATE KESTREL_PYTHON3="${KESTREL_SYSTEM_PYTHON3}")
endif()
