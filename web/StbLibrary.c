// The desktop links stb's image reader and font rasteriser as Debian's compiled libstb; the
// browser build compiles the same code from the same headers (those the prefix copied).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
