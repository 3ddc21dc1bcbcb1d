// The GL driver loaded on a thread of its own while SDL's video system starts: loading Mesa's
// driver and the compiler it links, and binding their symbols, is most of what the first GLX
// request of a process costs (about 50 ms on llvmpipe), and SDL would pay it only after its own
// start, on the main thread. A connection of the thread's own asks GLX for the screen's
// extensions, which loads the driver; SDL's connection then finds it loaded and only makes its
// screen. The connection is kept until the run's video system ends: closing it earlier would
// unload what SDL has yet to load.
#pragma once

// Starts the load; nothing happens where no X display can be reached.
void startPreloadingGLDriver();
// Waits until the load has ended, before anything changes the environment the driver reads.
void awaitPreloadedGLDriver();
// Closes the thread's connection, once SDL holds the driver itself.
void releasePreloadedGLDriver();
