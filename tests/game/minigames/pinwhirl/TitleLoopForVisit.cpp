// The title-loop fixture of the flow tests, compiled into this program too.
#include "../../flow/TitleLoop.cpp"
