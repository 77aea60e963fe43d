// The pictures the player may replace beside the program: the splash and the logo.
#include <cstdio>

#include "shell/shell.h"

plat::ImagePtr LoadDiskPicture(const char* path, const char* without) {
  plat::ImagePtr picture = plat::LoadImage(path);
  if (picture) return picture;
  const std::string& why = plat::ImageFailureReason();
  if (FirstTimeSaid(std::string(path) + ": " + why))
    std::fprintf(stderr, "quorvane: %s; %s\n", why.c_str(), without);
  return nullptr;
}
