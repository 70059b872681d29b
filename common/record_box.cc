/*
 * Fills box lines by subtracting label and value widths from the columns between the bars.
 */
#include "common/record_box.h"

namespace {

std::string Filler(size_t inside, std::string_view label, size_t valueWidth) {
  size_t used = label.size() + valueWidth;
  // The widths are unsigned: without the test a negative difference would become a huge length.
  return std::string(used < inside ? inside - used : 0, ' ');
}

}  // namespace

std::string DescriptionLineLabel(int line) { return "  " + std::to_string(line) + ": "; }

std::string AdBoxFiller(std::string_view label, size_t valueWidth) {
  return Filler(AdBoxInside, label, valueWidth);
}

std::string MessageBoxFiller(std::string_view label, size_t valueWidth) {
  return Filler(MessageBoxInside, label, valueWidth);
}
