// KVYCITZN: the panel for the Citizen 120-D: ESC/P, with many parameters written as text
// digits.
#include "printer/panel.h"

namespace kvy {

const PrinterPanel& Citizen120DPanelData() {
  static const PrinterPanel panel{
      .bar = MenuBarText(
          " Pitch   Languages   L_Margin   R_Margin   Misc1   Misc2   Port   Justify  Exit "),
      .title_hot_pos = {1, 1, 3, 1, 5, 5, 2, 1, 2},
      .definition = JoinDefinition({
          // Pitch
          {"14,20",
           R"("5 Char. Per Inch",1,1,0)",
           R"("8.5 Char. Per Inch",1,1,0)",
           R"("10 Char. Per Inch",1,1,0)",
           R"("12 Char. Per Inch",2,1,0)",
           R"("17 Char. Per Inch",2,1,0)",
           R"("20 Char. Per Inch",4,1,0)",
           R"("~",0,0,0)",
           R"("Superscript",1,1,0)",
           R"("Subscript",2,1,0)",
           R"("Italic Print",1,1,0)",
           R"("Draft Quality",1,1,0)",
           R"("Letter Quality",1,1,0)",
           R"("Overscore On",1,1,0)",
           R"("Overscore Off",2,1,0)"},
          // Languages
          {"10,9",
           R"("Denmark",1,1,0)",
           R"("England",1,1,0)",
           R"("France",1,1,0)",
           R"("Germany",1,1,0)",
           R"("Italy",1,1,0)",
           R"("Japan",1,1,0)",
           R"("Norway",1,1,0)",
           R"("Spain",1,1,0)",
           R"("Sweden",2,1,0)",
           R"("USA",1,1,0)"},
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
          // R Margin
          {"10,13",
           R"("40 Columns",1,1,0)",
           R"("50 Columns",1,1,0)",
           R"("60 Columns",1,1,0)",
           R"("70 Columns",1,1,0)",
           R"("80 Columns",1,1,0)",
           R"("90 Columns",1,1,0)",
           R"("100 Columns",2,1,0)",
           R"("110 Columns",2,1,0)",
           R"("120 Columns",2,1,0)",
           R"("130 Columns",2,1,0)"},
          // Misc1
          {"15,19",
           R"("Underline On",1,1,0)",
           R"("Underline Off",2,1,0)",
           R"("Initialize",1,1,0)",
           R"("Line Feed",1,1,0)",
           R"("Form Feed",1,1,0)",
           R"("6 Lines Per Inch",1,1,0)",
           R"("8 Lines Per Inch",1,1,0)",
           R"("Emphasized On",1,1,0)",
           R"("Emphasized Off",2,1,0)",
           R"("Proportional On",1,1,0)",
           R"("Proportional Off",2,1,0)",
           R"("Reverse Print On",15,1,0)",
           R"("Reverse Print Off",16,1,0)",
           R"("Print File",5,1,0)",
           R"("View File",1,1,0)"},
          // Misc2
          {"7,12",
           R"("Half Speed",1,1,0)",
           R"("Full Speed",1,1,0)",
           R"("~",0,0,0)",
           R"("Double Wide",1,1,0)",
           R"("Cancel Wide",1,1,0)",
           R"("Double High",2,1,0)",
           R"("Cancel High",2,1,0)"},
          {"0,0"},  // Port
          // Justify
          {"4,8",
           R"("Left",1,1,0)",
           R"("Right",1,1,0)",
           R"("Center",1,1,0)",
           R"("Full",1,1,0)"},
          PanelExitMenuDefinition(),
      }),
      .codes = {
          // Pitch
          // Doubled pitches: FS W 1 stays on until Cancel Wide.
          {1, 1, {kEsc, 'P', kFs, 'W', 1}},  // "5 Char. Per Inch"
          {1, 2, {kEsc, 'P', kSi, kFs, 'W', 1}},  // "8.5 Char. Per Inch"
          {1, 3, {kEsc, 'P'}},  // "10 Char. Per Inch"
          {1, 4, {kEsc, 'M'}},  // "12 Char. Per Inch"
          {1, 5, {kEsc, 'P', kSi}},  // "17 Char. Per Inch"
          {1, 6, {kEsc, 'M', kSi}},  // "20 Char. Per Inch"
          {1, 8, {kEsc, 'S', 0}},  // "Superscript"
          {1, 9, {kEsc, 'S', 1}},  // "Subscript"
          {1, 10, {kEsc, '4'}},  // "Italic Print"
          // This printer takes its on/off parameters as text digits.
          {1, 11, {kEsc, 'x', '0'}},  // "Draft Quality"
          {1, 12, {kEsc, 'x', '1'}},  // "Letter Quality"
          // ESC _ draws the line above the characters, switched like the others by a text digit.
          {1, 13, {kEsc, '_', '1'}},  // "Overscore On"
          {1, 14, {kEsc, '_', '0'}},  // "Overscore Off"

          // Languages
          {2, 1, {kEsc, 'R', 4}},  // "Denmark"
          {2, 2, {kEsc, 'R', 3}},  // "England"
          {2, 3, {kEsc, 'R', 1}},  // "France"
          {2, 4, {kEsc, 'R', 2}},  // "Germany"
          {2, 5, {kEsc, 'R', 6}},  // "Italy"
          {2, 6, {kEsc, 'R', 8}},  // "Japan"
          {2, 7, {kEsc, 'R', 9}},  // "Norway"
          {2, 8, {kEsc, 'R', 7}},  // "Spain"
          {2, 9, {kEsc, 'R', 5}},  // "Sweden"
          {2, 10, {kEsc, 'R', 0}},  // "USA"

          // L Margin
          {3, 1, {kEsc, 'l', 0}},  // "0 Columns"
          {3, 2, {kEsc, 'l', 5}},  // "5 Columns"
          {3, 3, {kEsc, 'l', 10}},  // "10 Columns"
          {3, 4, {kEsc, 'l', 15}},  // "15 Columns"
          {3, 5, {kEsc, 'l', 20}},  // "20 Columns"
          {3, 6, {kEsc, 'l', 25}},  // "25 Columns"
          {3, 7, {kEsc, 'l', 30}},  // "30 Columns"
          {3, 8, {kEsc, 'l', 35}},  // "35 Columns"
          {3, 9, {kEsc, 'l', 40}},  // "40 Columns"

          // R Margin
          {4, 1, {kEsc, 'Q', 40}},  // "40 Columns"
          {4, 2, {kEsc, 'Q', 50}},  // "50 Columns"
          {4, 3, {kEsc, 'Q', 60}},  // "60 Columns"
          {4, 4, {kEsc, 'Q', 70}},  // "70 Columns"
          {4, 5, {kEsc, 'Q', 80}},  // "80 Columns"
          {4, 6, {kEsc, 'Q', 90}},  // "90 Columns"
          {4, 7, {kEsc, 'Q', 100}},  // "100 Columns"
          {4, 8, {kEsc, 'Q', 110}},  // "110 Columns"
          {4, 9, {kEsc, 'Q', 120}},  // "120 Columns"
          {4, 10, {kEsc, 'Q', 130}},  // "130 Columns"

          // Misc1
          {5, 1, {kEsc, '-', '1'}},  // "Underline On"
          {5, 2, {kEsc, '-', '0'}},  // "Underline Off"
          {5, 3, {kEsc, '@'}},  // "Initialize"
          {5, 4, {kLf}},  // "Line Feed"
          {5, 5, {kFf}},  // "Form Feed"
          {5, 6, {kEsc, '2'}},  // "6 Lines Per Inch"
          {5, 7, {kEsc, '0'}},  // "8 Lines Per Inch"
          {5, 8, {kEsc, 'E'}},  // "Emphasized On"
          {5, 9, {kEsc, 'F'}},  // "Emphasized Off"
          {5, 10, {kEsc, 'p', '1'}},  // "Proportional On"
          {5, 11, {kEsc, 'p', '0'}},  // "Proportional Off"
          {5, 12, {kEsc, '~', '2', '1'}},  // "Reverse Print On"
          {5, 13, {kEsc, '~', '2', '0'}},  // "Reverse Print Off"

          // Misc2
          {6, 1, {kEsc, 's', 1}},  // "Half Speed"
          {6, 2, {kEsc, 's', 0}},  // "Full Speed"
          {6, 4, {kFs, 'W', 1}},  // "Double Wide"
          {6, 5, {kFs, 'W', 0}},  // "Cancel Wide"
          {6, 6, {kEsc, 'h'}},  // "Double High"
          {6, 7, {kEsc, 'u'}},  // "Cancel High"

          // Justify
          {8, 1, {kEsc, 'a', 0}},  // "Left"
          {8, 2, {kEsc, 'a', 2}},  // "Right"
          {8, 3, {kEsc, 'a', 1}},  // "Center"
          {8, 4, {kEsc, 'a', 3}},  // "Full"
      },
      .commands = {
          {5, 14, PanelOperation::PrintFile},
          {5, 15, PanelOperation::ViewFile},
          {7, 0, PanelOperation::Port},
      },
      .pointer = PanelPointer::Show,
  };
  return panel;
}

void Citizen120DPanel() { RunPrinterPanel(Citizen120DPanelData()); }

}  // namespace kvy
