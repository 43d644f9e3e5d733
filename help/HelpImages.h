// Pictures of the help window, drawn at build time and compiled into the program: the window
// icon (32 x 32) and the pictures of the contents button and the history button (25 x 25).
#pragma once

extern const unsigned char logo32[];
extern const unsigned int logo32_size;
extern const unsigned char contents25[];
extern const unsigned int contents25_size;
extern const unsigned char history25[];
extern const unsigned int history25_size;
