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

// ---- the hostile corpus and the ordinary pictures beside it ----

// The ancillary chunks ImageMagick writes before a PNG's pixel data: its
// gamma, its primaries, a background (a palette index for a palette
// picture), the time and a text.
std::string imagemagick_chunks(bool palette);
// A PNG of the depth and colour type given, its rows (each with its filter
// byte) deflated into one pixel chunk, with its palette, and the chunks
// given before its pixel data.
std::string png_of(int w, int h, int depth, int colour_type, const std::string& rows, const std::string& before_data,
                   const std::string& palette);
// The rows of a picture, each with filter byte 0, from a function of a
// pixel's place and channel.
std::string rows_of(int w, int h, int bytes_a_pixel, unsigned (*value)(int x, int y, int channel));
// 256 colours, all different.
std::string spread_palette();
// A PNG of 256 colours (spread_palette) in bands, with ImageMagick's
// chunks, as a drawing program writes a small background.
std::string palette_png(int w, int h);
// A PNG of 8-bit grey, with ImageMagick's chunks.
std::string grey_png(int w, int h);
// A BMP of 8 bits a pixel and 256 colours, its rows in bands.
std::string bmp8_picture(int w, int h);
// A 320x240 BMP of 8 bits a pixel, RLE8, of this many bytes: runs of 255
// pixels ("FF 00") far past the ends of its rows.
std::string rle8_runs_bmp(size_t file_bytes);
// A 1x1 PNG of this many bytes whose pixel data is empty blocks of dynamic
// Huffman codes (each gives nothing and builds three tables) before its
// one row, with ImageMagick's chunks.
std::string empty_blocks_png(size_t file_bytes);
// A 16x16 PNG of this many bytes, most of them pixel chunks of no length
// before its real one, with ImageMagick's chunks.
std::string empty_chunks_png(size_t file_bytes);
// A small progressive JPEG of this many bytes, most of them 0xFF fill
// bytes after its start marker.
std::string filled_jpeg(size_t file_bytes);
// A grey progressive JPEG of w x h whose scans after the first AC one
// refine the same bit again, over blocks of zeros: each a pass over every
// block's band of 63 coefficients.
std::string refinement_jpeg(int w, int h, int scans);
// A grey arithmetic-coded JPEG of w x h whose every AC coefficient is
// +16384 or -16384 (quantised by 1): some 31 decisions of its decoder a
// coefficient.
std::string extreme_arithmetic_jpeg(int w, int h);
