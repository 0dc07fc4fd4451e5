// Skin discovery: the skin list is "default" followed by every folder found
// in ./skin/ (the working directory is the start directory), in listing order.
#include "skins/skin.h"

#include "core/browsing.h"
#include "core/settings_record.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

std::string skin_list[SKIN_CAPACITY] = {"default"};
uint8_t skin_count = 1;

void discover_skins() {
  for (int k = 0; k < SKIN_CAPACITY; k++) skin_list[k].clear();
  skin_list[0] = "default";
  skin_count = 1;

  DIR* folder = opendir("./skin/");
  if (!folder) {
    // A first start on a fresh card: make the folder so that authors find
    // where their skins go.
    std::string made = start_dir.empty() ? std::string("./skin/") : start_dir + "/skin/";
    if (mkdir(made.c_str(), 0777) != 0) fputs("erreur de creation de ./skin/ ...\n", stdout);
    folder = opendir("./skin/");
    if (!folder) return;
  }

  while (struct dirent* item = readdir(folder)) {
    // The list is a fixed table that the settings screen walks by a byte
    // index; usable folders beyond it are simply not offered.
    if (skin_count >= SKIN_CAPACITY) break;
    // A desktop file system lists "." and ".." anywhere, so they go by name.
    if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0) continue;
    // A name that the settings file cannot hold as the one word of its line
    // is never offered, so it takes no place that a good one could have: a
    // save would write it cut short, or as lines of settings of its own.
    if (!setting_word_fits("skin:", item->d_name)) continue;
    std::string path = std::string("./skin/") + item->d_name;
    struct stat status;
    if (stat(path.c_str(), &status) != 0) continue;
    if (!S_ISDIR(status.st_mode)) continue;
    skin_list[skin_count++] = item->d_name;
  }
  closedir(folder);
}
