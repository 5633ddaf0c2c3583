// The slide library's services to the search window: pictures, pages, the clipboard, opening,
// adding, revealing, dragging and where words stand on a page.

#include "SlideLibrary.h"
