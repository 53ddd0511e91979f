/*
 * Spells a number by cutting it into groups of three digits, lowest first, and wording them from
 * the highest down, each group followed by its scale noun. NounFor picks a noun's form from the
 * last two digits of the number and serves the scales as well as the roubles and kopecks. Words
 * are joined through Append, which skips empty table entries and sets the spaces.
 */
#include "reports/amount_words.h"

namespace debitor {

namespace {

// Row 0 is masculine, row 1 feminine; they differ only at 1 and 2. Entry 0 is empty, so 20 or 100
// adds no word for its units.
constexpr std::string_view kUnits[2][10] = {
    {"", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"},
    {"", "одна", "две", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"}};
constexpr std::string_view kTeens[10] = {"десять",     "одиннадцать", "двенадцать",  "тринадцать",
                                         "четырнадцать", "пятнадцать",  "шестнадцать", "семнадцать",
                                         "восемнадцать", "девятнадцать"};
constexpr std::string_view kTens[10] = {"",         "",          "двадцать",   "тридцать",  "сорок",
                                        "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
constexpr std::string_view kHundreds[10] = {"",         "сто",      "двести",   "триста",    "четыреста",
                                            "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};

// The groups of three digits above the units, from the thousands up: the
// gender of their numbers and the forms of their nouns.
struct Scale {
  bool feminine;
  NounForms noun;
};
// Indexed by the group number less one. Six scales and the units make seven groups, enough for the
// 20 digits of the largest uint64_t.
constexpr Scale kScales[] = {
    {true, {"тысяча", "тысячи", "тысяч"}},
    {false, {"миллион", "миллиона", "миллионов"}},
    {false, {"миллиард", "миллиарда", "миллиардов"}},
    {false, {"триллион", "триллиона", "триллионов"}},
    {false, {"квадриллион", "квадриллиона", "квадриллионов"}},
    {false, {"квинтиллион", "квинтиллиона", "квинтиллионов"}},
};

constexpr NounForms kRoubles{"рубль", "рубля", "рублей"};
constexpr NounForms kKopecks{"копейка", "копейки", "копеек"};

void Append(std::string& out, std::string_view word) {
  if (word.empty()) return;
  if (!out.empty()) out += ' ';
  out += word;
}

// 1..999 in words.
void Group(std::string& out, unsigned n, bool feminine) {
  Append(out, kHundreds[n / 100]);
  unsigned rest = n % 100;
  if (rest >= 10 && rest < 20) {
    Append(out, kTeens[rest - 10]);
    return;
  }
  Append(out, kTens[rest / 10]);
  Append(out, kUnits[feminine ? 1 : 0][rest % 10]);
}

}  // namespace

std::string_view NounFor(uint64_t n, const NounForms& forms) {
  uint64_t lastTwo = n % 100, last = n % 10;
  // Tested before the last digit: 12 takes Many although it ends in 2, while 22 takes Few.
  if (lastTwo >= 11 && lastTwo <= 14) return forms.Many;
  if (last == 1) return forms.One;
  if (last >= 2 && last <= 4) return forms.Few;
  return forms.Many;
}

std::string NumberInWords(uint64_t n, bool feminine) {
  if (n == 0) return "ноль";
  unsigned groups[7] = {};
  int count = 0;
  for (uint64_t rest = n; rest > 0; rest /= 1000) groups[count++] = static_cast<unsigned>(rest % 1000);
  std::string out;
  for (int g = count - 1; g >= 1; --g) {
    // An empty group drops its noun as well: 1000005 is "один миллион пять".
    if (groups[g] == 0) continue;
    const Scale& scale = kScales[g - 1];
    Group(out, groups[g], scale.feminine);
    Append(out, NounFor(groups[g], scale.noun));
  }
  if (groups[0] != 0) Group(out, groups[0], feminine);
  return out;
}

std::string AmountInWords(int64_t kopecks) {
  // Negating as unsigned also holds for the smallest int64_t, whose size no int64_t can express.
  // The sign itself is not written.
  uint64_t size = kopecks < 0 ? 0 - static_cast<uint64_t>(kopecks) : static_cast<uint64_t>(kopecks);
  uint64_t roubles = size / 100;
  unsigned cents = static_cast<unsigned>(size % 100);
  std::string out = NumberInWords(roubles);
  Append(out, NounFor(roubles, kRoubles));
  char figures[3] = {static_cast<char>('0' + cents / 10), static_cast<char>('0' + cents % 10), 0};
  Append(out, figures);
  Append(out, NounFor(cents, kKopecks));
  return out;
}

}  // namespace debitor
