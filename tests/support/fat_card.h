// A FAT card for tests: a card image made by mkfs.vfat and mounted through
// fusefat (FAT in user space) on a folder of the test's own. It can be
// pulled out (fusefat ends, as when the card leaves its slot: everything
// below the mount point fails) and put back (mounted again at the same
// place). The card is unmounted when the object ends, whatever the test
// did. Where /dev/fuse, fusefat or mkfs.vfat is missing, or the mount
// fails, there is no card and skip_reason says why.
#pragma once

#include <sys/types.h>

#include <string>

struct FatCard {
  std::string image;       // the card image
  std::string mount_point; // where the card is mounted, ends in "/"
  std::string skip_reason; // empty when the card is mounted
  pid_t fusefat;           // the process that serves the card; 0 when none
  // Makes a FAT16 image of the given size in folder (ending in "/") and
  // mounts it at folder + "card/".
  explicit FatCard(const std::string& folder, int megabytes = 16);
  ~FatCard();
  FatCard(const FatCard&) = delete;
  FatCard& operator=(const FatCard&) = delete;
  bool mounted() const { return skip_reason.empty(); }
  // Ends fusefat at once (SIGKILL): the card is gone.
  void pull_out();
  // Takes away what is left of a pulled card and mounts the image again.
  bool put_back();
  // Unmounts the card, checks the image with fsck.vfat without changing it
  // and mounts it again: the report, empty when it found nothing to mend.
  std::string check();
};
