#include "shell/window_proc.h"

#include <SDL.h>

#include "shell/gl_window.h"
#include "shell/program_events.h"
#include "shell/scene_keys.h"
#include "shell/screen_saver.h"

namespace {

struct KeyTableRow {
    SDL_Keycode first;  // first key code of the row
    SDL_Keycode last;   // last key code of the row, inclusive
    KeyCommand command;
};

const KeyTableRow keyTable[] = {
    {SDLK_ESCAPE, SDLK_ESCAPE, KeyCommand::terminate},
    {SDLK_F1, SDLK_F1, KeyCommand::toggleFullscreen},
    {SDLK_1, SDLK_7, KeyCommand::selectSymmetry},
    {SDLK_p, SDLK_p, KeyCommand::snapshot},
    // The keys other programs switch full screen and pause with, beside the program's own.
    {SDLK_F11, SDLK_F11, KeyCommand::toggleFullscreen},
    {SDLK_f, SDLK_f, KeyCommand::toggleFullscreen},
    {SDLK_SPACE, SDLK_SPACE, KeyCommand::pause},
    {SDLK_n, SDLK_n, KeyCommand::nextPicture},
    {SDLK_RIGHT, SDLK_RIGHT, KeyCommand::nextPicture},
    {SDLK_i, SDLK_i, KeyCommand::showInformation},
};

// The toggle's second half: this window ends, and the outer loop, still looping, makes the next
// one in the other display mode.
void flipModeAndEndWindow(GLWindow& record) {
    fullscreenRequested = fullscreenRequested ? 0 : 1;
    postWindowEvent(record, WM_QUIT);
}

void handleWindowEvent(GLWindow& record, const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SHOWN:
            record.frameWanted = 1;
            refuseScreenSaver(record.window, true);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            record.frameWanted = 1;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            refuseScreenSaver(record.window, false);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            record.frameWanted = 1;
            int width = event.data1;
            int height = event.data2;
            windowPixels(record.window, width, height);
            reshapeScene(width, height);
            break;
        }
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: {
            record.visible = 1;
            record.frameWanted = 1;
            refuseScreenSaver(record.window, true);
            int width = 0;
            int height = 0;
            SDL_GL_GetDrawableSize(record.window, &width, &height);
            reshapeScene(width, height);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            record.visible = 0;
            refuseScreenSaver(record.window, false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // The window itself goes with the teardown after the pump.
            terminateApplication(record);
            break;
        default:
            break;
    }
}

// A drop brings its files one event each between its start and its end, and they come next in
// the order dropped; a file dropped outside such a pair is taken alone. SDL's copy of each path is
// the receiver's to free.
void takeDrop(GLWindow& record, const SDL_DropEvent& drop) {
    switch (drop.type) {
        case SDL_DROPBEGIN:
            record.dropping = 1;
            record.droppedPaths.clear();
            break;
        case SDL_DROPFILE:
            if (drop.file != nullptr) {
                record.droppedPaths.emplace_back(drop.file);
            }
            if (record.dropping == 0) {
                addDroppedPhotographsCommand(record);
            }
            break;
        case SDL_DROPCOMPLETE:
            record.dropping = 0;
            addDroppedPhotographsCommand(record);
            break;
        default:
            break;  // dropped text names no file
    }
    SDL_free(drop.file);
}

}  // namespace

SDL_Keycode commandKeyCode(SDL_Keycode symbol, SDL_Scancode position) {
    const bool latinLetter = symbol >= SDLK_a && symbol <= SDLK_z;
    const bool letterPlace = position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z;
    // A symbol outside ASCII on a letter key is a letter of another script, or none at all. ASCII
    // punctuation there (the comma on the M key of a French keyboard) stays what it is.
    const bool otherScript = symbol > 0x7F || symbol == SDLK_UNKNOWN;
    if (!latinLetter && letterPlace && otherScript) {
        return SDLK_a + (position - SDL_SCANCODE_A);
    }
    return symbol;
}

KeyCommand keyCommand(SDL_Keycode key) {
    for (const KeyTableRow& row : keyTable) {
        if (key >= row.first && key <= row.last) {
            return row.command;
        }
    }
    return KeyCommand::none;
}

void runKeyCommand(GLWindow& record, SDL_Keycode key, bool repeated) {
    const KeyCommand command = keyCommand(key);
    // What a key did is shown even while the scene is paused.
    record.frameWanted = command != KeyCommand::none ? 1 : record.frameWanted;
    switch (command) {
        case KeyCommand::terminate:
            terminateApplication(record);
            break;
        case KeyCommand::toggleFullscreen:
            requestFullscreenToggle(record);
            break;
        case KeyCommand::selectSymmetry:
            selectSymmetryCommand(record, int(key - SDLK_1));
            break;
        case KeyCommand::snapshot:
            snapshotCommand(record, repeated);
            break;
        case KeyCommand::pause:
            // A held Space would pause and resume by turns at the key's repeat.
            if (!repeated) {
                pauseCommand(record);
            }
            break;
        case KeyCommand::nextPicture:
            nextPictureCommand(record);
            break;
        case KeyCommand::showInformation:
            showInformationCommand(record);
            break;
        case KeyCommand::none:
            break;
    }
}

Uint32 eventWindowID(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            return event.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return event.key.windowID;
        case SDL_TEXTEDITING:
            return event.edit.windowID;
        case SDL_TEXTINPUT:
            return event.text.windowID;
        case SDL_MOUSEMOTION:
            return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event.button.windowID;
        case SDL_MOUSEWHEEL:
            return event.wheel.windowID;
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPBEGIN:
        case SDL_DROPCOMPLETE:
            return event.drop.windowID;
        default:
            return event.type >= SDL_USEREVENT ? event.user.windowID : 0;
    }
}

void windowProc(const SDL_Event& event) {
    GLWindow* record = attachedGLWindow(SDL_GetWindowFromID(eventWindowID(event)));
    if (record == nullptr) {
        return;
    }
    if (event.type == SDL_WINDOWEVENT) {
        handleWindowEvent(*record, event.window);
    } else if (event.type == SDL_KEYDOWN) {
        // With Alt held a key is the window manager's (Alt+F4 closes), not a command.
        if ((event.key.keysym.mod & KMOD_ALT) == 0) {
            runKeyCommand(*record, commandKeyCode(event.key.keysym.sym, event.key.keysym.scancode),
                          event.key.repeat != 0);
        }
    } else if (event.type == SDL_DROPBEGIN || event.type == SDL_DROPFILE ||
               event.type == SDL_DROPTEXT || event.type == SDL_DROPCOMPLETE) {
        takeDrop(*record, event.drop);
    } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT &&
               event.button.clicks == 2) {
        // A double-click switches full screen, as in the players people know.
        requestFullscreenToggle(*record);
    } else if (event.type == WM_TOGGLEFULLSCREEN) {
        flipModeAndEndWindow(*record);
    }
}
