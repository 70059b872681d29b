#pragma once
// The two boxes records are shown in, the ad box and the message box: their
// labels, and the blanks that keep every line's right bar in place, worked
// out from the field widths. Each program draws them in its own colours.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/records.h"

/// Labels of the ad box. The record number brings its own leading blank.
constexpr char RecordNoLabel[] = "  Record No.  :";
constexpr char EnteredByLabel[] = "  Entered by  : ";
constexpr char DateEnteredLabel[] = "  Date entered: ";
constexpr char ItemNameLabel[] = "  Name of Item: ";
constexpr char DescriptionLabel[] = "  Description : ";
/// "  1: " to "  4: ", before Description line `line` (from 1).
std::string DescriptionLineLabel(int line);

/// Columns between the ad box's bars (74): the item name fills its line.
constexpr int AdBoxInside = static_cast<int>(sizeof ItemNameLabel) - 1 + ItemNameWidth;

/// Labels of the message box.
constexpr char MsgDateLabel[] = "  Date: ";
constexpr char MsgFromLabel[] = "  From: ";
constexpr char MsgToLabel[] = "    To: ";
constexpr char MsgSubjectLabel[] = "  Subj: ";

/// Columns between the message box's bars (75): a message line fills its
/// line after five columns of label and margin.
constexpr int MessageBoxInside = 5 + MessageLineWidth;

/// The blanks after `label` and a value `valueWidth` columns wide up to the ad
/// box's right bar; none when the two fill the line or more.
std::string AdBoxFiller(std::string_view label, size_t valueWidth = 0);
/// The same for the message box.
std::string MessageBoxFiller(std::string_view label, size_t valueWidth = 0);
