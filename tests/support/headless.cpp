#include "support/headless.h"

#include "common/cp866.h"
#include "platform/keys.h"

namespace debitor {

int RecordingSpeaker::Beeps() const {
  int n = 0;
  for (const auto& e : events_)
    if (e.kind == Event::BeepSound) ++n;
  return n;
}

void HeadlessTerminal::Key(KeyStroke key) {
  Step s;
  s.kind = Step::KeyStep;
  s.key = key;
  script_.push_back(s);
}

void HeadlessTerminal::Keys(std::initializer_list<KeyStroke> keys) {
  for (const auto& k : keys) Key(k);
}

void HeadlessTerminal::Type(std::string_view utf8) {
  for (char ch : Cp(utf8)) Key(keys::Typed(static_cast<uint8_t>(ch)));
}

void HeadlessTerminal::Click(uint16_t col, uint16_t row, uint16_t buttons) {
  Step s;
  s.kind = Step::ClickStep;
  s.mouse = MouseSample{buttons, col, row};
  script_.push_back(s);
}

void HeadlessTerminal::Hold(uint16_t col, uint16_t row, uint32_t ms, uint16_t buttons) {
  Step s;
  s.kind = Step::HoldStep;
  s.mouse = MouseSample{buttons, col, row};
  s.holdMs = ms;
  script_.push_back(s);
}

void HeadlessTerminal::Action(std::function<void()> fn) {
  Step s;
  s.kind = Step::ActionStep;
  s.action = std::move(fn);
  script_.push_back(std::move(s));
}

void HeadlessTerminal::Present(const FrameView& frame) {
  ++presents_;
  if (frame.cells) lastCells_ = *frame.cells;
  lastFrame_ = frame;
  lastFrame_.cells = &lastCells_;
}

std::string HeadlessTerminal::Unused() const {
  std::string what;
  auto add = [&](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
  if (!script_.empty()) add(std::to_string(script_.size()) + " scripted step(s) never played");
  if (!keys_.empty()) add(std::to_string(keys_.size()) + " key(s) never taken");
  if (held_.buttons != 0 && !seen_) add("a press never looked at");
  return what;
}

void HeadlessTerminal::DropScript() {
  script_.clear();
  keys_.clear();
  held_.buttons = 0;
  releaseAfterSeen_ = holdTimed_ = false;
}

KeyStroke HeadlessTerminal::TakeKey() {
  while (keys_.empty()) WaitForInput();
  KeyStroke k = keys_.front();
  keys_.pop_front();
  return k;
}

MouseSample HeadlessTerminal::Mouse() {
  if (shutdown_) throw ShutdownReached();
  if (held_.buttons == 0) return MouseSample{0, held_.col, held_.row};
  if (holdTimed_) {
    if (!seen_) {
      seen_ = true;
      releaseAt_ = clock_->NowMs() + holdMs_;
    } else if (clock_->NowMs() >= releaseAt_) {
      held_.buttons = 0;
      holdTimed_ = false;
      return MouseSample{0, held_.col, held_.row};
    }
    return held_;
  }
  if (releaseAfterSeen_ && seen_) {
    held_.buttons = 0;
    releaseAfterSeen_ = false;
    return MouseSample{0, held_.col, held_.row};
  }
  seen_ = true;
  return held_;
}

void HeadlessTerminal::WaitForInput() {
  if (shutdown_) throw ShutdownReached();
  if (script_.empty()) throw ScriptExhausted();
  Step s = std::move(script_.front());
  script_.pop_front();
  switch (s.kind) {
    case Step::KeyStep:
      keys_.push_back(s.key);
      break;
    case Step::ClickStep:
      held_ = s.mouse;
      releaseAfterSeen_ = true;
      holdTimed_ = false;
      seen_ = false;
      break;
    case Step::HoldStep:
      held_ = s.mouse;
      releaseAfterSeen_ = false;
      holdTimed_ = true;
      holdMs_ = s.holdMs;
      seen_ = false;
      break;
    case Step::ActionStep:
      if (s.action) s.action();
      break;
  }
}

HeadlessMachine::HeadlessMachine() : previous_(Plat()) {
  SetPlatform(Platform{&terminal, &clock, &speaker, &printer});
}

HeadlessMachine::~HeadlessMachine() { SetPlatform(previous_); }

}  // namespace debitor
