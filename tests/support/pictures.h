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

// A grey progressive JPEG of w x h pixels whose scans after the first code
// every coefficient of every block, -1, in two bits each (its Huffman code
// for that is a single 0 bit, then the coefficient's bit): the most work a
// scan may cost a block, in the fewest bytes.
std::string dense_jpeg(int w, int h, int scans);

// How a JPEG is encoded by libjpeg: its size, colour or grey, the
// sampling of its colours (1 each side for full resolution, 2 for half),
// progressive or baseline, arithmetic or Huffman coding, its quality, a
// restart marker every so many blocks' units (0 for none), and its pixels
// noise (the costliest to decode) or smooth bands of colour, as a photo's.
struct JpegRecipe {
  int w, h;
  bool colour = true;
  int chroma_sampling = 2;
  bool progressive = false;
  bool arithmetic = false;
  int quality = 90;
  int restart_interval = 0;
  bool noise = true;
};
std::string encoded_jpeg(const JpegRecipe& recipe);

// A grey progressive JPEG as progressive_jpeg makes it, of w x h and as
// many scans, coded in two restart intervals a scan, whose scans hide from
// a walk that reads a length after every marker: every so many scans, a
// marker that is none (0xFF 0x7F) stands inside the coded data with a
// "length" that reaches to just before the next such one. A decoder,
// finding no restart marker where one is due, looks for the next marker
// and reads on; the walk jumps over the scans between.
std::string hidden_scans_jpeg(int w, int h, int scans);

// A PNG chunk: its length, type, body and CRC.
std::string png_chunk(const std::string& type, const std::string& body);

// A PNG of w x h pixels of 8-bit red, green and blue in one colour, its
// rows deflated, with the chunks given after its header (as a drawing
// program writes text or a colour profile there).
std::string plain_png(int w, int h, unsigned char r, unsigned char g, unsigned char b,
                      const std::string& chunks_after_header = "");

// A zTXt chunk whose text, deflated, inflates to this many bytes.
std::string text_bomb_chunk(size_t inflated);

// What libjpeg did with a JPEG, decoded as SDL_image decodes it: the scans
// it read, the rows it gave out, whether it got to the end.
struct JpegDecoding {
  long scans;
  long rows;
  bool whole;
};
JpegDecoding decode_with_libjpeg(const std::string& bytes);
