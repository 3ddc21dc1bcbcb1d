// The program's modal message boxes; each blocks until dismissed and needs no window of ours.
#pragma once

// Asks "Would You Like To Run In Fullscreen Mode?": false only for No (Escape answers No);
// Yes, Return and a box closed without an answer mean full screen.
bool askFullscreenQuestion();
// A box with the caption "Error", the warning icon and one OK button.
void showErrorBox(const char* text);
