// A picture on an X server's root window, kept there while the connection is open.
#pragma once

#include <cstdint>

struct xroot;
xroot* showonroot(const char* display, const uint32_t* argb, int width, int height);  // NULL: no server
void closeroot(xroot* r);
