// The window procedure: turns the events of the program's window into its behaviour, through
// the key table for key presses.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

struct GLWindow;
union SDL_Event;

enum class KeyCommand {
    none,
    terminate,         // Escape: the run ends
    toggleFullscreen,  // F1, F11, f: the next window has the other display mode
    selectSymmetry,    // 1 to 7 of the main keyboard
    snapshot,          // P
    pause,             // Space: the picture holds still, and goes on from there when pressed again
    nextPicture,       // N, Right: the next photograph now
    showInformation,   // I: the names of the photographs shown, and the keys, for a few seconds
};

// The command of a key by its key code (the key, not the character); keypad digits have none.
KeyCommand keyCommand(SDL_Keycode key);
// The key code a pressed key is looked up with: its symbol in the layout, except on a letter key
// whose symbol is no Latin letter (Russian, Greek, Hebrew layouts), where the key's place names
// the letter, as it would on a US keyboard. Digits, F1 and Escape keep their symbols.
SDL_Keycode commandKeyCode(SDL_Keycode symbol, SDL_Scancode position);
// repeated: the key is held down and this is its repeat.
void runKeyCommand(GLWindow& record, SDL_Keycode key, bool repeated);

// Handles one event of the window that event names; events of other windows do nothing.
void windowProc(const SDL_Event& event);
// The window an event is addressed to by id, or 0 when it names none.
Uint32 eventWindowID(const SDL_Event& event);
