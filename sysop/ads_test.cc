/*
 * Draws one ad's box for record numbers of one, two and five digits and checks on the screen that
 * its borders and texts stay in place.
 */
#include "sysop/ads.h"

#include <gtest/gtest.h>

#include <string>

#include "common/box_chars.h"
#include "common/record_box.h"
#include "sysop/test_fixture.h"

namespace {

using SysopAds = SysopTerminalTest;

TEST_F(SysopAds, TheBoxKeepsItsWidthWhateverTheNumberAndTheFields) {
  ItemRecord ad;
  BlankItem(&ad);
  SetField(ad.EnteredBy, "JOHN SMITH");
  SetField(ad.ItemName, "Bike\r\n");
  SetField(ad.Description[3], std::string(DescriptionWidth, 'x'));
  for (int n : {1, 10, 32767}) {
    SCOPED_TRACE(n);
    ClearScreen();
    // The Enter must be queued first, since the box ends with a continue prompt that waits for a
    // reply.
    Type("\r");
    WriteAdBox(ad, n);
    EXPECT_EQ(std::string(1, BoxTopLeft) + std::string(AdBoxInside, BoxHorizontal) + BoxTopRight,
              Row(1));
    ExpectBoxSides(2, 10, AdBoxInside + 2);
    EXPECT_EQ(std::string(1, BoxVertical) + RecordNoLabel + NumberBetween(n),
              Row(2).substr(0, 1 + sizeof RecordNoLabel - 1 + NumberBetween(n).size()));
    // CR and LF fill one cell each, so this name takes six cells.
    EXPECT_EQ(std::string(1, BoxVertical) + ItemNameLabel + "Bike\r\n", Row(5).substr(0, 23));
    EXPECT_EQ(
        std::string(1, BoxBottomLeft) + std::string(AdBoxInside, BoxHorizontal) + BoxBottomRight,
        Row(11));
    EXPECT_EQ("Press Enter to continue;", Row(13));
  }
}

}  // namespace
