// The OpenGL version of the current context, for choosing between what a GL offers and the
// OpenGL 1.1 way of doing the same.
#pragma once

// The major number of GL_VERSION ("major.minor ..."); 0 when there is no current context.
int glMajorVersion();

// The smallest power of two at least size: a texture's side that OpenGL 1.1 takes.
int powerOfTwoAtLeast(int size);
