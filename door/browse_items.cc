#include "door/item_board.h"

void BrowseItems() {}
void DrawRecordBox(int recordNo) { (void)recordNo; }
