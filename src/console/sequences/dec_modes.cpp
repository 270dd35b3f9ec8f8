/*
 * Builds the sequences that switch DEC private modes from the mode's number and a final letter,
 * and joins three of them for the mouse.
 */
#include "console/sequences/dec_modes.h"

#include "console/sequences/escape.h"

namespace colordemo {

namespace {

std::string DecPrivate(DecMode mode, char final) {
  std::string s(kCsi);
  s += '?';
  AppendNumber(s, static_cast<int>(mode));
  s += final;
  return s;
}

}  // namespace

std::string DecSet(DecMode mode) {
  return DecPrivate(mode, 'h');
}

std::string DecReset(DecMode mode) {
  return DecPrivate(mode, 'l');
}

std::string MouseOn() {
  // SGR's form is asked for last, so a terminal where the latest coordinate form wins ends up with
  // it.
  return DecSet(DecMode::kMouseButtons) + DecSet(DecMode::kMouseUrxvtCoordinates) +
         DecSet(DecMode::kMouseSgrCoordinates);
}

std::string MouseOff() {
  return DecReset(DecMode::kMouseSgrCoordinates) + DecReset(DecMode::kMouseUrxvtCoordinates) +
         DecReset(DecMode::kMouseButtons);
}

}  // namespace colordemo
