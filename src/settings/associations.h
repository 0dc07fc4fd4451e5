// The file-association table read from "vorpex.vqa".
#pragma once

#include <stdint.h>
#include <string>

const int ASSOCIATION_CAPACITY = 128;

struct AssociationTable {
  uint8_t count;                             // pairs read
  char extension[ASSOCIATION_CAPACITY][4];   // up to three characters
  std::string program[ASSOCIATION_CAPACITY]; // program path
};
extern AssociationTable associations;

void load_associations();
