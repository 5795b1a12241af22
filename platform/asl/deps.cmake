# The font requester lists the families fontconfig knows.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ASL_FC REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::ASL_FC)
