#include "shell/message_box.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "shell/termination_signals.h"

namespace {

enum StartAnswer { answerYes = 1, answerNo = 2 };  // button ids

}  // namespace

bool askFullscreenQuestion() {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, answerYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, answerNo, "No"},
    };
    // SDL has no question icon; the information one is the nearest.
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr;
    box.title = "Start FullScreen?";
    box.message = "Would You Like To Run In Fullscreen Mode?";
    box.numbuttons = SDL_arraysize(buttons);
    box.buttons = buttons;
    int answer = -1;
    beginModalBox(0);
    const bool shown = SDL_ShowMessageBox(&box, &answer) == 0;
    endModalBox();
    // A box closed by the window manager answers neither button (SDL gives -1): whoever closed it
    // did not want the mode change, so it counts as No. A box that cannot be shown asks nothing.
    return !shown || answer == answerYes;
}

void showErrorBox(const char* text, int exitStatusIfEnded) {
    // The terminal gets the text too, on one line: a box may be missed, or cannot be shown.
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "glimmerdale: %s\n", line.c_str());
    beginModalBox(exitStatusIfEnded);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Error", text, nullptr);
    endModalBox();
}
