#include "door/item_board.h"

int SearchSelection = 1;
int SearchRow = 0;

void SearchItems() {}
int SearchFieldMenu() { return 5; }
void ResetSearch() {}
