// Picture files made byte by byte, for skins that a loader must refuse or
// take: JPEG pictures of any number of scans.
#pragma once

#include <string>

// A grey progressive JPEG of w x h pixels and one component, whose scans
// after the first (the DC one) each code one band of coefficients as one
// run of empty blocks: a few bytes a scan, however many pixels, so that a
// file of a few kilobytes holds thousands of scans. Up to 63 scans it is
// a picture an encoder could write (one band a scan); beyond, bands come
// again, which decoders take with a warning.
std::string progressive_jpeg(int w, int h, int scans);
