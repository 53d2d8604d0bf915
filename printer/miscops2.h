// MISCOPS2: printing a text file with page headers and numbered footers, showing a text file in
// the viewer, and the printer port exchange.
#pragma once

namespace kvy {

// Asks for a file and whether it gets a page header, and prints it on LPT1: 55 lines to a page
// (52 under a header), a footer with the page number, a form feed after each page. Esc while
// printing stops at once. The caller hides the pointer before and clears the work area after.
void PrintTextFile();

// Asks for a file and shows it in the viewer until Esc.
void ViewFileCommand();

// A notice when LPT1 is not ready; row and col come back where it was shown. Kept for the
// operations that want to warn before printing.
void PrinterReadyNotice(int& row, int& col);

// Asks which port is in use and which is wanted, and exchanges the two in the BIOS printer
// table, so that LPT1 output of this and every later program reaches the other adapter until
// the machine restarts. Hides and shows the pointer itself.
void SwitchPrinterPort();

}  // namespace kvy
