// A program that uses the room table and nothing else of the tests: the
// table is made when it is first asked for, whatever order the program's
// parts start in, and it has room for every line the screens give.
#include "ui/text_room.h"

#include <stdio.h>

int main() {
  const int lines = text_room_count();
  if (text_rooms_left_out() != 0) {
    fprintf(stderr, "the room table has no room for %d lines of the settings rows\n", text_rooms_left_out());
    return 1;
  }
  for (int k = 0; k < lines; k++) {
    const TextRoom& line = text_rooms()[k];
    if (!line.where || line.room <= 0) {
      fprintf(stderr, "line %d of the room table is empty\n", k);
      return 1;
    }
  }
  printf("the room table holds its %d lines\n", lines);
  return lines > 0 ? 0 : 1;
}
