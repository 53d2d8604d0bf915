/*
 * Pairs each printer family's title with its pitch sequences and runs one shared panel over the
 * pair. A Select function hands its table to PitchPanel, which checks the printer, draws the box,
 * waits for a key, then stores the label width and prints the sequence that belong to it. The
 * width goes back through the caller's reference, the outcome through the return value.
 */
#include "labels/printdrv.h"

#include <cctype>

#include "labels/inkeybox.h"
#include "labels/portchk2.h"
#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "pc/lprint.h"
#include "pc/runtime.h"

namespace kvy {

using namespace std::string_literals;

// The NEC Pinwriters answer to the Epson LQ commands; on the FX the Pica sequence is the
// printer's reset, which falls back to 10 characters per inch.
const PitchCodeTable& EpsonLqPitchCodes() {
  // Built on the first call and kept for the whole run, so the reference returned stays valid.
  static const PitchCodeTable t{"Epson LQ", "\x1b\x50"s, "\x1b\x4d"s, "\x1b\x21\x04"s};
  return t;
}
const PitchCodeTable& EpsonFxPitchCodes() {
  static const PitchCodeTable t{"Epson FX", "\x1b\x40"s, "\x1b\x4d"s, "\x1b\x0f"s};
  return t;
}
const PitchCodeTable& IbmProprinterPitchCodes() {
  static const PitchCodeTable t{"IBM ProPrinter", "\x12"s, "\x1b\x3a"s, "\x1b\x3a\x0f"s};
  return t;
}
const PitchCodeTable& CItohPitchCodes() {
  static const PitchCodeTable t{"Citoh 8510", "\x1b\x4e"s, "\x1b\x45"s, "\x1b\x51"s};
  return t;
}
const PitchCodeTable& NecPinwriterPitchCodes() {
  static const PitchCodeTable t{"NEC P5/P6/P7", "\x1b\x50"s, "\x1b\x4d"s, "\x1b\x21\x04"s};
  return t;
}
const PitchCodeTable& OkidataPitchCodes() {
  static const PitchCodeTable t{"Okidata 82/83", "\x1e"s, "\x1d\x1f"s, "\x1d"s};
  return t;
}

MenuOutcome PitchPanel(const PitchCodeTable& codes, int& LabelWidth) {
  MouseHide();
  pc::Color(14, 1);
  ClearWorkArea();
  // This comes before the box is drawn and before LabelWidth is touched: with the printer not
  // ready no sequence is sent and the caller's width stands.
  if (!CheckPrinterReady()) return MenuOutcome::RestartNoPrinter;
  DrawBox(5, 31, 13, 51, 6, 14, 1, "");
  DrawDivider(7, 31, 7, 51, 2, 14, 1);
  DrawDivider(11, 31, 11, 51, 2, 14, 1);
  pc::Color(14, 1);
  CenterText(codes.title, 6);
  PrintAt(8, 33, 14, 1, "(P)ica Type");
  PrintAt(9, 33, 14, 1, "(E)lite Type");
  PrintAt(10, 33, 14, 1, "(C)ompressed Type");
  std::string key;
  InkeyBox(12, 33, 14, 1, "Please Select", key);
  // The cast keeps toupper's argument in range for characters above 127; an empty key reads as a
  // zero character and falls to default.
  switch (std::toupper(uint8_t(key[0]))) {
    case 'P':
      LabelWidth = kPicaWidth;
      pc::LPrint(codes.pica);
      break;
    case 'E':
      LabelWidth = kEliteWidth;
      pc::LPrint(codes.elite);
      break;
    case 'C':
      LabelWidth = kCompressedWidth;
      pc::LPrint(codes.compressed);
      break;
    // Another key sends nothing and keeps the width, yet the panel still closes with Done.
    default:
      break;
  }
  ClearWorkArea();
  MouseShow();
  return MenuOutcome::Done;
}

MenuOutcome SelectEpsonLqPitch(int& LabelWidth) { return PitchPanel(EpsonLqPitchCodes(), LabelWidth); }
MenuOutcome SelectEpsonFxPitch(int& LabelWidth) { return PitchPanel(EpsonFxPitchCodes(), LabelWidth); }
MenuOutcome SelectIbmProprinterPitch(int& LabelWidth) {
  return PitchPanel(IbmProprinterPitchCodes(), LabelWidth);
}
MenuOutcome SelectCItohPitch(int& LabelWidth) { return PitchPanel(CItohPitchCodes(), LabelWidth); }
MenuOutcome SelectNecPinwriterPitch(int& LabelWidth) {
  return PitchPanel(NecPinwriterPitchCodes(), LabelWidth);
}
MenuOutcome SelectOkidataPitch(int& LabelWidth) { return PitchPanel(OkidataPitchCodes(), LabelWidth); }

}  // namespace kvy
