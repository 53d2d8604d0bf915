// BUTTONS: the panel of numbered port buttons behind the port exchange's questions.
#pragma once

namespace kvy {

// Draws the frame, its two captions and the buttons 1 to 4; reads no key.
void ShowPortChoices();

}  // namespace kvy
