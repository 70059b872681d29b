#include "door/item_board.h"

void EraseItem() {}
