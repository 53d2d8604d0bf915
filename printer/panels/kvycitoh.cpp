// KVYCITOH: the panel for the C.Itoh 8510, which the NEC 1550 also takes.
#include "printer/panel.h"

namespace kvy {

const PrinterPanel& CItoh8510PanelData() {
  static const PrinterPanel panel{
      .bar = MenuBarText(
          " Pitch   Margin   Misc   Print_File   Shell   View_File   Port            Exit "),
      .title_hot_pos = {1, 1, 2, 2, 1, 1, 2, 2},
      .definition = JoinDefinition({
          // Pitch
          {"13,19",
           R"("5 Char. Per Inch",1,1,0)",
           R"("7 Char. Per Inch",1,1,0)",
           R"("10 Char. Per Inch",1,1,0)",
           R"("12 Char. Per Inch",2,1,0)",
           R"("17 Char. Per Inch",2,1,0)",
           R"("~",0,0,0)",
           R"("Proportional",1,1,0)",
           R"("~",0,0,0)",
           R"("Horizontal On",1,1,0)",
           R"("Horizontal Off",2,1,0)",
           R"("~",0,0,0)",
           R"("Graphic Char. Set",1,1,0)",
           R"("Greek Char. Set",2,1,0)"},
          // Margin
          {"9,12",
           R"("0 Columns",1,1,0)",
           R"("5 Columns",1,1,0)",
           R"("10 Columns",1,1,0)",
           R"("15 Columns",4,1,0)",
           R"("20 Columns",1,1,0)",
           R"("25 Columns",5,1,0)",
           R"("30 Columns",1,1,0)",
           R"("35 Columns",6,1,0)",
           R"("40 Columns",1,1,0)"},
          // Misc
          {"15,18",
           R"("Initialize",1,1,0)",
           R"("~",0,0,0)",
           R"("Underline On",1,1,0)",
           R"("Underline Off",2,1,0)",
           R"("~",0,0,0)",
           R"("Emphasized On",1,1,0)",
           R"("Emphasized Off",2,1,0)",
           R"("~",0,0,0)",
           R"("Form Feed",1,1,0)",
           R"("Line Feed",1,1,0)",
           R"("~",0,0,0)",
           R"("6 Lines Per Inch",1,1,0)",
           R"("8 Lines Per Inch",1,1,0)",
           R"("~",0,0,0)",
           R"("Test Print",1,1,0)"},
          {"0,0"},  // Print File
          {"0,0"},  // Shell
          {"0,0"},  // View File
          {"0,0"},  // Port
          PanelExitMenuDefinition(),
      }),
      .codes = {
          // Pitch
          // SO enlarges until Horizontal Off.
          {1, 1, {kSo, kEsc, 'N'}},  // "5 Char. Per Inch"
          {1, 2, {kSo, kEsc, 'E'}},  // "7 Char. Per Inch"
          {1, 3, {kEsc, 'N'}},  // "10 Char. Per Inch"
          {1, 4, {kEsc, 'E'}},  // "12 Char. Per Inch"
          {1, 5, {kEsc, 'Q'}},  // "17 Char. Per Inch"
          {1, 7, {kEsc, 'P'}},  // "Proportional"
          {1, 9, {kSo}},  // "Horizontal On"
          {1, 10, {kSi}},  // "Horizontal Off"
          {1, 12, {kEsc, '#'}},  // "Graphic Char. Set"
          {1, 13, {kEsc, '&'}},  // "Greek Char. Set"

          // Margin
          // The margin as three text digits.
          {2, 1, {kEsc, 'L', '0', '0', '0'}},  // "0 Columns"
          {2, 2, {kEsc, 'L', '0', '0', '5'}},  // "5 Columns"
          {2, 3, {kEsc, 'L', '0', '1', '0'}},  // "10 Columns"
          {2, 4, {kEsc, 'L', '0', '1', '5'}},  // "15 Columns"
          {2, 5, {kEsc, 'L', '0', '2', '0'}},  // "20 Columns"
          {2, 6, {kEsc, 'L', '0', '2', '5'}},  // "25 Columns"
          {2, 7, {kEsc, 'L', '0', '3', '0'}},  // "30 Columns"
          {2, 8, {kEsc, 'L', '0', '3', '5'}},  // "35 Columns"
          {2, 9, {kEsc, 'L', '0', '4', '0'}},  // "40 Columns"

          // Misc
          {3, 1, {kEsc, 'N'}},  // "Initialize"
          {3, 3, {kEsc, 'X'}},  // "Underline On"
          {3, 4, {kEsc, 'Y'}},  // "Underline Off"
          {3, 6, {kEsc, '!'}},  // "Emphasized On"
          {3, 7, {kEsc, '"'}},  // "Emphasized Off"
          {3, 9, {kFf}},  // "Form Feed"
          {3, 10, {kLf}},  // "Line Feed"
          {3, 12, {kEsc, 'A'}},  // "6 Lines Per Inch"
          {3, 13, {kEsc, 'B'}},  // "8 Lines Per Inch"
          {3, 15,  // "Test Print"
           TextBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")},
      },
      .commands = {
          {4, 0, PanelOperation::PrintFile},
          {5, 0, PanelOperation::Shell},
          {6, 0, PanelOperation::ViewFile},
          {7, 0, PanelOperation::Port},
      },
      .pointer = PanelPointer::Show,
  };
  return panel;
}

void CItoh8510Panel() { RunPrinterPanel(CItoh8510PanelData()); }

}  // namespace kvy
