#include "door/item_board.h"

void FastBrowse() {}
