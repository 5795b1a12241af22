# scrot's screen gets the same desktop picture through Xlib (in a file of its own).
find_package(X11 REQUIRED)
target_sources(${KESTREL_TARGET} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support/xroot.cpp)
target_link_libraries(${KESTREL_TARGET} PRIVATE X11::X11)
