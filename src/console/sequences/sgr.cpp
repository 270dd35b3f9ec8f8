/*
 * Writes the SGR sequences that take the terminal from one pen to another. AppendSgr compares the
 * pens and adds the parameters that differ, or begins with a reset when the present pen is
 * unknown. ColourStyle chooses between default, direct, indexed and plain colour codes, in that
 * order of preference. FullSgr takes no style and spells the pen out after a reset.
 */
#include "console/sequences/sgr.h"

#include "console/sequences/colours.h"
#include "console/sequences/escape.h"

namespace colordemo {

namespace {

constexpr int kPcGrey = 7, kPcBlack = 0;

constexpr int kResetAll = 0;
constexpr int kNotBold = 22;
constexpr int kFirstBright = 8;
constexpr int kBlink = 5, kSteady = 25;
constexpr int kDefaultForeground = 39, kDefaultBackground = 49;
// 38;2;r;g;b and 48;2;r;g;b.
constexpr int kDirectForeground = 38, kDirectBackground = 48, kDirectRgb = 2;
// 38;5;n and 48;5;n, with the same selectors.
constexpr int kIndexed = 5;

constexpr int kCubeLevels[] = {0, 95, 135, 175, 215, 255};
constexpr int kFirstCube = 16, kFirstGrey = 232, kIndexes = 256;

// Covers indexes from 16 up: a 6 x 6 x 6 cube, then the greys.
Rgb IndexedRgb(int index) {
  if (index >= kFirstGrey) {
    // Index 232 is level 8 and 255 is level 238.
    auto level = static_cast<std::uint8_t>(8 + 10 * (index - kFirstGrey));
    return {level, level, level};
  }
  int cube = index - kFirstCube;
  auto level = [](int step) { return static_cast<std::uint8_t>(kCubeLevels[step]); };
  // Index 214 is cube place 198, with steps 5, 3 and 0, so its colour is 255, 175, 0.
  return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

int Distance(Rgb a, Rgb b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// One SGR, its parameters added one at a time.
class SgrWriter {
 public:
  // The opening goes out at once, so End must follow on the same string before anything else is
  // appended.
  explicit SgrWriter(std::string& out) : out_(out) { out_ += kCsi; }
  void Add(int n) {
    if (!first_) out_ += ';';
    first_ = false;
    AppendNumber(out_, n);
  }
  void AddDirect(int selector, int pc) {
    Rgb rgb = kPcRgb[static_cast<std::size_t>(pc)];
    for (int value : {selector, kDirectRgb, int{rgb.r}, int{rgb.g}, int{rgb.b}}) Add(value);
  }
  void AddIndexed(int selector, int pc) {
    for (int value : {selector, kIndexed, Nearest256(pc)}) Add(value);
  }
  void End() { out_ += 'm'; }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace

int ForegroundSgr(int pc) {
  int ansi = SwapRedBlue(pc);
  // PC 4 swaps to 1 and gives 31; PC 12 swaps to 9 and gives 91.
  return ansi < 8 ? 30 + ansi : 90 + ansi - 8;
}

int BackgroundSgr(int pc) {
  // Only the low three bits count, so the codes stay within 40-47.
  return 40 + SwapRedBlue(pc & 7);
}

int Nearest256(int pc) {
  Rgb wanted = kPcRgb[static_cast<std::size_t>(pc)];
  int best = kFirstCube;
  for (int index = kFirstCube + 1; index < kIndexes; ++index) {
    // The strict comparison keeps the lowest index on a tie. Indexes 0-15 are not candidates,
    // since terminals differ in the colours they show for them.
    if (Distance(IndexedRgb(index), wanted) < Distance(IndexedRgb(best), wanted)) best = index;
  }
  return best;
}

// A known from should differ from to: with no parameters the sequence is a plain CSI m, which
// terminals read as a reset.
void AppendSgr(std::string& out, const std::optional<Pen>& from, Pen to, const ColourStyle& style) {
  SgrWriter sgr(out);
  // A reset leaves the default colours, which may be the wanted ones.
  bool defaultFg = style.defaultColours && to.fg == kPcGrey;
  bool defaultBg = style.defaultColours && to.bg == kPcBlack;
  if (!from) sgr.Add(kResetAll);
  if (style.brightIsBold && from && from->fg >= kFirstBright && to.fg < kFirstBright) {
    // Codes 30-37 do not end bold, so going from a bright colour to a dark one has to switch it
    // off as well.
    sgr.Add(kNotBold);
  }
  // With no known pen the reset has already set the default, so a colour is added just where
  // something else is wanted. With default colours on, steady grey on black then needs no more
  // than the 0.
  if (from ? from->fg != to.fg : !defaultFg) {
    if (defaultFg) {
      sgr.Add(kDefaultForeground);
    } else if (style.directColour) {
      sgr.AddDirect(kDirectForeground, to.fg);
    } else if (style.indexed256) {
      sgr.AddIndexed(kDirectForeground, to.fg);
    } else {
      sgr.Add(ForegroundSgr(to.fg));
    }
  }
  if (from ? from->bg != to.bg : !defaultBg) {
    if (defaultBg) {
      sgr.Add(kDefaultBackground);
    } else if (style.directColour) {
      sgr.AddDirect(kDirectBackground, to.bg);
    } else if (style.indexed256) {
      sgr.AddIndexed(kDirectBackground, to.bg);
    } else {
      sgr.Add(BackgroundSgr(to.bg));
    }
  }
  if (from ? from->blink != to.blink : to.blink) sgr.Add(to.blink ? kBlink : kSteady);
  sgr.End();
}

std::string FullSgr(Pen pen) {
  std::string out;
  SgrWriter sgr(out);
  // The reset must come first, since it would undo parameters placed before it.
  sgr.Add(kResetAll);
  if (pen.blink) sgr.Add(kBlink);
  sgr.Add(ForegroundSgr(pen.fg));
  sgr.Add(BackgroundSgr(pen.bg));
  sgr.End();
  return out;
}

}  // namespace colordemo
