// The key table: which key codes carry a command, and which do not.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <ostream>

#include "shell/window_proc.h"

namespace {

struct KeyCase {
    SDL_Keycode key;
    KeyCommand command;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << SDL_GetKeyName(c.key);
}

const KeyCase keyCases[] = {
    {SDLK_ESCAPE, KeyCommand::terminate},
    {SDLK_F1, KeyCommand::toggleFullscreen},
    {SDLK_1, KeyCommand::selectSymmetry},
    {SDLK_4, KeyCommand::selectSymmetry},
    {SDLK_7, KeyCommand::selectSymmetry},
    {SDLK_p, KeyCommand::snapshot},
    {SDLK_F11, KeyCommand::toggleFullscreen},
    {SDLK_f, KeyCommand::toggleFullscreen},
    {SDLK_SPACE, KeyCommand::pause},
    {SDLK_n, KeyCommand::nextPicture},
    {SDLK_RIGHT, KeyCommand::nextPicture},
    {SDLK_LEFT, KeyCommand::none},
    {SDLK_i, KeyCommand::showInformation},
    // Neighbours of the commands and the keypad's digits do nothing.
    {SDLK_0, KeyCommand::none},
    {SDLK_8, KeyCommand::none},
    {SDLK_KP_1, KeyCommand::none},
    {SDLK_KP_3, KeyCommand::none},
    {SDLK_KP_7, KeyCommand::none},
    {SDLK_o, KeyCommand::none},
    {SDLK_q, KeyCommand::none},
    {SDLK_F2, KeyCommand::none},
    {SDLK_F4, KeyCommand::none},
    {SDLK_F10, KeyCommand::none},
    {SDLK_F12, KeyCommand::none},
    {SDLK_g, KeyCommand::none},
    {SDLK_RETURN, KeyCommand::none},
};

class KeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, GivesTheKeyItsCommand) {
    EXPECT_EQ(keyCommand(GetParam().key), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, testing::ValuesIn(keyCases));

struct LayoutCase {
    const char* what;
    SDL_Keycode symbol;     // what the layout puts on the key
    SDL_Scancode position;  // where the key is
    SDL_Keycode looked;     // the key code the key table is asked with
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.what;
}

const LayoutCase layoutCases[] = {
    {"Russian P key", 0x0437, SDL_SCANCODE_P, SDLK_p},  // з
    {"Greek P key", 0x03C0, SDL_SCANCODE_P, SDLK_p},    // π
    {"Hebrew P key", 0x05E4, SDL_SCANCODE_P, SDLK_p},   // פ
    {"Russian A key", 0x0444, SDL_SCANCODE_A, SDLK_a},  // ф
    {"letter key without a symbol", SDLK_UNKNOWN, SDL_SCANCODE_P, SDLK_p},
    // A Latin letter counts wherever the layout puts it.
    {"US P key", SDLK_p, SDL_SCANCODE_P, SDLK_p},
    {"Dvorak P, on the R key", SDLK_p, SDL_SCANCODE_R, SDLK_p},
    {"Dvorak L, on the P key", SDLK_l, SDL_SCANCODE_P, SDLK_l},
    // Punctuation on a letter key, and keys off the letters, keep their symbols.
    {"French comma, on the M key", SDLK_COMMA, SDL_SCANCODE_M, SDLK_COMMA},
    {"Russian letter on the semicolon key", 0x0436, SDL_SCANCODE_SEMICOLON, 0x0436},  // ж
    {"digit 1", SDLK_1, SDL_SCANCODE_1, SDLK_1},
    {"French ampersand, on the 1 key", SDLK_AMPERSAND, SDL_SCANCODE_1, SDLK_AMPERSAND},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, SDLK_F1},
    {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
};

class KeyLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(KeyLayout, LooksLetterKeysUpByTheirLatinLetterOrTheirPlace) {
    EXPECT_EQ(commandKeyCode(GetParam().symbol, GetParam().position), GetParam().looked);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyLayout, testing::ValuesIn(layoutCases));

}  // namespace
