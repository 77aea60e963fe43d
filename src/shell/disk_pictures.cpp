// The pictures the player may replace beside the program: the splash and the logo.
#include <algorithm>
#include <cstdio>

#include "shell/shell.h"

plat::ImagePtr LoadDiskPicture(const char* path, const char* without) {
  plat::ImagePtr picture = plat::LoadImage(path);
  if (picture) return picture;
  const std::string& why = plat::ImageFailureReason();
  std::string said = std::string(path) + ": " + why;
  std::vector<std::string>& done = Shell.PictureProblemsSaid;
  if (std::find(done.begin(), done.end(), said) == done.end()) {
    done.push_back(said);
    std::fprintf(stderr, "quorvane: %s; %s\n", why.c_str(), without);
  }
  return nullptr;
}
