// Scripts for the editor and form tests, written as text: plain characters
// are typed, and <...> stands for one key or press:
//   <L> <R> <Up> <Dn> <Home> <End> <Del> <BS> <Ins> <Tab> <STab> <Esc> <Enter>
//   <F1> <F2> <F4> <PgUp> <PgDn> <Nul> (character 0, scan 0)
//   <K8> <K.>  a numeric-keypad key under Num Lock
//   <@N>       a left click N columns right of the field's first column, on its row
//   <@N,M>     the same, M rows below (negative: above)
//   <#N>       a right-button click N columns right of the field's first column
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "common/cp866.h"
#include "dialogs/editors.h"
#include "platform/keys.h"
#include "support/headless.h"

namespace debitor::test {

inline void Play(HeadlessTerminal& term, std::string_view script, int col, int row) {
  static const std::map<std::string, KeyStroke, std::less<>> kNamed = {
      {"L", keys::kLeft},     {"R", keys::kRight},   {"Up", keys::kUp},         {"Dn", keys::kDown},
      {"Home", keys::kHome},  {"End", keys::kEnd},   {"Del", keys::kDelete},    {"BS", keys::kBackspace},
      {"Ins", keys::kInsert}, {"Tab", keys::kTab},   {"STab", keys::kShiftTab}, {"Esc", keys::kEsc},
      {"Enter", keys::kEnter}, {"F1", keys::kF1},    {"F2", keys::kF2},         {"F4", keys::kF4},
      {"PgUp", keys::kPgUp},  {"PgDn", keys::kPgDn}, {"Nul", KeyStroke{0, 0}},
  };
  std::string typed;
  auto flush = [&] {
    if (!typed.empty()) term.Type(typed);
    typed.clear();
  };
  size_t i = 0;
  while (i < script.size()) {
    if (script[i] != '<') {
      typed += script[i++];
      continue;
    }
    flush();
    size_t end = script.find('>', i);
    if (end == std::string_view::npos) std::abort();
    std::string token(script.substr(i + 1, end - i - 1));
    i = end + 1;
    if (token[0] == '@' || token[0] == '#') {
      char* rest = nullptr;
      long dx = std::strtol(token.c_str() + 1, &rest, 10);
      long dy = (*rest == ',') ? std::strtol(rest + 1, nullptr, 10) : 0;
      term.Click(static_cast<uint16_t>(col + dx), static_cast<uint16_t>(row + dy), token[0] == '@' ? 1 : 2);
    } else if (token[0] == 'K' && token.size() == 2) {
      term.Key(keys::Keypad(token[1]));
    } else {
      auto it = kNamed.find(token);
      if (it == kNamed.end()) std::abort();
      term.Key(it->second);
    }
  }
  flush();
}

// One row of an editor's table: the field before, the start position and
// mode, the script, and what the editor must leave behind.
struct EditorCase {
  const char* name;
  const char* before;
  uint16_t start;
  bool insert;
  const char* script;
  const char* after;
  EditResult result;
  int cursor;
  int beeps;
};

// An editor's result by the key that ended it.
inline std::string ResultName(EditResult result) {
  static const std::map<EditResult, const char*> kNames = {
      {kResultEnter, "Enter"}, {kResultEsc, "Esc"},   {kResultTab, "Tab"},       {kResultUp, "Up"},
      {kResultDown, "Down"},   {kResultF4, "F4"},     {kResultMarker, "marker"}, {kResultPress, "press"},
  };
  auto it = kNames.find(result);
  if (it != kNames.end()) return it->second;
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", result);
  return hex;
}

// A failing case shows what it is: its name, keys and expectations, not its bytes.
inline void PrintTo(const EditorCase& c, std::ostream* os) {
  *os << '"' << c.name << "\": field \"" << c.before << "\" from " << c.start << (c.insert ? " inserting" : " overwriting")
      << ", keys " << c.script << " -> \"" << c.after << "\", " << ResultName(c.result) << ", cursor " << c.cursor
      << ", " << c.beeps << " beeps";
}

// A test name made of the case's name: letters and digits, '_' for the rest.
inline std::string CaseName(const char* name) {
  std::string n;
  for (const char* p = name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
}

// A field's bytes from ASCII/UTF-8 text, padded with blanks to width.
inline std::string Field(std::string_view utf8, size_t width) {
  std::string s = Cp(utf8);
  s.resize(width, ' ');
  return s;
}

}  // namespace debitor::test
