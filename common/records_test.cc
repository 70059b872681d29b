/*
 * Builds records with the blanking functions and SetField and compares their raw bytes with the
 * layout, since a record is written to its file just as it lies in memory. The later tests cover
 * what trimming and ShownText do to unusual bytes.
 */
#include "common/records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

TEST(Records, ItemFieldsLandAtTheirOffsets) {
  ItemRecord r;
  BlankItem(&r);
  SetField(r.EnteredBy, "John Doe");
  SetField(r.DateEntered, "01-15-1991");
  SetField(r.ItemName, std::string(70, 'N'));  // cut to 58
  for (int i = 0; i < 4; ++i)
    SetField(r.Description[i], std::string(1, static_cast<char>('1' + i)));

  std::string expected = "John Doe" + std::string(27, ' ') + "01-15-1991" + std::string(58, 'N');
  for (int i = 0; i < 4; ++i)
    expected += std::string(1, static_cast<char>('1' + i)) + std::string(65, ' ');
  // 35 + 10 + 58 + 4 * 66 = 367. A slip in the expected text shows here, before the record is
  // blamed.
  ASSERT_EQ(367u, expected.size());
  EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(&r), sizeof(r)));
}

TEST(Records, MessageFieldsLandAtTheirOffsets) {
  MessageRecord r;
  BlankMessage(&r);
  SetField(r.MsgDate, "12-31-1990");
  SetField(r.MsgFrom, "Jane Roe");
  SetField(r.MsgTo, "sysop");
  SetField(r.MsgSubject, std::string(40, 'S'));
  SetField(r.MsgLine[9], std::string(75, 'L'));  // last line, cut to 70

  const char* bytes = reinterpret_cast<const char*>(&r);
  // Each offset is the sum of the widths before it: the subject starts at 10 + 35 + 35 = 80, the
  // message lines at 130, and the last of them at 130 + 9 * 70 = 760.
  struct Row {
    size_t offset;
    size_t width;
    std::string value;
  } rows[] = {
      {0, 10, "12-31-1990"},
      {10, 35, "Jane Roe" + std::string(27, ' ')},
      {45, 35, "sysop" + std::string(30, ' ')},
      {80, 50, std::string(40, 'S') + std::string(10, ' ')},
      {130, 70 * 9, std::string(630, ' ')},
      {760, 70, std::string(70, 'L')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    EXPECT_EQ(row.value, std::string(bytes + row.offset, row.width));
  }
}

TEST(Records, FieldsKeepEveryByteValue) {
  MessageRecord r;
  BlankMessage(&r);
  // The length is given because the text holds a NUL, where a plain literal would end.
  std::string cp437("\xcd\x00\xff\x1b a ", 7);
  SetField(r.MsgSubject, cp437);
  EXPECT_EQ(cp437 + std::string(43, ' '), FieldText(r.MsgSubject));
  // Only trailing blanks go; the NUL and the inner blank stay.
  EXPECT_EQ(std::string("\xcd\x00\xff\x1b a", 6), FieldTrimmed(r.MsgSubject));
  SetField(r.MsgTo, "");
  EXPECT_EQ("", FieldTrimmed(r.MsgTo));
  SetField(r.MsgTo, "  lead");
  EXPECT_EQ("  lead", FieldTrimmed(r.MsgTo));
}

TEST(Records, ShownTextBlanksControlCodesOnly) {
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  std::string shown = ShownText(every);
  ASSERT_EQ(every.size(), shown.size());
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    // Bytes from 128 up must pass unchanged. The box characters lie there, and where char is
    // signed they compare as less than 32 unless converted first.
    bool control = c < 32 || c == 127;
    EXPECT_EQ(control ? ' ' : static_cast<char>(c), shown[static_cast<size_t>(c)]);
  }
}
