// Making and unmaking the one window with its OpenGL context, full screen or framed at the
// screen's top-left corner, and passing client sizes to the scene.
#pragma once

#include "shell/application.h"

// On success the context is current, the window shown and visible 1; clientWidth and
// clientHeight give the size the scene is built with. On failure nothing made is left.
bool createGLWindow(GLWindow& record, int& clientWidth, int& clientHeight);
// Releases what createGLWindow made; after a full-screen window the desktop mode and the cursor
// come back. Always true.
bool destroyGLWindow(GLWindow& record);
// Passes a client size to the scene of currentGLWindow, if it has one.
void reshapeScene(int width, int height);

// Gives the full-screen window the mode that changeDisplayMode found.
bool applyDisplayMode(SDL_Window* window);
// The record attached to a window by createGLWindow; null for any other window.
GLWindow* attachedGLWindow(SDL_Window* window);
