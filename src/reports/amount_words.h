// A sum of money in Russian words, as a reconciliation statement writes it:
// the roubles in words, the kopecks in two figures, each with its noun in
// the form its number asks for ("один рубль", "два рубля", "пять рублей";
// "01 копейка", "02 копейки", "05 копеек").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace debitor {

// The three forms of a noun: for 1 (and 21, 31, ...), for 2..4 (22..24,
// ...), for the rest (0, 5..20, 25..30, ...).
struct NounForms {
  std::string_view One, Few, Many;
};
std::string_view NounFor(uint64_t n, const NounForms& forms);

// A whole number in words, masculine ("один", "два") or feminine ("одна",
// "две"); "ноль" for 0.  UTF-8.
std::string NumberInWords(uint64_t n, bool feminine = false);

// |kopecks| as "сто двадцать три рубля 45 копеек" (UTF-8).
std::string AmountInWords(int64_t kopecks);

}  // namespace debitor
