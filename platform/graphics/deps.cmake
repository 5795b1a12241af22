# Text through FreeType, font lookup through fontconfig.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTREL_FT REQUIRED IMPORTED_TARGET freetype2 fontconfig)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::KESTREL_FT)
