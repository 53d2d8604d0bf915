// SHOWTIMS: the date and clock line of row 2 and the identification line of row 25.
#pragma once

namespace kvy {

// The identification line on row 25 in black on grey; yellow on blue afterwards.
void ShowTitleBar();

}  // namespace kvy
