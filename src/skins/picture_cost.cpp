// What a skin's picture may cost before it is refused: the pixels and the
// bytes its role allows, and the passes a JPEG makes over its pixels, read
// from the picture's markers before any decoder sees it. Together they bound
// the time and the memory a skin takes at start-up, on the console too.
#include "skins/skin.h"

namespace {

const SkinPicture& picture_of(int k) { return skin_pictures[k >= 0 && k < SKIN_PICTURE_COUNT ? k : 0]; }

} // namespace

long picture_pixels_max(int k) {
  const SkinPicture& p = picture_of(k);
  return PICTURE_ROOM_FACTOR * static_cast<long>(p.w) * p.h;
}

long picture_bytes_max(int k) { return 4 * picture_pixels_max(k) + PICTURE_SLACK_BYTES; }

bool picture_pixels_allowed(long w, long h, int k) {
  if (w > PICTURE_SIDE_MAX || h > PICTURE_SIDE_MAX) return false;
  return static_cast<long long>(w) * h <= static_cast<long long>(picture_pixels_max(k));
}

// The markers of a JPEG from its start: a segment's length is skipped, and
// after a scan's header its coded data, up to the next marker (0xFF followed
// by a byte that is neither a stuffed zero nor a restart marker).
void jpeg_scans(const unsigned char* data, size_t size, long* scans, bool* ended) {
  *scans = 0;
  *ended = false;
  size_t at = 2;
  while (at < size) {
    while (at < size && data[at] != 0xFF) at++;
    while (at < size && data[at] == 0xFF) at++;
    if (at >= size) return;
    const unsigned char marker = data[at++];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue; // no length
    if (marker == 0xD9) {
      *ended = true;
      return;
    }
    if (size - at < 2) return;
    const size_t length = static_cast<size_t>(data[at]) << 8 | data[at + 1];
    if (length < 2 || length > size - at) return;
    at += length;
    if (marker == 0xDA) ++*scans;
  }
}
