/*
 * Turns the saver's command line into one SaverRequest. The first word gives the letter, the
 * window handle comes from the rest of that word or from the next one, and a word left over
 * refuses the whole line. Nothing is printed here: a refusal travels back in the request with its
 * reason, and the caller decides where to show it.
 */
#include "shell/saver_arguments.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A window handle as Windows writes one into the arguments: decimal digits, nothing else.
bool readWindowHandle(const char* text, unsigned long long& window) {
    // strtoull by itself would skip leading blanks and take a sign, so "-1" would pass as a huge
    // number. Empty text needs its own test, since its span and its length are both 0.
    if (*text == '\0' || std::strspn(text, "0123456789") != std::strlen(text)) {
        return false;
    }
    errno = 0;
    const unsigned long long value = std::strtoull(text, nullptr, 10);
    // strtoull sets errno on overflow but does not clear it, hence the reset before the call. Zero
    // is refused because a window of 0 means that none was named.
    if (errno != 0 || value == 0) {
        return false;
    }
    window = value;
    return true;
}

SaverRequest refused(const std::string& why) {
    SaverRequest request;
    request.action = SaverAction::Refused;
    request.refusal = why;
    return request;
}

}  // namespace

SaverRequest readSaverArguments(int argc, const char* const* argv) {
    SaverRequest request;
    if (argc < 2) {
        return request;
    }
    const std::string word = argv[1];
    if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) {
        return refused("unknown argument '" + word + "'");
    }
    // The cast matters: tolower is undefined for a negative char, which a byte beyond ASCII can
    // be.
    const char letter = char(std::tolower(static_cast<unsigned char>(word[1])));
    // "/p:123" carries its window in the same word, "/p 123" in the next.
    const bool joined = word.size() > 2 && word[2] == ':';
    if (word.size() > 2 && !joined) {
        return refused("unknown argument '" + word + "'");
    }
    // For "/p:123" the offset 3 leaves "123". A bare "/p:" leaves empty text, not null, and
    // readWindowHandle refuses it.
    const char* value = joined ? word.c_str() + 3 : (argc > 2 ? argv[2] : nullptr);
    // The words read: the letter's, and the next one where it holds the window.
    int wordsTaken = joined || value == nullptr ? 1 : 2;
    switch (letter) {
        case 's':
        case '?':
            if (joined) {
                return refused(std::string("/") + letter + " takes no window");
            }
            request.action = letter == 's' ? SaverAction::Show : SaverAction::Help;
            // These letters own no second word, so "/s 5" falls to the check for leftovers, which
            // names "5".
            wordsTaken = 1;
            break;
        case 'p':
            request.action = SaverAction::Preview;
            if (value == nullptr || !readWindowHandle(value, request.window)) {
                return refused("/p needs the window to draw in, a decimal handle");
            }
            break;
        case 'c':
            request.action = SaverAction::Configure;
            if (value != nullptr && !readWindowHandle(value, request.window)) {
                if (joined) {
                    return refused("/c names its window as a decimal handle");
                }
                return refused("unknown argument '" + std::string(value) + "'");
            }
            break;
        default:
            return refused("unknown argument '" + word + "'");
    }
    // The program's name takes one place: "/p 123 x" has argc 4 and two words taken, and 4 > 3
    // refuses argv[3], the "x".
    if (argc > wordsTaken + 1) {
        return refused("unknown argument '" + std::string(argv[wordsTaken + 1]) + "'");
    }
    return request;
}

std::string saverUsage() {
    return "Usage: Glimmerdale.scr [/s | /p HWND | /c]\n"
           "The kaleidoscope as a screen saver.\n"
           "  /s        show it full screen on every monitor; a key, a click or moving the mouse "
           "ends it\n"
           "  /p HWND   show it in the window HWND (the preview of the screen saver settings)\n"
           "  /c        choose the photo folder and the frame rate (also with no argument)\n"
           "  /?        show this help\n";
}
