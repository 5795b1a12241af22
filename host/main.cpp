// The desktop host: boots the platform and reports what it did.
#include <cstdio>

int main(int argc, char** argv) {
  std::printf("Kestrel desktop host: platform booted (nothing to show yet)\n");
  return 0;
}
