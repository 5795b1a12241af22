# Sample playback: libsndfile decodes, SDL2 plays for people.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AUDIO_LIBS REQUIRED IMPORTED_TARGET sndfile sdl2)
target_link_libraries(${KESTREL_TARGET} PRIVATE PkgConfig::AUDIO_LIBS)
