// PRINTDRV: the pitch panels of the Printer Selection menu. Each sends its printer family's
// pitch sequence and fixes the label width that goes with it.
#pragma once
#include <string>

#include "labels/kvylm.h"

namespace kvy {

// One panel's title and its three pitch sequences, sent as one printer line each.
struct PitchCodeTable {
  std::string title;
  std::string pica, elite, compressed;
};

// Widths of a label line in each pitch.
constexpr int kPicaWidth = 32, kEliteWidth = 38, kCompressedWidth = 52;

// The skeleton every panel runs: the printer check, the box, one key, the sequence.
MenuOutcome PitchPanel(const PitchCodeTable& codes, int& LabelWidth);

const PitchCodeTable& EpsonLqPitchCodes();
const PitchCodeTable& EpsonFxPitchCodes();
const PitchCodeTable& IbmProprinterPitchCodes();
const PitchCodeTable& CItohPitchCodes();
const PitchCodeTable& NecPinwriterPitchCodes();
const PitchCodeTable& OkidataPitchCodes();

MenuOutcome SelectEpsonLqPitch(int& LabelWidth);
MenuOutcome SelectEpsonFxPitch(int& LabelWidth);
MenuOutcome SelectIbmProprinterPitch(int& LabelWidth);
MenuOutcome SelectCItohPitch(int& LabelWidth);
MenuOutcome SelectNecPinwriterPitch(int& LabelWidth);
MenuOutcome SelectOkidataPitch(int& LabelWidth);

}  // namespace kvy
