// KVYIBM: the panel for the IBM Proprinter.
#include "printer/panel.h"

namespace kvy {

const PrinterPanel& IbmProprinterPanelData() {
  static const PrinterPanel panel{
      .bar = MenuBarText(
          " Pitch   Languages   L_Margin   Misc   Speed   Style   Port                Exit "),
      .title_hot_pos = {1, 1, 3, 2, 1, 2, 2, 2},
      .definition = JoinDefinition({
          // Pitch
          {"15,19",
           R"("5 Char. Per Inch",1,1,0)",
           R"("7 Char. Per Inch",1,1,0)",
           R"("10 Char. Per Inch",1,1,0)",
           R"("12 Char. Per Inch",2,1,0)",
           R"("17 Char. Per Inch",4,1,0)",
           R"("20 Char. Per Inch",5,1,0)",
           R"("Superscript",1,1,0)",
           R"("Subscript",2,1,0)",
           R"("Italic Print",1,1,0)",
           R"("Draft Quality",1,1,0)",
           R"("Letter Quality",1,1,0)",
           R"("Underline On",12,1,0)",
           R"("Underline Off",12,1,0)",
           R"("Overscore On",1,1,0)",
           R"("Overscore Off",2,1,0)"},
          // Languages
          {"6,9",
           R"("England",1,1,0)",
           R"("France",1,1,0)",
           R"("Germany",1,1,0)",
           R"("Italy",1,1,0)",
           R"("Norway",1,1,0)",
           R"("Spain",1,1,0)"},
          // L Margin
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
          {"10,18",
           R"("Initialize",1,1,0)",
           R"("Line Feed",1,1,0)",
           R"("Form Feed",1,1,0)",
           R"("6 Lines Per Inch",1,1,0)",
           R"("8 Lines Per Inch",1,1,0)",
           R"("~",0,0,0)",
           R"("Test Print",1,1,0)",
           R"("~",0,0,0)",
           R"("Print File",2,1,0)",
           R"("View File",1,1,0)"},
          // Speed
          {"2,12",
           R"("Half Speed",1,1,0)",
           R"("Full Speed",1,1,0)"},
          // Style
          {"8,18",
           R"("Emphasized On",1,1,0)",
           R"("Emphasized Off",2,1,0)",
           R"("~",0,0,0)",
           R"("Double Wide On",1,1,0)",
           R"("Double Wide Off",2,1,0)",
           R"("~",0,0,0)",
           R"("Proportional On",1,1,0)",
           R"("Proportional Off",2,1,0)"},
          {"0,0"},  // Port
          PanelExitMenuDefinition(),
      }),
      .codes = {
          // Pitch
          {1, 1, {kDc2, kEsc, 'W', '1'}},  // "5 Char. Per Inch"
          {1, 2, {kEsc, ':', kEsc, 'W', '1'}},  // "7 Char. Per Inch"
          {1, 3, {kDc2}},  // "10 Char. Per Inch"
          {1, 4, {kEsc, ':'}},  // "12 Char. Per Inch"
          {1, 5, {kSi, kDc2}},  // "17 Char. Per Inch"
          {1, 6, {kSi, kEsc, ':'}},  // "20 Char. Per Inch"
          {1, 7, {kEsc, 'S', 0}},  // "Superscript"
          {1, 8, {kEsc, 'S', 1}},  // "Subscript"
          {1, 9, {kEsc, '%', 'G'}},  // "Italic Print"
          {1, 10, {kEsc, 'I', 0}},  // "Draft Quality"
          {1, 11, {kEsc, 'I', 2}},  // "Letter Quality"
          {1, 12, {kEsc, '-', 1}},  // "Underline On"
          {1, 13, {kEsc, '-', 0}},  // "Underline Off"
          {1, 14, {kEsc, '_', 1}},  // "Overscore On"
          {1, 15, {kEsc, '_', 0}},  // "Overscore Off"

          // Languages
          {2, 1, {kEsc, '!', 'B'}},  // "England"
          {2, 2, {kEsc, '!', 'D'}},  // "France"
          {2, 3, {kEsc, '!', 'C'}},  // "Germany"
          {2, 4, {kEsc, '!', 'I'}},  // "Italy"
          {2, 5, {kEsc, '!', 'G'}},  // "Norway"
          {2, 6, {kEsc, '!', 'K'}},  // "Spain"

          // L Margin
          {3, 1, {kEsc, 'X', 0, 0}},  // "0 Columns"
          {3, 2, {kEsc, 'X', 5, 0}},  // "5 Columns"
          {3, 3, {kEsc, 'X', 10, 0}},  // "10 Columns"
          {3, 4, {kEsc, 'X', 15, 0}},  // "15 Columns"
          {3, 5, {kEsc, 'X', 20, 0}},  // "20 Columns"
          {3, 6, {kEsc, 'X', 25, 0}},  // "25 Columns"
          {3, 7, {kEsc, 'X', 30, 0}},  // "30 Columns"
          {3, 8, {kEsc, 'X', 35, 0}},  // "35 Columns"
          {3, 9, {kEsc, 'X', 40, 0}},  // "40 Columns"

          // Misc
          {4, 1, {kEsc, '@'}},  // "Initialize"
          {4, 2, {kLf}},  // "Line Feed"
          {4, 3, {kFf}},  // "Form Feed"
          {4, 4, {kEsc, '@'}},  // "6 Lines Per Inch"
          {4, 5, {kEsc, '0'}},  // "8 Lines Per Inch"
          {4, 7,  // "Test Print"
           TextBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")},

          // Speed
          {5, 1, {kEsc, 's', 1}},  // "Half Speed"
          {5, 2, {kEsc, 's', 0}},  // "Full Speed"

          // Style
          {6, 1, {kEsc, 'E'}},  // "Emphasized On"
          {6, 2, {kEsc, 'F'}},  // "Emphasized Off"
          {6, 4, {kEsc, 'W', '1'}},  // "Double Wide On"
          {6, 5, {kDc2}},  // "Double Wide Off"
          {6, 7, {kEsc, 'P', 1}},  // "Proportional On"
          {6, 8, {kDc2}},  // "Proportional Off"
      },
      .commands = {
          {4, 9, PanelOperation::PrintFile},
          {4, 10, PanelOperation::ViewFile},
          {7, 0, PanelOperation::Port},
      },
      .pointer = PanelPointer::Show,
  };
  return panel;
}

void IbmProprinterPanel() { RunPrinterPanel(IbmProprinterPanelData()); }

}  // namespace kvy
