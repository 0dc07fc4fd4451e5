// Turns image files into a C++ source holding their bytes, and the header
// that declares them.
#pragma once

#include <string>
#include <vector>

struct EmbeddedFile {
  std::string symbol; // e.g. builtin_bg_png
  std::string path;
};

// Writes the source, and the header only when its text changes, so that a
// redrawn picture recompiles nothing but the source.
void write_embedding(const std::string& header_path, const std::string& source_path,
                     const std::vector<EmbeddedFile>& files);

// "320x240 PNG, true colour" and the like, read from the file's own header.
std::string describe_image(const std::vector<unsigned char>& bytes);
