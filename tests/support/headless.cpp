/*
 * Plays a test's script as the input of the real program and records what comes out. Script calls
 * queue steps; each WaitForInput plays one of them into played_, and TakeInput hands that on to
 * the console. A held button spans several calls, its release made by TakeInput from the virtual
 * clock. HeadlessMachine installs the terminal with its clock, speaker and printer as the
 * platform.
 */
#include "support/headless.h"

#include "common/cp866.h"
#include "console/input.h"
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
  // Cp gives one byte per character. The cast keeps codes above 127, such as Cyrillic letters,
  // from turning negative where char is signed.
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
  // The cells are copied because the frame only points to them. A frame without cells leaves the
  // former ones in place, and lastFrame_ points to the copy in either case.
  if (frame.cells) lastCells_ = *frame.cells;
  lastFrame_ = frame;
  lastFrame_.cells = &lastCells_;
}

std::string HeadlessTerminal::Unused() const {
  std::string what;
  auto add = [&](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
  if (!script_.empty()) add(std::to_string(script_.size()) + " scripted step(s) never played");
  size_t keys = 0;
  bool press = false;
  // Input may wait in two places, here and in the console, so both are added up. Two steps and one
  // key left give "2 scripted step(s) never played, 1 key(s) never taken".
  for (const InputItem& item : played_) {
    if (item.kind == InputItem::Key) ++keys;
    if (item.kind == InputItem::Press) press = true;
  }
  InputLeft left = InputNotUsed();
  keys += left.keys;
  press = press || left.press;
  if (keys != 0) add(std::to_string(keys) + " key(s) never taken");
  if (press) add("a press never looked at");
  return what;
}

void HeadlessTerminal::DropScript() {
  script_.clear();
  played_.clear();
  // Without this a hold under way would still send its release into the next script.
  holdButton_ = 0;
  DropInput();  // what the console has taken in goes as well
}

bool HeadlessTerminal::TakeInput(std::vector<InputItem>& into) {
  if (shutdown_) throw ShutdownReached();
  if (holdButton_ != 0) {
    if (!holdTakenIn_) {
      // The hold's time starts at this first look, not when the step was played. Taken in at 1000
      // with 300 ms, it is released by the first look at 1300 or later.
      holdTakenIn_ = true;
      releaseAt_ = clock_->NowMs() + holdMs_;
    } else if (clock_->NowMs() >= releaseAt_) {
      InputItem release;
      release.kind = InputItem::Release;
      release.button = holdButton_;
      played_.push_back(release);
      holdButton_ = 0;
    }
  }
  bool took = !played_.empty();
  into.insert(into.end(), played_.begin(), played_.end());
  played_.clear();
  return took;
}

void HeadlessTerminal::WaitForInput() {
  if (shutdown_) throw ShutdownReached();
  if (script_.empty()) throw ScriptExhausted();
  // The step leaves the queue before it runs, so an action may itself add steps or drop the
  // script.
  Step s = std::move(script_.front());
  script_.pop_front();
  InputItem item;
  switch (s.kind) {
    case Step::KeyStep:
      item.kind = InputItem::Key;
      item.key = s.key;
      played_.push_back(item);
      break;
    case Step::ClickStep:
    case Step::HoldStep:
      item.kind = InputItem::Press;
      item.col = s.mouse.col;
      item.row = s.mouse.row;
      // One item per button, as a terminal reports them.
      for (uint16_t bit = 1; bit <= 4; bit = static_cast<uint16_t>(bit << 1)) {
        // Buttons 3 gives two presses, for 1 and for 2.
        if ((s.mouse.buttons & bit) == 0) continue;
        item.button = bit;
        played_.push_back(item);
      }
      if (s.kind == Step::ClickStep) {
        InputItem release;
        release.kind = InputItem::Release;
        release.button = 0;
        played_.push_back(release);
        // The release is already queued, so TakeInput must not make another for an earlier hold.
        holdButton_ = 0;
      } else {
        holdButton_ = s.mouse.buttons;
        holdTakenIn_ = false;
        holdMs_ = s.holdMs;
      }
      break;
    case Step::ActionStep:
      // An action puts nothing into played_ by itself.
      if (s.action) s.action();
      break;
  }
}

HeadlessMachine::HeadlessMachine() : previous_(Plat()) {
  // The platform points at this object's own members. previous_ was read before this call, so
  // machines that overlap must end in reverse order to restore the right one.
  SetPlatform(Platform{&terminal, &clock, &speaker, &printer});
}

HeadlessMachine::~HeadlessMachine() { SetPlatform(previous_); }

}  // namespace debitor
