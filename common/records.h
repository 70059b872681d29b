#pragma once
// The two record layouts and the data-file operations both programs share.

#include <cstddef>
#include <string>

#include "common/data_file.h"
#include "common/numbers.h"

constexpr int ItemRecordSize = 367;
constexpr int MessageRecordSize = 830;

constexpr const char* ItemFileName = "Swapola.Dat";
constexpr const char* MessageFileName = "Swapola.Msg";
constexpr const char* ScratchFileName = "Swapola.$$$";
constexpr const char* PurgeFileName = "Swapola.Tmp";

/// One classified ad: blank-padded CP437 fields, no separators.
struct ItemRecord {
  char EnteredBy[35];
  char DateEntered[10];  ///< "MM-DD-YYYY"
  char ItemName[58];
  char Description[4][66];
};
static_assert(sizeof(ItemRecord) == ItemRecordSize);

/// One message from one caller to another.
struct MessageRecord {
  char MsgDate[10];  ///< "MM-DD-YYYY"
  char MsgFrom[35];
  char MsgTo[35];
  char MsgSubject[50];
  char MsgLine[10][70];
};
static_assert(sizeof(MessageRecord) == MessageRecordSize);

/// Fills a field with `text`, cut to the width or padded with blanks.
void SetField(char* field, size_t width, const std::string& text);
/// The whole field, filler blanks included.
std::string FieldText(const char* field, size_t width);
/// The field without its trailing blanks.
std::string FieldTrimmed(const char* field, size_t width);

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

/// A record of all blanks.
void BlankItem(ItemRecord* r);
void BlankMessage(MessageRecord* r);
