#include "common/record_box.h"

#include <gtest/gtest.h>

#include <string>

// The blanks each line of the two boxes is known by, from the field widths:
// the ad box is 76 columns, the message box 77, bars included. A value too
// wide for its line gets no blanks rather than wrapping round to millions.
TEST(RecordBox, FillersCloseEachLineAtTheBar) {
  struct Row {
    bool ad;
    std::string label;
    size_t valueWidth;
    size_t blanks;
  } rows[] = {
      {true, "", 0, 74},
      {true, RecordNoLabel, 2, 57},  // the door's " 7"
      {true, RecordNoLabel, 3, 56},  // the SysOp's " 7 "
      {true, RecordNoLabel, 6, 53},  // " 32767"
      {true, EnteredByLabel, NameWidth, 23},
      {true, DateEnteredLabel, DateWidth, 48},
      {true, ItemNameLabel, ItemNameWidth, 0},
      {true, DescriptionLabel, 0, 58},
      {true, DescriptionLineLabel(4), DescriptionWidth, 3},
      {true, ItemNameLabel, 500, 0},
      {false, "", 0, 75},
      {false, MsgDateLabel, DateWidth, 57},
      {false, MsgFromLabel, NameWidth, 32},
      {false, MsgToLabel, NameWidth, 32},
      {false, MsgSubjectLabel, SubjectWidth, 17},
      {false, " 1: ", MessageLineWidth, 1},   // the door's line labels
      {false, " 10: ", MessageLineWidth, 0},  // the SysOp's
      {false, "  Rec#: ", 3, 64},
      {false, MsgSubjectLabel, 500, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label + " " + std::to_string(r.valueWidth));
    std::string filler =
        r.ad ? AdBoxFiller(r.label, r.valueWidth) : MessageBoxFiller(r.label, r.valueWidth);
    EXPECT_EQ(std::string(r.blanks, ' '), filler);
  }
  EXPECT_EQ("  1: ", DescriptionLineLabel(1));
}
