// The controls of the screen saver's settings dialog, shared by its template and its code.
#pragma once

#define SAVER_SETTINGS_DIALOG 100
#define SAVER_PHOTO_FOLDER 101
#define SAVER_BROWSE 102
#define SAVER_FRAME_RATE 103
