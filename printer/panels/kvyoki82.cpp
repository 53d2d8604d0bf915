// KVYOKI82: the panel for the Okidata 82 and 83, which take single control characters for pitch.
#include "printer/panel.h"

namespace kvy {

const PrinterPanel& Okidata8283PanelData() {
  static const PrinterPanel panel{
      .bar = MenuBarText(
          " Options    Page_Length    Print_File    DOS_Shell    View_File    Port    Exit "),
      .title_hot_pos = {1, 1, 7, 1, 1, 1, 2},
      .definition = JoinDefinition({
          // Options
          {"15,21",
           R"("5 Char. Per Inch",1,1,0)",
           R"("8.3 Char. Per Inch",1,1,0)",
           R"("10 Char. Per Inch",1,1,0)",
           R"("16.5 Char. Per Inch",2,1,0)",
           R"("~",0,0,0)",
           R"("Form Feed",1,1,0)",
           R"("Line Feed",1,1,0)",
           R"("~",0,0,0)",
           R"("6 Lines Per Inch",5,1,0)",
           R"("8 Lines Per Inch",4,1,0)",
           R"("88 Char. Per Line",5,1,0)",
           R"("136 Char. Per Line",7,1,0)",
           R"("~",0,0,0)",
           R"("Clear Buffer",1,1,0)",
           R"("Initialize Printer",4,1,0)"},
          // Page Length
          {"10,19",
           R"("10 Lines Per Page",1,1,0)",
           R"("20 Lines Per Page",1,1,0)",
           R"("30 Lines Per Page",1,1,0)",
           R"("40 Lines Per Page",1,1,0)",
           R"("50 Lines Per Page",1,1,0)",
           R"("60 Lines Per Page",1,1,0)",
           R"("70 Lines Per Page",1,1,0)",
           R"("80 Lines Per Page",1,1,0)",
           R"("90 Lines Per Page",1,1,0)",
           R"("Default Setting",1,1,0)"},
          // Print File
          {"3,12",
           R"("Print File",1,1,0)",
           R"("~",0,0,0)",
           R"("Test Print",1,1,0)"},
          {"0,0"},  // DOS Shell
          {"0,0"},  // View File
          {"0,0"},  // Port
          PanelExitMenuDefinition(),
      }),
      .codes = {
          // Options
          {1, 1, {kUs}},  // "5 Char. Per Inch"
          {1, 2, {kGs, kUs}},  // "8.3 Char. Per Inch"
          {1, 3, {kRs}},  // "10 Char. Per Inch"
          {1, 4, {kGs}},  // "16.5 Char. Per Inch"
          {1, 6, {kFf}},  // "Form Feed"
          {1, 7, {kLf}},  // "Line Feed"
          {1, 9, {kEsc, '6'}},  // "6 Lines Per Inch"
          {1, 10, {kEsc, '8'}},  // "8 Lines Per Inch"
          {1, 11, {kCan}},  // "88 Char. Per Line"
          {1, 12, {kRs}},  // "136 Char. Per Line"
          {1, 14, {kEsc, 'A'}},  // "Clear Buffer"
          {1, 15, {kEsc, 'B'}},  // "Initialize Printer"

          // Page Length
          // ESC F and the lines per page as two text digits.
          {2, 1, {kEsc, 'F', '1', '0'}},  // "10 Lines Per Page"
          {2, 2, {kEsc, 'F', '2', '0'}},  // "20 Lines Per Page"
          {2, 3, {kEsc, 'F', '3', '0'}},  // "30 Lines Per Page"
          {2, 4, {kEsc, 'F', '4', '0'}},  // "40 Lines Per Page"
          {2, 5, {kEsc, 'F', '5', '0'}},  // "50 Lines Per Page"
          {2, 6, {kEsc, 'F', '6', '0'}},  // "60 Lines Per Page"
          {2, 7, {kEsc, 'F', '7', '0'}},  // "70 Lines Per Page"
          {2, 8, {kEsc, 'F', '8', '0'}},  // "80 Lines Per Page"
          {2, 9, {kEsc, 'F', '9', '0'}},  // "90 Lines Per Page"
          {2, 10, {kEsc, 'O', '1', '1'}},  // "Default Setting"

          // Print File
          {3, 3,  // "Test Print"
           TextBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")},
      },
      .commands = {
          {3, 1, PanelOperation::PrintFile},
          {4, 0, PanelOperation::Shell},
          {5, 0, PanelOperation::ViewFile},
          {6, 0, PanelOperation::Port},
      },
      .pointer = PanelPointer::Show,
  };
  return panel;
}

void Okidata8283Panel() { RunPrinterPanel(Okidata8283PanelData()); }

}  // namespace kvy
