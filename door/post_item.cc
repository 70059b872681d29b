#include "door/item_board.h"

void PostItem() {}
