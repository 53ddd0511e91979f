// What an operation on a book (a journal or a dictionary) gives: one result
// for both kinds of book, so that their windows and the command line tell
// the operator the same thing for the same outcome.
//   kBookOk        nothing to show
//   kBookNoSpace   "На диске нет места !"
//   kBookIoError   "Ошибка чтения/записи"
//   kBookTooLarge  a journal too large for its window's index (4 GiB)
#pragma once

#include <cstdint>

namespace debitor {

enum BookResult : uint8_t {
  kBookOk,
  kBookNoSpace,
  kBookIoError,
  kBookTooLarge,
};

}  // namespace debitor
