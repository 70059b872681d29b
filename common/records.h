#pragma once
// The two record layouts, and the chief header of the shared layer: the data
// files, the file names, the number conventions and the box characters.

#include <cstddef>
#include <string>

#include "common/box_chars.h"
#include "common/data_file.h"
#include "common/file_names.h"
#include "common/numbers.h"

constexpr int ItemRecordSize = 367;
constexpr int MessageRecordSize = 830;

/// Field widths, as the forms take and the boxes show them.
constexpr int NameWidth = 35;            ///< EnteredBy, MsgFrom, MsgTo
constexpr int DateWidth = 10;            ///< "MM-DD-YYYY"
constexpr int ItemNameWidth = 58;        ///< ItemName
constexpr int DescriptionLineCount = 4;  ///< Description
constexpr int DescriptionWidth = 66;     ///< each Description line
constexpr int SubjectWidth = 50;         ///< MsgSubject
constexpr int MessageLineCount = 10;     ///< MsgLine
constexpr int MessageLineWidth = 70;     ///< each MsgLine

/// One classified ad: blank-padded CP437 fields, no separators.
struct ItemRecord {
  char EnteredBy[NameWidth];
  char DateEntered[DateWidth];  ///< "MM-DD-YYYY"
  char ItemName[ItemNameWidth];
  char Description[DescriptionLineCount][DescriptionWidth];
};
static_assert(sizeof(ItemRecord) == ItemRecordSize);

/// One message from one caller to another.
struct MessageRecord {
  char MsgDate[DateWidth];  ///< "MM-DD-YYYY"
  char MsgFrom[NameWidth];
  char MsgTo[NameWidth];
  char MsgSubject[SubjectWidth];
  char MsgLine[MessageLineCount][MessageLineWidth];
};
static_assert(sizeof(MessageRecord) == MessageRecordSize);

/// Fills a field with `text`, cut to the width or padded with blanks.
void SetField(char* field, size_t width, const std::string& text);
/// The whole field, filler blanks included.
std::string FieldText(const char* field, size_t width);
/// The field without its trailing blanks.
std::string FieldTrimmed(const char* field, size_t width);

/// The text as a screen may show it: every control code (0-31, 127) becomes a
/// blank, so that no stored byte acts on a terminal; the width stays.
std::string ShownText(std::string text);

template <size_t N>
void SetField(char (&field)[N], const std::string& text) {
  SetField(field, N, text);
}
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}
template <size_t N>
std::string FieldTrimmed(const char (&field)[N]) {
  return FieldTrimmed(field, N);
}
/// FieldText as a screen may show it (ShownText).
template <size_t N>
std::string FieldShown(const char (&field)[N]) {
  return ShownText(FieldText(field, N));
}

/// A record of all blanks.
void BlankItem(ItemRecord* r);
void BlankMessage(MessageRecord* r);
